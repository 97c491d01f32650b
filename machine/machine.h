// The whole machine: every logical processor the process may run on, each
// visited by pinning the calling thread to it and executing there the leaves
// that differ between processors; the topology (packages, dies, modules,
// tiles, cores, SMT threads, core types), the caches with the processors that
// share each instance, and the instruction sets usable on every processor or
// on only some. A recorded machine (a dump of every processor) fills the same
// view through the same code.
//
// A Machine is its own storage, about 1.7 MB: no heap is used. Keep one in
// static storage (Machine::Shared() is one) or allocate it yourself.
#ifndef QUORIX_MACHINE_MACHINE_H
#define QUORIX_MACHINE_MACHINE_H

#include <cstdint>
#include <type_traits>

#include "field_code.h"
#include "isa_mask.h"
#include "isa_sets.h"
#include "quorix.h"

namespace quorix {

// The logical processors a machine holds: a 2-socket server of 384 threads
// and a 768-thread one fit. On a larger machine the first MachineCapacity
// processors (in the system's numbering) are visited and the rest are
// counted (AllowedCount) but not visited.
constexpr int MachineCapacity = 1024;
// The records one visit keeps: the leaves that differ between processors
// and those the instruction sets read. A processor that answers more (a walk
// of more sub-leaves than any processor reports) keeps the first ones and is
// marked TooManyRecords.
constexpr int ProcessorRecordCapacity = 64;
// The walks of the topology and cache leaves (4, 0xB, 0x1F, 0x8000001D,
// 0x80000026) end after this sub-leaf whatever the processor answers.
constexpr std::uint32_t MachineMaxSubleaf = 15;
// The caches one processor reports: the deterministic leaves' walk bound.
constexpr int ProcessorCacheCapacity = 16;
// The distinct cache instances of a machine: at most every processor's own.
constexpr int CacheInstanceCapacity = 4 * MachineCapacity;
// The numbers that a processor's place gives where a level is not reported.
constexpr std::uint32_t NoId = 0xFFFFFFFFu;

enum class VisitStatus : std::uint8_t {
    Visited,
    Refused,         // the system would not run the thread there (offline, outside the cpuset)
    TooManyRecords,  // visited, but it answered more records than the capacity; the first kept
    NotVisited,      // above MachineCapacity: counted, not visited
};

// What a processor reports of its core. Intel's leaf 0x1A: 0x20 an
// efficiency core ("Atom"), 0x40 a performance core ("Core"); AMD's leaf
// 0x80000026: core type 0 performance, 1 efficiency, on processors that
// report both. Unreported on every other processor. A low-power efficiency
// core is an Atom core outside the L3 of its package's performance cores
// (Meteor Lake's SoC-tile E-cores, Lunar Lake's): a scheduler's or a
// thread pool's choice differs for it.
enum class CoreType : std::uint8_t { Unreported, Efficiency, Performance, LowPowerEfficiency };
constexpr int CoreTypeCount = 4;
// "efficiency", "performance", "unreported", "low-power efficiency"
const char* core_type_text(CoreType type);
// The same as a JSON value: "low_power_efficiency" for the last.
const char* core_type_key(CoreType type);

// Where a logical processor sits, from its APIC ID and the shifts of its
// topology levels. IDs are the APIC ID's fields: package the bits above the
// last level; die, tile and module (NoId where not reported) and core within
// the package; thread within the core.
struct Placement {
    std::uint32_t apic_id = 0;  // the x2APIC ID (0x1F, 0xB) or the initial APIC ID (leaf 1)
    std::uint32_t package = 0;
    std::uint32_t die = NoId;
    std::uint32_t tile = NoId;
    std::uint32_t module = NoId;
    std::uint32_t core = 0;
    std::uint32_t thread = 0;
    // The APIC ID bits below a core's and a package's ID: the levels' shifts.
    std::uint8_t thread_bits = 0;
    std::uint8_t package_shift = 0;
    // Where the shifts came from; None for a processor without leaf 1,
    // which CPUID does not place.
    enum class Source : std::uint8_t { Leaf1F, LeafB, AmdLeaf80000026, Legacy, None } source =
        Source::None;
    // The ID the caches group by: the APIC ID, or one composed from the
    // operating system's place where the APIC IDs cannot tell processors
    // apart.
    std::uint32_t instance_id = 0;
    // CPUID cannot tell this processor's cores from its threads: leaf 1
    // counts logical processors, and no leaf counts the cores among them.
    bool cores_unknown = false;
    // What the levels' records contradict (PlaceDoubt bits).
    std::uint8_t doubts = 0;
    CoreType core_type = CoreType::Unreported;
    std::uint8_t core_type_code = 0;     // 0x1A EAX[31:24], or AMD's core type + 1
    std::uint32_t native_model = 0;      // 0x1A EAX[23:0], or AMD's native mode ID
    std::uint32_t amd_node = NoId;       // 0x8000001E ECX[7:0]
};

// The contradictions one processor's topology records hold, as bits of
// Placement::doubts; each is answered as stated.
enum PlaceDoubt : std::uint8_t {
    LevelsOutOfOrder = 1,  // a level's shift below the one before: the widest is the package's
    ShiftTooWide = 2,      // a shift beyond the 5-bit field: the whole ID
    SmtAboveCore = 4,      // an SMT shift above the package's: the package's
};

enum class CacheType : std::uint8_t { Data = 1, Instruction = 2, Unified = 3 };
const char* cache_type_text(CacheType type);  // "data", "instruction", "unified"

// Where a cache's description came from, best first: the deterministic
// leaves (4, or AMD's 0x8000001D) where the processor has them; else the
// leaf 2 descriptors (Intel) or AMD's 0x80000005 / 0x80000006, whose sharing
// is assumed (L1 and L2 per core, L3 per package).
enum class CacheSource : std::uint8_t { Deterministic, Descriptors, AmdLegacy };

// One cache as a processor describes it; every instance of a kind shares this.
struct CacheDescription {
    std::uint8_t level = 0;
    CacheType type = CacheType::Unified;
    CacheSource source = CacheSource::Deterministic;
    std::int8_t inclusive = -1;  // 1 inclusive of the lower levels, 0 not, -1 not reported
    bool fully_associative = false;
    std::uint32_t ways = 0;
    std::uint32_t line_size = 0;
    std::uint32_t partitions = 1;
    std::uint32_t sets = 0;
    std::uint64_t size = 0;  // bytes
    // The most logical processors that may share it (the leaf's count + 1);
    // an instance's shift is this count rounded up to a power of two.
    std::uint32_t sharing_ids = 1;
};
constexpr bool same_cache(const CacheDescription& a, const CacheDescription& b) {
    return a.level == b.level && a.type == b.type && a.source == b.source &&
           a.inclusive == b.inclusive && a.fully_associative == b.fully_associative &&
           a.ways == b.ways && a.line_size == b.line_size && a.partitions == b.partitions &&
           a.sets == b.sets && a.size == b.size && a.sharing_ids == b.sharing_ids;
}

// One instance of a cache: the processors whose APIC IDs, shifted down by
// the sharing bits, are equal (with the package), and whose descriptions
// agree. Its processors are those whose cache list names it.
struct CacheInstance {
    CacheDescription cache;
    std::uint32_t package = 0;
    std::uint32_t id = 0;           // the APIC ID shifted down by the sharing bits
    std::int32_t processors = 0;    // how many of the machine's processors share it
    std::int32_t first = 0;         // index of the first of them
};

// A set of the machine's processors, by their index in the machine.
struct ProcessorSet {
    std::uint64_t words[MachineCapacity / 64] = {};
    constexpr bool has(int index) const {
        return index >= 0 && index < MachineCapacity &&
               (words[index / 64] >> (index % 64) & 1u) != 0;
    }
    constexpr void add(int index) {
        if (index >= 0 && index < MachineCapacity)
            words[index / 64] |= std::uint64_t{1} << (index % 64);
    }
    int count() const;
};

// Where the operating system places a logical processor: Linux's sysfs
// topology live, the "Package 0 / Core 3 / Thread 0" lines of a dump. The
// answer taken where CPUID cannot tell cores from threads, or one processor
// from another.
struct OsPlace {
    bool known = false;
    std::uint32_t package = 0;
    std::uint32_t core = 0;
    std::uint32_t thread = 0;
};

struct LogicalProcessor {
    // The system's number (a dump's processor index); NoId for the processor
    // the thread ran on where the system refused every pin (the machine is
    // then that one processor).
    std::uint32_t number = 0;
    VisitStatus status = VisitStatus::NotVisited;
    std::int32_t record_count = 0;
    InfoRecord records[ProcessorRecordCapacity] = {};
    std::uint64_t xcr0 = 0;  // 0 when OSXSAVE is off
    bool tile_grantable = false;
    // The kernel's answers for control-flow enforcement in user space (the
    // process's, the same on every processor), where the processor reports
    // shstk, or ibt; else false.
    bool user_shadow_stacks = false;
    bool user_indirect_branch_tracking = false;
    // Derived from the records.
    Placement place;
    // The operating system's place: a recording's, or the live system's
    // where the machine needs it.
    OsPlace os_place;
    // The NUMA node the live system puts it in; NoId where the system does
    // not tell, and in a recording (which holds no node).
    std::uint32_t node = NoId;
    std::int32_t cache_count = 0;
    std::int32_t caches[ProcessorCacheCapacity] = {};  // indices of the machine's cache instances
    IsaMask usable_sets;  // the instruction sets a program may use here
    Level x8664_level = {};
    Level avx10 = {};

