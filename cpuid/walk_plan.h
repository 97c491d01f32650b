// Which sub-leaves of a leaf exist, which each reader executes and where a
// walk of them ends: one row per leaf that has sub-leaves beyond 0 or that a
// reader needs. Three readers walk the processor by it: the snapshot's scan
// (with the records it executes beyond the scan's own), the machine's
// visit of each logical processor and the decoded view of every sub-leaf
// (quorix --decode); the direct functions' lazy leaves and the dump reader
// ask it which sub-leaves exist. Each rule is written once, here.
#ifndef QUORIX_CPUID_WALK_PLAN_H
#define QUORIX_CPUID_WALK_PLAN_H

#include <cstdint>

#include "field_code.h"

namespace quorix {

// The first leaf of the hypervisor range, and the leaf-1 bit that says a
// hypervisor provides the range. Without the bit the range is not executed:
// a processor answers the highest basic leaf's data there.
constexpr std::uint32_t HypervisorBase = 0x40000000u;

namespace walk {

constexpr std::uint32_t StandardBase = 0x0u;
constexpr std::uint32_t ExtendedBase = 0x80000000u;
constexpr FieldCode HypervisorPresent = field_bit(0x1, 0, ECX, 31);

// How a reader takes a leaf's sub-leaves.
enum class Policy : std::uint8_t {
    Absent,      // the reader does not read the leaf
    First,       // sub-leaf 0 alone
    UntilEnd,    // first, first + 1, ... until the end rule says so, at most through last
    CountInEax,  // sub-leaf 0, then 1 to sub-leaf 0's EAX, at most through last
    Range,       // first to last, every one executed (all-zero ones above zeros_from are no records)
};

// What ends an open list of sub-leaves.
enum class End : std::uint8_t {
    None,
    CacheType,   // a cache leaf's type, EAX 4..0, is 0
    EaxEbxZero,  // a topology leaf's EAX and EBX are both 0
    LevelType,   // a topology leaf's level type, ECX 15..8, is 0
    SgxSection,  // an SGX EPC section's type, EAX 3..0, is 0 (invalid)
    TargetType,  // a PCONFIG target's identifier, EAX 11..0, is 0 (invalid)
};

// Which sub-leaves a register of sub-leaf 0 names by its set bits (the
// decoded view's Range walks): bit n set, sub-leaf n exists.
enum class MaskOf : std::uint8_t {
    None,
    Eax,              // 0x23: the valid sub-leaves
    Ebx,              // 0x10, 0x80000020: the resource types
    Edx,              // 0xF: the monitored resource types
    StateComponents,  // 0xD: XCR0's bits (sub-leaf 0 EDX:EAX) and IA32_XSS's (sub-leaf 1 EDX:ECX)
};

// Where a row is executed at all.
enum class Where : std::uint8_t {
    InRange,                     // its range's base leaf announces it
    HypervisorAnnounced,         // leaf 1 says a hypervisor provides the range
    WithoutDeterministicCaches,  // neither leaf 4 nor 0x8000001D describes a cache
};

constexpr std::uint8_t NoSubleaf = 0xFF;

struct Walk {
    Policy policy;
    End end;
    std::uint8_t first;
    std::uint8_t last;
    // Range: from this sub-leaf on, an all-zero answer is a gap, not a record.
    std::uint8_t zeros_from;
    // The sub-leaf that ends the walk is a record too (a recording then shows
    // where the walk ended).
    bool keeps_end;
    // Range: only the sub-leaves from first on that this mask names (those
    // below first are always executed). The decoded view's alone.
    MaskOf mask = MaskOf::None;
};

struct Row {
    std::uint32_t leaf;
    Where where;
    // The snapshot's scan, beyond the sub-leaf 0 that its range walk takes
    // of every leaf (the hypervisor's leaf is outside the ranges: its own
    // sub-leaf 0).
    Walk scan;
    // From this sub-leaf on, what the scan executes is a record beyond the
    // scan's own (the records of the report), executed with the scan.
    std::uint8_t beyond_scan_from;
    // The machine's visit, sub-leaf 0 included.
    Walk visit;
    // The decoded view's, sub-leaf 0 included: every sub-leaf the processor
    // defines. A leaf without a row is decoded at sub-leaf 0 alone.
    Walk decode;
};

// The scan's open walks end after this sub-leaf; the visit's and the
// decoded view's after their own.
constexpr std::uint8_t ScanLastSubleaf = 63;
constexpr std::uint8_t VisitLastSubleaf = 15;
constexpr std::uint8_t DecodeLastSubleaf = 63;

namespace rows {
constexpr Walk Absent{Policy::Absent, End::None, 0, 0, NoSubleaf, false};
constexpr Walk First{Policy::First, End::None, 0, 0, NoSubleaf, false};
constexpr Walk scan_until(End end) { return {Policy::UntilEnd, end, 1, ScanLastSubleaf, NoSubleaf, false}; }
constexpr Walk visit_until(End end) { return {Policy::UntilEnd, end, 0, VisitLastSubleaf, NoSubleaf, true}; }
constexpr Walk counted(std::uint8_t last) { return {Policy::CountInEax, End::None, 1, last, NoSubleaf, false}; }
constexpr Walk range(std::uint8_t first, std::uint8_t last, std::uint8_t zeros_from) {
    return {Policy::Range, End::None, first, last, zeros_from, false};
}
// The decoded view's walks, from sub-leaf 0.
constexpr Walk decode_until(End end, std::uint8_t first = 0) {
    return {Policy::UntilEnd, end, first, DecodeLastSubleaf, NoSubleaf, true};
}
constexpr Walk decode_counted() { return counted(DecodeLastSubleaf); }
// Sub-leaves below first always, then those the mask names.
constexpr Walk decode_masked(MaskOf mask, std::uint8_t first) {
    return {Policy::Range, End::None, first, DecodeLastSubleaf, NoSubleaf, false, mask};
}
constexpr Row row(std::uint32_t leaf, Walk scan, Walk visit, Walk decode = First) {
    return {leaf, Where::InRange, scan, NoSubleaf, visit, decode};
}
// Sub-leaves 1 and up read by the instruction sets: beyond the scan's records.
constexpr Row counted_row(std::uint32_t leaf, std::uint8_t scan_last, std::uint8_t visit_last) {
    return {leaf, Where::InRange, counted(scan_last), 1, counted(visit_last), decode_counted()};
}
constexpr Row legacy_cache_row(std::uint32_t leaf) {
    return {leaf, Where::WithoutDeterministicCaches, Absent, NoSubleaf, First, First};
}
// A leaf that only the decoded view walks beyond sub-leaf 0.
constexpr Row decode_row(std::uint32_t leaf, Walk decode) { return row(leaf, Absent, Absent, decode); }
}  // namespace rows

// In ascending order of leaf.
inline constexpr Row Plan[] = {
    rows::row(0x1, rows::Absent, rows::First),
    rows::legacy_cache_row(0x2),
    rows::row(0x4, rows::scan_until(End::CacheType), rows::visit_until(End::CacheType),
              rows::decode_until(End::CacheType)),
    // Sub-leaf 2 for the visit: the processors' differences.
    rows::counted_row(0x7, 1, 2),
    // The visit ends the topology walk by the level type, which the
    // processor defines as the end; the scan keeps its own end.
    rows::row(0xB, rows::scan_until(End::EaxEbxZero), rows::visit_until(End::LevelType),
              rows::decode_until(End::LevelType)),
    // The state components: the scan executes sub-leaves 1 to 63 whatever
    // they hold; zeros above 1 are gaps. The decoded view takes those that
    // XCR0's and IA32_XSS's supported bits name.
    rows::row(0xD, rows::range(1, ScanLastSubleaf, 2), rows::range(0, 1, NoSubleaf),
              rows::decode_masked(MaskOf::StateComponents, 2)),
    // Resource monitoring and allocation: a sub-leaf per resource type
    // that sub-leaf 0 names.
    rows::decode_row(0xF, rows::decode_masked(MaskOf::Edx, 1)),
    rows::decode_row(0x10, rows::decode_masked(MaskOf::Ebx, 1)),
    // SGX: the capabilities and attributes, then EPC sections until an
    // invalid one.
    rows::decode_row(0x12, rows::decode_until(End::SgxSection, 2)),
    rows::row(0x14, rows::Absent, rows::First, rows::decode_counted()),
    rows::decode_row(0x17, rows::decode_counted()),
    rows::decode_row(0x18, rows::decode_counted()),
    rows::row(0x19, rows::Absent, rows::First),
    rows::row(0x1A, rows::Absent, rows::First),
    rows::decode_row(0x1B, rows::decode_until(End::TargetType)),
    rows::decode_row(0x1D, rows::decode_counted()),
    rows::counted_row(0x1E, 1, 1),
    rows::row(0x1F, rows::Absent, rows::visit_until(End::LevelType), rows::decode_until(End::LevelType)),
    rows::decode_row(0x20, rows::decode_counted()),
    rows::decode_row(0x23, rows::decode_masked(MaskOf::Eax, 1)),
    rows::row(0x24, rows::Absent, rows::First, rows::decode_counted()),
    {HypervisorBase, Where::HypervisorAnnounced, rows::First, 0, rows::Absent, rows::First},
    rows::row(0x80000001, rows::Absent, rows::First),
    rows::legacy_cache_row(0x80000005),
    rows::legacy_cache_row(0x80000006),
    rows::row(0x80000008, rows::Absent, rows::First),
    rows::row(0x8000001D, rows::scan_until(End::CacheType), rows::visit_until(End::CacheType),
              rows::decode_until(End::CacheType)),
    rows::row(0x8000001E, rows::Absent, rows::First),
    rows::decode_row(0x80000020, rows::decode_masked(MaskOf::Ebx, 1)),
    rows::row(0x80000026, rows::Absent, rows::visit_until(End::LevelType), rows::decode_until(End::LevelType)),
};
constexpr int PlanRows = static_cast<int>(sizeof Plan / sizeof Plan[0]);

// The end rules.
constexpr bool cache_list_ends(const RegSet& regs) { return (regs[EAX] & 0x1Fu) == 0; }
constexpr bool topology_ends_by_eax_ebx(const RegSet& regs) { return regs[EAX] == 0 && regs[EBX] == 0; }
constexpr bool topology_ends_by_level_type(const RegSet& regs) { return (regs[ECX] >> 8 & 0xFFu) == 0; }
constexpr bool all_zero(const RegSet& regs) { return (regs[EAX] | regs[EBX] | regs[ECX] | regs[EDX]) == 0; }
constexpr bool sgx_sections_end(const RegSet& regs) { return (regs[EAX] & 0xFu) == 0; }
constexpr bool targets_end(const RegSet& regs) { return (regs[EAX] & 0xFFFu) == 0; }

constexpr bool walk_ends(End end, const RegSet& regs) {
    switch (end) {
    case End::CacheType:
        return cache_list_ends(regs);
    case End::EaxEbxZero:
        return topology_ends_by_eax_ebx(regs);
    case End::LevelType:
        return topology_ends_by_level_type(regs);
    case End::SgxSection:
        return sgx_sections_end(regs);
    case End::TargetType:
        return targets_end(regs);
    case End::None:
        break;
    }
    return false;
}

// The index of a leaf's row in Plan, or -1. (An index rather than a
// pointer: some compilers, GCC with its sanitizers among them, do not take a
// comparison of a pointer into a table as a constant expression.)
constexpr int row_index(std::uint32_t leaf) {
    for (int i = 0; i < PlanRows; ++i)
        if (Plan[i].leaf == leaf) return i;
    return -1;
}

// The row of a leaf, or null.
constexpr const Row* row_of(std::uint32_t leaf) {
    const int i = row_index(leaf);
    return i < 0 ? nullptr : &Plan[i];
}

// Whether sub-leaf n of a leaf whose sub-leaf 0 EAX counts its sub-leaves
// exists: up to that count. Every sub-leaf of another leaf may exist.
constexpr bool subleaf_exists(std::uint32_t leaf, std::uint32_t subleaf, const RegSet& subleaf0) {
    const int i = row_index(leaf);
    return subleaf == 0 || i < 0 || Plan[i].scan.policy != Policy::CountInEax || subleaf <= subleaf0[EAX];
}
// Whether the leaf counts its sub-leaves in sub-leaf 0's EAX.
constexpr bool counts_subleaves(std::uint32_t leaf) {
    const int i = row_index(leaf);
    return i >= 0 && Plan[i].scan.policy == Policy::CountInEax;
}

// Whether the scan executes this leaf and sub-leaf as a record beyond its
// own (7.1, 0x1E.1, 0x40000000).
constexpr bool beyond_scan(std::uint32_t leaf, std::uint32_t subleaf) {
    const int i = row_index(leaf);
    if (i < 0) return false;
    const Row& r = Plan[i];
    return r.beyond_scan_from != NoSubleaf && subleaf >= r.beyond_scan_from &&
           (r.scan.policy == Policy::First ? subleaf == 0 : subleaf <= r.scan.last);
}

// Whether the visit reads this counted sub-leaf above 0 (7.1, 7.2,
// 0x1E.1): the answers beyond the snapshot's read these too (the
// speculation controls of 7.2), so a dump that lacks one where it exists
// cannot tell them.
constexpr bool visit_counts(std::uint32_t leaf, std::uint32_t subleaf) {
    const int i = row_index(leaf);
    if (i < 0) return false;
    const Row& r = Plan[i];
    return r.visit.policy == Policy::CountInEax && subleaf >= 1 && subleaf <= r.visit.last;
}

// Whether the scan reads this sub-leaf above 0 as one of its records
// whatever the processor answers: the first of a range walk that has no
// gaps there (0xD sub-leaf 1).
constexpr bool scan_always_records(std::uint32_t leaf, std::uint32_t subleaf) {
    const int i = row_index(leaf);
    if (i < 0) return false;
    const Row& r = Plan[i];
    return r.scan.policy == Policy::Range && subleaf >= r.scan.first && subleaf < r.scan.zeros_from;
}

// The executions a walk can make beyond the sub-leaf 0 that the scan's
// range walk takes (the scan), or in all (the visit).
constexpr int walk_executions(const Walk& w) {
    switch (w.policy) {
    case Policy::Absent:
        return 0;
    case Policy::First:
        return 1;
    case Policy::CountInEax:
        return w.last + 1;  // sub-leaf 0 and 1 to last
    case Policy::UntilEnd:
    case Policy::Range:
        break;
    }
    return w.last + 1 - w.first;
}
// The scan's: beyond the sub-leaf 0 of each leaf of the ranges, the scan's
// own records (within) or those beyond them.
constexpr int scan_executions(bool beyond) {
    int n = 0;
    for (const Row& r : Plan) {
        const bool is_beyond = r.beyond_scan_from != NoSubleaf;
        if (is_beyond != beyond) continue;
        if (r.where == Where::HypervisorAnnounced) {
            n += walk_executions(r.scan);
        } else if (r.scan.policy != Policy::Absent && r.scan.policy != Policy::First) {
            n += walk_executions(r.scan) - (r.scan.policy == Policy::CountInEax ? 1 : 0);
        }
    }
    return n;
}
constexpr int ScanWalkExecutions = scan_executions(false);
constexpr int BeyondScanRecords = scan_executions(true);

constexpr int visit_executions() {
    int n = 2;  // leaves 0 and 0x80000000
    for (const Row& r : Plan) n += walk_executions(r.visit);
    return n;
}
constexpr int VisitExecutions = visit_executions();

namespace check {
constexpr bool ascending() {
    for (int i = 1; i < PlanRows; ++i)
        if (Plan[i - 1].leaf >= Plan[i].leaf) return false;
    return true;
}
constexpr bool walk_bounded(const Walk& w) {
    if (w.policy == Policy::Absent || w.policy == Policy::First) return w.first == 0 && w.last == 0;
    if (w.first > w.last) return false;
    if (w.policy == Policy::UntilEnd) return w.end != End::None;
    return w.end == End::None;
}
constexpr bool walks_bounded() {
    for (const Row& r : Plan) {
        if (!walk_bounded(r.scan) || !walk_bounded(r.visit)) return false;
        if (r.scan.last > ScanLastSubleaf || r.visit.last > VisitLastSubleaf) return false;
        // The scan's range walk takes sub-leaf 0; its walks start above it.
        if (r.where == Where::InRange && r.scan.policy != Policy::Absent && r.scan.first == 0) return false;
        if (r.scan.keeps_end) return false;
        if (r.visit.policy == Policy::UntilEnd && !r.visit.keeps_end) return false;
        // The decoded view's walks: from sub-leaf 0, bounded by its own last;
        // a mask names sub-leaves of its Range walks alone, and only there.
        if (!walk_bounded(r.decode) || r.decode.last > DecodeLastSubleaf) return false;
        if (r.scan.mask != MaskOf::None || r.visit.mask != MaskOf::None) return false;
        if ((r.decode.mask != MaskOf::None) != (r.decode.policy == Policy::Range)) return false;
        if (r.decode.policy == Policy::UntilEnd && !r.decode.keeps_end) return false;
    }
    return true;
}
// The decoded view walks every sub-leaf that the scan or the visit walks.
constexpr bool decode_covers() {
    for (const Row& r : Plan) {
        const bool walked = r.scan.policy != Policy::Absent || r.visit.policy != Policy::Absent;
        if (walked && r.decode.policy == Policy::Absent) return false;
        if (r.visit.policy == Policy::UntilEnd &&
            (r.decode.policy != Policy::UntilEnd || r.decode.end != r.visit.end))
            return false;
        if (r.scan.policy == Policy::CountInEax && r.decode.policy != Policy::CountInEax) return false;
    }
    return true;
}
// Beyond the scan: the counted sub-leaves and the hypervisor's leaf alone.
constexpr bool beyond_scan_rows() {
    for (const Row& r : Plan) {
        const bool counted = r.scan.policy == Policy::CountInEax;
        const bool hypervisor = r.where == Where::HypervisorAnnounced;
        if ((counted || hypervisor) != (r.beyond_scan_from != NoSubleaf)) return false;
        if (counted && r.beyond_scan_from != 1) return false;
        if (hypervisor && (r.beyond_scan_from != 0 || r.scan.policy != Policy::First)) return false;
        if (r.where == Where::WithoutDeterministicCaches && r.scan.policy != Policy::Absent) return false;
    }
    return true;
}
}  // namespace check

static_assert(check::ascending(), "one row per leaf, ascending: the scan finds its rows in turn");
static_assert(check::walks_bounded(), "every walk bounded, the scan's above sub-leaf 0");
static_assert(check::beyond_scan_rows(), "beyond the scan: 7.1, 0x1E.1 and the hypervisor's leaf");
static_assert(check::decode_covers(), "the decoded view walks what the scan and the visit walk, by the visit's ends");
static_assert(ScanWalkExecutions == 3 * ScanLastSubleaf + 63, "three open walks and 0xD's sub-leaves 1 to 63");
static_assert(BeyondScanRecords == 3, "7.1, 0x1E.1 and 0x40000000");
static_assert(beyond_scan(0x7, 1) && beyond_scan(0x1E, 1) && beyond_scan(HypervisorBase, 0));
static_assert(!beyond_scan(0x7, 0) && !beyond_scan(0x7, 2) && !beyond_scan(0xD, 1));
static_assert(scan_always_records(0xD, 1) && !scan_always_records(0xD, 2));
static_assert(visit_counts(0x7, 2) && visit_counts(0x7, 1) && !visit_counts(0x7, 0) && !visit_counts(0x7, 3));

}  // namespace walk
}  // namespace quorix

#endif
