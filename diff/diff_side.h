// One side of quorix --diff: a recorded machine (a dump of every processor,
// or this machine's own dump) with the machine it makes, or a baseline of a
// fleet; either way its answers over every processor are a fleet's (a
// dump is a fleet of one host).
#ifndef QUORIX_DIFF_DIFF_SIDE_H
#define QUORIX_DIFF_DIFF_SIDE_H

#include <cstdint>

#include "fleet.h"
#include "gaps.h"
#include "machine.h"
#include "machine_dump.h"

namespace quorix::diff {

struct Side {
    const char* name = nullptr;  // the argument, or the live machine's words
    // Null for a baseline, which holds neither.
    const replay::MachineRecording* recording = nullptr;
    const Machine* machine = nullptr;
    // The answers: the baseline's, or the host's (AnswerSide).
    fleet::Fleet* fleet = nullptr;

    bool baseline() const { return recording == nullptr; }
};

// A recorded side's answers over every one of its processors, as a fleet
// of one host has them; nothing for a baseline, whose fleet it read.
void AnswerSide(Side& side);

// The processor at index of the side's recording, refreshed into the one
// snapshot that the comparison asks (the next call replaces it), and what
// its recording cannot tell.
const QUORIX& ProcessorSnapshot(const Side& side, int index, Gaps& gaps);

// The index in the side's recording of the processor that the recording
// numbers so; -1 where none is.
int ProcessorIndex(const Side& side, std::uint32_t number);

// The reason that the processor at index of the side's recording gives for
// the check name, as quorix --check -v gives it ("the processor reports it,
// but XCR0 lacks bits 5, 6, 7 of the AVX-512 state"), or that its recording
// cannot tell ("the dump has no leaf 0x7 sub-leaf 1").
void WhyNot(LineBlock& out, const Side& side, int index, int name_index);

}  // namespace quorix::diff

#endif