    bool visited() const { return status == VisitStatus::Visited || status == VisitStatus::TooManyRecords; }
    // The registers of a leaf and sub-leaf as visited; zeros where not.
    RegSet regs(std::uint32_t leaf, std::uint32_t subleaf) const;
    bool usable(int set_index) const {
        return usable_sets.has(set_index);
    }
};

// Counts of the whole machine, over its visited processors.
struct MachineTotals {
    int packages = 0;
    int dies = 0;     // 0 where no processor reports dies
    int cores = 0;
    int threads = 0;  // visited logical processors, each place once
    // By core type, indexed by CoreType.
    int cores_of[CoreTypeCount] = {};
    int threads_of[CoreTypeCount] = {};
    // The NUMA nodes of the processors held, visited or not; 0 where the
    // system tells none.
    int nodes = 0;
};

// A register of a leaf that differs between visited processors, beyond the
// bits that name the processor (APIC IDs). Normal where processors of
// different core types may differ (their caches, leaf 0x1A, the topology
// leaves' counts); else a feature difference, which a program that moves
// between processors must respect.
struct LeafDifference {
    std::uint32_t leaf = 0;
    std::uint32_t subleaf = 0;
    Register reg = EAX;
    std::uint32_t bits = 0;   // the bits that differ on some processor from the first
    bool normal = false;
    std::int32_t processors = 0;  // how many differ from the first visited processor
};
constexpr int LeafDifferenceCapacity = 64;

// What the records of a machine contradict, with the processors concerned.
// The counts are made from what is sound: the operating system's places
// where the machine takes them, else each distinct place once.
enum class InconsistencyKind : std::uint8_t {
    SameApicId,        // several processors report one APIC ID (value)
    NoPlace,           // no leaf 1: CPUID gives no place; not counted
    TwoCoreTypes,      // the threads of one core report two core types
    LevelsOutOfOrder,  // of the topology leaf value
    ShiftTooWide,      // of the topology leaf value
    SmtAboveCore,
    SameNumber,        // two recorded processors with one number (value)
    SamePlace,         // processors of two APIC IDs at one place, counted once
};
struct Inconsistency {
    InconsistencyKind kind = InconsistencyKind::SameApicId;
    std::uint32_t value = 0;
    ProcessorSet processors;
};
constexpr int InconsistencyCapacity = 16;
// "same_apic_id", ...: the JSON's names; and the summary's words.
const char* inconsistency_name(InconsistencyKind kind);
const char* inconsistency_text(InconsistencyKind kind);
// Whether the kind's value is worth showing, and what it is: "APIC ID", "leaf", "number".
const char* inconsistency_value_name(InconsistencyKind kind);

// Where the machine's places come from: the processors' own registers, or
// the operating system's places (where CPUID cannot tell cores from threads,
// or one processor from another).
enum class PlaceSource : std::uint8_t { Cpuid, OperatingSystem };
enum class OsPlaceReason : std::uint8_t { None, CoresFromThreads, EqualApicIds, NoPlace };

// A processor of a recording: its registers and what the recording holds
// beside them.
struct RecordedProcessor {
    std::uint32_t number = 0;
    const InfoRecord* records = nullptr;
    std::int32_t count = 0;
    RecordedSystem system = {};
    OsPlace os_place = {};  // known only where the recording says it
};

// Storage of N entries that static initialization leaves as zero bytes, so
// that a Machine in static storage lies in .bss (its entries' defaults are
// not all zeros, and a default-initialized array of them would fill the
// binary's .data). An entry is assigned a value before it is read.
template <class T, int N>
union ZeroedArray {
    static_assert(std::is_trivially_copyable<T>::value, "assignment begins an entry's lifetime");
    constexpr ZeroedArray() noexcept : bytes{} {}
    T& operator[](int i) { return items[i]; }
    const T& operator[](int i) const { return items[i]; }

private:
    unsigned char bytes[sizeof(T) * N];
    T items[N];
};

// Threads of the caller's for a visit: run(context, count, task, arg) calls
// task(index, arg) once for each index below count, on threads of its own
// (the calling thread among them or not), and returns once every call has
// returned. The library starts no thread: moving one thread from processor
// to processor in turn is most of a visit (a processor that has been idle
// is woken first), and a program with threads may move several at once.
// Each task pins the thread it runs on and puts that thread's affinity
// back before it returns.
struct VisitThreads {
    void (*run)(void* context, int count, void (*task)(int index, void* arg), void* arg) = nullptr;
    void* context = nullptr;
};

namespace machine_detail {
class IndexedProcessor;
template <int Capacity>
class ProcessorIndex;
}  // namespace machine_detail

class Machine {
public:
    // The process-wide machine, visited on the first call and never again;
    // threads may make the first call at once (one visits, the others wait).
    // The visit pins the calling thread to each processor in turn and puts
    // its affinity back.
    static const Machine& Shared();
    // The same, the first call's visit on the caller's threads.
    static const Machine& Shared(const VisitThreads& threads);

