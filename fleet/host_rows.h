// The hosts of a fleet as rows of a table, one row for each distinct
// pattern of answers (each set's verdict, the x86-64 level, AVX10, the best
// -march): a fleet of ten thousand hosts has a few dozen patterns, and a
// page of them is read for the odd row out. Fixed in size: the patterns
// beyond RowCapacity are counted, not kept.
#ifndef QUORIX_FLEET_HOST_ROWS_H
#define QUORIX_FLEET_HOST_ROWS_H

#include <cstdint>

#include "fleet.h"

namespace quorix::fleet {

// What a host answers of one set.
enum class Cell : std::uint8_t {
    Usable,    // every processor may use it
    Withheld,  // the hardware has it, the operating system does not let a program use it
    Absent,    // some processor lacks it
    Unknown,   // the recording cannot tell
};
constexpr int CellKinds = 4;

// The distinct patterns kept, and the names of the first hosts of each
// (in file-name order, whatever the order in which they came).
constexpr int RowCapacity = 1024;
constexpr int RowNames = FirstFew;

struct HostRow {
    Cell cells[IsaSetCount];
    std::int8_t level;   // an x86-64 level, or UnknownLevel
    std::int8_t avx10;   // the AVX10 version, -1 unknown
    std::int16_t march;  // the slot of the best -march (march_slot)
    std::uint64_t hash;
    std::uint32_t hosts;
    std::uint32_t processors;
    int name_count;
    char names[RowNames][FileNameBytes];
};

struct HostRows {
    HostRow rows[RowCapacity];
    int count = 0;
    // The hosts of patterns beyond the capacity: in the fleet's totals and
    // split, not in a row.
    std::uint32_t other_hosts = 0;
    std::uint32_t other_processors = 0;
    // Open addressing over the patterns' hashes: a row's index, -1 empty.
    std::int16_t slots[2 * RowCapacity];

    void clear();
    // A host (or a baseline of hosts) by its answers, under its file's name;
    // the -march for the compiler.
    void add(const Fleet& host, const char* name, const Compiler& compiler);
};
static_assert(2 * RowCapacity <= 32767, "a slot holds a row's index");

// A set's cell of a fleet's answers.
Cell cell_of(const NameAnswer& answer);

}  // namespace quorix::fleet

#endif
