// quorix --dump: every logical processor of this machine, each with the
// records of a whole scan on it (the snapshot's, with the sub-leaves kept
// beside them) and those of the machine's visit, XCR0 and the kernel's
// answers for the tile data and for shadow stacks, written to standard
// output in the dump writer's format.
#ifndef QUORIX_QUORIX_LIVE_DUMP_H
#define QUORIX_QUORIX_LIVE_DUMP_H

#include "line_block.h"

namespace quorix {

// False when a processor could not be visited (its block is then missing).
bool WriteLiveDump(const Sink& sink);

}  // namespace quorix

#endif
