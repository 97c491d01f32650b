// The decoded view's walk of a processor: every leaf of the standard, the
// hypervisor's (where leaf 1 says one is present), the extended and -- on
// Centaur's and Zhaoxin's processors -- Centaur's range, each up to the
// largest leaf its base announces, and the sub-leaves of each by the walk
// plan's decode column. Into the caller's records: no heap.
#ifndef QUORIX_DECODE_DECODE_WALK_H
#define QUORIX_DECODE_DECODE_WALK_H

#include <cstdint>

#include "extended_leaves.h"
#include "field_code.h"
#include "hypervisor.h"
#include "quorix.h"
#include "signature.h"
#include "walk_plan.h"

namespace quorix::decode {

// The records one walk keeps at most: four ranges of 256 leaves would not
// fit, but no processor announces more than a few dozen leaves, of which
// a handful have sub-leaves beyond 0.
constexpr int WalkRecordCapacity = 512;

// The largest leaf of the range that base's EAX announces, within
// MaxLeafOffset of it; base itself where it announces none (a processor
// without the range answers another leaf's data there).
constexpr std::uint32_t range_last(std::uint32_t base, std::uint32_t eax) {
    if (eax <= base) return base;
    return eax - base <= MaxLeafOffset ? eax : base + MaxLeafOffset;
}
constexpr bool range_announced(std::uint32_t base, std::uint32_t eax) {
    return base == walk::StandardBase || (eax & 0xFFFF0000u) == base;
}

// The sub-leaves 1 and up that a mask of sub-leaf 0 (and for the state
// components, sub-leaf 1) names.
constexpr std::uint64_t subleaf_mask(walk::MaskOf mask, const RegSet& subleaf0, const RegSet& subleaf1) {
    switch (mask) {
    case walk::MaskOf::Eax:
        return subleaf0[EAX];
    case walk::MaskOf::Ebx:
        return subleaf0[EBX];
    case walk::MaskOf::Edx:
        return subleaf0[EDX];
    case walk::MaskOf::StateComponents:
        return (std::uint64_t{subleaf0[EDX]} << 32 | subleaf0[EAX]) |
               (std::uint64_t{subleaf1[EDX]} << 32 | subleaf1[ECX]);
    case walk::MaskOf::None:
        break;
    }
    return ~std::uint64_t{0};
}

template <class Processor>
class DecodeWalk {
public:
    DecodeWalk(Processor& processor, InfoRecord* records, int capacity)
        : processor_(processor), records_(records), capacity_(capacity) {}

    // The records of every leaf and sub-leaf, in the order executed; the
    // count kept (at most the capacity; full() says whether some were not).
    int run() {
        count_ = 0;
        full_ = false;
        const RegSet leaf0 = range(walk::StandardBase);
        const RegSet leaf1 = regs_of(0x1, 0);
        if (leaf0[EAX] >= 1 && extract_field(&leaf1, walk::HypervisorPresent) != 0) range(HypervisorBase);
        range(walk::ExtendedBase);
        if (centaur_lineage(vendor_kind(leaf0))) range(CentaurBase);
        return count_;
    }
    bool full() const { return full_; }

private:
    RegSet keep(std::uint32_t leaf, std::uint32_t subleaf) {
        RegSet regs{};
        processor_.cpuid(regs, leaf, subleaf);
        if (count_ < capacity_)
            records_[count_++] = {leaf, subleaf, regs};
        else
            full_ = true;
        return regs;
    }
    RegSet regs_of(std::uint32_t leaf, std::uint32_t subleaf) const {
        const InfoRecord* r = find_record(records_, count_, leaf, subleaf);
        return r != nullptr ? r->regs : RegSet{};
    }

    // The records kept so far as a view of leaves (hypervisor_of's).
    struct KeptView {
        const DecodeWalk& walk;
        RegSet regs(std::uint32_t leaf, std::uint32_t subleaf) const { return walk.regs_of(leaf, subleaf); }
    };

    // The last leaf of the range: the hypervisor's as identity/hypervisor.h
    // reads it (KVM's EAX 0 is the base + 1), another's by its base's EAX.
    std::uint32_t last_of(std::uint32_t base, const RegSet& first) const {
        if (base == HypervisorBase) {
            KeptView view{*this};
            const Hypervisor h = hypervisor_of(view);
            return h.range_valid ? h.largest_leaf : base;
        }
        return range_announced(base, first[EAX]) ? range_last(base, first[EAX]) : base;
    }

    // The base's record; the range's leaves where it announces them.
    RegSet range(std::uint32_t base) {
        const RegSet first = keep(base, 0);
        const std::uint32_t last = last_of(base, first);
        for (std::uint32_t leaf = base + 1; leaf <= last && leaf > base; ++leaf) {
            const walk::Row* row = walk::row_of(leaf);
            if (row == nullptr || base == HypervisorBase)
                keep(leaf, 0);
            else
                subleaves(leaf, row->decode);
        }
        return first;
    }

    void subleaves(std::uint32_t leaf, const walk::Walk& w) {
        switch (w.policy) {
        case walk::Policy::Absent:
        case walk::Policy::First:
            keep(leaf, 0);
            return;
        case walk::Policy::CountInEax: {
            const RegSet subleaf0 = keep(leaf, 0);
            for (std::uint32_t s = 1; s <= w.last && s <= subleaf0[EAX]; ++s) keep(leaf, s);
            return;
        }
        case walk::Policy::UntilEnd:
            for (std::uint32_t s = 0; s <= w.last; ++s) {
                const RegSet regs = keep(leaf, s);
                if (s >= w.first && walk::walk_ends(w.end, regs)) return;
            }
            return;
        case walk::Policy::Range: {
            RegSet below[2] = {};
            for (std::uint32_t s = 0; s < w.first; ++s) {
                const RegSet regs = keep(leaf, s);
                if (s < 2) below[s] = regs;
            }
            const std::uint64_t mask = subleaf_mask(w.mask, below[0], below[1]);
            for (std::uint32_t s = w.first; s <= w.last && s < 64; ++s)
                if ((mask >> s & 1u) != 0) keep(leaf, s);
            return;
        }
        }
    }

    Processor& processor_;
    InfoRecord* records_;
    int capacity_;
    int count_ = 0;
    bool full_ = false;
};

}  // namespace quorix::decode

#endif
