// Standard output into memory, so that a fuzz target prints the whole report
// and then reads it back.
#ifndef QUORIX_FUZZ_REPORT_SINK_H
#define QUORIX_FUZZ_REPORT_SINK_H

#include <cstddef>

namespace fuzz {

struct Printed {
    const char* text;
    std::size_t size;
    bool complete;  // false when the report outgrew the sink
};

// Points standard output at the sink, emptied; printing goes there until
// end_capture(), which hands back what was printed.
void begin_capture();
Printed end_capture();

}  // namespace fuzz

#endif
