/*
 * Reads leaves on demand and keeps them for the life of one object. regs decides whether a leaf or
 * sub-leaf exists, from other leaves that it reads through executed, and gives zeros when it does
 * not; executed searches the kept records before it runs CPUID. XCR0 and the kernel's answers are
 * fetched from the platform apart from the leaves.
 */
#include "live_leaves.h"

#include "isa_sets.h"
#include "platform.h"
#include "walk_plan.h"

namespace quorix {

const RegSet& LiveLeaves::executed(std::uint32_t leaf, std::uint32_t subleaf) {
    if (const InfoRecord* seen = find_record(seen_, count_, leaf, subleaf)) return seen->regs;
    // Once seen_ is full, a new leaf lands in spill_, which the next such leaf overwrites, so a
    // returned reference must be used or copied before another call.
    RegSet* kept = &spill_;
    if (count_ < Capacity) {
        seen_[count_] = InfoRecord{leaf, subleaf, RegSet{}};
        kept = &seen_[count_++].regs;
    }
    query_leaf(kept, leaf, subleaf);
    ++executions_;
    return *kept;
}

inline std::uint32_t LiveLeaves::largest(std::uint32_t base) {
    const int range = base != 0 ? 1 : 0;
    if (!largest_known_[range]) {
        largest_[range] = executed(base, 0)[EAX];
        largest_known_[range] = true;
    }
    return largest_[range];
}

RegSet LiveLeaves::regs(std::uint32_t leaf, std::uint32_t subleaf) {
    // The hypervisor range has no largest leaf of its own to ask first: its
    // callers ask leaf 1's hypervisor bit before they read it.
    if ((leaf & 0xF0000000u) == HypervisorBase) return executed(leaf, subleaf);
    const std::uint32_t base = leaf & walk::ExtendedBase;
    if (leaf != base && largest(base) < leaf) return RegSet{};
    // Where leaf 7 sub-leaf 0 has EAX 0, sub-leaf 1 reads as zeros and is not executed.
    if (subleaf != 0 && walk::counts_subleaves(leaf) && !walk::subleaf_exists(leaf, subleaf, executed(leaf, 0)))
        return RegSet{};
    return executed(leaf, subleaf);
}

std::uint64_t LiveLeaves::xcr0() {
    if (!xcr0_read_) {
        xcr0_ = platform::read_xcr0();
        xcr0_read_ = true;
    }
    return xcr0_;
}

bool LiveLeaves::tile_grantable() {
    if (!tile_asked_) {
        tile_grantable_ = platform::tile_data_grantable();
        tile_asked_ = true;
    }
    return tile_grantable_;
}

bool LiveLeaves::kernel_enables(OsState state) {
    // Any state but ShadowStack is answered as indirect branch tracking, so callers must pass only
    // those two.
    if (state != OsState::ShadowStack) return platform::user_indirect_branch_tracking();
    if (!shadow_stacks_asked_) {
        shadow_stacks_ = platform::user_shadow_stacks();
        shadow_stacks_asked_ = true;
    }
    return shadow_stacks_;
}

}  // namespace quorix
