// The class-based report: a summary of the snapshot, then every record with
// its decoded fields.
#ifndef QUORIX_REPORT_REPORT_H
#define QUORIX_REPORT_REPORT_H

#include <cstdint>

#include "field_code.h"
#include "quorix.h"

namespace quorix {

class LineBlock;
struct Sink;

// How the report writes the processor's texts, the vendor and brand strings:
// as the processor's bytes, as the report of this processor does, or escaped
// (LineBlock::escaped), as the report of a dump read from a file does.
enum class ProcessorTexts { Unchanged, Escaped };

// Prints one line per catalogue field of this leaf and sub-leaf; the second
// form adds the lines to a block of the caller's.
void DumpFields(std::uint32_t leaf, std::uint32_t subleaf, const RegSet* regs);
void DumpFields(LineBlock& out, std::uint32_t leaf, std::uint32_t subleaf, const RegSet* regs);

// Prints every record of the snapshot with its decoded lines; returns the
// number of records printed.
std::int32_t DumpRecords(const QUORIX& info);
std::int32_t DumpRecords(LineBlock& out, const QUORIX& info,
                         ProcessorTexts texts = ProcessorTexts::Unchanged);

// Prints the whole report of the snapshot: banner, summary, then the dump.
void PrintReport(const QUORIX& info);
// The same into a sink of the caller's.
void PrintReport(const QUORIX& info, Sink sink, ProcessorTexts texts = ProcessorTexts::Unchanged);

}  // namespace quorix

#endif