    // Visits every processor the process may run on. The calling thread's
    // affinity is what it was afterwards, also where a processor refused.
    void Refresh();
    // The same, the processors visited by tasks on the caller's threads;
    // each thread's affinity is what it was afterwards. Without a run, the
    // calling thread visits them in turn.
    void Refresh(const VisitThreads& threads);
    // Fills the machine from recorded processors, by the same walks.
    // recorded_total: how many processors the recording holds where more
    // than count (those beyond the capacity are counted, not visited).
    void RefreshFrom(const RecordedProcessor* processors, int count, int recorded_total = 0);
    // Runs body(index, arg) on each visited processor of a live machine, the
    // calling thread pinned there, and puts the thread's affinity back
    // afterwards: for what needs more than the visit's leaves (a dump of
    // every leaf). False when a processor refused, or the system tells no
    // affinity to put back (then nothing runs).
    bool RunOnEach(void (*body)(int index, void* arg), void* arg) const;

    // The processors the system lets the process use (may exceed the
    // capacity), those held, and those visited.
    int AllowedCount() const { return allowed_; }
    // The processors the system has, also those the process may not use
    // (live); a recording's, all it recorded. At least AllowedCount.
    int SystemCount() const { return system_ < allowed_ ? allowed_ : system_; }
    int ProcessorCount() const { return count_; }
    int VisitedCount() const { return visited_; }
    const LogicalProcessor& Processor(int index) const { return processors_[index]; }
    // Whether the thread's affinity was put back (live visits).
    bool AffinityRestored() const { return affinity_restored_; }

