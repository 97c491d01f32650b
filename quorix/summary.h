// The quorix program's answers: the human summary, the JSON object and the
// checks of set and level names.
#ifndef QUORIX_QUORIX_SUMMARY_H
#define QUORIX_QUORIX_SUMMARY_H

#include "clock_lines.h"
#include "gaps.h"
#include "json_emitter.h"
#include "live_leaves.h"
#include "line_block.h"
#include "quorix.h"
#include "snapshot_view.h"

namespace quorix {

// Vendor, brand, signature, the clocks and address sizes, the x86-64 level,
// then the sets by family, with those that the hardware has and the system
// refuses, and why, and those that the recording cannot tell.
template <class View>
void WriteSummary(LineBlock& out, View& view, const Gaps& gaps = Gaps{}, const ClockContext& clocks = ClockContext{});
extern template void WriteSummary(LineBlock&, LiveLeaves&, const Gaps&, const ClockContext&);
extern template void WriteSummary(LineBlock&, SnapshotView&, const Gaps&, const ClockContext&);

// The whole snapshot as one JSON object (its schema is in the README): what
// it answers, XCR0, the tile permission, why each refused set is refused,
// and every record that an answer reads.
void WriteJson(LineBlock& out, const QUORIX& snapshot, const Gaps& gaps = Gaps{},
               const ClockContext& clocks = ClockContext{});
// Its members, into the object open in json: a caller may add more.
void WriteJsonMembers(JsonEmitter& json, const QUORIX& snapshot, const Gaps& gaps,
                      const ClockContext& clocks = ClockContext{});

// "XCR0 lacks bits 5, 6, 7 of the AVX-512 state" and the like: why the system
// refuses a state.
template <class View>
void WhyRefused(LineBlock& out, View& view, OsState state, StateRefusal refusal);

// A name that --check takes, as it decides it: what the hardware reports
// and what a program may use, or unknown where the answer reads a leaf that
// the recording lacks (for a level, a leaf that the level's own features
// and states read).
template <class View>
Watched<Support> CheckedSupport(View& view, const char* name, const Gaps& gaps = Gaps{});
extern template Watched<Support> CheckedSupport(LiveLeaves&, const char*, const Gaps&);
extern template Watched<Support> CheckedSupport(SnapshotView&, const char*, const Gaps&);
// The same of check_name(index).
template <class View>
Watched<Support> CheckedSupport(View& view, int index, const Gaps& gaps = Gaps{});
extern template Watched<Support> CheckedSupport(LiveLeaves&, int, const Gaps&);
extern template Watched<Support> CheckedSupport(SnapshotView&, int, const Gaps&);

enum class CheckAnswer { Usable, NotUsable, Unknown };

// Whether every name (a set, a level, an AVX10 name: known_check_name) is
// usable: NotUsable when one is not, else Unknown when the recording cannot
// tell one. Without why, the first name that is not usable ends the
// question; with it, every name is asked and each that is not usable gets a
// line there, "NAME: why". Each unknown name gets a line in unknown,
// "NAME: unknown: why", where it is not null.
template <class View>
CheckAnswer AllUsable(View& view, const char* const* names, int count, LineBlock* why = nullptr,
                      const Gaps& gaps = Gaps{}, LineBlock* unknown = nullptr);
extern template CheckAnswer AllUsable(LiveLeaves&, const char* const*, int, LineBlock*, const Gaps&,
                                      LineBlock*);
extern template CheckAnswer AllUsable(SnapshotView&, const char* const*, int, LineBlock*, const Gaps&,
                                      LineBlock*);

}  // namespace quorix

#endif
