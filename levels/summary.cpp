/*
 * Writes the readable summary of a processor into a LineBlock and answers whether named sets or
 * levels are usable. Both work on a view, either live leaves or a stored snapshot, and take
 * support from isa_rules, so the text and the checks follow the same rules. WriteSummary goes from
 * the identity to the x86-64 level and then to the sets, grouped by the operating system state
 * they need. Where the hardware has something that is not usable, the line writers pass the
 * refusal of that state to WhyRefused, which words the reason.
 */
#include "summary.h"

#include <cstring>

#include "identity.h"
#include "isa_rules.h"
#include "isa_sets.h"

namespace quorix {

namespace {

// "bits 5, 6, 7 of the AVX-512 state" and the like.
void MissingBits(LineBlock& out, std::uint64_t missing, OsState state) {
    out.text("bit");
    // Counted before any number is printed, because the plural comes first in the text. A mask of
    // 0 would name no bit, so callers pass one with a bit set.
    int bits = 0;
    for (unsigned b = 0; b < 64; ++b) bits += (missing >> b & 1u) != 0;
    if (bits > 1) out.character('s');
    const char* separator = " ";
    for (unsigned b = 0; b < 64; ++b)
        if ((missing >> b & 1u) != 0) {
            out.text(separator).decimal(b);
            separator = ", ";
        }
    out.text(" of the ").text(os_state_family(state)).text(" state");
}

// "XCR0 lacks bits 5, 6, 7 of the AVX-512 state" and the like: why a state
// is refused.
template <class View>
void WhyRefused(LineBlock& out, View& view, OsState state, StateRefusal refusal) {
    switch (refusal) {
        // Prints nothing, so a caller that has already opened a parenthesis would leave it empty.
        case StateRefusal::Granted: return;
        case StateRefusal::NoOsxsave:
            out.text("the operating system has not enabled XSAVE: OSXSAVE is 0");
            return;
        case StateRefusal::NotSupported: {
            // EDX:EAX of subleaf 0 form the 64-bit mask of supported XCR0 bits. A state that needs
            // 0xE0 against a supported 0x07 leaves bits 5, 6 and 7 to report.
            const RegSet leaf_d = view.regs(0xD, 0);
            const std::uint64_t supported = (std::uint64_t{leaf_d[EDX]} << 32) | leaf_d[EAX];
            out.text("leaf 0xD does not report ");
            MissingBits(out, os_state_xcr0(state) & ~supported, state);
            return;
        }
        case StateRefusal::Xcr0Lacks:
            out.text("XCR0 lacks ");
            MissingBits(out, os_state_xcr0(state) & ~view.xcr0(), state);
            return;
        case StateRefusal::NoTilePermission:
            out.text("the kernel does not grant the tile data to processes");
            return;
    }
}

constexpr const char* Indent = "           ";

// Pads to the width of Indent, so values line up with continuation lines. The +1 counts the colon;
// a label that fills the column gets no space after it.
void Label(LineBlock& out, const char* label) {
    out.text(label).character(':');
    for (std::size_t n = std::strlen(label) + 1; n < std::strlen(Indent); ++n) out.character(' ');
}

template <class View>
void FamilyLines(LineBlock& out, View& view, OsState state) {
    Label(out, os_state_family(state));
    bool any = false, refused = false;
    for (const IsaSet& set : IsaSets) {
        if (set.state != state) continue;
        const Support s = isa_rules::set_support(view, set);
        if (s.usable) {
            out.text(any ? " " : "").text(set.name);
            any = true;
        }
        refused = refused || (s.hardware && !s.usable);
    }
    out.text(any ? "\n" : "-\n");
    if (!refused) return;
    out.text(Indent).text("not usable:");
    // A second pass over the table, since refused names belong on their own line after the usable
    // ones. They all share one state, so a single reason covers them.
    for (const IsaSet& set : IsaSets) {
        if (set.state != state) continue;
        const Support s = isa_rules::set_support(view, set);
        if (s.hardware && !s.usable) out.character(' ').text(set.name);
    }
    out.text(" (");
    WhyRefused(out, view, state, isa_rules::refusal(view, state));
    out.text(")\n");
}

template <class View>
void Avx10Line(LineBlock& out, View& view) {
    Label(out, "AVX10");
    const Level version = isa_rules::avx10(view);
    if (version.hardware == 0) {
        out.text("-\n");
        return;
    }
    // A usable version is printed alone, even if the hardware reports another.
    if (version.usable != 0) {
        out.text("version ").signed_decimal(version.usable).character('\n');
        return;
    }
    out.text("-\n").text(Indent).text("not usable: version ").signed_decimal(version.hardware).text(" (");
    WhyRefused(out, view, Avx10State, isa_rules::refusal(view, Avx10State));
    out.text(")\n");
}

template <class View>
void LevelLine(LineBlock& out, View& view) {
    const Level level = isa_rules::x8664_level(view);
    Label(out, "x86-64");
    out.text(X8664LevelName[level.usable]);
    if (level.usable == level.hardware) {
        out.character('\n');
        return;
    }
    // The reason is that of the first level out of reach: with hardware 4 and usable 2, the state
    // of level 3 is asked about, not that of level 4.
    const OsState state = x8664_level_state(level.usable + 1);
    out.text(" (hardware ").text(X8664LevelName[level.hardware]).text(": ");
    WhyRefused(out, view, state, isa_rules::refusal(view, state));
    out.text(")\n");
}

}  // namespace

template <class View>
void WriteSummary(LineBlock& out, View& view) {
    const Identity id = identity_of(view);
    // The strings may come from a dump: escaped, no text of theirs reaches
    // the terminal as a control sequence or a line of its own.
    Label(out, "vendor");
    out.escaped(id.vendor).character('\n');
    Label(out, "brand");
    out.escaped(id.brand_trim()).character('\n');
    Label(out, "family");
    out.decimal(id.family).text(", model ").decimal(id.model).text(", stepping ").decimal(id.stepping);
    out.character('\n');
    LevelLine(out, view);
    for (OsState state : {OsState::None, OsState::Avx, OsState::Avx512}) FamilyLines(out, view, state);
    Avx10Line(out, view);
    for (OsState state : {OsState::Tile, OsState::Apx}) FamilyLines(out, view, state);
}

template void WriteSummary(LineBlock&, LiveLeaves&);
template void WriteSummary(LineBlock&, SnapshotView&);

bool known_check_name(const char* name) {
    return find_isa_set(name) != nullptr || x8664_level_of_name(name) > 0;
}

// Stops at the first name that is not usable; a count of 0 gives true. A name that is no set is
// compared as a level, and level 0 would always pass, so names must satisfy known_check_name
// first.
template <class View>
bool AllUsable(View& view, const char* const* names, int count) {
    for (int i = 0; i < count; ++i) {
        const IsaSet* set = find_isa_set(names[i]);
        const bool usable = set != nullptr ? isa_rules::set_support(view, *set).usable
                                           : isa_rules::x8664_level(view).usable >= x8664_level_of_name(names[i]);
        if (!usable) return false;
    }
    return true;
}

template bool AllUsable(LiveLeaves&, const char* const*, int);
template bool AllUsable(SnapshotView&, const char* const*, int);

}  // namespace quorix
