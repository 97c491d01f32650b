// The instruction sets that a program may use on one side and not on the
// other, each with the reason that --check -v gives; then the x86-64 level,
// the AVX10 version and the best -march.
#include "diff_items.h"
#include "identity_lines.h"
#include "isa_sets.h"

namespace quorix::diff {

namespace {

// "usable", "not usable", "not usable on 10 of 20 processors", "unknown".
void VerdictText(LineBlock& out, const Side& side, const NameVerdict& verdict) {
    const std::int32_t all = side.recording->processor_count;
    const auto on = [&](std::int32_t n) {
        if (n != all) out.text(" on ").signed_decimal(n).text(" of ").signed_decimal(all).text(" processors");
    };
    switch (verdict.usable) {
    case Verdict::Yes: out.text("usable"); return;
    case Verdict::No: out.text("not usable"); on(verdict.no); return;
    case Verdict::Unknown: out.text("unknown"); on(verdict.unknown); return;
    }
}

// Why a side may not use a name, or cannot tell, from the first processor
// that says so; nothing where it may.
void Reason(LineBlock& out, const Side& side, int name_index) {
    const NameVerdict& verdict = side.names[name_index];
    if (verdict.usable == Verdict::No)
        WhyNot(out, side, verdict.first_no, name_index);
    else if (verdict.usable == Verdict::Unknown)
        Gaps::why(out, verdict.lacking);
}

// A name whose verdicts differ, with each side's reason.
void NameItem(Differences& found, Section section, const char* item_name, int name_index,
              const ItemText (&value)[2]) {
    Item* item = found.add(section);
    if (item == nullptr) return;
    compose(item->name, [item_name](LineBlock& out) { out.text(item_name); });
    for (int s = 0; s < 2; ++s) {
        item->value[s] = value[s];
        if (name_index >= 0) compose(item->reason[s], [&](LineBlock& out) { Reason(out, *found.side[s], name_index); });
    }
}

bool same(const ItemText& a, const ItemText& b) {
    return a.size == b.size && std::memcmp(a.text, b.text, a.size) == 0;
}

void SystemItems(Differences& found) {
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

// A level or version and, on the side below the other, the reason that its
// next name gives.
template <class Name>
void LevelItem(Differences& found, const char* item_name, const SideLevel (&level)[2], int first_name,
               Name name) {
    ItemText value[2];
    for (int s = 0; s < 2; ++s)
        compose(value[s], [&](LineBlock& out) {
            if (level[s].unknown) {
                UnknownText(out, level[s].lacking);
                return;
            }
            name(out, level[s].value);
        });
    if (same(value[0], value[1])) return;
    Item* item = found.add(Section::Levels);
    if (item == nullptr) return;
    compose(item->name, [item_name](LineBlock& out) { out.text(item_name); });
    for (int s = 0; s < 2; ++s) {
        item->value[s] = value[s];
        const int next = first_name + level[s].value;
        if (!level[s].unknown && level[s].value < level[1 - s].value &&
            found.side[s]->names[next].usable == Verdict::No)
            compose(item->reason[s], [&](LineBlock& out) {
                WhyNot(out, *found.side[s], found.side[s]->names[next].first_no, next);
            });
    }
}

}  // namespace

void SetDifferences(Differences& found, const Compiler& compiler) {
    (void)compiler;
    SystemItems(found);
    for (int k = 0; k < IsaSetCount; ++k) {
        ItemText value[2];
        for (int s = 0; s < 2; ++s)
            compose(value[s], [&](LineBlock& out) { VerdictText(out, *found.side[s], found.side[s]->names[k]); });
        if (!same(value[0], value[1])) NameItem(found, Section::Sets, IsaSets[k].name, k, value);
    }
    const SideLevel level[2] = {LevelOf(*found.side[0]), LevelOf(*found.side[1])};
    // The level names follow the sets: x86-64 (level 1) at IsaSetCount, so
    // that level n + 1 is at IsaSetCount + n.
    LevelItem(found, "x86-64 level", level, IsaSetCount,
              [](LineBlock& out, int value) { out.text(X8664LevelName[value]); });
    const SideLevel avx10[2] = {Avx10Of(*found.side[0]), Avx10Of(*found.side[1])};
    ItemText value[2];
    for (int s = 0; s < 2; ++s)
        compose(value[s], [&](LineBlock& out) {
            if (avx10[s].unknown)
                UnknownText(out, avx10[s].lacking);
            else if (avx10[s].value == 0)
                out.text("none");
            else
                out.text("version ").signed_decimal(avx10[s].value);
        });
    if (!same(value[0], value[1])) NameItem(found, Section::Levels, "AVX10", -1, value);
    for (int s = 0; s < 2; ++s)
        compose(value[s], [&](LineBlock& out) {
            const SideMarch& march = found.side[s]->march;
            if (march.unknown)
                UnknownText(out, march.lacking);
            else if (march.mixed)
                out.text("differs between processors");
            else if (march.name == nullptr)
                out.text("none");
            else
                out.text(march.name);
        });
    if (!same(value[0], value[1])) NameItem(found, Section::Levels, "-march", -1, value);
}

}  // namespace quorix::diff
