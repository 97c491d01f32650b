// The machines of the two sides: packages, dies, cores and threads, the
// core kinds of a hybrid processor and the caches (level, size, ways and
// the processors that share each instance), as quorix --topology counts
// them.
#include <cstring>

#include "diff_items.h"
#include "topology_writers.h"

namespace quorix::diff {

namespace {

void Count(LineBlock& out, std::int32_t n, const char* one, const char* many) {
    out.signed_decimal(n).character(' ').text(n == 1 ? one : many);
}

bool same_text(const ItemText& a, const ItemText& b) {
    return a.size == b.size && std::memcmp(a.text, b.text, a.size) == 0;
}

// A kind of cache as the topology names it: level, type, size, ways, line.
ItemText kind_name(const CacheDescription& cache) {
    ItemText name;
    compose(name, [&](LineBlock& out) { CacheKindText(out, cache); });
    return name;
}

// The instances of the caches a machine names so: "10 instances of 2
// processors", "2 instances of 4 to 8 processors", "none". Caches that
// differ beyond their name (in their sharing) are one kind here, their
// instances counted together: each side's line then tells them apart.
void Instances(LineBlock& out, const Machine& machine, const ItemText& kind) {
    std::int32_t instances = 0, least = 0, most = 0;
    for (int k = 0; k < machine.CacheCount(); ++k) {
        const CacheInstance& instance = machine.Cache(k);
        if (!same_text(kind_name(instance.cache), kind)) continue;
        least = instances == 0 || instance.processors < least ? instance.processors : least;
        most = instance.processors > most ? instance.processors : most;
        ++instances;
    }
    if (instances == 0) {
        out.text("none");
        return;
    }
    Count(out, instances, "instance", "instances");
    out.text(" of ");
    if (least != most) out.signed_decimal(least).text(" to ");
    Count(out, most, "processor", "processors");
}

// Whether a cache of the name comes before: on machine a (before b), or on
// this machine before index k.
bool named_before(const Machine* const (&machines)[2], int s, int k, const ItemText& name) {
    for (int side = 0; side <= s; ++side) {
        const int end = side == s ? k : machines[side]->CacheCount();
        for (int j = 0; j < end; ++j)
            if (same_text(kind_name(machines[side]->Cache(j).cache), name)) return true;
    }
    return false;
}

// Every kind of either machine, by level, then data, instruction and
// unified, a's kinds before b's among equals.
void CacheItems(Differences& found) {
    const Machine* const machines[2] = {found.side[0]->machine, found.side[1]->machine};
    for (std::uint8_t level = 0; level <= 7; ++level)
        for (CacheType type : {CacheType::Data, CacheType::Instruction, CacheType::Unified})
            for (int s = 0; s < 2; ++s) {
                const Machine& machine = *machines[s];
                for (int k = 0; k < machine.CacheCount(); ++k) {
                    const CacheDescription& kind = machine.Cache(k).cache;
                    if (kind.level != level || kind.type != type) continue;
                    const ItemText name = kind_name(kind);
                    if (named_before(machines, s, k, name)) continue;
                    AddIfDiffer(found, Section::Machine, name.text,
                                [&](LineBlock& out) { Instances(out, *machines[0], name); },
                                [&](LineBlock& out) { Instances(out, *machines[1], name); });
                }
            }
}

}  // namespace

void MachineDifferences(Differences& found) {
    const MachineTotals* totals[2] = {&found.side[0]->machine->Totals(), &found.side[1]->machine->Totals()};
    const auto number = [&](const char* name, int MachineTotals::*count) {
        AddIfDiffer(found, Section::Machine, name,
                    [&](LineBlock& out) { out.signed_decimal(totals[0]->*count); },
                    [&](LineBlock& out) { out.signed_decimal(totals[1]->*count); });
    };
    number("packages", &MachineTotals::packages);
    number("dies", &MachineTotals::dies);
    number("cores", &MachineTotals::cores);
    number("threads", &MachineTotals::threads);
    // The core kinds where either side's processors report them.
    const auto unreported = [](const MachineTotals& t) {
        return t.threads == t.threads_of[static_cast<int>(CoreType::Unreported)];
    };
    if (!unreported(*totals[0]) || !unreported(*totals[1])) {
        for (CoreType type : {CoreType::Performance, CoreType::Efficiency, CoreType::LowPowerEfficiency,
                              CoreType::Unreported}) {
            const auto index = static_cast<int>(type);
            const auto kind = [&](const MachineTotals& t) {
                return [&t, index](LineBlock& out) {
                    if (t.threads_of[index] == 0) {
                        out.text("none");
                        return;
                    }
                    Count(out, t.cores_of[index], "core", "cores");
                    out.text(", ");
                    Count(out, t.threads_of[index], "thread", "threads");
                };
            };
            ItemText name;
            compose(name, [type](LineBlock& out) { out.text(core_type_text(type)).text(" cores"); });
            AddIfDiffer(found, Section::Machine, name.text, kind(*totals[0]), kind(*totals[1]));
        }
    }
    CacheItems(found);
}

}  // namespace quorix::diff
