#include "quorix.h"

#include <atomic>
#include <thread>
#include <type_traits>

#include "identity_text.h"
#include "isa_rules.h"
#include "processors.h"
#include "simd_rules.h"
#include "snapshot_view.h"

namespace quorix {

namespace {

// Constant-initialised: it exists before main with no start-up code, and its
// trivial destructor leaves nothing to do at exit.
QUORIX shared_instance;
static_assert(std::is_trivially_destructible<QUORIX>::value, "never torn down");

// How far the shared instance is: the first caller moves it from Empty to
// Refreshing and, once the refresh is complete, to Ready. Constant-initialised
// and trivially destructible like the instance; lock-free, so that a signal
// handler may read it.
enum SharedState : int { Empty, Refreshing, Ready };
std::atomic<int> shared_state{Empty};
static_assert(std::atomic<int>::is_always_lock_free, "read without a lock, also in a handler");
static_assert(std::is_trivially_destructible<std::atomic<int>>::value, "never torn down");

// The one refresh, by the caller that claims it; everyone else who arrives
// meanwhile waits until it is complete. The refreshing thread waits for
// nothing that a waiter holds (at most for the fault guard's lock, which is
// held for a few system calls at a time), so it always finishes; waiters poll
// a few times, then yield the processor to it. The one caller that could
// wait for ever is a signal handler on the refreshing thread itself, which is
// why handlers may not make the first call.
void refresh_shared_instance() {
    int expected = Empty;
    if (shared_state.compare_exchange_strong(expected, Refreshing, std::memory_order_acquire)) {
        shared_instance.Refresh();
        shared_state.store(Ready, std::memory_order_release);
        return;
    }
    constexpr int PollsBeforeYielding = 64;
    for (int polls = 0; shared_state.load(std::memory_order_acquire) != Ready; ++polls)
        if (polls >= PollsBeforeYielding) std::this_thread::yield();
}

// Walks of open-ended sub-leaf lists end when the processor says so, at the
// latest after MaxSubleaf.
bool ends_cache_walk(const RegSet& regs) { return (regs[EAX] & 0x1Fu) == 0; }
bool ends_topology_walk(const RegSet& regs) { return regs[EAX] == 0 && regs[EBX] == 0; }
bool all_zero(const RegSet& regs) { return (regs[EAX] | regs[EBX] | regs[ECX] | regs[EDX]) == 0; }

// Leaf 0xD is walked through sub-leaf 63 whatever it holds; zeros are gaps.
constexpr std::uint32_t XStateLastSubleaf = 63;

// The last leaf of a range that the scan visits.
std::uint32_t range_end(std::uint32_t base, std::uint32_t largest) {
    return largest - base > MaxLeafOffset ? base + MaxLeafOffset : largest;
}

}  // namespace

// Once the instance is ready, one acquire load: no lock, no system call.
QUORIX& QUORIX::Shared() {
    if (shared_state.load(std::memory_order_acquire) != Ready) refresh_shared_instance();
    return shared_instance;
}

void QUORIX::AppendRecord(std::uint32_t leaf, std::uint32_t subleaf, const RegSet& regs) {
    if (info_count_ >= InfoCapacity) return;
    Info[info_count_] = InfoRecord{leaf, subleaf, regs};
    ++info_count_;
}

template <class Processor>
void QUORIX::ScanLeaves(Processor& processor) {
    info_count_ = 0;
    for (RegSet& beside : beside_records_) beside = RegSet{};
    hypervisor_base_ = RegSet{};
    RegSet regs{};
    // Every execution goes into regs, which the walks then judge and append.
    auto visit = [&](std::uint32_t leaf, std::uint32_t subleaf) -> const RegSet& {
        processor.cpuid(regs, leaf, subleaf);
        return regs;
    };
    auto walk_until = [&](std::uint32_t leaf, bool (*ends)(const RegSet&)) {
        for (std::uint32_t s = 1; s <= MaxSubleaf; ++s) {
            if (ends(visit(leaf, s))) return;
            AppendRecord(leaf, s, regs);
        }
    };

    AppendRecord(0, 0, visit(0, 0));
    lfunc_std_ = regs[EAX];
    const std::uint32_t std_end = range_end(0, lfunc_std_);
    for (std::uint32_t leaf = 1; leaf <= std_end; ++leaf) {
        AppendRecord(leaf, 0, visit(leaf, 0));
        // Sub-leaves that hold instruction sets stay beside the records,
        // where sub-leaf 0 EAX says they exist.
        const std::uint32_t largest_subleaf = regs[EAX];
        for (int k = 0; k < SubleavesBesideCount; ++k)
            if (SubleavesBesideRecords[k].leaf == leaf && largest_subleaf >= SubleavesBesideRecords[k].subleaf)
                beside_records_[k] = visit(leaf, SubleavesBesideRecords[k].subleaf);
        if (leaf == 0x4) {
            walk_until(leaf, ends_cache_walk);
        } else if (leaf == 0xB) {
            walk_until(leaf, ends_topology_walk);
        } else if (leaf == 0xD) {
            AppendRecord(leaf, 1, visit(leaf, 1));
            for (std::uint32_t s = 2; s <= XStateLastSubleaf; ++s)
                if (!all_zero(visit(leaf, s))) AppendRecord(leaf, s, regs);
        }
    }

    constexpr std::uint32_t ExtBase = 0x80000000u;
    AppendRecord(ExtBase, 0, visit(ExtBase, 0));
    lfunc_ext_ = regs[EAX];
    if (lfunc_ext_ <= ExtBase) return;
    const std::uint32_t ext_end = range_end(ExtBase, lfunc_ext_);
    for (std::uint32_t leaf = ExtBase + 1; leaf <= ext_end; ++leaf) {
        AppendRecord(leaf, 0, visit(leaf, 0));
        if (leaf == 0x8000001Du) walk_until(leaf, ends_cache_walk);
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
    // A processor answers the highest basic leaf's data at 0x40000000: the
    // range is read only where leaf 1 says a hypervisor provides it.
    if (extract_field(&leaf1, code::Hypervisor) != 0) processor.cpuid(hypervisor_base_, HypervisorBase, 0);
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
    Fill(live);
}

void QUORIX::RefreshFrom(const InfoRecord* records, std::int32_t count,
                         const RecordedSystem& system) {
    processors::Recorded recorded{records, records == nullptr || count < 0 ? 0 : count, &system};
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
    if (leaf == HypervisorBase && subleaf == 0) return hypervisor_base_;
    for (int k = 0; k < SubleavesBesideCount; ++k)
        if (SubleavesBesideRecords[k].leaf == leaf && SubleavesBesideRecords[k].subleaf == subleaf)
            return beside_records_[k];
    RegSet regs{};
    CopyRegs(&regs, leaf, subleaf);
    return regs;
}

const InfoRecord* QUORIX::FindRecord(std::uint32_t leaf, std::uint32_t subleaf) const {
    return find_record(Info, info_count_, leaf, subleaf);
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
