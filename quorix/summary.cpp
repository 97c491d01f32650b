/*
 * Turns what a view answers about the processor into text in a LineBlock, and decides whether
 * named sets, levels and AVX10 versions are usable. WriteSummary writes identity, clocks and
 * level, then walks the operating system states one family at a time; AllUsable asks each name
 * through CheckedSupport and leaves the reasons to WhyNotUsable. Questions that a recording may
 * fail to answer go through watched, whose result is either a value or the leaf that was lacking,
 * so callers test unknown before they use value. WhyRefused and Gaps::why write bare fragments,
 * and their callers add brackets, prefixes and line ends.
 */
#include "summary.h"

#include <cstring>

#include "check_names.h"
#include "identity.h"
#include "identity_lines.h"
#include "isa_rules.h"
#include "isa_sets.h"
#include "text_layout.h"

namespace quorix {

using namespace text_layout;

namespace {

// "bits 5, 6, 7 of the AVX-512 state" and the like.
void MissingBits(LineBlock& out, std::uint64_t missing, const StateRule& rule) {
    out.text("bit");
    int bits = 0;
    // The bits are counted before a number is written because the plural stands ahead of them: a
    // mask of 0x60000 counts 2 and gives "bits 17, 18", a mask of 0x20000 gives "bit 17". The mask
    // should hold at least one bit, or the phrase has no number in it.
    for (unsigned b = 0; b < 64; ++b)
        if ((missing >> b & 1u) != 0) ++bits;
    if (bits > 1) out.character('s');
    const char* separator = " ";
    for (unsigned b = 0; b < 64; ++b)
        if ((missing >> b & 1u) != 0) {
            out.text(separator).decimal(b);
            separator = ", ";
        }
    out.text(" of the ").text(rule.name).text(" state");
}

}  // namespace

// Writes no line end, and nothing at all for Granted, so the caller asks for the refusal first and
// supplies the words around it.
template <class View>
void WhyRefused(LineBlock& out, View& view, OsState state, StateRefusal refusal) {
    const StateRule& rule = state_rule(state);
    switch (refusal) {
        case StateRefusal::Granted: return;
        case StateRefusal::NotEnabled:
            out.text("the operating system has not enabled ").text(rule.enabler).text(": ");
            out.text(rule.flag).text(" is 0");
            return;
        case StateRefusal::NotSupported: {
            const RegSet leaf_d = view.regs(0xD, 0);
            // EDX holds the high half of the mask and EAX the low half. EDX is widened before the
            // shift, since shifting a 32-bit value by 32 is undefined.
            const std::uint64_t supported = (std::uint64_t{leaf_d[EDX]} << 32) | leaf_d[EAX];
            out.text("leaf 0xD does not report ");
            // Only bits that this state needs and the leaf leaves out are named: needing 0x60000
            // with 0x20000 supported leaves 0x40000, "bit 18".
            MissingBits(out, rule.xcr0 & ~supported, rule);
            return;
        }
        case StateRefusal::Xcr0Lacks:
            out.text("XCR0 lacks ");
            MissingBits(out, rule.xcr0 & ~view.xcr0(), rule);
            return;
        case StateRefusal::NoTilePermission:
            out.text("the kernel does not grant the tile data to processes");
            return;
        case StateRefusal::NoShadowStacks:
            out.text("the kernel does not run processes with shadow stacks");
            return;
        case StateRefusal::NoIndirectBranchTracking:
            out.text("the kernel does not run processes with indirect branch tracking");
            return;
    }
}

// The header declares the template without its body, so other sources link to these two instances.
// A further view type needs its own line here.
template void WhyRefused(LineBlock&, LiveLeaves&, OsState, StateRefusal);
template void WhyRefused(LineBlock&, SnapshotView&, OsState, StateRefusal);

// Sub-leaf 0 is left unsaid, so a key of 0x7 and 0 reads "the dump has no leaf 0x7". Only
// HypervisorBase gets the opening clause.
void Gaps::why(LineBlock& out, LeafKey key) {
    if (key.leaf == HypervisorBase) out.text("the hypervisor bit is set, ");
    out.text("the dump has no leaf ").prefixed_hex(key.leaf);
    if (key.subleaf != 0) out.text(" sub-leaf ").decimal(key.subleaf);
}

namespace {

// "CPUID leaf 0x7 sub-leaf 1 EDX bit 4": where the processor reports a bit.
void BitName(LineBlock& out, FieldCode code) {
    out.text("CPUID leaf ").prefixed_hex(field_leaf(code));
    if (field_subleaf(code) != 0) out.text(" sub-leaf ").decimal(field_subleaf(code));
    // Each name takes four bytes with its closing zero, so register 2 starts at offset 8, "ECX".
    // The register number must stay within 0 to 3, or the pointer leaves the literal.
    out.character(' ').text(&"EAX\0EBX\0ECX\0EDX"[4 * field_register(code)]);
    out.text(" bit ").decimal(field_low_bit(code));
}

// The last state of the family that begins at first.
constexpr OsState FamilyEnd(OsState first) {
    int last = static_cast<int>(first);
    // The bound is tested before the next row is read, which lets the last family end at
    // StateCount - 1. States of one family must be neighbours in StateRules, and a state's value
    // must be its row there.
    while (last + 1 < StateCount && isa_detail::same_name(StateRules[last + 1].family, os_state_family(first)))
        ++last;
    return static_cast<OsState>(last);
}
// Pins the order of the states when compiling: moving a state out of either family stops the build
// here instead of splitting that family in the summary.
static_assert(FamilyEnd(OsState::None) == OsState::Lwp && FamilyEnd(OsState::Tile) == OsState::TileAvx512);

// The answers for one family's sets, each set asked once, and the leaves
// that a recording lacks for them, in ascending order.
struct FamilyAnswers {
    // Both bounds are inclusive. Answers of sets outside them are never filled in, so the
    // questions below test in_family first.
    OsState first, last;
    Watched<Support> answers[IsaSetCount] = {};
    // Only the first lacking_count entries count. AskFamily adds at most one leaf for each set, so
    // the array cannot run over.
    LeafKey lacking[IsaSetCount] = {};
    int lacking_count = 0;

