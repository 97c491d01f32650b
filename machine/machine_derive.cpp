// What the machine derives from its processors' records: the cache
// instances, the totals, the sets of each processor and those of all, and
// the leaves that differ between processors.
#include "caches.h"
#include "identity_bits.h"
#include "indexed_processor.h"
#include "isa_rules.h"
#include "machine.h"
#include "processor_index.h"
#include "record_index.h"
#include "topology.h"

namespace quorix {

namespace {

// Twice the records a processor keeps: an index of them has room.
using ProcessorRecordIndex = machine_detail::RecordIndex<2 * ProcessorRecordCapacity>;

// A processor as the instruction-set rules read it, its records indexed:
// the rules ask them several hundred times, mostly a few leaves in turn (a
// set's own, leaf 1's enable bits, leaf 0xD's states), which the last four
// answers keep.
class ProcessorView {
public:
    ProcessorView(const LogicalProcessor& p, const machine_detail::IndexedProcessor& indexed)
        : processor(p), records(indexed) {
        const RegSet leaf1 = records.regs(0x1, 0);
        for (Recent& r : recent_) r = {key_of(0x1, 0), leaf1};
    }
    RegSet regs(std::uint32_t leaf, std::uint32_t subleaf) {
        const std::uint64_t key = key_of(leaf, subleaf);
        for (const Recent& r : recent_)
            if (r.key == key) return r.regs;
        const RegSet found = records.regs(leaf, subleaf);
        recent_[next_] = {key, found};
        next_ = (next_ + 1) % RecentCount;
        return found;
    }
    std::uint64_t xcr0() const { return processor.xcr0; }
    bool tile_grantable() const { return processor.tile_grantable; }
    bool kernel_enables(OsState state) const {
        return state == OsState::ShadowStack ? processor.user_shadow_stacks
                                             : processor.user_indirect_branch_tracking;
    }

private:
    static constexpr std::uint64_t key_of(std::uint32_t leaf, std::uint32_t subleaf) {
        return std::uint64_t{leaf} << 32 | subleaf;
    }
    struct Recent {
        std::uint64_t key;
        RegSet regs;
    };
    static constexpr int RecentCount = 4;
    const LogicalProcessor& processor;
    const machine_detail::IndexedProcessor& records;
    Recent recent_[RecentCount] = {};
    int next_ = 0;
};

// The leaves that describe a processor's caches.
bool cache_leaf(std::uint32_t leaf) {
    switch (leaf) {
    case 0x2:
    case 0x4:
    case 0x80000005:
    case 0x80000006:
    case 0x8000001D:
        return true;
    default:
        return false;
    }
}

// Leaves in which processors differ by design: the caches of processors of
// different core types (a processor of the first one's type whose caches
// differ is not normal), the core type, the topology counts.
bool normal_difference(std::uint32_t leaf, const LogicalProcessor& p, const LogicalProcessor& base) {
    if (cache_leaf(leaf)) return p.place.core_type != base.place.core_type;
    switch (leaf) {
    case 0xB:
    case 0x1A:
    case 0x1F:
    case 0x8000001E:
    case 0x80000026:
        return true;
    default:
        return false;
    }
}

bool same_place(const Placement& a, const Placement& b) {
    return a.package == b.package && a.die == b.die && a.core == b.core && a.thread == b.thread;
}

// The differences noted, by leaf, sub-leaf and register, and their index.
using DifferenceIndex = machine_detail::KeyIndex<2 * LeafDifferenceCapacity>;
static_assert(DifferenceIndex::Capacity >= LeafDifferenceCapacity, "every difference kept is indexed");
template <class Rows>
struct DifferenceTable {
    Rows& rows;
    int& count;
    bool& overflow;
    DifferenceIndex& index;
};

struct Difference {
    std::uint32_t leaf, subleaf;
    Register reg;
    std::uint32_t bits;
    bool normal;
};

// One processor's difference in one register: added to the difference of
// its key, found through the index or, where the caller remembers it for a
// register of the base's records, at once; a new one where there is none.
// A remembered difference of a key that found the table full: the table
// stays full, so the key is not sought again.
constexpr std::int16_t NoRoom = -2;

template <class Rows>
void note_difference(DifferenceTable<Rows>& table, const Difference& d, std::int16_t* remembered) {
    int k = remembered != nullptr ? *remembered : -1;
    if (k == NoRoom) {
        table.overflow = true;
        return;
    }
    const auto same = [&](int i) {
        const LeafDifference& known = table.rows[i];
        return known.leaf == d.leaf && known.subleaf == d.subleaf && known.reg == d.reg;
    };
    // The hash only where the key is sought or added.
    std::uint32_t hash = 0;
    if (k < 0) {
        hash = machine_detail::key_hash(d.leaf, d.subleaf, d.reg);
        k = table.index.find(hash, same);
    }
    if (k >= 0) {
        LeafDifference& known = table.rows[k];
        known.bits |= d.bits;
        known.normal = known.normal && d.normal;
        ++known.processors;
    } else if (table.count >= LeafDifferenceCapacity) {
        table.overflow = true;
        if (remembered != nullptr) *remembered = NoRoom;
        return;
    } else {
        k = table.count++;
        table.rows[k] = LeafDifference{d.leaf, d.subleaf, d.reg, d.bits, d.normal, 1};
        table.index.add(hash, k, same);
    }
    if (remembered != nullptr) *remembered = static_cast<std::int16_t>(k);
}

// The runs of sets whose flags lie in one leaf and sub-leaf, in the table's
// order, each the index of its first set: a processor's registers for each
// run are read once, and no set asks whether its leaf is the one before.
struct SetRuns {
    int first[IsaSetCount + 1];
    int count;
};
constexpr SetRuns set_runs() {
    SetRuns runs{};
    for (int s = 0; s < IsaSetCount; ++s)
        if (s == 0 || !field_belongs(IsaSets[s].code, field_leaf(IsaSets[s - 1].code),
                                     field_subleaf(IsaSets[s - 1].code)))
            runs.first[runs.count++] = s;
    runs.first[runs.count] = IsaSetCount;
    return runs;
}
constexpr SetRuns IsaSetRuns = set_runs();
constexpr bool runs_share_their_leaf() {
    for (int r = 0; r < IsaSetRuns.count; ++r)
        for (int s = IsaSetRuns.first[r]; s < IsaSetRuns.first[r + 1]; ++s)
            if (!field_belongs(IsaSets[s].code, field_leaf(IsaSets[IsaSetRuns.first[r]].code),
                               field_subleaf(IsaSets[IsaSetRuns.first[r]].code)))
                return false;
    return IsaSetRuns.first[IsaSetRuns.count] == IsaSetCount;
}
static_assert(runs_share_their_leaf(), "each run's sets lie in its first set's leaf and sub-leaf, all sets in a run");

constexpr Level min_level(Level a, Level b) {
    return {a.hardware < b.hardware ? a.hardware : b.hardware,
            a.usable < b.usable ? a.usable : b.usable};
}

}  // namespace

// Each processor's caches and sets, which read one index of its records.
void Machine::DeriveCachesAndSets() {
    for (std::int32_t& n : usable_on_) n = 0;
    bool first = true;
    // The cache instances by their keys: at most every processor's own.
    CacheIndex instances(count_ * ProcessorCacheCapacity);
    for (int i = 0; i < count_; ++i) {
        LogicalProcessor& p = processors_[i];
        p.cache_count = 0;
        if (!p.visited()) continue;
        const machine_detail::IndexedProcessor records(p);
        DeriveCaches(i, records, instances);
        DeriveSets(p, records, first);
        first = false;
    }
}

void Machine::DeriveCaches(int i, const machine_detail::IndexedProcessor& records, CacheIndex& instances) {
    LogicalProcessor& p = processors_[i];
    CacheDescription found[ProcessorCacheCapacity];
    const int n = machine_detail::processor_caches(records, found, ProcessorCacheCapacity);
    for (int c = 0; c < n; ++c) {
        const std::uint32_t id = machine_detail::cache_instance_id(p.place, found[c]);
        // The instance of another processor with the same key, of which
        // there is one at most.
        const CacheDescription& cache = found[c];
        const auto same = [&](int k) {
            const CacheInstance& instance = caches_[k];
            return instance.id == id && instance.package == p.place.package && same_cache(instance.cache, cache);
        };
        const std::uint32_t hash = machine_detail::words_hash(
            id, p.place.package, static_cast<std::uint32_t>(cache.level) << 8 | static_cast<std::uint32_t>(cache.type),
            static_cast<std::uint32_t>(cache.size));
        int match = instances.find(hash, same);
        if (match < 0) {
            if (cache_count_ >= CacheInstanceCapacity) {
                cache_overflow_ = true;
                continue;
            }
            match = cache_count_++;
            caches_[match] = CacheInstance{cache, p.place.package, id, 0, i};
            instances.add(hash, match, same);
        }
        ++caches_[match].processors;
        p.caches[p.cache_count++] = match;
    }
}

// An Atom core of a hybrid part outside the L3 of its package's performance
// cores (in none, where they have one) is a low-power efficiency core:
// Meteor Lake's SoC-tile E-cores, Lunar Lake's and Panther Lake's LP
// E-cores. Decided again on each derivation, from the cache instances.
void Machine::DeriveLowPowerCores() {
    const auto l3_of = [this](const LogicalProcessor& p) {
        for (int c = 0; c < p.cache_count; ++c)
            if (caches_[p.caches[c]].cache.level == 3) return p.caches[c];
        return -1;
    };
    // The performance processors that have an L3, by package and by that
    // L3: whether an Atom core's package has one, and whether one shares its
    // L3, is a question of each index rather than a walk of the machine.
    using Index = machine_detail::ProcessorIndex<MachineCapacity>;
    Index by_package(count_);
    Index by_l3(count_);
    for (int j = 0; j < count_; ++j) {
        const LogicalProcessor& q = processors_[j];
        const int theirs = l3_of(q);
        if (!q.visited() || q.place.core_type != CoreType::Performance || theirs < 0) continue;
        const std::uint32_t package = q.place.package;
        by_package.add(machine_detail::words_hash(package), j,
                       [&](int k) { return processors_[k].place.package == package; });
        by_l3.add(machine_detail::words_hash(static_cast<std::uint32_t>(theirs)), j,
                  [&](int k) { return l3_of(processors_[k]) == theirs; });
    }
    for (int i = 0; i < count_; ++i) {
        LogicalProcessor& p = processors_[i];
        const bool atom = p.place.core_type == CoreType::Efficiency ||
                          p.place.core_type == CoreType::LowPowerEfficiency;
        if (!p.visited() || !atom || p.place.core_type_code != machine_detail::IntelAtomCore ||
            machine_detail::amd_like(p))
            continue;
        const int own = l3_of(p);
        const std::uint32_t package = p.place.package;
        const bool performance_l3 =
            by_package.find(machine_detail::words_hash(package),
                            [&](int k) { return processors_[k].place.package == package; }) >= 0;
        // An instance is of one package: a performance processor of the
        // same L3 is of the Atom core's package.
        const bool shared = own >= 0 && by_l3.find(machine_detail::words_hash(static_cast<std::uint32_t>(own)),
                                                   [&](int k) { return l3_of(processors_[k]) == own; }) >= 0;
        p.place.core_type =
            performance_l3 && !shared ? CoreType::LowPowerEfficiency : CoreType::Efficiency;
    }
}

// Each distinct place once: processors that report one place are one
// thread (an inconsistency says so); a core whose threads report two types
// counts once in the machine and once under each type.
// Whether a visited processor has a place to count: CPUID's or the
// system's; a lone processor without one is still the machine's one.
bool Machine::Counted(const LogicalProcessor& p) const {
    return p.visited() && (p.place.source != Placement::Source::None || visited_ == 1 ||
                           place_source_ == PlaceSource::OperatingSystem);
}

void Machine::DeriveTotals() {
    totals_ = MachineTotals{};
    // The counted processors before the current one, by package, die, core,
    // core and type, and place: whether the current one is the first of
    // each is one question of each index, not a walk of those before it.
    using Index = machine_detail::ProcessorIndex<MachineCapacity>;
    Index packages(count_);
    Index dies(count_);
    Index cores(count_);
    Index typed_cores(count_);
    Index places(count_);
    for (int i = 0; i < count_; ++i) {
        const LogicalProcessor& p = processors_[i];
        if (!Counted(p)) continue;
        const Placement& at = p.place;
        const auto type = static_cast<int>(at.core_type);
        const auto place_of = [this](int j) -> const Placement& { return processors_[j].place; };
        const bool new_package =
            packages.add(machine_detail::words_hash(at.package), i,
                         [&](int j) { return place_of(j).package == at.package; }) < 0;
        const bool new_die =
            dies.add(machine_detail::words_hash(at.package, at.die), i, [&](int j) {
                return place_of(j).package == at.package && place_of(j).die == at.die;
            }) < 0 && at.die != NoId;
        const auto same_core = [&](int j) { return place_of(j).package == at.package && place_of(j).core == at.core; };
        const bool new_core = cores.add(machine_detail::words_hash(at.package, at.core), i, same_core) < 0;
        const bool new_core_of_type =
            typed_cores.add(machine_detail::words_hash(at.package, at.core, static_cast<std::uint32_t>(type)), i,
                            [&](int j) { return same_core(j) && place_of(j).core_type == at.core_type; }) < 0;
        const bool new_thread =
            places.add(machine_detail::words_hash(at.package, at.die, at.core, at.thread), i,
                       [&](int j) { return same_place(place_of(j), at); }) < 0;
        if (!new_thread) continue;
        ++totals_.threads;
        ++totals_.threads_of[type];
        totals_.packages += new_package ? 1 : 0;
        totals_.dies += new_die ? 1 : 0;
        totals_.cores += new_core ? 1 : 0;
        totals_.cores_of[type] += new_core_of_type ? 1 : 0;
    }
    Index nodes(count_);
    for (int i = 0; i < count_; ++i) {
        const std::uint32_t node = processors_[i].node;
        if (node == NoId) continue;
        const auto same_node = [&](int j) { return processors_[j].node == node; };
        totals_.nodes += nodes.add(machine_detail::words_hash(node), i, same_node) < 0 ? 1 : 0;
    }
}

void Machine::DeriveSets(LogicalProcessor& p, const machine_detail::IndexedProcessor& records, bool first) {
    ProcessorView view(p, records);
    // isa_rules::set_support, set by set, but each state's rule asked
    // once for the processor rather than once for each of its sets.
    // A run of sets in one leaf reads its registers once (IsaSetRuns).
    StateRefusal refused[StateCount] = {};
    bool asked[StateCount] = {};
    for (int r = 0; r < IsaSetRuns.count; ++r) {
        const FieldCode code = IsaSets[IsaSetRuns.first[r]].code;
        const RegSet regs = view.regs(field_leaf(code), field_subleaf(code));
        for (int s = IsaSetRuns.first[r]; s < IsaSetRuns.first[r + 1]; ++s) {
            const IsaSet& set = IsaSets[s];
            if (extract_field(&regs, set.code) == 0) continue;
            const auto state = static_cast<int>(set.state);
            if (!asked[state]) refused[state] = isa_rules::refusal(view, set.state);
            asked[state] = true;
            if (refused[state] != StateRefusal::Granted) continue;
            p.usable_sets.add(s);
            ++usable_on_[s];
        }
    }
    p.x8664_level = isa_rules::x8664_level(view);
    p.avx10 = isa_rules::avx10(view);
    x8664_everywhere_ = first ? p.x8664_level : min_level(x8664_everywhere_, p.x8664_level);
    avx10_everywhere_ = first ? p.avx10 : min_level(avx10_everywhere_, p.avx10);
}

int Machine::UsableOn(const IsaSet& set) const {
    const int index = static_cast<int>(&set - IsaSets);
    if (index < 0 || index >= IsaSetCount) return 0;
    return usable_on_[index];
}

bool Machine::UsableEverywhere(const IsaSet& set) const {
    return visited_ > 0 && UsableOn(set) == visited_;
}

ProcessorSet Machine::UsableWhere(const IsaSet& set) const {
    ProcessorSet where;
    const int index = static_cast<int>(&set - IsaSets);
    if (index < 0 || index >= IsaSetCount) return where;
    for (int i = 0; i < count_; ++i)
        if (processors_[i].visited() && processors_[i].usable(index)) where.add(i);
    return where;
}

// Each register of each record, on every processor against the first
// visited one; a record that only one of the two has differs in all of its
// bits.
void Machine::DeriveDifferences() {
    const LogicalProcessor* base = nullptr;
    for (int i = 0; i < count_ && base == nullptr; ++i)
        if (processors_[i].visited()) base = &processors_[i];
    if (base == nullptr) return;
    const ProcessorRecordIndex base_records(base->records, base->record_count);
    // The differences noted, by leaf, sub-leaf and register; and, for a
    // register of one of the base's records, the difference it has (-1 while
    // unknown), which the next processors find at once.
    DifferenceIndex known_differences;
    std::int16_t base_difference[ProcessorRecordCapacity][4];
    for (auto& regs : base_difference)
        for (std::int16_t& d : regs) d = -1;
    const LogicalProcessor* current = base;
    DifferenceTable<decltype(differences_)> table{differences_, difference_count_, difference_overflow_,
                                                  known_differences};
    // Whether a record's difference is normal is the same for its four
    // registers: decided once for the record, where one of them differs.
    auto note = [&](const InfoRecord& record, const RegSet& mine, const RegSet& theirs,
                    std::int16_t* remembered) {
        const RegSet identity = identity_bits(record.leaf);
        int normal = -1;  // unknown until a register differs
        for (std::uint32_t r = EAX; r <= EDX; ++r) {
            const std::uint32_t bits = (mine[r] ^ theirs[r]) & ~identity[r];
            if (bits == 0) continue;
            if (normal < 0) normal = normal_difference(record.leaf, *current, *base) ? 1 : 0;
            note_difference(table, {record.leaf, record.subleaf, static_cast<Register>(r), bits, normal == 1},
                            remembered != nullptr ? &remembered[r] : nullptr);
        }
    };
    // Which of the base's records the current processor has, by the base's
    // first record of each key.
    std::uint64_t matched[(ProcessorRecordCapacity + 63) / 64] = {};
    // The first of the base's records with each one's key, found once; a
    // processor's record mostly lies where the base's of its key does, as
    // the visit walks the same leaves.
    std::int16_t base_first[ProcessorRecordCapacity];
    for (int k = 0; k < base->record_count; ++k)
        base_first[k] = static_cast<std::int16_t>(
            base_records.find(base->records[k].leaf, base->records[k].subleaf) - base->records);
    auto base_record = [&](int k, const InfoRecord& record) -> const InfoRecord* {
        if (k < base->record_count && base_first[k] == k && base->records[k].leaf == record.leaf &&
            base->records[k].subleaf == record.subleaf)
            return &base->records[k];
        return base_records.find(record.leaf, record.subleaf);
    };
    auto compare = [&](int k, const InfoRecord& record) {
        const RegSet mine = record.regs;
        const InfoRecord* found = base_record(k, record);
        std::int16_t* remembered = nullptr;
        if (found != nullptr) {
            const auto at = found - base->records;
            matched[at / 64] |= std::uint64_t{1} << (at % 64);
            remembered = base_difference[at];
        }
        note(record, mine, found != nullptr ? found->regs : RegSet{}, remembered);
    };
    for (int i = 0; i < count_; ++i) {
        const LogicalProcessor& p = processors_[i];
        if (!p.visited() || &p == base) continue;
        current = &p;
        for (std::uint64_t& word : matched) word = 0;
        for (int k = 0; k < p.record_count; ++k) compare(k, p.records[k]);
        // The base's records that this processor lacks.
        for (int k = 0; k < base->record_count; ++k) {
            const InfoRecord& record = base->records[k];
            const int first = base_first[k];
            if ((matched[first / 64] >> (first % 64) & 1u) != 0) continue;
            note(record, RegSet{}, record.regs, base_difference[first]);
        }
    }
}

}  // namespace quorix

