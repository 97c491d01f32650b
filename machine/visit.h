// The leaves a visit executes on each logical processor: those that differ
// between processors (the APIC IDs, the topology and cache leaves, the core
// type) and those the instruction sets read, so that every processor's sets
// are its own. Each leaf is executed only within the ranges that the
// processor's leaf 0 and 0x80000000 announce; each walk ends at its first
// empty sub-leaf or after MachineMaxSubleaf. The live processor, a recorded
// one and the fake one behind the seam are all visited by this walk.
#ifndef QUORIX_MACHINE_VISIT_H
#define QUORIX_MACHINE_VISIT_H

#include <cstdint>

#include "field_code.h"
#include "machine.h"

namespace quorix::machine_detail {

// How a sub-leaf walk knows its end: a cache leaf's type (EAX 4..0), a
// topology leaf's level type (ECX 15..8).
enum class WalkEnd : std::uint8_t { None, CacheType, LevelType };

struct VisitLeaf {
    std::uint32_t leaf;
    std::uint32_t subleaf;
    WalkEnd walk;
};

// In ascending order within each range. Leaf 7 sub-leaves 1 and 2 and leaf
// 0x1E sub-leaf 1 follow their sub-leaf 0's count (handled by the visit).
inline constexpr VisitLeaf StandardLeaves[] = {
    {0x1, 0, WalkEnd::None},       {0x4, 0, WalkEnd::CacheType}, {0x7, 0, WalkEnd::None},
    {0xB, 0, WalkEnd::LevelType},  {0xD, 0, WalkEnd::None},      {0xD, 1, WalkEnd::None},
    {0x14, 0, WalkEnd::None},      {0x19, 0, WalkEnd::None},     {0x1A, 0, WalkEnd::None},
    {0x1E, 0, WalkEnd::None},      {0x1F, 0, WalkEnd::LevelType}, {0x24, 0, WalkEnd::None},
};
inline constexpr VisitLeaf ExtendedLeaves[] = {
    {0x80000001, 0, WalkEnd::None},      {0x80000008, 0, WalkEnd::None},
    {0x8000001D, 0, WalkEnd::CacheType}, {0x8000001E, 0, WalkEnd::None},
    {0x80000026, 0, WalkEnd::LevelType},
};
// Where a processor has no deterministic cache leaf: the descriptors and
// AMD's older cache leaves.
inline constexpr VisitLeaf LegacyCacheLeaves[] = {
    {0x2, 0, WalkEnd::None}, {0x80000005, 0, WalkEnd::None}, {0x80000006, 0, WalkEnd::None}};

constexpr bool walk_ended(WalkEnd walk, const RegSet& regs) {
    switch (walk) {
    case WalkEnd::CacheType:
        return (regs[EAX] & 0x1Fu) == 0;
    case WalkEnd::LevelType:
        return (regs[ECX] >> 8 & 0xFFu) == 0;
    case WalkEnd::None:
        break;
    }
    return false;
}

// The most executions one visit makes: the two range leaves, every single
// leaf, every walk through MachineMaxSubleaf, leaf 7 sub-leaves 1 and 2,
// leaf 0x1E sub-leaf 1 and the legacy cache leaves.
constexpr int max_visit_executions() {
    int n = 2 + 3 + 3;
    for (const VisitLeaf& v : StandardLeaves)
        n += v.walk == WalkEnd::None ? 1 : static_cast<int>(MachineMaxSubleaf) + 1;
    for (const VisitLeaf& v : ExtendedLeaves)
        n += v.walk == WalkEnd::None ? 1 : static_cast<int>(MachineMaxSubleaf) + 1;
    return n + 3;
}
constexpr int MaxVisitExecutions = max_visit_executions();
// Every record a visit can keep fits, but for the walks: those are bounded
// by the capacity (TooManyRecords).
static_assert(2 + static_cast<int>(sizeof StandardLeaves / sizeof StandardLeaves[0]) + 3 +
                      static_cast<int>(sizeof ExtendedLeaves / sizeof ExtendedLeaves[0]) + 3 <=
                  ProcessorRecordCapacity / 2,
              "the single leaves take at most half of a processor's records");

class Visit {
public:
    explicit Visit(LogicalProcessor& out) : out_(out) {}

    template <class Processor>
    void run(Processor& processor) {
        out_.record_count = 0;
        out_.status = VisitStatus::Visited;
        const RegSet leaf0 = keep(processor, 0x0, 0);
        const RegSet ext0 = keep(processor, 0x80000000, 0);
        const std::uint32_t max_std = leaf0[EAX];
        // A processor before the extended range answers other data there.
        const std::uint32_t max_ext = (ext0[EAX] & 0xFFFF0000u) == 0x80000000u ? ext0[EAX] : 0;
        for (const VisitLeaf& v : StandardLeaves)
            if (v.leaf <= max_std) step(processor, v);
        for (const VisitLeaf& v : ExtendedLeaves)
            if (max_ext != 0 && v.leaf <= max_ext) step(processor, v);
        if (!has_deterministic_caches()) {
            for (const VisitLeaf& v : LegacyCacheLeaves)
                if (v.leaf <= (v.leaf >= 0x80000000u ? max_ext : max_std)) step(processor, v);
        }
        out_.xcr0 = 0;
        const RegSet leaf1 = out_.regs(0x1, 0);
        if (extract_field(&leaf1, code::OSXSAVE) != 0) out_.xcr0 = processor.read_xcr0();
    }

private:
    template <class Processor>
    RegSet keep(Processor& processor, std::uint32_t leaf, std::uint32_t subleaf) {
        RegSet regs{};
        processor.cpuid(regs, leaf, subleaf);
        if (out_.record_count < ProcessorRecordCapacity) {
            out_.records[out_.record_count++] = {leaf, subleaf, regs};
        } else {
            out_.status = VisitStatus::TooManyRecords;
        }
        return regs;
    }

    template <class Processor>
    void step(Processor& processor, const VisitLeaf& v) {
        if (v.walk == WalkEnd::None) {
            const RegSet regs = keep(processor, v.leaf, v.subleaf);
            // Sub-leaf 0 EAX counts the further sub-leaves of leaves 7 and 0x1E
            // that the instruction sets read.
            if (v.leaf == 0x7) {
                for (std::uint32_t s = 1; s <= 2 && s <= regs[EAX]; ++s) keep(processor, 0x7, s);
            } else if (v.leaf == 0x1E && regs[EAX] >= 1) {
                keep(processor, 0x1E, 1);
            }
            return;
        }
        // A walk keeps the sub-leaf that ends it too: a recording then shows
        // where it ended.
        for (std::uint32_t s = 0; s <= MachineMaxSubleaf; ++s) {
            if (walk_ended(v.walk, keep(processor, v.leaf, s))) break;
        }
    }

    bool has_deterministic_caches() const {
        const RegSet leaf4 = out_.regs(0x4, 0);
        const RegSet amd = out_.regs(0x8000001D, 0);
        return (leaf4[EAX] & 0x1Fu) != 0 || (amd[EAX] & 0x1Fu) != 0;
    }

    LogicalProcessor& out_;
};

}  // namespace quorix::machine_detail

#endif
