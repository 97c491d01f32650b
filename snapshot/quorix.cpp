#include "quorix.h"

#include <type_traits>

#include "identity_text.h"
#include "isa_rules.h"
#include "processors.h"
#include "refresh_once.h"
#include "simd_rules.h"
#include "snapshot_view.h"

namespace quorix {

namespace {

// Constant-initialised: it exists before main with no start-up code, and its
// trivial destructor leaves nothing to do at exit.
QUORIX shared_instance;
RefreshOnce shared_refresh;
static_assert(std::is_trivially_destructible<QUORIX>::value, "never torn down");

// The last leaf of a range that the scan visits.
std::uint32_t range_end(std::uint32_t base, std::uint32_t largest) {
    return largest - base > MaxLeafOffset ? base + MaxLeafOffset : largest;
}

}  // namespace

// Once the instance is ready, one acquire load: no lock, no system call.
QUORIX& QUORIX::Shared() {
    shared_refresh.run([] { shared_instance.Refresh(); });
    return shared_instance;
}

void QUORIX::AppendRecord(std::uint32_t leaf, std::uint32_t subleaf, const RegSet& regs) {
    if (info_count_ >= InfoCapacity) return;
    Info[info_count_] = InfoRecord{leaf, subleaf, regs};
    ++info_count_;
}

// After the scan's records, which are complete by then.
void QUORIX::AppendBeyondScan(std::uint32_t leaf, std::uint32_t subleaf, const RegSet& regs) {
    if (RecordCount() >= RecordCapacity) return;
    Info[RecordCount()] = InfoRecord{leaf, subleaf, regs};
    ++beyond_count_;
}

// The further sub-leaves of a leaf of the ranges, by the scan's walk of its
// row; sub-leaf 0 is recorded by then. The records beyond the scan's go to
// `beyond`, which the scan appends once its own are complete.
template <class Processor>
void QUORIX::ScanSubleaves(Processor& processor, const walk::Row& row, const RegSet& subleaf0,
                           Beyond& beyond) {
    const walk::Walk& w = row.scan;
    if (w.policy == walk::Policy::Absent || w.policy == walk::Policy::First) return;
    RegSet regs{};
    for (std::uint32_t s = w.first; s <= w.last; ++s) {
        if (w.policy == walk::Policy::CountInEax && !walk::subleaf_exists(row.leaf, s, subleaf0)) return;
        processor.cpuid(regs, row.leaf, s);
        switch (w.policy) {
        case walk::Policy::UntilEnd:
            if (walk::walk_ends(w.end, regs)) return;
            AppendRecord(row.leaf, s, regs);
            break;
        case walk::Policy::Range:
            if (s < w.zeros_from || !walk::all_zero(regs)) AppendRecord(row.leaf, s, regs);
            break;
        case walk::Policy::CountInEax:
            if (beyond.count < walk::BeyondScanRecords) beyond.records[beyond.count++] = {row.leaf, s, regs};
            break;
        case walk::Policy::Absent:
        case walk::Policy::First:
            break;
        }
    }
}

// One range, from its base leaf up to the largest leaf it announces (at most
// MaxLeafOffset above the base): sub-leaf 0 of each, and the further
// sub-leaves by the plan's row of the leaf. Returns the base leaf's EAX.
template <class Processor>
std::uint32_t QUORIX::ScanRange(Processor& processor, std::uint32_t base, Beyond& beyond) {
    RegSet regs{};
    processor.cpuid(regs, base, 0);
    AppendRecord(base, 0, regs);
    const std::uint32_t largest = regs[EAX];
    if (largest <= base) return largest;
    // The plan ascends as the range does: its rows are met in turn.
    const walk::Row* row = walk::Plan;
    const walk::Row* const rows_end = walk::Plan + walk::PlanRows;
    for (std::uint32_t leaf = base + 1, last = range_end(base, largest); leaf <= last; ++leaf) {
        processor.cpuid(regs, leaf, 0);
        AppendRecord(leaf, 0, regs);
        while (row != rows_end && row->leaf < leaf) ++row;
        if (row != rows_end && row->leaf == leaf) ScanSubleaves(processor, *row, regs, beyond);
    }
    return largest;
}

template <class Processor>
void QUORIX::ScanLeaves(Processor& processor) {
    info_count_ = 0;
    beyond_count_ = 0;
    Beyond beyond;
    lfunc_std_ = ScanRange(processor, walk::StandardBase, beyond);
    lfunc_ext_ = ScanRange(processor, walk::ExtendedBase, beyond);
    for (int k = 0; k < beyond.count; ++k) {
        const InfoRecord& r = beyond.records[k];
        AppendBeyondScan(r.leaf, r.subleaf, r.regs);
    }
}

// The hypervisor range's first leaf, where leaf 1 says a hypervisor
// provides the range.
template <class Processor>
void QUORIX::ScanHypervisorLeaf(Processor& processor) {
    if (Field(walk::HypervisorPresent) == 0) return;
    for (const walk::Row& row : walk::Plan) {
        if (row.where != walk::Where::HypervisorAnnounced) continue;
        RegSet regs{};
        processor.cpuid(regs, row.leaf, 0);
        AppendBeyondScan(row.leaf, 0, regs);
    }
}

void QUORIX::DeriveStrings() {
    SnapshotView view{*this};
    vendor_text(view, vendor_);
    if (brand_text(view, brand_) == 0) brand_[0] = '\0';
    brand_trim_ = trimmed_brand(brand_);
}

template <class Processor>
void QUORIX::Fill(Processor& processor) {
    ScanLeaves(processor);
    DeriveStrings();
    RegSet leaf1{};
    CopyRegs(&leaf1, 1, 0);
    ScanHypervisorLeaf(processor);
    hw_mmx_ = leaf1::mmx_level_of(leaf1);
    hw_sse_ = leaf1::sse_level_of(leaf1);
    mmx_ = levels::usable_mmx(hw_mmx_, processor);
    sse_ = levels::usable_sse(hw_sse_, processor);
    // XCR0 is read once, for the AVX level and the instruction sets alike;
    // XGETBV is defined whenever OSXSAVE is set.
    xcr0_ = Field(code::OSXSAVE) != 0 ? processor.read_xcr0() : 0;
    SnapshotView view{*this};
    // The kernel is asked only where its answer decides.
    tile_grantable_ = isa_rules::tile_permission_decides(view) && processor.tile_grantable();
    user_shadow_stacks_ = isa_rules::has(view, isa::shstk.code) && processor.user_shadow_stacks();
    user_indirect_branch_tracking_ =
        isa_rules::has(view, isa::ibt.code) && processor.user_indirect_branch_tracking();
    const Level avx = isa_rules::avx_level(view);
    hw_avx_ = avx.hardware;
    avx_ = avx.usable;
    x8664_level_ = isa_rules::x8664_level(view);
    avx10_ = isa_rules::avx10(view);
}

void QUORIX::Refresh() {
    processors::Live live;
    recorded_ = false;
    Fill(live);
}

void QUORIX::RefreshFrom(const InfoRecord* records, std::int32_t count,
                         const RecordedSystem& system) {
    processors::Recorded recorded{records, records == nullptr || count < 0 ? 0 : count, &system};
    recorded_ = true;
    Fill(recorded);
}

Support QUORIX::SupportOf(const IsaSet& set) const {
    SnapshotView view{*this};
    return isa_rules::set_support(view, set);
}

StateRefusal QUORIX::RefusalOf(const IsaSet& set) const { return RefusalOf(set.state); }

StateRefusal QUORIX::RefusalOf(OsState state) const {
    SnapshotView view{*this};
    return isa_rules::refusal(view, state);
}

Microarchitecture QUORIX::Microarch() const {
    const SnapshotView view{*this};
    return microarchitecture(view);
}

Hypervisor QUORIX::HypervisorBeneath() const {
    const SnapshotView view{*this};
    return hypervisor_of(view);
}

RegSet QUORIX::Registers(std::uint32_t leaf, std::uint32_t subleaf) const {
    RegSet regs{};
    CopyRegs(&regs, leaf, subleaf);
    return regs;
}

const InfoRecord* QUORIX::FindRecord(std::uint32_t leaf, std::uint32_t subleaf) const {
    return find_record(Info, RecordCount(), leaf, subleaf);
}

void QUORIX::CopyRegs(RegSet* out, std::uint32_t leaf, std::uint32_t subleaf) const {
    const InfoRecord* record = FindRecord(leaf, subleaf);
    *out = record != nullptr ? record->regs : RegSet{};
}

std::uint32_t QUORIX::Field(FieldCode code) const {
    const InfoRecord* record = FindRecord(field_leaf(code), field_subleaf(code));
    return record != nullptr ? extract_field(&record->regs, code) : 0;
}

}  // namespace quorix
