// The leaves that a recording cannot tell, and a view that notes when an
// answer reads one.
#ifndef QUORIX_QUORIX_GAPS_H
#define QUORIX_QUORIX_GAPS_H

#include <cstdint>
#include <utility>

#include "field_code.h"
#include "isa_sets.h"
#include "line_block.h"

namespace quorix {

// The leaves that a recording cannot tell although its processor has them:
// a saved report of ours holds none of the records beyond the scan's (leaf
// 7 sub-leaf 1, the hypervisor leaf), and a dump may lack a leaf that its
// range announces. An answer that reads one is unknown. None for a
// processor that answers every question (the live one, a dump that holds
// every leaf).
struct Gaps {
    // Asks the recording; null where it lacks nothing.
    bool (*lacks_leaf)(const void* recording, std::uint32_t leaf, std::uint32_t subleaf) = nullptr;
    const void* recording = nullptr;

    bool lacks(std::uint32_t leaf, std::uint32_t subleaf) const {
        return lacks_leaf != nullptr && lacks_leaf(recording, leaf, subleaf);
    }
    bool lacks(FieldCode code) const { return lacks(field_leaf(code), field_subleaf(code)); }
    bool any() const { return lacks_leaf != nullptr; }
    // "the dump has no leaf 0x7 sub-leaf 1", "the dump has no leaf 0x1": why
    // an answer that reads the leaf is unknown.
    static void why(LineBlock& out, LeafKey key);
};

// A view that answers as another and keeps the first leaf that it is asked
// for and the recording lacks: an answer read through it is unknown then.
template <class View>
class GapWatch {
public:
    GapWatch(View& view, const Gaps& gaps) : view_(view), gaps_(gaps) {}
    RegSet regs(std::uint32_t leaf, std::uint32_t subleaf) {
        if (!unknown_ && gaps_.lacks(leaf, subleaf)) {
            unknown_ = true;
            lacking_ = {leaf, subleaf};
        }
        return view_.regs(leaf, subleaf);
    }
    std::uint64_t xcr0() { return view_.xcr0(); }
    bool tile_grantable() { return view_.tile_grantable(); }
    bool kernel_enables(OsState state) { return view_.kernel_enables(state); }

    bool unknown() const { return unknown_; }
    LeafKey lacking() const { return lacking_; }

private:
    View& view_;
    const Gaps& gaps_;
    bool unknown_ = false;
    LeafKey lacking_ = {};
};

inline bool same_leaf(LeafKey a, LeafKey b) { return a.leaf == b.leaf && a.subleaf == b.subleaf; }

// An answer and whether it read a leaf that the recording lacks.
template <class Value>
struct Watched {
    Value value;
    bool unknown;
    LeafKey lacking;
};

// ask(view) through a GapWatch.
template <class View, class Ask>
auto watched(View& view, const Gaps& gaps, Ask ask) -> Watched<decltype(ask(std::declval<GapWatch<View>&>()))> {
    GapWatch<View> watch(view, gaps);
    auto value = ask(watch);
    return {value, watch.unknown(), watch.lacking()};
}

}  // namespace quorix

#endif
