#include "machine.h"

#include <atomic>

#include "isa_rules.h"
#include "lowest_bit.h"
#include "platform.h"
#include "processor_index.h"
#include "processors.h"
#include "record_index.h"
#include "refresh_once.h"
#include "topology.h"
#include "visit.h"

namespace quorix {

namespace {

Machine shared_machine;
RefreshOnce shared_refresh;

// The live processor the calling thread runs on; the kernel's answers are
// the process's, each asked at most once a visit.
struct LiveVisit {
    bool asked_tiles = false;
    bool tiles = false;
    bool asked_shadow_stacks = false;
    bool shadow_stacks = false;
    bool asked_indirect_branches = false;
    bool indirect_branches = false;
    static void cpuid(RegSet& out, std::uint32_t leaf, std::uint32_t subleaf) {
        processors::Live::cpuid(out, leaf, subleaf);
    }
    static std::uint64_t read_xcr0() { return processors::Live::read_xcr0(); }
    bool tile_grantable() {
        if (!asked_tiles) tiles = processors::Live::tile_grantable();
        asked_tiles = true;
        return tiles;
    }
    bool user_shadow_stacks() {
        if (!asked_shadow_stacks) shadow_stacks = processors::Live::user_shadow_stacks();
        asked_shadow_stacks = true;
        return shadow_stacks;
    }
    bool user_indirect_branch_tracking() {
        if (!asked_indirect_branches) indirect_branches = processors::Live::user_indirect_branch_tracking();
        asked_indirect_branches = true;
        return indirect_branches;
    }
};

using machine_detail::lowest_bit;

// The tile data needs the kernel's answer only where the snapshot and the
// direct functions ask it: the processor reports a tile set and XSAVE
// enables the tile state.
bool asks_tiles(const LogicalProcessor& p) {
    // The tile sets lie in runs of one leaf: the leaf asked last is kept.
    struct Recorded {
        const LogicalProcessor& p;
        // No leaf is kept at first: no tile set lies in leaf 0xFFFFFFFF.
        std::uint32_t kept_leaf = 0xFFFFFFFFu;
        std::uint32_t kept_subleaf = 0;
        RegSet kept_regs{};
        RegSet regs(std::uint32_t leaf, std::uint32_t subleaf) {
            if (leaf != kept_leaf || subleaf != kept_subleaf) {
                kept_regs = p.regs(leaf, subleaf);
                kept_leaf = leaf;
                kept_subleaf = subleaf;
            }
            return kept_regs;
        }
        std::uint64_t xcr0() const { return p.xcr0; }
    } view{p};
    return isa_rules::tile_permission_decides(view);
}

// A recorded processor whose records are indexed: the visit asks it for
// each of its leaves, and a scan of the records for each was quadratic.
struct IndexedRecording {
    processors::Recorded recorded;
    machine_detail::RecordIndex<2 * 128> index;
    explicit IndexedRecording(const RecordedProcessor& r)
        : recorded{r.records, r.count, &r.system}, index(r.records, r.count) {}
    void cpuid(RegSet& out, std::uint32_t leaf, std::uint32_t subleaf) const {
        out = index.regs(leaf, subleaf);
    }
    std::uint64_t read_xcr0() const { return recorded.read_xcr0(); }
    bool tile_grantable() const { return recorded.tile_grantable(); }
    bool user_shadow_stacks() const { return recorded.user_shadow_stacks(); }
    bool user_indirect_branch_tracking() const { return recorded.user_indirect_branch_tracking(); }
};

bool reports(const LogicalProcessor& p, FieldCode code) {
    const RegSet regs = p.regs(field_leaf(code), field_subleaf(code));
    return extract_field(&regs, code) != 0;
}

// The kernel's answers, of the live system or a recording's, asked only
// where they decide: as a snapshot's refresh asks them.
template <class Processor>
void ask_kernel(LogicalProcessor& p, Processor& processor) {
    if (asks_tiles(p)) p.tile_grantable = processor.tile_grantable();
    if (reports(p, isa::shstk.code)) p.user_shadow_stacks = processor.user_shadow_stacks();
    if (reports(p, isa::ibt.code)) p.user_indirect_branch_tracking = processor.user_indirect_branch_tracking();
}

}  // namespace

const char* core_type_text(CoreType type) {
    switch (type) {
    case CoreType::Efficiency:
        return "efficiency";
    case CoreType::Performance:
        return "performance";
    case CoreType::LowPowerEfficiency:
        return "low-power efficiency";
    case CoreType::Unreported:
        break;
    }
    return "unreported";
}

const char* core_type_key(CoreType type) {
    return type == CoreType::LowPowerEfficiency ? "low_power_efficiency" : core_type_text(type);
}

const char* cache_type_text(CacheType type) {
    switch (type) {
    case CacheType::Data:
        return "data";
    case CacheType::Instruction:
        return "instruction";
    case CacheType::Unified:
        break;
    }
    return "unified";
}

namespace {

// The inconsistencies' names and words, in the order of their kinds.
struct InconsistencyRow {
    InconsistencyKind kind;
    const char* name;
    const char* text;
    const char* value_name;  // what the value is; null where none is shown
};
constexpr InconsistencyRow InconsistencyRows[] = {
    {InconsistencyKind::SameApicId, "same_apic_id", "one APIC ID on several processors", "APIC ID"},
    {InconsistencyKind::NoPlace, "no_place", "no leaf 1, so no place: not counted", nullptr},
    {InconsistencyKind::TwoCoreTypes, "two_core_types", "two core types on the threads of one core",
     nullptr},
    {InconsistencyKind::LevelsOutOfOrder, "levels_out_of_order",
     "levels out of order, the widest shift taken as the package's", "leaf"},
    {InconsistencyKind::ShiftTooWide, "shift_too_wide",
     "a level shift above 31, taken as the whole ID", "leaf"},
    {InconsistencyKind::SmtAboveCore, "smt_above_package",
     "more thread bits than package bits, taken as the package's", nullptr},
    {InconsistencyKind::SameNumber, "same_number", "two processors recorded with one number",
     "number"},
    {InconsistencyKind::SamePlace, "same_place",
     "one package, core and thread for two APIC IDs, counted once", nullptr},
};
constexpr bool rows_in_kind_order() {
    int i = 0;
    for (const InconsistencyRow& row : InconsistencyRows)
        if (static_cast<int>(row.kind) != i++) return false;
    return true;
}
static_assert(rows_in_kind_order(), "a row for each kind, in the kinds' order");

const InconsistencyRow& row_of(InconsistencyKind kind) {
    return InconsistencyRows[static_cast<int>(kind)];
}

}  // namespace

const char* inconsistency_name(InconsistencyKind kind) { return row_of(kind).name; }
const char* inconsistency_text(InconsistencyKind kind) { return row_of(kind).text; }
const char* inconsistency_value_name(InconsistencyKind kind) { return row_of(kind).value_name; }

int ProcessorSet::count() const {
    int n = 0;
    for (std::uint64_t w : words)
        for (; w != 0; w &= w - 1) ++n;
    return n;
}

RegSet LogicalProcessor::regs(std::uint32_t leaf, std::uint32_t subleaf) const {
    const InfoRecord* record = find_record(records, record_count, leaf, subleaf);
    return record != nullptr ? record->regs : RegSet{};
}

const Machine& Machine::Shared() {
    shared_refresh.run([] { shared_machine.Refresh(); });
    return shared_machine;
}

const Machine& Machine::Shared(const VisitThreads& threads) {
    shared_refresh.run([&threads] { shared_machine.Refresh(threads); });
    return shared_machine;
}

void Machine::Clear() {
    for (int i = 0; i < count_; ++i) processors_[i] = LogicalProcessor{};
    allowed_ = 0;
    system_ = 0;
    count_ = 0;
    visited_ = 0;
    affinity_restored_ = true;
    totals_ = MachineTotals{};
    cache_count_ = 0;
    cache_overflow_ = false;
    x8664_everywhere_ = {};
    avx10_everywhere_ = {};
    difference_count_ = 0;
    difference_overflow_ = false;
    place_source_ = PlaceSource::Cpuid;
    place_reason_ = OsPlaceReason::None;
    inconsistency_count_ = 0;
    inconsistency_overflow_ = false;
    has_cpu_limit_ = false;
    cpu_quota_us_ = 0;
    cpu_period_us_ = 0;
}

// Visits every processor the process may use, else the calling thread's
// own; then the system's limits and, where CPUID cannot place the
// processors, the system's places; then every derivation.
void Machine::Refresh() { Refresh(VisitThreads{}); }

void Machine::Refresh(const VisitThreads& threads) {
    Clear();
    LiveVisit live;
    const bool limits_read = VisitAllowedProcessors(live, threads);
    // The system's nodes are those of the processors it named: the calling
    // thread's own, where it named none, has no number to ask by.
    const bool named = AnyVisited();
    if (!named) VisitCallingThreadsProcessor(live);
    if (!limits_read) ReadSystemLimits();
    if (named) ReadNodes();
    DerivePlaces();
    if (NeedsOsPlaces()) ReadOsPlaces();
    DeriveRest();
}

namespace {
// The tasks of a visit on the caller's threads.
struct ThreadVisit {
    Machine* machine = nullptr;
    std::atomic<bool> restored{true};  // every thread's affinity put back
};
}  // namespace

// One processor's visit on one of the caller's threads: a thread whose
// affinity cannot be read, and so not put back, visits nothing. The kernel
// is asked afterwards, on the calling thread. The task after the last
// processor's reads the system's limits meanwhile.
void Machine::VisitOnThread(int index, void* arg) {
    auto& visit = *static_cast<ThreadVisit*>(arg);
    if (index == visit.machine->count_) visit.machine->ReadSystemLimits();
    if (index < 0 || index >= visit.machine->count_) return;
    LogicalProcessor& p = visit.machine->processors_[index];
    platform::ProcessorMask own;
    if (!platform::thread_affinity(own)) {
        visit.restored.store(false, std::memory_order_relaxed);
        return;
    }
    if (platform::pin_thread(p.number)) {
        LiveVisit live;
        machine_detail::Visit(p).run(live);
    }
    if (!platform::set_thread_affinity(own)) visit.restored.store(false, std::memory_order_relaxed);
}

// Pins the thread to each processor the process may use, in the system's
// order, and puts the thread's own affinity back at the end; or hands the
// processors to the caller's threads, and then says whether the system's
// limits were read meanwhile. Where the system tells neither the processors
// nor the thread's affinity, nothing is pinned.
template <class LiveProcessor>
bool Machine::VisitAllowedProcessors(LiveProcessor& live, const VisitThreads& threads) {
    platform::ProcessorMask allowed;
    platform::ProcessorMask own;
    if (!platform::allowed_processors(allowed) || !platform::thread_affinity(own)) return false;
    // The allowed processors in ascending order, a word at a time: the
    // mask has room for 8192 and a machine uses a few of them.
    for (std::uint32_t w = 0; w < platform::MaxProcessorNumbers / 64; ++w) {
        for (std::uint64_t bits = allowed.words[w]; bits != 0; bits &= bits - 1) {
            const std::uint32_t n = 64 * w + lowest_bit(bits);
            ++allowed_;
            if (count_ >= MachineCapacity) continue;
            LogicalProcessor& p = processors_[count_++];
            p = LogicalProcessor{};
            p.number = n;
            p.status = VisitStatus::Refused;
            if (threads.run != nullptr || !platform::pin_thread(n)) continue;
            machine_detail::Visit(p).run(live);
            ask_kernel(p, live);
        }
    }
    if (threads.run == nullptr) {
        affinity_restored_ = platform::set_thread_affinity(own);
        return false;
    }
    ThreadVisit visit;
    visit.machine = this;
    threads.run(threads.context, count_ + 1, VisitOnThread, &visit);
    for (int i = 0; i < count_; ++i)
        if (processors_[i].visited()) ask_kernel(processors_[i], live);
    // The calling thread may have run tasks too.
    affinity_restored_ = platform::set_thread_affinity(own) && visit.restored.load();
    return true;
}

bool Machine::AnyVisited() const {
    for (int i = 0; i < count_; ++i)
        if (processors_[i].visited()) return true;
    return false;
}

// Nothing pinned, or every pin refused: the processor the thread runs on is
// still one of the machine's. Where the system named processors and refused
// them all, which one it is is unknown: the machine is that one processor of
// those allowed, its number unknown.
template <class LiveProcessor>
void Machine::VisitCallingThreadsProcessor(LiveProcessor& live) {
    const bool refused_all = count_ > 0;
    for (int i = 0; i < count_; ++i) processors_[i] = LogicalProcessor{};
    count_ = 1;
    if (!refused_all) allowed_ = 1;
    LogicalProcessor& p = processors_[0];
    p = LogicalProcessor{};
    p.number = refused_all ? NoId : 0;
    machine_detail::Visit(p).run(live);
    ask_kernel(p, live);
}

// The processor time and the processors of the system: file reads, no
// CPUID.
void Machine::ReadSystemLimits() {
    system_ = static_cast<int>(platform::system_processors());
    platform::CpuTimeLimit limit{};
    if (!platform::cpu_time_limit(limit)) return;
    has_cpu_limit_ = true;
    cpu_quota_us_ = limit.quota_us;
    cpu_period_us_ = limit.period_us;
}

// The system's places of the visited processors: file reads, no CPUID.
void Machine::ReadOsPlaces() {
    for (int i = 0; i < count_; ++i) {
        LogicalProcessor& p = processors_[i];
        platform::ProcessorPlace os{};
        if (!p.visited() || p.number == NoId || !platform::processor_place(p.number, os)) continue;
        p.os_place = OsPlace{true, os.package, os.core, os.thread};
    }
}

// The NUMA node of every processor held, also those that refused the
// thread (the system places them all): file reads, no CPUID.
void Machine::ReadNodes() {
    for (int i = 0; i < count_; ++i) {
        LogicalProcessor& p = processors_[i];
        std::uint32_t node = 0;
        if (p.number != NoId && platform::processor_node(p.number, node)) p.node = node;
    }
}

bool Machine::RunOnEach(void (*body)(int index, void* arg), void* arg) const {
    platform::ProcessorMask own;
    if (!platform::thread_affinity(own)) return false;
    bool all = true;
    for (int i = 0; i < count_; ++i) {
        if (!processors_[i].visited()) continue;
        if (platform::pin_thread(processors_[i].number)) {
            body(i, arg);
        } else {
            all = false;
        }
    }
    return platform::set_thread_affinity(own) && all;
}

void Machine::RefreshFrom(const RecordedProcessor* processors, int count, int recorded_total) {
    Clear();
    allowed_ = count < 0 ? 0 : count;
    if (recorded_total > allowed_) allowed_ = recorded_total;
    system_ = allowed_;
    for (int i = 0; i < count && count_ < MachineCapacity; ++i) {
        LogicalProcessor& p = processors_[count_++];
        p = LogicalProcessor{};
        p.number = processors[i].number;
        p.os_place = processors[i].os_place;
        const IndexedRecording recorded(processors[i]);
        machine_detail::Visit(p).run(recorded);
        ask_kernel(p, recorded);
    }
    Derive();
}

void Machine::Derive() {
    DerivePlaces();
    DeriveRest();
}

// Each processor's place from its registers, and whether the machine needs
// the operating system's: where CPUID cannot tell cores from threads, where
// processors report one APIC ID, where one reports no place.
void Machine::DerivePlaces() {
    visited_ = 0;
    for (int i = 0; i < count_; ++i) {
        LogicalProcessor& p = processors_[i];
        if (!p.visited()) continue;
        ++visited_;
        p.place = machine_detail::place(machine_detail::IndexedProcessor(p));
    }
    place_reason_ = OsPlaceReason::None;
    for (int i = 0; i < count_ && place_reason_ == OsPlaceReason::None; ++i) {
        const LogicalProcessor& p = processors_[i];
        if (!p.visited()) continue;
        if (p.place.cores_unknown) place_reason_ = OsPlaceReason::CoresFromThreads;
        if (p.place.source == Placement::Source::None && visited_ > 1)
            place_reason_ = OsPlaceReason::NoPlace;
    }
    // Two placed processors of one APIC ID: each sought among those before.
    machine_detail::ProcessorIndex<MachineCapacity> apic_ids(count_);
    for (int i = 0; i < count_; ++i) {
        const LogicalProcessor& p = processors_[i];
        if (!p.visited() || p.place.source == Placement::Source::None) continue;
        const auto same = [&](int j) { return processors_[j].place.apic_id == p.place.apic_id; };
        if (apic_ids.add(machine_detail::words_hash(p.place.apic_id), i, same) >= 0)
            place_reason_ = OsPlaceReason::EqualApicIds;
    }
}

// The operating system's places, where every visited processor has one:
// its package, core and thread; the thread bits that its cores need; and,
// where the APIC IDs cannot tell processors apart, an ID composed of the
// three for the caches to group by.
void Machine::TakeOsPlaces() {
    std::uint32_t most_core = 0;
    std::uint32_t most_thread = 0;
    for (int i = 0; i < count_; ++i) {
        const LogicalProcessor& p = processors_[i];
        if (!p.visited()) continue;
        if (!p.os_place.known) return;
        most_core = p.os_place.core > most_core ? p.os_place.core : most_core;
        most_thread = p.os_place.thread > most_thread ? p.os_place.thread : most_thread;
    }
    const std::uint32_t thread_bits = machine_detail::id_bits(most_thread + 1);
    const std::uint32_t core_bits = machine_detail::id_bits(most_core + 1);
    const bool compose = place_reason_ != OsPlaceReason::CoresFromThreads ||
                         thread_bits + core_bits >= 32;
    for (int i = 0; i < count_; ++i) {
        LogicalProcessor& p = processors_[i];
        if (!p.visited()) continue;
        Placement& place = p.place;
        place.package = p.os_place.package;
        place.core = p.os_place.core;
        place.thread = p.os_place.thread;
        place.thread_bits = static_cast<std::uint8_t>(thread_bits);
        if (compose && thread_bits + core_bits < 32) {
            place.package_shift = static_cast<std::uint8_t>(thread_bits + core_bits);
            place.instance_id = place.package << place.package_shift | place.core << thread_bits |
                                place.thread;
        }
        if (place.thread_bits > place.package_shift) place.thread_bits = place.package_shift;
    }
    place_source_ = PlaceSource::OperatingSystem;
}

void Machine::DeriveRest() {
    if (NeedsOsPlaces()) TakeOsPlaces();
    // AMD reports a core type on every processor with 0x80000026; the types
    // tell something only where both occur.
    bool amd_efficiency = false;
    for (int i = 0; i < count_; ++i)
        amd_efficiency |= processors_[i].place.core_type == CoreType::Efficiency &&
                          machine_detail::amd_like(processors_[i]);
    if (!amd_efficiency) {
        for (int i = 0; i < count_; ++i) {
            if (machine_detail::amd_like(processors_[i])) {
                Placement& place = processors_[i].place;
                place.core_type = CoreType::Unreported;
                place.core_type_code = 0;
                place.native_model = 0;
            }
        }
    }
    DeriveCachesAndSets();
    DeriveLowPowerCores();
    DeriveTotals();
    DeriveDifferences();
    DeriveInconsistencies();
}

bool Machine::Shares(int cache, int processor) const {
    if (processor < 0 || processor >= count_) return false;
    const LogicalProcessor& p = processors_[processor];
    for (int i = 0; i < p.cache_count; ++i)
        if (p.caches[i] == cache) return true;
    return false;
}

}  // namespace quorix
