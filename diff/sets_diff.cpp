// The instruction sets that a program may use on one side and not on the
// other, each with the reason that --check -v gives (a baseline: the first
// hosts that lack it); then the x86-64 level, the AVX10 version and the
// best -march; all through the fleet's answers, a dump's a fleet of one.
#include <cstring>

#include "diff_items.h"
#include "identity_lines.h"
#include "isa_sets.h"
#include "snapshot_view.h"

namespace quorix::diff {

namespace {

bool same(const ItemText& a, const ItemText& b) {
    return a.size == b.size && std::memcmp(a.text, b.text, a.size) == 0;
}

// " on 10 of 20 processors", " on 2 of 5 hosts, 40 of 100 processors";
// nothing where every one.
void On(LineBlock& out, const fleet::Fleet& f, const fleet::Lacking& lacking) {
    if (lacking.processors == f.processors) return;
    out.text(" on ");
    if (f.hosts != 1) out.decimal(lacking.hosts).text(" of ").decimal(f.hosts).text(" hosts, ");
    out.decimal(lacking.processors).text(" of ").decimal(f.processors).text(" processors");
}

// "usable", "not usable", "not usable on 10 of 20 processors", "unknown".
void VerdictText(LineBlock& out, const Side& side, const fleet::NameAnswer& answer) {
    switch (answer.usable) {
    case fleet::Verdict::Yes: out.text("usable"); return;
    case fleet::Verdict::No: out.text("not usable"); On(out, *side.fleet, answer.no); return;
    case fleet::Verdict::Unknown: out.text("unknown"); On(out, *side.fleet, answer.unknown); return;
    }
}

// Why the side's first processor that lacks a name lacks it (or cannot
// tell it): a recording's own reason; for a baseline, the first places.
void Reason(LineBlock& out, const Side& side, const fleet::Lacking& lacking, int name_index) {
    if (lacking.count == 0) return;
    if (!side.baseline()) {
        const int index = ProcessorIndex(side, lacking.first[0].first[0]);
        if (index >= 0) WhyNot(out, side, index, name_index);
        return;
    }
    // "first on a.txt (20 processors: 0, 1, 2, ...), b.txt and more": the
    // first hosts in the fleet's order, each with its first processors.
    out.text("first on ");
    for (int i = 0; i < lacking.count; ++i) {
        const fleet::HostPlaces& host = lacking.first[i];
        out.text(i == 0 ? "" : ", ").escaped(host.file);
        if (host.alone) continue;
        const bool more = host.processors > static_cast<std::uint32_t>(host.count);
        if (more)
            out.text(" (").decimal(host.processors).text(" processors: ");
        else
            out.text(host.count == 1 ? " (processor " : " (processors ");
        for (int k = 0; k < host.count; ++k) out.text(k == 0 ? "" : ", ").decimal(host.first[k]);
        out.text(more ? ", ...)" : ")");
    }
    if (lacking.more()) out.text(" and more");
}

void NameReason(LineBlock& out, const Side& side, int name_index) {
    const fleet::NameAnswer& answer = side.fleet->names[name_index];
    if (answer.usable == fleet::Verdict::No) Reason(out, side, answer.no, name_index);
    if (answer.usable == fleet::Verdict::Unknown) Reason(out, side, answer.unknown, name_index);
}

// An item of the values composed, with each side's reason (name_of(side)
// the check name whose reason it is, -1 for none); added where the values
// differ.
template <class Value, class NameOf>
void Add(Differences& found, Section section, const char* item_name, Value value_of, NameOf name_of) {
    ItemText value[2];
    for (int s = 0; s < 2; ++s) compose(value[s], [&](LineBlock& out) { value_of(out, s); });
    if (same(value[0], value[1])) return;
    Item* item = found.add(section);
    if (item == nullptr) return;
    compose(item->name, [item_name](LineBlock& out) { out.text(item_name); });
    for (int s = 0; s < 2; ++s) {
        item->value[s] = value[s];
        const int name_index = name_of(s);
        if (name_index >= 0)
            compose(item->reason[s], [&](LineBlock& out) { NameReason(out, *found.side[s], name_index); });
    }
}

void SystemItems(Differences& found) {
    if (found.side[0]->baseline() || found.side[1]->baseline()) return;
    const auto system = [](const Side& side, bool tiles) {
        return [&side, tiles](LineBlock& out) {
            Gaps gaps;
            const QUORIX& snapshot = ProcessorSnapshot(side, 0, gaps);
            if (tiles)
                out.text(snapshot.TileGrantable() ? "granted" : "not granted");
            else
                out.prefixed_hex(snapshot.XCR0());
        };
    };
    AddIfDiffer(found, Section::Sets, "XCR0", system(*found.side[0], false), system(*found.side[1], false));
    AddIfDiffer(found, Section::Sets, "tile permission", system(*found.side[0], true),
                system(*found.side[1], true));
}

// Whether a recorded side's processors can tell their -march: unknown, and
// the leaf lacking, where one cannot.
Watched<const char*> RecordedMarch(const Side& side, const Compiler& compiler) {
    if (side.baseline()) return {nullptr, false, {}};
    for (int i = 0; i < side.recording->processor_count; ++i) {
        Gaps gaps;
        SnapshotView view{ProcessorSnapshot(side, i, gaps)};
        const Watched<const char*> march = march_for(view, compiler, gaps);
        if (march.unknown) return march;
    }
    return {nullptr, false, {}};
}

// The check name of an AVX10 version of any vector width; -1 for none.
int avx10_name(int version) {
    for (const Avx10Name& name : Avx10Names)
        if (name.version == version && name.vector_bits == 0) return fleet::check_name_index(name.name);
    return -1;
}

// The name whose verdict holds a side's level (or version) where the other
// side's is higher: the next one, which it does not reach.
template <class Next>
int below(const fleet::LevelAnswer (&level)[2], int s, Next next) {
    if (level[s].unknown) return next(level[s].value + 1);
    return !level[1 - s].unknown && level[s].value < level[1 - s].value ? next(level[s].value + 1) : -1;
}

void LevelItems(Differences& found, const Compiler& compiler) {
    const Side* const* side = found.side;
    if (side[0]->baseline() || side[1]->baseline()) {
        Add(found, Section::Levels, "hosts", [&](LineBlock& out, int s) { out.decimal(side[s]->fleet->hosts); },
            [](int) { return -1; });
        Add(found, Section::Levels, "processors",
            [&](LineBlock& out, int s) { out.decimal(side[s]->fleet->processors); }, [](int) { return -1; });
    }
    const fleet::LevelAnswer level[2] = {fleet::fleet_level(*side[0]->fleet), fleet::fleet_level(*side[1]->fleet)};
    const auto level_name = [](int n) { return n <= MaxX8664Level ? fleet::check_name_index(X8664LevelName[n]) : -1; };
    Add(
        found, Section::Levels, "x86-64 level",
        [&](LineBlock& out, int s) { out.text(level[s].unknown ? "unknown" : X8664LevelName[level[s].value]); },
        [&](int s) { return below(level, s, level_name); });
    const fleet::LevelAnswer avx10[2] = {fleet::fleet_avx10(*side[0]->fleet), fleet::fleet_avx10(*side[1]->fleet)};
    Add(
        found, Section::Levels, "AVX10",
        [&](LineBlock& out, int s) {
            if (avx10[s].unknown)
                out.text("unknown");
            else if (avx10[s].value == 0)
                out.text("none");
            else
                out.text("version ").signed_decimal(avx10[s].value);
        },
        [&](int s) { return below(avx10, s, avx10_name); });
    // A recording that cannot tell a set of the name its processor would
    // take: unknown, as --march answers it, not the narrower name the fleet
    // may use.
    Add(
        found, Section::Levels, "-march",
        [&](LineBlock& out, int s) {
            if (const Watched<const char*> own = RecordedMarch(*side[s], compiler); own.unknown) {
                out.text("unknown: ");
                Gaps::why(out, own.lacking);
                return;
            }
            const fleet::FleetMarch march = fleet::fleet_march(*side[s]->fleet, compiler);
            out.text(march.unknown ? "unknown" : march.row != nullptr ? march.row->name : "none");
        },
        [](int) { return -1; });
}

}  // namespace

void SetDifferences(Differences& found, const Compiler& compiler) {
    SystemItems(found);
    for (int k = 0; k < IsaSetCount; ++k)
        Add(
            found, Section::Sets, IsaSets[k].name,
            [&](LineBlock& out, int s) { VerdictText(out, *found.side[s], found.side[s]->fleet->names[k]); },
            [k](int) { return k; });
    LevelItems(found, compiler);
}

}  // namespace quorix::diff