    const MachineTotals& Totals() const { return totals_; }

    int CacheCount() const { return cache_count_; }
    const CacheInstance& Cache(int index) const { return caches_[index]; }
    bool CacheOverflow() const { return cache_overflow_; }
    // Whether a processor shares a cache instance.
    bool Shares(int cache, int processor) const;

    // How many visited processors may use a set; everywhere when all of them.
    int UsableOn(const IsaSet& set) const;
    bool UsableEverywhere(const IsaSet& set) const;
    ProcessorSet UsableWhere(const IsaSet& set) const;
    Level X8664LevelEverywhere() const { return x8664_everywhere_; }
    Level AVX10Everywhere() const { return avx10_everywhere_; }

    // Where the places (and so the counts) come from, and why.
    PlaceSource Places() const { return place_source_; }
    OsPlaceReason PlaceReason() const { return place_reason_; }

    int InconsistencyCount() const { return inconsistency_count_; }
    const Inconsistency& InconsistencyAt(int index) const { return inconsistencies_[index]; }
    bool InconsistencyOverflow() const { return inconsistency_overflow_; }

    int DifferenceCount() const { return difference_count_; }
    const LeafDifference& Difference(int index) const { return differences_[index]; }
    bool DifferenceOverflow() const { return difference_overflow_; }

