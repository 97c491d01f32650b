// The quorix program's answers: the human summary, the JSON object and the
// checks of set and level names.
#ifndef QUORIX_LEVELS_SUMMARY_H
#define QUORIX_LEVELS_SUMMARY_H

#include "live_leaves.h"
#include "line_block.h"
#include "quorix.h"
#include "snapshot_view.h"

namespace quorix {

// Vendor, brand, signature, the x86-64 level, then the sets by family, with
// those that the hardware has and the system refuses, and why.
template <class View>
void WriteSummary(LineBlock& out, View& view);
extern template void WriteSummary(LineBlock&, LiveLeaves&);
extern template void WriteSummary(LineBlock&, SnapshotView&);

// The whole snapshot as one JSON object (its schema is in the README).
void WriteJson(LineBlock& out, const QUORIX& snapshot);

// Whether every name (a set, a level, an AVX10 name: known_check_name) is
// usable. Without why, the first name that is not ends the question; with
// it, every name is asked and each that is not usable gets a line there,
// "NAME: why".
template <class View>
bool AllUsable(View& view, const char* const* names, int count, LineBlock* why = nullptr);
extern template bool AllUsable(LiveLeaves&, const char* const*, int, LineBlock*);
extern template bool AllUsable(SnapshotView&, const char* const*, int, LineBlock*);

}  // namespace quorix

#endif
