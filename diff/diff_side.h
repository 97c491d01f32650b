// One side of quorix --diff: a recorded machine (a dump of every processor,
// or this machine's own dump), with the machine it makes and the answers of
// its processors that the comparison reads.
#ifndef QUORIX_DIFF_DIFF_SIDE_H
#define QUORIX_DIFF_DIFF_SIDE_H

#include <cstdint>

#include "check_names.h"
#include "gaps.h"
#include "machine.h"
#include "machine_dump.h"
#include "march.h"

namespace quorix::diff {

// A verdict over a side's processors: no where any says no; else unknown
// where any recording cannot tell; else yes.
enum class Verdict : std::uint8_t { Yes, No, Unknown };

// One check name (check_name(index)) over a side: the verdict, how many
// processors say no and how many cannot tell, and the first of each (its
// index in the recording; -1 for none), whose reason a line gives.
struct NameVerdict {
    Verdict usable = Verdict::Yes;
    std::int32_t no = 0;
    std::int32_t first_no = -1;
    std::int32_t unknown = 0;
    std::int32_t first_unknown = -1;
    LeafKey lacking = {};  // the leaf that the first unknown processor's recording lacks
};

// A side's -march for the compiler of the comparison: the one name of every
// processor (null where none is usable), else mixed, or unknown.
struct SideMarch {
    const char* name = nullptr;
    bool mixed = false;
    bool unknown = false;
    LeafKey lacking = {};
};

struct Side {
    const char* name = nullptr;  // the argument, or the live machine's words
    const replay::MachineRecording* recording = nullptr;
    const Machine* machine = nullptr;
    NameVerdict names[CheckNameCount];
    SideMarch march;
};

// The answers of every processor of the side's recording: each processor
// refreshed into a snapshot of its own records and system, its check names
// asked as quorix --check asks them, its -march for the compiler.
void AnswerSide(Side& side, const Compiler& compiler);

// The x86-64 level (or the AVX10 version) that every processor of a side
// may use, from its names' verdicts: the highest whose verdict and every
// lower one's is yes; unknown where the next one's is unknown.
struct SideLevel {
    int value;
    bool unknown;
    LeafKey lacking;
};
SideLevel LevelOf(const Side& side);
SideLevel Avx10Of(const Side& side);

// The processor at index of the side's recording, refreshed into the one
// snapshot that the comparison asks (the next call replaces it), and what
// its recording cannot tell.
const QUORIX& ProcessorSnapshot(const Side& side, int index, Gaps& gaps);

// The reason that the processor at index of the side's recording gives for
// the check name, as quorix --check -v gives it ("the processor reports it,
// but XCR0 lacks bits 5, 6, 7 of the AVX-512 state"), or that its recording
// cannot tell ("the dump has no leaf 0x7 sub-leaf 1").
void WhyNot(LineBlock& out, const Side& side, int processor, int name_index);

}  // namespace quorix::diff

#endif
