// A sink in memory, so that a fuzz target writes the whole report (or the
// quorix program's summary and JSON) and then reads it back.
#ifndef QUORIX_FUZZ_REPORT_SINK_H
#define QUORIX_FUZZ_REPORT_SINK_H

#include <cstddef>

#include "line_block.h"

namespace fuzz {

struct Printed {
    const char* text;
    std::size_t size;
    bool complete;  // false when the output outgrew the sink
};

// Empties the sink and hands it out; what is written to it until
// end_capture() is handed back then.
quorix::Sink begin_capture();
Printed end_capture();

// Whether the text is lines of printable ASCII and tabs, the last one ended.
bool printable_lines(const Printed& printed);

}  // namespace fuzz

#endif