namespace quorix {

namespace {

// A kind of pair of processors that contradict each other: those of one key
// (a number, an APIC ID, a place, a core) pair where pairs() says so, which
// is always, or where they are of two classes (two APIC IDs, two core types).
struct PairKind {
    InconsistencyKind kind;
    bool valued;  // an inconsistency for each value; else one of the whole kind
    bool (*eligible)(const LogicalProcessor& p, bool counted);
    std::uint32_t (*hash)(const LogicalProcessor& p);
    bool (*same_key)(const LogicalProcessor& a, const LogicalProcessor& b);
    bool (*pairs)(const LogicalProcessor& a, const LogicalProcessor& b);
    std::uint32_t (*value)(const LogicalProcessor& p);  // the inconsistency's; 0 for one of the whole kind
};

bool placed(const LogicalProcessor& p) { return p.place.source != Placement::Source::None; }
bool same_apic_id(const LogicalProcessor& a, const LogicalProcessor& b) {
    return placed(a) && placed(b) && a.place.apic_id == b.place.apic_id;
}

constexpr PairKind PairKinds[] = {
    {InconsistencyKind::SameNumber, true, [](const LogicalProcessor& p, bool) { return p.number != NoId; },
     [](const LogicalProcessor& p) { return machine_detail::words_hash(p.number); },
     [](const LogicalProcessor& a, const LogicalProcessor& b) { return a.number == b.number; },
     [](const LogicalProcessor&, const LogicalProcessor&) { return true; },
     [](const LogicalProcessor& p) { return p.number; }},
    {InconsistencyKind::SameApicId, true, [](const LogicalProcessor& p, bool) { return p.visited() && placed(p); },
     [](const LogicalProcessor& p) { return machine_detail::words_hash(p.place.apic_id); },
     [](const LogicalProcessor& a, const LogicalProcessor& b) { return a.place.apic_id == b.place.apic_id; },
     [](const LogicalProcessor&, const LogicalProcessor&) { return true; },
     [](const LogicalProcessor& p) { return p.place.apic_id; }},
    // Processors whose levels differ can place two APIC IDs at one package,
    // core and thread: the totals count that place once.
    {InconsistencyKind::SamePlace, false, [](const LogicalProcessor&, bool counted) { return counted; },
     [](const LogicalProcessor& p) {
         return machine_detail::words_hash(p.place.package, p.place.die, p.place.core, p.place.thread);
     },
     [](const LogicalProcessor& a, const LogicalProcessor& b) { return same_place(a.place, b.place); },
     [](const LogicalProcessor& a, const LogicalProcessor& b) { return !same_apic_id(a, b); },
     [](const LogicalProcessor&) { return std::uint32_t{0}; }},
    {InconsistencyKind::TwoCoreTypes, false, [](const LogicalProcessor&, bool counted) { return counted; },
     [](const LogicalProcessor& p) { return machine_detail::words_hash(p.place.package, p.place.core); },
     [](const LogicalProcessor& a, const LogicalProcessor& b) {
         return a.place.package == b.place.package && a.place.core == b.place.core;
     },
     [](const LogicalProcessor& a, const LogicalProcessor& b) { return a.place.core_type != b.place.core_type; },
     [](const LogicalProcessor&) { return std::uint32_t{0}; }},
};
constexpr int PairKindCount = static_cast<int>(sizeof PairKinds / sizeof PairKinds[0]);

// The first pair of an inconsistency: processor i with the earlier j.
struct FirstPair {
    int i;
    int j;
    int kind;  // in PairKinds
    std::uint32_t value;
};
constexpr bool before(const FirstPair& a, const FirstPair& b) {
    return a.i != b.i ? a.i < b.i : a.j != b.j ? a.j < b.j : a.kind < b.kind;
}

// The groups of one kind as the processors come, by key: a group's first
// processor, and its first that pairs with the first (-1 while none). A
// processor pairs with an earlier one of its group exactly where one does
// that is not of its class: the first, else that first different one.
class PairGroups {
public:
    PairGroups(const PairKind& kind, const LogicalProcessor* processors, int count, const ProcessorSet& counted)
        : kind_(kind), processors_(processors), count_(count), counted_(counted), index_(count) {}

