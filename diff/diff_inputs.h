// The two sides of quorix --diff read in: each a recorded machine, from a
// file, standard input or the bytes of this machine's own dump, with the
// machine its processors make.
#ifndef QUORIX_DIFF_DIFF_INPUTS_H
#define QUORIX_DIFF_DIFF_INPUTS_H

#include "diff_side.h"
#include "dump_reader.h"
#include "line_block.h"

namespace quorix::diff {

// Side slot (0 for a, 1 for b) from the dump at path ("-": standard input);
// on any status but Ok the side holds nothing.
replay::ReadResult ReadSide(int slot, const char* path, Side& side);

// Side slot from this machine: its records those that write (quorix
// --dump's writer) writes, read as they come, and its machine the live one
// given (its visit also knows the operating system's places). written:
// what write returned.
replay::ReadResult ReadLiveSide(int slot, bool (*write)(const Sink& sink), const Machine& live, Side& side,
                                bool& written);

}  // namespace quorix::diff

#endif
