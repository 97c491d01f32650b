// The processor as the rules read it, executing each leaf on first need and
// keeping it for the rest of the question: a direct function or one run of
// the quorix program executes every leaf it needs once, and a leaf above the
// largest of its range reads as zeros, as in a snapshot.
#ifndef QUORIX_DIRECT_LIVE_LEAVES_H
#define QUORIX_DIRECT_LIVE_LEAVES_H

#include <cstdint>

#include "field_code.h"
#include "isa_sets.h"

namespace quorix {

class LiveLeaves {
public:
    // Zeros for a leaf above the largest of its range and for a sub-leaf
    // that does not exist by its sub-leaf 0 (leaf 7 or 0x1E above its sub-leaf
    // 0 EAX; walk_plan.h).
    RegSet regs(std::uint32_t leaf, std::uint32_t subleaf);
    // XGETBV, read once; asked only when OSXSAVE is set.
    std::uint64_t xcr0();
    // The kernel's answer for the tile data, asked once.
    bool tile_grantable();
    // Whether the kernel runs processes with shadow stacks or with indirect
    // branch tracking (the state of the shstk or the ibt set), asked once.
    bool kernel_enables(OsState state);

    // CPUID executions so far.
    int executions() const { return executions_; }

private:
    const RegSet& executed(std::uint32_t leaf, std::uint32_t subleaf);
    // The largest leaf of the range that starts at base (0 or 0x80000000).
    std::uint32_t largest(std::uint32_t base);

    // The rules read leaves 0, 1, 7.0, 7.1, 0xD.1, 0x14, 0x19, 0x1E.0,
    // 0x1E.1, 0x24, 0x80000000, 0x80000001 and 0x80000008, the quorix
    // summary the brand leaves 0x80000002 to 4 beside: 16, and a few more
    // for other callers.
    static constexpr int Capacity = 20;
    InfoRecord seen_[Capacity] = {};
    int count_ = 0;
    int executions_ = 0;
    RegSet spill_ = {};  // beyond Capacity: executed every time
    // Every question checks its leaf against the largest of its range.
    std::uint32_t largest_[2] = {};
    bool largest_known_[2] = {};
    std::uint64_t xcr0_ = 0;
    bool xcr0_read_ = false;
    bool tile_grantable_ = false;
    bool tile_asked_ = false;
    bool shadow_stacks_ = false;
    bool shadow_stacks_asked_ = false;
};

}  // namespace quorix

#endif
