// What each side is: vendor, microarchitecture, product line, signature,
// brand and hypervisor, from its first processor; the microarchitecture of
// a hybrid die names the kinds of core that the side's processors are.
#include <cstring>

#include "diff_items.h"
#include "hypervisor.h"
#include "identity.h"
#include "identity_lines.h"
#include "microarchitecture.h"
#include "snapshot_view.h"

namespace quorix::diff {

namespace {

// Asks the side's first processor: ask(out, view, gaps).
template <class Ask>
auto Of(const Side& side, Ask ask) {
    return [&side, ask](LineBlock& out) {
        Gaps gaps;
        const QUORIX& snapshot = ProcessorSnapshot(side, 0, gaps);
        SnapshotView view{snapshot};
        ask(out, view, gaps);
    };
}

bool has_threads(const Side& side, CoreType type) {
    return side.machine->Totals().threads_of[static_cast<int>(type)] > 0;
}

// "Golden Cove + Gracemont" where the side holds both kinds of a hybrid
// die, the one kind's core where it holds one; the die's cores elsewhere.
void Cores(LineBlock& out, const Side& side, const Microarchitecture& m) {
    const bool performance = has_threads(side, CoreType::Performance);
    const bool efficiency =
        has_threads(side, CoreType::Efficiency) || has_threads(side, CoreType::LowPowerEfficiency);
    if (m.known && m.core != nullptr && m.efficiency_core != nullptr && performance != efficiency) {
        out.escaped(performance ? m.core : m.efficiency_core);
        return;
    }
    char text[MicroarchitectureTextBytes];
    core_text(m, text, sizeof text);
    out.escaped(text);
}

}  // namespace

void IdentityDifferences(Differences& found) {
    const auto each = [&](const char* name, auto ask) {
        AddIfDiffer(found, Section::Identity, name, Of(*found.side[0], ask), Of(*found.side[1], ask));
    };
    each("vendor", [](LineBlock& out, SnapshotView& view, const Gaps&) { out.escaped(identity_of(view).vendor); });
    for (const bool product : {false, true}) {
        const auto ask = [product](const Side& side) {
            return Of(side, [product, &side](LineBlock& out, SnapshotView& view, const Gaps& gaps) {
                const Watched<Microarchitecture> m =
                    watched(view, gaps, [](auto& v) { return microarchitecture(v); });
                if (m.unknown)
                    UnknownText(out, m.lacking);
                else if (!product)
                    Cores(out, side, m.value);
                else
                    out.escaped(m.value.known && m.value.product_line != nullptr ? m.value.product_line
                                                                                 : "unknown");
            });
        };
        AddIfDiffer(found, Section::Identity, product ? "product line" : "microarchitecture", ask(*found.side[0]),
                    ask(*found.side[1]));
    }
    each("signature", [](LineBlock& out, SnapshotView& view, const Gaps& gaps) {
        if (const Watched<int> gap = signature_gap(gaps); gap.unknown) {
            UnknownText(out, gap.lacking);
            return;
        }
        const Identity id = identity_of(view);
        out.text("family ").decimal(id.family).text(", model ").decimal(id.model);
        out.text(", stepping ").decimal(id.stepping);
    });
    each("brand", [](LineBlock& out, SnapshotView& view, const Gaps& gaps) {
        if (const Watched<int> gap = brand_gap(view, gaps); gap.unknown) {
            UnknownText(out, gap.lacking);
            return;
        }
        // Without the blanks that pad it to its leaves' 48 bytes.
        const Identity id = identity_of(view);
        char brand[sizeof id.brand];
        std::strcpy(brand, id.brand_trim());
        for (std::size_t n = std::strlen(brand); n > 0 && brand[n - 1] == ' ';) brand[--n] = '\0';
        out.escaped(brand);
    });
    each("hypervisor", [](LineBlock& out, SnapshotView& view, const Gaps& gaps) {
        const Watched<Hypervisor> h = watched(view, gaps, [](auto& v) { return hypervisor_of(v); });
        if (h.unknown) {
            UnknownText(out, h.lacking);
            return;
        }
        char name[64];
        hypervisor_text(h.value, name, sizeof name);
        out.escaped(name);
    });
}

}  // namespace quorix::diff