    bool in_family(int i) const { return IsaSets[i].state >= first && IsaSets[i].state <= last; }
    bool known(int i) const { return in_family(i) && !answers[i].unknown; }
    bool usable(int i) const { return known(i) && answers[i].value.usable; }
    // Unknown because the recording lacks this leaf.
    bool unknown_for(int i, LeafKey leaf) const {
        return in_family(i) && answers[i].unknown && same_leaf(answers[i].lacking, leaf);
    }
    // Reported by the hardware, but refused by this state's rule.
    bool refused(int i, OsState state) const {
        return known(i) && IsaSets[i].state == state && answers[i].value.hardware && !answers[i].value.usable;
    }
    // Keeps a lacking leaf once, in order.
    void add_lacking(LeafKey key) {
        int at = 0;
        // Stops at the first entry that is not below key, by leaf and then sub-leaf. With 0x7/0
        // and 0xD/1 held, 0x7/1 stops at index 1, 0xD/1 moves up to 2, and the new key lands
        // between them.
        while (at < lacking_count && (lacking[at].leaf < key.leaf ||
                                      (lacking[at].leaf == key.leaf && lacking[at].subleaf < key.subleaf)))
            ++at;
        if (at < lacking_count && same_leaf(lacking[at], key)) return;
        // Moves from the end downwards, so that no entry is overwritten before it has been copied.
        for (int k = lacking_count; k > at; --k) lacking[k] = lacking[k - 1];
        lacking[at] = key;
        ++lacking_count;
    }
};

template <class View>
void AskFamily(View& view, const Gaps& gaps, FamilyAnswers& family) {
    for (int i = 0; i < IsaSetCount; ++i) {
        if (!family.in_family(i)) continue;
        const IsaSet& set = IsaSets[i];
        // An unknown answer carries the leaf that stopped it, which is what later groups the sets
        // in UnknownLines.
        family.answers[i] = watched(view, gaps, [&](auto& v) { return isa_rules::set_support(v, set); });
        if (family.answers[i].unknown) family.add_lacking(family.answers[i].lacking);
    }
}

// "AVX      avx avx2 fma ...": the family's usable sets, or '-'.
void UsableLine(LineBlock& out, const FamilyAnswers& family) {
    Label(out, os_state_family(family.first));
    {
        Words usable(out);
        for (int i = 0; i < IsaSetCount; ++i)
            if (family.usable(i)) usable.word(IsaSets[i].name);
        // The names go straight into out, so whether there were any is read back from the column
        // that Words keeps.
        if (usable.empty()) out.character('-');
    }
    out.character('\n');
}

// The sets that the recording cannot tell, a line for each leaf it lacks.
void UnknownLines(LineBlock& out, const FamilyAnswers& family) {
    for (int k = 0; k < family.lacking_count; ++k) {
        out.text(Indent);
        Words names(out);
        names.word("unknown:");
        for (int i = 0; i < IsaSetCount; ++i)
            if (family.unknown_for(i, family.lacking[k])) names.word(IsaSets[i].name);
        // Composed in memory so that Words takes the whole reason as one word: it moves to the
        // next line in one piece instead of breaking at its blanks.
        const Phrase why = composed([&](LineBlock& text) {
            text.character('(');
            Gaps::why(text, family.lacking[k]);
            text.character(')');
        });
        names.word(why.text, why.size);
        out.character('\n');
    }
}

// A line for each state of the family that refuses sets the hardware has.
template <class View>
void RefusedLines(LineBlock& out, View& view, const FamilyAnswers& family) {
    for (int s = static_cast<int>(family.first); s <= static_cast<int>(family.last); ++s) {
        const auto state = static_cast<OsState>(s);
        bool any = false;
        // A first pass over the sets, because "not usable:" must not be written for a state that
        // refuses none of them.
        for (int i = 0; i < IsaSetCount; ++i) any = any || family.refused(i, state);
        if (!any) continue;
        out.text(Indent);
        Words names(out);
        names.word("not usable:");
        for (int i = 0; i < IsaSetCount; ++i)
            if (family.refused(i, state)) names.word(IsaSets[i].name);
        const Phrase why = composed([&](LineBlock& text) {
            text.character('(');
            // The answers tell only that a set is refused, so the reason is asked of the rules
            // again for this state.
            WhyRefused(text, view, state, isa_rules::refusal(view, state));
            text.character(')');
        });
        names.word(why.text, why.size);
        out.character('\n');
    }
}

// The lines of one family of states (first to last): its usable sets, those
// a recording cannot tell, those its states refuse.
template <class View>
void FamilyLines(LineBlock& out, View& view, OsState first, OsState last, const Gaps& gaps) {
    FamilyAnswers family{first, last};
    // Must run before the three writers, which only read what it puts into family.
    AskFamily(view, gaps, family);
    UsableLine(out, family);
    UnknownLines(out, family);
    RefusedLines(out, view, family);
}

template <class View>
void Avx10Line(LineBlock& out, View& view, const Gaps& gaps) {
    Label(out, "AVX10");
    const Watched<Level> asked = watched(view, gaps, [](auto& v) { return isa_rules::avx10(v); });
    if (asked.unknown) {
        UnknownText(out, asked.lacking);
        out.character('\n');
        return;
    }
    const Level version = asked.value;
    // From here the answer is known. No version in hardware gives a bare "-", a usable version is
    // written alone, and a version the system refuses gives "-" and a second line with the reason.
    if (version.hardware == 0) {
        out.text("-\n");
        return;
    }
    if (version.usable != 0) {
        out.text("version ").signed_decimal(version.usable).character('\n');
        return;
    }
    out.text("-\n").text(Indent).text("not usable: version ").signed_decimal(version.hardware).text(" (");
    WhyRefused(out, view, Avx10State, isa_rules::refusal(view, Avx10State));
    out.text(")\n");
}

template <class View>
void LevelLine(LineBlock& out, View& view, const Gaps& gaps) {
    const Watched<Level> asked = watched(view, gaps, [](auto& v) { return isa_rules::x8664_level(v); });
    Label(out, "x86-64");
    if (asked.unknown) {
        UnknownText(out, asked.lacking);
        out.character('\n');
        return;
    }
    const Level level = asked.value;
    out.text(X8664LevelName[level.usable]);
    if (level.usable == level.hardware) {
        out.character('\n');
        return;
    }
    // The level just above the usable one is where the climb stopped, so its state explains the
    // gap: with hardware 4 and usable 2, the state of level 3 is asked.
    const OsState state = x8664_level_state(level.usable + 1);
    out.text(" (hardware ").text(X8664LevelName[level.hardware]).text(": ");
    WhyRefused(out, view, state, isa_rules::refusal(view, state));
    out.text(")\n");
}

// Why a name that the checks answer is not usable, as one line: "NAME: ...".
template <class View>
void WhyNotUsable(LineBlock& out, View& view, const char* name, const Support& support) {
    // Expects a name that is not usable and the support found for it in the same view. The name is
    // looked up as a set, then as a level, then as an AVX10 name.
    out.text(name).text(": ");
    if (const IsaSet* set = find_isa_set(name)) {
        if (!support.hardware) {
            out.text("the processor does not report it (");
            BitName(out, set->code);
            out.character(')');
        } else {
            out.text("the processor reports it, but ");
            WhyRefused(out, view, set->state, isa_rules::refusal(view, set->state));
        }
    } else if (const int n = x8664_level_of_name(name); n > 0) {
        const Level level = isa_rules::x8664_level(view);
        if (!support.hardware) {
            out.text("the processor is ").text(X8664LevelName[level.hardware]).text(", it lacks");
            // Features of lower levels are listed too, since a level also needs everything below
            // it: for level 3, a missing level 2 feature appears as well.
            for (const LevelFeature& feature : X8664Features)
                if (feature.level <= n && !isa_rules::has(view, feature.code)) out.character(' ').text(feature.name);
        } else {
            const OsState state = x8664_level_state(level.usable + 1);
            out.text("the processor is ").text(X8664LevelName[level.hardware]).text(", but ");
            WhyRefused(out, view, state, isa_rules::refusal(view, state));
        }
    } else if (const Avx10Name* avx10_name = find_avx10_name(name)) {
        const Level version = isa_rules::avx10(view);
        // The cases run from the broadest lack to the narrowest, and each relies on those before
        // it. Hardware version 1 asked for version 2 ends at the version, and vector widths are
        // looked at only once the version suffices.
        if (version.hardware == 0) {
            out.text("the processor reports no AVX10 (");
            BitName(out, code::AVX10);
            out.text(", version in CPUID leaf 0x24)");
        } else if (version.hardware < avx10_name->version) {
            out.text("the processor reports AVX10 version ").signed_decimal(version.hardware);
        } else if (!support.hardware) {
            out.text("the processor reports no ").decimal(avx10_name->vector_bits).text("-bit AVX10 vectors (");
            BitName(out, avx10_vector_code(avx10_name->vector_bits));
            out.character(')');
        } else {
            out.text("the processor reports AVX10 version ").signed_decimal(version.hardware).text(", but ");
            WhyRefused(out, view, Avx10State, isa_rules::refusal(view, Avx10State));
        }
    }
    out.character('\n');
}

}  // namespace

template <class View>
void WriteSummary(LineBlock& out, View& view, const Gaps& gaps, const ClockContext& clocks) {
    const Identity id = identity_of(view);
    WriteIdentityLines(out, view, gaps);
    // The strings may come from a dump: escaped, no text of theirs reaches
    // the terminal as a control sequence or a line of its own.
    Label(out, "vendor");
    out.escaped(id.vendor).character('\n');
    Label(out, "brand");
    // The gap is asked before the text is used, so that a recording without the brand leaves names
    // the lacking leaf instead of showing what could be read.
    if (const Watched<int> brand = brand_gap(view, gaps); brand.unknown)
        UnknownText(out, brand.lacking);
    else
        out.escaped(id.brand_trim());
    out.character('\n');
    Label(out, "family");
    if (const Watched<int> signature_watch = signature_gap(gaps); signature_watch.unknown)
        UnknownText(out, signature_watch.lacking);
    else
        out.decimal(id.family).text(", model ").decimal(id.model).text(", stepping ").decimal(id.stepping);
    out.character('\n');
    WriteClockLines(out, view, gaps, clocks);
    LevelLine(out, view, gaps);
    // The families in the order of their states, AVX10 after AVX-512.
    for (int s = 0; s < StateCount;) {
        // Each turn starts on the first state of a family, because s is set to the state after the
        // last one written.
        const auto first = static_cast<OsState>(s);
        const OsState last = FamilyEnd(first);
        FamilyLines(out, view, first, last, gaps);
        // Compares with the last state of the family, so Avx10State has to end its family or this
        // line would never be written.
        if (last == Avx10State) Avx10Line(out, view, gaps);
        s = static_cast<int>(last) + 1;
    }
}

template void WriteSummary(LineBlock&, LiveLeaves&, const Gaps&, const ClockContext&);
template void WriteSummary(LineBlock&, SnapshotView&, const Gaps&, const ClockContext&);

template <class View>
Watched<Support> CheckedSupport(View& view, const char* name, const Gaps& gaps) {
    Watched<Support> checked = watched(view, gaps, [name](auto& v) {
        Support support{};
        isa_rules::check_name(v, name, support);
        return support;
    });
    // The level rule walks on to the processor's own level; whether a
    // level is reached rests only on the features and states up to it.
    if (const int n = x8664_level_of_name(name); checked.unknown && n > 0) {
        // Asks again with a narrower question. If a recording lacks a leaf that only level 4
        // reads, the first question is unknown for level 2 as well, while this one reads nothing
        // above level 2.
        const Watched<bool> reached = watched(view, gaps, [n](auto& v) {
            for (const LevelFeature& feature : X8664Features)
                if (feature.level <= n && !isa_rules::has(v, feature.code)) return false;
            for (int level = 1; level <= n; ++level)
                if (isa_rules::refusal(v, x8664_level_state(level)) != StateRefusal::Granted) return false;
            return true;
        });
        // Only the doubt is replaced: the value stays that of the first question, and reached
        // decides whether it counts as known.
        checked.unknown = reached.unknown;
        checked.lacking = reached.lacking;
    }
    return checked;
}

template Watched<Support> CheckedSupport(LiveLeaves&, const char*, const Gaps&);
template Watched<Support> CheckedSupport(SnapshotView&, const char*, const Gaps&);

template <class View>
Watched<Support> CheckedSupport(View& view, int index, const Gaps& gaps) {
    // Indexes below IsaSetCount are rows of IsaSets; those from there on are turned into a name
    // and asked by it.
    if (index >= IsaSetCount) return CheckedSupport(view, check_name(index), gaps);
    // A set's name asks its row alone: the row without the search for it.
    const IsaSet& set = IsaSets[index];
    return watched(view, gaps, [&set](auto& v) { return isa_rules::set_support(v, set); });
}

template Watched<Support> CheckedSupport(LiveLeaves&, int, const Gaps&);
template Watched<Support> CheckedSupport(SnapshotView&, int, const Gaps&);

template <class View>
CheckAnswer AllUsable(View& view, const char* const* names, int count, LineBlock* why, const Gaps& gaps,
                      LineBlock* unknown) {
    // No names at all count as usable. Afterwards the answer only worsens: an unknown name
    // replaces Usable but not NotUsable, so unknown, refused, unknown ends as NotUsable.
    CheckAnswer answer = CheckAnswer::Usable;
    for (int i = 0; i < count; ++i) {
        const char* name = names[i];
        const Watched<Support> checked = CheckedSupport(view, name, gaps);
        if (checked.unknown) {
            if (answer == CheckAnswer::Usable) answer = CheckAnswer::Unknown;
            if (unknown != nullptr) {
                unknown->text(name).text(": unknown: ");
                Gaps::why(*unknown, checked.lacking);
                unknown->character('\n');
            }
            // Goes on even without why, because a later name may still turn the answer into
            // NotUsable.
            continue;
        }
        const Support support = checked.value;
        if (support.usable) continue;
        answer = CheckAnswer::NotUsable;
        // Names after this one are not asked, so the unknown ones among them get no line either.
        if (why == nullptr) return answer;
        WhyNotUsable(*why, view, names[i], support);
    }
    return answer;
}

template CheckAnswer AllUsable(LiveLeaves&, const char* const*, int, LineBlock*, const Gaps&, LineBlock*);
template CheckAnswer AllUsable(SnapshotView&, const char* const*, int, LineBlock*, const Gaps&, LineBlock*);

}  // namespace quorix
