// The leaves a visit executes on each logical processor: those that differ
// between processors (the APIC IDs, the topology and cache leaves, the core
// type) and those the instruction sets read, so that every processor's sets
// are its own. Which leaves, which sub-leaves and where each walk ends is
// the walk plan's visit (walk_plan.h). Each leaf is executed only within the
// ranges that the processor's leaf 0 and 0x80000000 announce; each walk keeps
// the sub-leaf that ends it, so that a recording shows where it ended. The
// live processor, a recorded one and the fake one behind the seam are all
// visited by this walk.
#ifndef QUORIX_MACHINE_VISIT_H
#define QUORIX_MACHINE_VISIT_H

#include <cstdint>

#include "field_code.h"
#include "machine.h"
#include "walk_plan.h"

namespace quorix::machine_detail {

// The most executions one visit makes: the two range leaves and every row's
// walk through its bound.
constexpr int MaxVisitExecutions = walk::VisitExecutions;
constexpr int single_leaf_records() {
    int n = 2;
    for (const walk::Row& row : walk::Plan)
        if (row.visit.policy != walk::Policy::UntilEnd) n += walk::walk_executions(row.visit);
    return n;
}
// Every record a visit can keep fits, but for the walks: those are bounded
// by the capacity (TooManyRecords).
static_assert(single_leaf_records() <= ProcessorRecordCapacity / 2,
              "the single leaves take at most half of a processor's records");
static_assert(MachineMaxSubleaf == walk::VisitLastSubleaf, "the visit's walks end where the plan's do");

class Visit {
public:
    explicit Visit(LogicalProcessor& out) : out_(out) {}

    template <class Processor>
    void run(Processor& processor) {
        out_.record_count = 0;
        out_.status = VisitStatus::Visited;
        const RegSet leaf0 = keep(processor, walk::StandardBase, 0);
        const RegSet ext0 = keep(processor, walk::ExtendedBase, 0);
        max_std_ = leaf0[EAX];
        // A processor before the extended range answers other data there.
        max_ext_ = (ext0[EAX] & 0xFFFF0000u) == walk::ExtendedBase ? ext0[EAX] : 0;
        walk_rows(processor, walk::Where::InRange);
        if (!has_deterministic_caches()) walk_rows(processor, walk::Where::WithoutDeterministicCaches);
        out_.xcr0 = 0;
        const RegSet leaf1 = out_.regs(0x1, 0);
        if (extract_field(&leaf1, code::OSXSAVE) != 0) out_.xcr0 = processor.read_xcr0();
    }

private:
    bool announced(std::uint32_t leaf) const {
        if (leaf >= walk::ExtendedBase) return max_ext_ != 0 && leaf <= max_ext_;
        return leaf <= max_std_;
    }

    template <class Processor>
    void walk_rows(Processor& processor, walk::Where where) {
        for (const walk::Row& row : walk::Plan)
            if (row.where == where && announced(row.leaf)) step(processor, row.leaf, row.visit);
    }

    template <class Processor>
    RegSet keep(Processor& processor, std::uint32_t leaf, std::uint32_t subleaf) {
        RegSet regs{};
        processor.cpuid(regs, leaf, subleaf);
        store(leaf, subleaf, regs);
        return regs;
    }

    void store(std::uint32_t leaf, std::uint32_t subleaf, const RegSet& regs) {
        if (out_.record_count < ProcessorRecordCapacity) {
            out_.records[out_.record_count++] = {leaf, subleaf, regs};
        } else {
            out_.status = VisitStatus::TooManyRecords;
        }
    }

    template <class Processor>
    void step(Processor& processor, std::uint32_t leaf, const walk::Walk& w) {
        switch (w.policy) {
        case walk::Policy::Absent:
            return;
        case walk::Policy::First:
            keep(processor, leaf, 0);
            return;
        case walk::Policy::CountInEax: {
            const RegSet subleaf0 = keep(processor, leaf, 0);
            for (std::uint32_t s = 1; s <= w.last && walk::subleaf_exists(leaf, s, subleaf0); ++s)
                keep(processor, leaf, s);
            return;
        }
        case walk::Policy::Range:
            for (std::uint32_t s = w.first; s <= w.last; ++s) {
                RegSet regs{};
                processor.cpuid(regs, leaf, s);
                if (s < w.zeros_from || !walk::all_zero(regs)) store(leaf, s, regs);
            }
            return;
        case walk::Policy::UntilEnd:
            for (std::uint32_t s = w.first; s <= w.last; ++s) {
                RegSet regs{};
                processor.cpuid(regs, leaf, s);
                const bool ends = walk::walk_ends(w.end, regs);
                if (!ends || w.keeps_end) store(leaf, s, regs);
                if (ends) return;
            }
            return;
        }
    }

    bool has_deterministic_caches() const {
        const RegSet leaf4 = out_.regs(0x4, 0);
        const RegSet amd = out_.regs(0x8000001D, 0);
        return !walk::cache_list_ends(leaf4) || !walk::cache_list_ends(amd);
    }

    LogicalProcessor& out_;
    std::uint32_t max_std_ = 0;
    std::uint32_t max_ext_ = 0;
};

}  // namespace quorix::machine_detail

#endif