    // The operating system's limit of processor time (cgroup), beside the
    // processors it allows; not CPUID's.
    bool HasCpuTimeLimit() const { return has_cpu_limit_; }
    std::uint64_t CpuQuotaMicroseconds() const { return cpu_quota_us_; }
    std::uint64_t CpuPeriodMicroseconds() const { return cpu_period_us_; }

private:
    void Clear();
    // The steps of Refresh.
    template <class LiveProcessor>
    bool VisitAllowedProcessors(LiveProcessor& live, const VisitThreads& threads);
    static void VisitOnThread(int index, void* arg);
    bool AnyVisited() const;
    template <class LiveProcessor>
    void VisitCallingThreadsProcessor(LiveProcessor& live);
    void ReadSystemLimits();
    void ReadOsPlaces();
    void ReadNodes();
    void Derive();
    void DerivePlaces();
    bool NeedsOsPlaces() const { return place_reason_ != OsPlaceReason::None; }
    void TakeOsPlaces();
    void DeriveRest();
    void DeriveInconsistencies();
    void DerivePairInconsistencies();
    void Note(InconsistencyKind kind, std::uint32_t value, int processor);
    bool Counted(const LogicalProcessor& p) const;
    void DeriveCachesAndSets();
    using CacheIndex = machine_detail::ProcessorIndex<CacheInstanceCapacity>;
    void DeriveCaches(int index, const machine_detail::IndexedProcessor& records, CacheIndex& instances);
    void DeriveLowPowerCores();
    void DeriveTotals();
    void DeriveSets(LogicalProcessor& p, const machine_detail::IndexedProcessor& records, bool first);
    void DeriveDifferences();

    ZeroedArray<LogicalProcessor, MachineCapacity> processors_{};
    int allowed_ = 0;
    int system_ = 0;
    int count_ = 0;
    int visited_ = 0;
    bool affinity_restored_ = false;  // set by a refresh; zero bytes keep a Machine in .bss
    MachineTotals totals_;
    ZeroedArray<CacheInstance, CacheInstanceCapacity> caches_{};
    int cache_count_ = 0;
    bool cache_overflow_ = false;
    Level x8664_everywhere_ = {};
    Level avx10_everywhere_ = {};
    // How many visited processors may use each set, counted as the sets are
    // derived: a summary asks it for every set.
    std::int32_t usable_on_[IsaSetCount] = {};
    ZeroedArray<LeafDifference, LeafDifferenceCapacity> differences_{};
    int difference_count_ = 0;
    bool difference_overflow_ = false;
    PlaceSource place_source_ = PlaceSource::Cpuid;
    OsPlaceReason place_reason_ = OsPlaceReason::None;
    ZeroedArray<Inconsistency, InconsistencyCapacity> inconsistencies_{};
    int inconsistency_count_ = 0;
    bool inconsistency_overflow_ = false;
    bool has_cpu_limit_ = false;
    std::uint64_t cpu_quota_us_ = 0;
    std::uint64_t cpu_period_us_ = 0;
};

}  // namespace quorix

#endif
