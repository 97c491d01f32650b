// The two sides of quorix --diff read in: each a recorded machine, from a
// file, standard input or this machine's own dump, with the machine its
// processors make; or a baseline's JSON (quorix --baseline --json).
#ifndef QUORIX_DIFF_DIFF_INPUTS_H
#define QUORIX_DIFF_DIFF_INPUTS_H

#include "diff_side.h"
#include "dump_reader.h"
#include "line_block.h"

namespace quorix::diff {

// Side slot (0 for a, 1 for b) from the file at path ("-": standard input):
// a baseline where it is a baseline's JSON, else a dump. False where it
// cannot be read, after one line on standard error that names the file
// (and its line) and says why, as quorix --file and --baseline say it.
bool ReadSide(const char* program, int slot, const char* path, Side& side);

// Side slot from this machine: its records those that write (quorix
// --dump's writer) writes, read as they come, and its machine the live one
// given (its visit also knows the operating system's places). written:
// what write returned.
replay::ReadResult ReadLiveSide(int slot, bool (*write)(const Sink& sink), const Machine& live, Side& side,
                                bool& written);

}  // namespace quorix::diff

#endif
