// Readers of saved CPUID dumps: the raw record lines of our own report, the
// output of Debian's `cpuid -r` / `cpuid -1 -r`, and the InstLatx64 / AIDA64
// text format. Each reader is a pure function over a byte buffer that fills a
// fixed table with the registers of the first processor the dump records.
#ifndef QUORIX_REPLAY_DUMP_READER_H
#define QUORIX_REPLAY_DUMP_READER_H

#include <cstddef>
#include <cstdint>

#include "field_code.h"

namespace quorix::replay {

// Far more than one processor reports (the snapshot keeps 256 records), yet
// small enough to live in static storage.
constexpr int DumpCapacity = 4096;
// The largest dump accepted; the biggest multi-processor dumps are well under
// 1 MiB.
constexpr std::size_t MaxDumpBytes = 4u << 20;

enum class DumpFormat {
    None,
    ReportRaw,  // "0x00000004[1]:\t1C004122\t01C0003F\t0000003F\t00000000"
    CpuidTool,  // "   0x00000004 0x01: eax=0x1c004122 ebx=... ecx=... edx=..."
    InstLat,    // "CPUID 00000004: 1C004122-01C0003F-0000003F-00000000 [SL 01]"
};

enum class ReadStatus {
    Ok,
    TooLarge,         // more than MaxDumpBytes
    NoRegisterLine,   // not one line of a known format
    MalformedLine,    // a line starts like a register line but does not parse
    TooManyRecords,   // the first processor has more than DumpCapacity records
};

// The records of the first processor, in the order of the dump. A leaf and
// sub-leaf occurs at most once: the first line that names it wins.
struct Dump {
    InfoRecord entries[DumpCapacity];
    int count;
    DumpFormat format;
};

struct ReadResult {
    ReadStatus status;
    int line;  // 1-based line of a malformed line or of the record that overflowed
};

// Recognises the format by its lines: the first register line decides, and
// later lines are read in that format only. Stops at the start of a second
// processor: a processor header after the first records, or a second record
// of leaf 0. On any status but Ok the dump holds no records.
ReadResult read_dump(const char* data, std::size_t size, Dump& out);

// The record of this leaf and sub-leaf, or null.
const InfoRecord* find_entry(const Dump& dump, std::uint32_t leaf, std::uint32_t subleaf);

// A few words that describe the status, for messages.
const char* status_text(ReadStatus status);

}  // namespace quorix::replay

#endif
