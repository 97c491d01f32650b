// The platform seam of the replay tool: a processor that answers from a
// saved dump instead of executing CPUID.
#ifndef QUORIX_REPLAY_PLATFORM_REPLAY_H
#define QUORIX_REPLAY_PLATFORM_REPLAY_H

#include "dump_reader.h"

namespace quorix::replay {

// The dump that the seam answers from; load it before the snapshot's first
// refresh. Until then it holds no records and every leaf answers zeros.
Dump& replayed_dump();

}  // namespace quorix::replay

#endif
