// What is true of a fleet of hosts: for each name that quorix --check takes,
// whether every logical processor of every host has it and may use it, and
// who does not. A host is a fleet of one, read from a recorded machine; two
// fleets combine into one, in any order and grouping, to the same answer.
// Fixed in size: a fleet of ten thousand hosts takes the room of one.
#ifndef QUORIX_FLEET_FLEET_H
#define QUORIX_FLEET_FLEET_H

#include <cstddef>
#include <cstdint>

#include "check_names.h"
#include "march.h"
#include "signature.h"

namespace quorix {
namespace replay {
struct MachineRecording;
}

namespace fleet {

// A verdict over processors and hosts: no where any says no; else unknown
// where any recording cannot tell; else yes.
enum class Verdict : std::uint8_t { Yes, No, Unknown };

constexpr Verdict combined(Verdict a, Verdict b) {
    if (a == Verdict::No || b == Verdict::No) return Verdict::No;
    if (a == Verdict::Unknown || b == Verdict::Unknown) return Verdict::Unknown;
    return Verdict::Yes;
}

// A fact that the hosts share or not: none yet (an empty fleet), the one
// value of every host, or mixed.
template <class Value>
struct Shared {
    enum class State : std::uint8_t { Empty, One, Mixed };
    State state = State::Empty;
    Value value{};

    bool one() const { return state == State::One; }
    bool mixed() const { return state == State::Mixed; }
    void add(const Shared& other) {
        if (other.state == State::Empty || state == State::Mixed) return;
        if (state == State::Empty || other.state == State::Mixed) {
            *this = other;
            return;
        }
        if (!(value == other.value)) state = State::Mixed;
    }
    static Shared of(Value v) { return {State::One, v}; }
};

// The room for a file's name; a longer name is cut there, the same wherever
// it is kept, so that the order of the hosts does not change.
constexpr std::size_t FileNameBytes = 256;

// How many hosts of those that lack an answer a fleet names, and how many
// processor numbers of each.
constexpr int FirstFew = 3;

// A host that lacks an answer: the file that records it, how many of its
// processors lack it and the smallest few of their numbers (as the dump
// numbers them). alone: the host's only processor, which a listing names
// by its file alone. The same file given twice is one host whose counts add.
struct HostPlaces {
    char file[FileNameBytes];
    std::uint32_t processors;
    int count;  // of first
    std::uint32_t first[FirstFew];
    bool alone;

    void add_processor(std::uint32_t number);
};

// The hosts and processors that lack an answer (or cannot tell it), and the
// first few hosts in file-name order with their processors, whatever the
// order and grouping in which the hosts came.
struct Lacking {
    std::uint32_t hosts = 0;
    std::uint32_t processors = 0;
    int count = 0;  // of first
    HostPlaces first[FirstFew];

    void add_host(const HostPlaces& host);
    void add(const Lacking& other);
    // Whether processors beyond those listed lack it.
    bool more() const;
};

// One name's answers over the fleet: what the hardware reports and what a
// program may use; for the latter, who says no and who cannot tell.
struct NameAnswer {
    Verdict hardware = Verdict::Yes;
    Verdict usable = Verdict::Yes;
    Lacking no;
    Lacking unknown;
};

// The compilers a fleet's -march is answered for, as quorix --json keys
// them: "gcc" (every GCC of the table, --march's default), each GCC major
// ("gcc12") and each point release that brings or changes a name
// ("gcc12.3"), then each Clang major ("clang14").
constexpr int MaxCompilerKeys = 40;
int compiler_key_count();
Compiler compiler_key(int index);
// "gcc", "gcc14", "gcc12.3", "clang19"; writes at most size bytes.
void compiler_key_name(int index, char* text, std::size_t size);
// The key whose answers a compiler shares: its own, else the newest key of
// its kind not after it; -1 for none.
int compiler_key_of(const Compiler& compiler);

// The level index of the split for an unknown level.
constexpr int UnknownLevel = MaxX8664Level + 1;
// The -march slots of the split: a row of MarchRows, no name, unknown.
constexpr int NoMarch = MarchRowCount;
constexpr int UnknownMarch = MarchRowCount + 1;
constexpr int MarchSlots = MarchRowCount + 2;

// The hosts by their own answers: per usable x86-64 level (UnknownLevel),
// and per compiler key per best -march (slot).
struct Split {
    std::uint32_t level[MaxX8664Level + 2] = {};
    std::uint32_t march[MaxCompilerKeys][MarchSlots] = {};
    void add(const Split& other);
};

// The row of each host's own microarchitecture's -march name: an index of
// MarchRows, or -1 where the host has none (march_detail::own_row).
struct OwnRows {
    Shared<int> row;
    // The line of the rows (-1 for a host without one) and, where one line is
    // shared, the newest own row of it.
    Shared<int> line;
    int newest = -1;
    void add(const OwnRows& other);
};

// A fleet: every name's answers, the shared identity, the counts and the
// split. Empty (no host) at first; an empty fleet combines as nothing.
struct Fleet {
    std::uint32_t hosts = 0;
    std::uint32_t processors = 0;
    NameAnswer names[CheckNameCount];
    Shared<VendorKind> vendor;
    OwnRows own;
    Split split;
};

// Empties a fleet but for its places, which the counts say are unused (a
// fleet's places take most of its room).
void clear(Fleet& fleet);

// The answers of a check name (check_name(index)) by its index, and the
// index of a name, -1 where none.
int check_name_index(const char* name);

// The x86-64 level that every processor may use (hardware: has), from the
// levels' verdicts: the highest level whose verdict and every lower one's is
// yes; unknown where the next level's verdict is unknown.
struct LevelAnswer {
    int value;
    bool unknown;
};
LevelAnswer fleet_level(const Fleet& fleet, bool hardware = false);
// The AVX10 version likewise, from the AVX10 names' verdicts (avx10.1,
// avx10.2).
LevelAnswer fleet_avx10(const Fleet& fleet, bool hardware = false);

// Whether a name (a row of MarchRows) is usable on every processor of the
// fleet with a compiler: every set that it makes the compiler emit usable
// everywhere (yes: an unknown one is not), and its AVX10 version too.
bool march_usable_on(const Fleet& fleet, const MarchRow& row, const Compiler& compiler);

// A fleet's best -march for a compiler: the row of every host's own name
// where they share one (march_choice_of's rule); else for hosts of one line
// its widest usable name up to the newest own row among them; never below
// the usable x86-64 level, whose name answers otherwise. row null: no name
// is usable (the level is none), or unknown: the level is unknown.
struct FleetMarch {
    const MarchRow* row;
    bool unknown;
};
FleetMarch fleet_march(const Fleet& fleet, const Compiler& compiler);

// One host: every processor of the recording, each refreshed into a
// snapshot of its own records, XCR0, leaf 0xD mask and tile permission, its
// names checked as quorix --check checks them (unknown where the recording
// cannot tell), file the name the places give it. Not reentrant: the
// snapshot and the scratch recording are the program's one each.
void host_of(const replay::MachineRecording& recording, const char* file, Fleet& out);

// into = into and other: associative and commutative; the counts add up.
void combine(Fleet& into, const Fleet& other);

// The slot of the split for a host's best -march.
int march_slot(const FleetMarch& march);

}  // namespace fleet
}  // namespace quorix

#endif
