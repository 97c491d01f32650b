// quorix --diff: what differs between two recorded machines (or a recorded
// one and this one), in order: the identity, the usable instruction sets
// and why each differs, the x86-64 level, AVX10 version and -march, the
// machine (counts, core kinds, caches), then the CPUID registers.
#ifndef QUORIX_DIFF_HOST_DIFF_H
#define QUORIX_DIFF_HOST_DIFF_H

#include "diff_side.h"
#include "line_block.h"
#include "march.h"

namespace quorix::diff {

// Compares the sides (each with its name, recording and machine; their
// answers asked here) and writes what differs, as text or as one JSON
// object; one line, "no difference between A and B", where nothing does.
// True where something differs.
bool WriteDiff(LineBlock& out, Side& a, Side& b, const Compiler& compiler, bool json);

}  // namespace quorix::diff

#endif