    bool eligible(int i) const { return kind_.eligible(processors_[i], counted_.has(i)); }
    // Processor i joins its group; the pair it begins, where it is the
    // group's first that pairs (j = -1 elsewhere).
    int join(int i) {
        const LogicalProcessor& p = processors_[i];
        const int first = index_.add(kind_.hash(p), i, [&](int j) { return kind_.same_key(processors_[j], p); });
        if (first < 0) {
            differing_[i] = -1;
            return -1;
        }
        if (differing_[first] >= 0 || !kind_.pairs(processors_[first], p)) return -1;
        differing_[first] = static_cast<std::int16_t>(i);
        return first;
    }
    // Whether processor i, once every processor joined, pairs with another.
    bool pairs(int i) const {
        const LogicalProcessor& p = processors_[i];
        const int first = index_.find(kind_.hash(p), [&](int j) { return kind_.same_key(processors_[j], p); });
        return first >= 0 && differing_[first] >= 0;
    }
    int count() const { return count_; }
    const LogicalProcessor& processor(int i) const { return processors_[i]; }

private:
    const PairKind& kind_;
    const LogicalProcessor* processors_;
    int count_;
    const ProcessorSet& counted_;
    machine_detail::ProcessorIndex<MachineCapacity> index_;
    // By a group's first processor: written as the group begins.
    std::int16_t differing_[MachineCapacity];
};

// The first pairs of one kind in the processors' order: of each value one,
// of a kind without values the first alone; at most as many as the
// inconsistencies kept, the later ones begin none.
int first_pairs(PairGroups& groups, int kind, FirstPair* out) {
    int n = 0;
    for (int i = 0; i < groups.count() && n < InconsistencyCapacity; ++i) {
        if (!groups.eligible(i)) continue;
        const int j = groups.join(i);
        if (j < 0) continue;
        out[n++] = {i, j, kind, PairKinds[kind].value(groups.processor(i))};
        if (!PairKinds[kind].valued) break;
    }
    return n;
}

}  // namespace

void Machine::Note(InconsistencyKind kind, std::uint32_t value, int processor) {
    for (int k = 0; k < inconsistency_count_; ++k) {
        Inconsistency& known = inconsistencies_[k];
        if (known.kind == kind && known.value == value) {
            known.processors.add(processor);
            return;
        }
    }
    if (inconsistency_count_ >= InconsistencyCapacity) {
        inconsistency_overflow_ = true;
        return;
    }
    Inconsistency& added = inconsistencies_[inconsistency_count_++];
    added = Inconsistency{kind, value, ProcessorSet{}};
    added.processors.add(processor);
}

// What the records contradict: each processor's doubts about its levels,
// then what processors contradict between them.
void Machine::DeriveInconsistencies() {
    const auto leaf_of = [](Placement::Source source) -> std::uint32_t {
        switch (source) {
        case Placement::Source::Leaf1F:
            return 0x1F;
        case Placement::Source::LeafB:
            return 0xB;
        case Placement::Source::AmdLeaf80000026:
            return 0x80000026;
        default:
            return 0x1;
        }
    };
    for (int i = 0; i < count_; ++i) {
        const LogicalProcessor& p = processors_[i];
        if (!p.visited()) continue;
        const std::uint32_t leaf = leaf_of(p.place.source);
        if ((p.place.doubts & LevelsOutOfOrder) != 0) Note(InconsistencyKind::LevelsOutOfOrder, leaf, i);
        if ((p.place.doubts & ShiftTooWide) != 0) Note(InconsistencyKind::ShiftTooWide, leaf, i);
        if ((p.place.doubts & SmtAboveCore) != 0) Note(InconsistencyKind::SmtAboveCore, 0, i);
        if (p.place.source == Placement::Source::None && visited_ > 1)
            Note(InconsistencyKind::NoPlace, 0, i);
    }
    DerivePairInconsistencies();
}

// What pairs of processors contradict, as a walk of every processor's
// predecessors notes it pair by pair (the capacity keeps the first
// inconsistencies begun), but through the processors' groups of each kind:
// each kind's first pairs, merged in the walk's order, begin their
// inconsistencies; then every processor that pairs is added to its own.
void Machine::DerivePairInconsistencies() {
    const int n = count_;
    ProcessorSet counted;
    for (int i = 0; i < n; ++i)
        if (Counted(processors_[i])) counted.add(i);
    FirstPair firsts[PairKindCount * InconsistencyCapacity];
    int found = 0;
    for (int k = 0; k < PairKindCount; ++k) {
        PairGroups groups(PairKinds[k], &processors_[0], n, counted);
        found += first_pairs(groups, k, firsts + found);
    }
    for (int a = 1; a < found; ++a)
        for (int b = a; b > 0 && before(firsts[b], firsts[b - 1]); --b) {
            const FirstPair moved = firsts[b];
            firsts[b] = firsts[b - 1];
            firsts[b - 1] = moved;
        }
    for (int e = 0; e < found; ++e) {
        const InconsistencyKind kind = PairKinds[firsts[e].kind].kind;
        Note(kind, firsts[e].value, firsts[e].j);
        Note(kind, firsts[e].value, firsts[e].i);
    }
    for (int k = 0; k < PairKindCount; ++k) {
        PairGroups groups(PairKinds[k], &processors_[0], n, counted);
        for (int i = 0; i < n; ++i)
            if (groups.eligible(i)) groups.join(i);
        for (int i = 0; i < n; ++i)
            if (groups.eligible(i) && groups.pairs(i)) Note(PairKinds[k].kind, PairKinds[k].value(processors_[i]), i);
    }
}

}  // namespace quorix
