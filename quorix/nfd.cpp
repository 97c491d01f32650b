/*
 * Decides a processor's feature-label answers, then prints them as name=value lines. The two
 * halves share only the NfdAnswers struct, so a caller may replace answers in between, as
 * write_nfd does with those of the whole host. An answer that rests on a leaf the recording lacks
 * is marked untold, or left null or empty, and the writer skips it.
 */
#include "nfd.h"

#include "identity_lines.h"
#include "isa_rules.h"
#include "microarchitecture.h"
#include "snapshot_view.h"
#include "topology.h"

namespace quorix {

NfdAnswers NfdAnswersOf(const QUORIX& snapshot, const Gaps& gaps) {
    SnapshotView view{snapshot};
    NfdAnswers a{};
    const Watched<Level> level = watched(view, gaps, [](auto& v) { return isa_rules::x8664_level(v); });
    // The value is the snapshot's usable level; the watched run serves only to tell whether a leaf
    // it read is lacking.
    a.level = {snapshot.X8664Level().usable, !level.unknown};
    const Watched<Level> avx10 = watched(view, gaps, [](auto& v) { return isa_rules::avx10(v); });
    a.avx10 = {snapshot.AVX10().usable, !avx10.unknown};
    const Watched<const char*> march = march_for(view, EveryGcc, gaps);
    a.march = march.unknown ? nullptr : march.value;
    const Watched<Microarchitecture> m = watched(view, gaps, [](auto& v) { return microarchitecture(v); });
    if (!m.unknown && m.value.known) {
        // If this is skipped, a.uarch stays the empty string from the zeroed struct, which
        // WriteNfd takes as unknown.
        char cores[MicroarchitectureTextBytes];
        core_text(m.value, cores, sizeof cores);
        label_text(cores, a.uarch);
    }
    const Watched<bool> hybrid =
        watched(view, gaps, [](auto& v) { return isa_rules::has(v, machine_detail::Hybrid); });
    a.hybrid = {hybrid.value, !hybrid.unknown};
    for (int i = 0; i < IsaSetCount; ++i) {
        const IsaSet& set = IsaSets[i];
        const Watched<Support> asked =
            watched(view, gaps, [&set](auto& v) { return isa_rules::set_support(v, set); });
        // Index i must stay the set's place in IsaSets, since WriteNfd looks the name up by it.
        a.usable[i] = {snapshot.SupportOf(set).usable, !asked.unknown};
    }
    return a;
}

namespace {

void Line(LineBlock& out, const NfdLabel& label, const char* value) {
    out.text(label.name).character('=').text(value).character('\n');
}
void Line(LineBlock& out, const NfdLabel& label, int value) {
    out.text(label.name).character('=').decimal(static_cast<std::uint32_t>(value)).character('\n');
}

}  // namespace

void WriteNfd(LineBlock& out, const NfdAnswers& a) {
    for (const NfdLabel& label : NfdLabels) {
        switch (label.answer) {
            case NfdAnswer::Level:
                // A told 0 is still written, as quorix.x86-64-level=0; only an untold level drops
                // the line.
                if (a.level.told) Line(out, label, a.level.value);
                break;
            case NfdAnswer::Avx10:
                if (a.avx10.told) Line(out, label, a.avx10.value);
                break;
            case NfdAnswer::March:
                if (a.march != nullptr) Line(out, label, a.march);
                break;
            case NfdAnswer::Uarch:
                if (a.uarch[0] != '\0') Line(out, label, a.uarch);
                break;
            case NfdAnswer::Hybrid:
                if (a.hybrid.told) Line(out, label, a.hybrid.value ? "true" : "false");
                break;
            case NfdAnswer::Set:
                // Unlike the hybrid label, which can read false, a set that is not usable gets no
                // line, just like an unknown one. The label's name is a prefix here: quorix.isa.
                // and avx2 give quorix.isa.avx2=true.
                for (int i = 0; i < IsaSetCount; ++i)
                    if (a.usable[i].told && a.usable[i].value)
                        out.text(label.name).text(IsaSets[i].name).text("=true\n");
                break;
        }
    }
}

}  // namespace quorix
