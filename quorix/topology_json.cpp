// The machine as the "topology" member of the JSON object: counts, every
// processor held with its place, every cache instance with its processors,
// the sets and levels of all processors and of some, the leaves that differ
// and the operating system's limit of processor time. Processors are named
// by the system's numbers throughout.
#include "isa_sets.h"
#include "topology_writers.h"

namespace quorix {

namespace {

void Bool(LineBlock& out, bool value) { out.text(value ? "true" : "false"); }

// A number, or null where the level is not reported.
void IdOrNull(LineBlock& out, std::uint32_t id) {
    if (id == NoId)
        out.text("null");
    else
        out.decimal(id);
}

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
void NumberArray(LineBlock& out, const Machine& machine, Keep keep) {
    out.character('[');
    const char* separator = "";
    for (int i = 0; i < machine.ProcessorCount(); ++i) {
        if (!keep(i)) continue;
        out.text(separator);
        IdOrNull(out, machine.Processor(i).number);
        separator = ", ";
    }
    out.character(']');
}

void Counts(LineBlock& out, const Machine& machine) {
    const MachineTotals& totals = machine.Totals();
    out.text("{\n    \"allowed\": ").signed_decimal(machine.AllowedCount());
    out.text(", \"visited\": ").signed_decimal(machine.VisitedCount());
    out.text(", \"capacity\": ").signed_decimal(MachineCapacity).text(", \"affinity_restored\": ");
    Bool(out, machine.AffinityRestored());
    out.text(",\n    \"packages\": ").signed_decimal(totals.packages);
    out.text(", \"dies\": ").signed_decimal(totals.dies);
    out.text(", \"cores\": ").signed_decimal(totals.cores);
    out.text(", \"threads\": ").signed_decimal(totals.threads).text(",\n");
}

// The types with their counts where a processor reports one, else none.
void CoreTypes(LineBlock& out, const MachineTotals& totals) {
    const int unreported = totals.threads_of[static_cast<int>(CoreType::Unreported)];
    const bool reported = totals.threads != unreported;
    out.text("    \"core_types\": [");
    const char* separator = "";
    for (CoreType type : {CoreType::Performance, CoreType::Efficiency, CoreType::LowPowerEfficiency,
                          CoreType::Unreported}) {
        const auto index = static_cast<int>(type);
        if (!reported || totals.threads_of[index] == 0) continue;
        out.text(separator).text("{\"type\": \"").text(core_type_key(type));
        out.text("\", \"cores\": ").signed_decimal(totals.cores_of[index]);
        out.text(", \"threads\": ").signed_decimal(totals.threads_of[index]).character('}');
        separator = ", ";
    }
    out.text("],\n");
}

// A processor's place; nulls where it was not visited.
void Place(LineBlock& out, const LogicalProcessor& p) {
    if (!p.visited()) {
        out.text(", \"apic_id\": null, \"package\": null, \"die\": null, \"tile\": null, "
                 "\"module\": null, \"core\": null, \"thread\": null, \"core_type\": null, "
                 "\"native_model\": null");
        return;
    }
    const Placement& place = p.place;
    out.text(", \"apic_id\": ").decimal(place.apic_id).text(", \"package\": ").decimal(place.package);
    out.text(", \"die\": ");
    IdOrNull(out, place.die);
    out.text(", \"tile\": ");
    IdOrNull(out, place.tile);
    out.text(", \"module\": ");
    IdOrNull(out, place.module);
    out.text(", \"core\": ").decimal(place.core).text(", \"thread\": ").decimal(place.thread);
    out.text(", \"core_type\": \"").text(core_type_key(place.core_type)).text("\", \"native_model\": ");
    if (place.core_type == CoreType::Unreported)
        out.text("null");
    else
        out.decimal(place.native_model);
}

void Processors(LineBlock& out, const Machine& machine) {
    out.text("    \"processors\": [");
    for (int i = 0; i < machine.ProcessorCount(); ++i) {
        const LogicalProcessor& p = machine.Processor(i);
        out.text(i == 0 ? "\n      {\"number\": " : ",\n      {\"number\": ");
        IdOrNull(out, p.number);
        out.text(", \"status\": \"").text(status_text(p.status)).character('"');
        Place(out, p);
        out.character('}');
    }
    out.text(machine.ProcessorCount() == 0 ? "],\n" : "\n    ],\n");
}

void Cache(LineBlock& out, const Machine& machine, int k) {
    const CacheDescription& cache = machine.Cache(k).cache;
    out.text("{\"level\": ").decimal(cache.level);
    out.text(", \"type\": \"").text(cache_type_text(cache.type)).text("\", \"size\": ");
    Decimal64(out, cache.size);
    out.text(", \"ways\": ").decimal(cache.ways).text(", \"line_size\": ").decimal(cache.line_size);
    out.text(", \"sets\": ").decimal(cache.sets).text(", \"partitions\": ").decimal(cache.partitions);
    out.text(", \"inclusive\": ");
    if (cache.inclusive < 0)
        out.text("null");
    else
        Bool(out, cache.inclusive != 0);
    out.text(", \"fully_associative\": ");
    Bool(out, cache.fully_associative);
    out.text(", \"source\": \"").text(source_text(cache.source));
    out.text("\", \"sharing_ids\": ").decimal(cache.sharing_ids).text(", \"processors\": ");
    NumberArray(out, machine, [&](int i) { return machine.Shares(k, i); });
    out.character('}');
}

void Caches(LineBlock& out, const Machine& machine) {
    out.text("    \"caches\": [");
    for (int k = 0; k < machine.CacheCount(); ++k) {
        out.text(k == 0 ? "\n      " : ",\n      ");
        Cache(out, machine, k);
    }
    out.text(machine.CacheCount() == 0 ? "],\n" : "\n    ],\n");
}

void Sets(LineBlock& out, const Machine& machine) {
    out.text("    \"sets_everywhere\": [");
    const char* separator = "";
    for (const IsaSet& set : IsaSets) {
        if (!machine.UsableEverywhere(set)) continue;
        out.text(separator).character('"').text(set.name).character('"');
        separator = ", ";
    }
    out.text("],\n    \"sets_somewhere\": [");
    separator = "";
    for (const IsaSet& set : IsaSets) {
        const int on = machine.UsableOn(set);
        if (on == 0 || on == machine.VisitedCount()) continue;
        const ProcessorSet where = machine.UsableWhere(set);
        out.text(separator).text("{\"name\": \"").text(set.name).text("\", \"processors\": ");
        NumberArray(out, machine, [&](int i) { return where.has(i); });
        out.character('}');
        separator = ", ";
    }
    out.text("],\n    \"x86_64_level_everywhere\": ").signed_decimal(machine.X8664LevelEverywhere().usable);
    out.text(", \"avx10_everywhere\": ").signed_decimal(machine.AVX10Everywhere().usable).text(",\n");
}

void Differences(LineBlock& out, const Machine& machine) {
    out.text("    \"differences\": [");
    for (int d = 0; d < machine.DifferenceCount(); ++d) {
        const LeafDifference& difference = machine.Difference(d);
        out.text(d == 0 ? "\n      {\"leaf\": " : ",\n      {\"leaf\": ").decimal(difference.leaf);
        out.text(", \"subleaf\": ").decimal(difference.subleaf).text(", \"register\": \"");
        out.text(&"eax\0ebx\0ecx\0edx"[4 * (difference.reg & 3)]);
        out.text("\", \"bits\": \"0x").hex(difference.bits, 8).text("\", \"normal\": ");
        Bool(out, difference.normal);
        out.text(", \"processors\": ").signed_decimal(difference.processors).character('}');
    }
    out.text(machine.DifferenceCount() == 0 ? "],\n" : "\n    ],\n");
}

void CpuTimeLimit(LineBlock& out, const Machine& machine) {
    out.text("    \"cpu_time_limit\": ");
    if (!machine.HasCpuTimeLimit()) {
        out.text("null,\n");
        return;
    }
    out.text("{\"quota_us\": ");
    Decimal64(out, machine.CpuQuotaMicroseconds());
    out.text(", \"period_us\": ");
    Decimal64(out, machine.CpuPeriodMicroseconds());
    out.text(", \"source\": \"operating system\"},\n");
}

const char* reason_text(OsPlaceReason reason) {
    switch (reason) {
    case OsPlaceReason::CoresFromThreads:
        return "\"cores_from_threads\"";
    case OsPlaceReason::EqualApicIds:
        return "\"equal_apic_ids\"";
    case OsPlaceReason::NoPlace:
        return "\"no_place\"";
    case OsPlaceReason::None:
        break;
    }
    return "null";
}

// The processors the system has, where the places come from, and what the
// records contradict.
void Places(LineBlock& out, const Machine& machine) {
    out.text("    \"system\": ").signed_decimal(machine.SystemCount());
    const bool os = machine.Places() == PlaceSource::OperatingSystem;
    out.text(", \"places\": {\"source\": \"").text(os ? "operating system" : "cpuid");
    out.text("\", \"reason\": ").text(os ? reason_text(machine.PlaceReason()) : "null");
    out.text("},\n    \"inconsistencies\": [");
    for (int k = 0; k < machine.InconsistencyCount(); ++k) {
        const Inconsistency& found = machine.InconsistencyAt(k);
        out.text(k == 0 ? "\n      {\"kind\": \"" : ",\n      {\"kind\": \"");
        out.text(inconsistency_name(found.kind)).text("\", \"value\": ");
        if (inconsistency_value_name(found.kind) != nullptr)
            out.decimal(found.value);
        else
            out.text("null");
        out.text(", \"processors\": ");
        NumberArray(out, machine, [&](int i) { return found.processors.has(i); });
        out.character('}');
    }
    out.text(machine.InconsistencyCount() == 0 ? "],\n" : "\n    ],\n");
    out.text("    \"inconsistencies_overflow\": ");
    Bool(out, machine.InconsistencyOverflow());
    out.character('\n');
}

}  // namespace

void WriteTopologyJson(LineBlock& out, const Machine& machine) {
    Counts(out, machine);
    CoreTypes(out, machine.Totals());
    Processors(out, machine);
    Caches(out, machine);
    Sets(out, machine);
    Differences(out, machine);
    CpuTimeLimit(out, machine);
    Places(out, machine);
    out.text("  }");
}

void WriteJson(LineBlock& out, const QUORIX& snapshot, const Machine& machine, const Gaps& gaps) {
    WriteJsonMembers(out, snapshot, gaps);
    out.text(",\n  \"topology\": ");
    WriteTopologyJson(out, machine);
    out.text("\n}\n");
}

}  // namespace quorix
