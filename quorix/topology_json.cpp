// The machine as the "topology" member of the JSON object: counts, every
// processor held with its place, every cache instance with its processors,
// the sets and levels of all processors and of some, the leaves that differ
// and the operating system's limit of processor time. Processors are named
// by the system's numbers throughout.
#include "isa_sets.h"
#include "json_emitter.h"
#include "json_keys.h"
#include "topology_writers.h"

namespace quorix {

namespace {

// A number, or null where the level is not reported.
void IdOrNull(JsonEmitter& json, std::uint32_t id) {
    // NoId is itself a number, and written as one it would look like a real id to a reader of the
    // JSON.
    if (id == NoId)
        json.null();
    else
        json.number(id);
}

// The words are values in the output, so renaming one changes what readers of the JSON must match.
// NotVisited, and a value outside the enumeration, leave the switch and share the last return.
const char* status_text(VisitStatus status) {
    switch (status) {
    case VisitStatus::Visited:
        return "visited";
    case VisitStatus::Refused:
        return "refused";
    case VisitStatus::TooManyRecords:
        return "too_many_records";
    case VisitStatus::NotVisited:
        break;
    }
    return "not_visited";
}

// Built like status_text: AmdLegacy is the case that leaves the switch for the final return.
const char* source_text(CacheSource source) {
    switch (source) {
    case CacheSource::Deterministic:
        return "deterministic";
    case CacheSource::Descriptors:
        return "descriptors";
    case CacheSource::AmdLegacy:
        break;
    }
    return "amd_legacy";
}

// [0, 2, 5]: the numbers of the processors that keep(index) selects.
template <class Keep>
void NumberArray(JsonEmitter& json, const Machine& machine, Keep keep) {
    // keep is given an index into the machine's processors, while the array holds the system's
    // numbers: if index 3 is processor 8, keep(3) decides whether 8 is written.
    json.begin_array(JsonLayout::Inline);
    for (int i = 0; i < machine.ProcessorCount(); ++i)
        if (keep(i)) IdOrNull(json, machine.Processor(i).number);
    json.end_array();
}

// Writes members only, into the object that TopologyObject has open, as the other writers called
// there do.
void Counts(JsonEmitter& json, const Machine& machine) {
    const MachineTotals& totals = machine.Totals();
    json.key("allowed").number(machine.AllowedCount());
    json.key_on_line("visited").number(machine.VisitedCount());
    json.key_on_line("capacity").number(MachineCapacity);
    json.key_on_line("affinity_restored").boolean(machine.AffinityRestored());
    json.key("packages").number(totals.packages);
    json.key_on_line("dies").number(totals.dies);
    json.key_on_line("cores").number(totals.cores);
    json.key_on_line("threads").number(totals.threads);
}

// The types with their counts where a processor reports one, else none.
void CoreTypes(JsonEmitter& json, const MachineTotals& totals) {
    const int unreported = totals.threads_of[static_cast<int>(CoreType::Unreported)];
    // If every thread is of unreported type the array stays empty. With 16 threads of which 4 are
    // unreported, those 4 get an entry of their own beside the reported types.
    const bool reported = totals.threads != unreported;
    json.key("core_types").begin_array(JsonLayout::Inline);
    for (CoreType type : {CoreType::Performance, CoreType::Efficiency, CoreType::LowPowerEfficiency,
                          CoreType::Unreported}) {
        const auto index = static_cast<int>(type);
        // Types without threads are left out, so a reader must take an absent type as zero.
        if (!reported || totals.threads_of[index] == 0) continue;
        json.begin_object(JsonLayout::Inline).key("type").string(core_type_key(type));
        json.key("cores").number(totals.cores_of[index]);
        json.key("threads").number(totals.threads_of[index]).end_object();
    }
    json.end_array();
}

// A processor's place; nulls where it was not visited.
void Place(JsonEmitter& json, const LogicalProcessor& p) {
    if (!p.visited()) {
        // The same keys as for a visited processor, so every entry has the same members. A key
        // added below has to be added to this list too.
        for (const char* key : {"apic_id", "package", "die", "tile", "module", "core", "thread", "core_type",
                                "native_model"})
            json.key(key).null();
        return;
    }
    const Placement& place = p.place;
    json.key("apic_id").number(place.apic_id);
    json.key("package").number(place.package);
    // Die, tile and module are levels that may be missing and then become null; package, core and
    // thread are written as plain numbers.
    IdOrNull(json.key("die"), place.die);
    IdOrNull(json.key("tile"), place.tile);
    IdOrNull(json.key("module"), place.module);
    json.key("core").number(place.core);
    json.key("thread").number(place.thread);
    json.key("core_type").string(core_type_key(place.core_type));
    json.key("native_model");
    // The model number is given only together with a reported type; otherwise null keeps a
    // meaningless number out of the output.
    if (place.core_type == CoreType::Unreported)
        json.null();
    else
        json.number(place.native_model);
}

void Processors(JsonEmitter& json, const Machine& machine) {
    json.key("processors").begin_array();
    // Every processor held gets an entry, visited or not, and its status tells why the place may
    // be all nulls.
    for (int i = 0; i < machine.ProcessorCount(); ++i) {
        const LogicalProcessor& p = machine.Processor(i);
        // The argument is evaluated first, so the object is open and its key written before
        // IdOrNull adds the value. The object stays open for Place and is closed after it.
        IdOrNull(json.begin_object(JsonLayout::Inline).key("number"), p.number);
        json.key("status").string(status_text(p.status));
        Place(json, p);
        json.end_object();
    }
    json.end_array();
}

void Cache(JsonEmitter& json, const Machine& machine, int k) {
    const CacheDescription& cache = machine.Cache(k).cache;
    json.begin_object(JsonLayout::Inline);
    json.key("level").number(std::uint32_t{cache.level});
    json.key("type").string(cache_type_text(cache.type));
    json.key("size").number(cache.size);
    json.key("ways").number(cache.ways);
    json.key("line_size").number(cache.line_size);
    json.key("sets").number(cache.sets);
    json.key("partitions").number(cache.partitions);
    json.key("inclusive");
    // Three answers in one number: negative means not known and gives null, 0 gives false,
    // anything above gives true.
    if (cache.inclusive < 0)
        json.null();
    else
        json.boolean(cache.inclusive != 0);
    json.key("fully_associative").boolean(cache.fully_associative);
    json.key("source").string(source_text(cache.source));
    json.key("sharing_ids").number(cache.sharing_ids);
    // Shares takes the cache instance and a processor index, in the order the lambda gives them;
    // the numbers come from NumberArray.
    NumberArray(json.key("processors"), machine, [&](int i) { return machine.Shares(k, i); });
    json.end_object();
}

void Caches(JsonEmitter& json, const Machine& machine) {
    json.key("caches").begin_array();
    for (int k = 0; k < machine.CacheCount(); ++k) Cache(json, machine, k);
    json.end_array();
}

// Each NUMA node with its processors, by node number; the member only
// where the system tells the nodes (a recording holds none).
void Nodes(JsonEmitter& json, const Machine& machine) {
    // Leaves the member out altogether instead of writing an empty array, so readers must allow
    // for its absence.
    if (machine.Totals().nodes == 0) return;
    json.key("numa_nodes").begin_array();
    // NoId serves as both start and end: passed in, it asks for the first node, and returned, it
    // ends the walk. A processor whose own node is NoId therefore appears under none.
    for (std::uint32_t node = NextNode(machine, NoId); node != NoId; node = NextNode(machine, node)) {
        json.begin_object(JsonLayout::Inline).key("node").number(node);
        NumberArray(json.key("processors"), machine, [&](int i) { return machine.Processor(i).node == node; });
        json.end_object();
    }
    json.end_array();
}

void Sets(JsonEmitter& json, const Machine& machine) {
    json.key("sets_everywhere").begin_array(JsonLayout::Inline);
    for (const IsaSet& set : IsaSets)
        if (machine.UsableEverywhere(set)) json.string(set.name);
    json.end_array();
    json.key("sets_somewhere").begin_array(JsonLayout::Inline);
    for (const IsaSet& set : IsaSets) {
        const int on = machine.UsableOn(set);
        // Keeps only the sets that split the visited processors: with 16 visited, a count of 0 or
        // 16 is passed over and 8 is listed. Sets usable on all are the business of the array
        // above.
        if (on == 0 || on == machine.VisitedCount()) continue;
        const ProcessorSet where = machine.UsableWhere(set);
        json.begin_object(JsonLayout::Inline).key("name").string(set.name);
        NumberArray(json.key("processors"), machine, [&](int i) { return where.has(i); });
        json.end_object();
    }
    json.end_array();
    // Only the usable part of each level is written; what the hardware alone would reach does not
    // appear here.
    json.key("x86_64_level_everywhere").number(machine.X8664LevelEverywhere().usable);
    json.key_on_line("avx10_everywhere").number(machine.AVX10Everywhere().usable);
}

void Differences(JsonEmitter& json, const Machine& machine) {
    json.key("differences").begin_array();
    for (int d = 0; d < machine.DifferenceCount(); ++d) {
        const LeafDifference& difference = machine.Difference(d);
        json.begin_object(JsonLayout::Inline);
        json.key(json_keys::Leaf.name).number(difference.leaf);
        json.key(json_keys::Subleaf.name).number(difference.subleaf);
        // The mask keeps the index within the four registers, 0 to 3, whatever reg holds.
        json.key("register").string(json_keys::Registers[difference.reg & 3].name);
        json.key("bits").hex_string(difference.bits, 8);
        json.key("normal").boolean(difference.normal);
        // A single number here, whereas the caches, nodes and sets give an array under the same
        // key.
        json.key("processors").number(difference.processors).end_object();
    }
    json.end_array();
}

void CpuTimeLimit(JsonEmitter& json, const Machine& machine) {
    json.key("cpu_time_limit");
    // The member is always present, null without a limit, and quota and period are read only once
    // a limit is known to exist. A quota of 150000 in a period of 100000 allows one and a half
    // processors' time.
    if (!machine.HasCpuTimeLimit()) {
        json.null();
        return;
    }
    json.begin_object(JsonLayout::Inline);
    json.key("quota_us").number(machine.CpuQuotaMicroseconds());
    json.key("period_us").number(machine.CpuPeriodMicroseconds());
    json.key("source").string("operating system").end_object();
}

// Why the places are the operating system's; null where they are CPUID's.
const char* reason_text(OsPlaceReason reason) {
    // None ends in a null pointer, not in a word, so the caller has to test the result before
    // writing it as a string.
    switch (reason) {
    case OsPlaceReason::CoresFromThreads:
        return "cores_from_threads";
    case OsPlaceReason::EqualApicIds:
        return "equal_apic_ids";
    case OsPlaceReason::NoPlace:
        return "no_place";
    case OsPlaceReason::None:
        break;
    }
    return nullptr;
}

// The processors the system has, where the places come from, and what the
// records contradict.
void Places(JsonEmitter& json, const Machine& machine) {
    json.key("system").number(machine.SystemCount());
    const bool os = machine.Places() == PlaceSource::OperatingSystem;
    json.key_on_line("places").begin_object(JsonLayout::Inline);
    json.key("source").string(os ? "operating system" : "cpuid");
    // A reason is asked for only when the places are the operating system's; for places from CPUID
    // the member is still written, as null.
    const char* reason = os ? reason_text(machine.PlaceReason()) : nullptr;
    if (reason != nullptr)
        json.key("reason").string(reason);
    else
        json.key("reason").null();
    json.end_object();
    json.key("inconsistencies").begin_array();
    for (int k = 0; k < machine.InconsistencyCount(); ++k) {
        const Inconsistency& found = machine.InconsistencyAt(k);
        json.begin_object(JsonLayout::Inline).key("kind").string(inconsistency_name(found.kind));
        json.key("value");
        // Some kinds have no name for a value, and for those null is written so that the stored
        // number is not taken for a finding.
        if (inconsistency_value_name(found.kind) != nullptr)
            json.number(found.value);
        else
            json.null();
        // The lambda is asked for indexes, as in Cache, and found stays a reference into the
        // machine while it runs.
        NumberArray(json.key("processors"), machine, [&](int i) { return found.processors.has(i); });
        json.end_object();
    }
    json.end_array();
    json.key("inconsistencies_overflow").boolean(machine.InconsistencyOverflow());
}

// Opens and closes its own object, so it fits wherever a value may stand: alone in
// WriteTopologyJson, or after the "topology" key in WriteJson. The calls fix the order of the
// members.
void TopologyObject(JsonEmitter& json, const Machine& machine) {
    json.begin_object();
    Counts(json, machine);
    CoreTypes(json, machine.Totals());
    Processors(json, machine);
    Caches(json, machine);
    Nodes(json, machine);
    Sets(json, machine);
    Differences(json, machine);
    CpuTimeLimit(json, machine);
    Places(json, machine);
    json.end_object();
}

}  // namespace

// Adds no line end of its own after the object, unlike WriteJson below.
void WriteTopologyJson(LineBlock& out, const Machine& machine) {
    JsonEmitter json(out, 1);
    TopologyObject(json, machine);
}

void WriteJson(LineBlock& out, const QUORIX& snapshot, const Machine& machine, const Gaps& gaps,
               const ClockContext& clocks) {
    JsonEmitter json(out);
    json.begin_object();
    // Leaves the object open, which is what lets the topology follow as one more member before
    // end_object closes it.
    WriteJsonMembers(json, snapshot, gaps, clocks);
    TopologyObject(json.key("topology"), machine);
    json.end_object();
    out.character('\n');
}

}  // namespace quorix
