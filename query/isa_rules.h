// How the instruction sets, the AVX10 version and the x86-64 levels are
// decided from a processor's registers. One rule for every caller: the
// snapshot hands in its stored registers, the direct functions and the quorix
// program a view that executes CPUID on first need.
//
// A view has:
//   RegSet regs(leaf, subleaf)  the registers, zeros for a leaf above the
//                               largest of its range and for a sub-leaf of
//                               leaf 7 above leaf 7 EAX
//   std::uint64_t xcr0()        XCR0; asked only when OSXSAVE is set
//   bool tile_grantable()       the kernel's tile permission; asked last
#ifndef QUORIX_QUERY_ISA_RULES_H
#define QUORIX_QUERY_ISA_RULES_H

#include "field_code.h"
#include "isa_sets.h"

namespace quorix::isa_rules {

template <class View>
bool has(View& view, FieldCode code) {
    const RegSet regs = view.regs(field_leaf(code), field_subleaf(code));
    return extract_field(&regs, code) != 0;
}

template <class View>
StateRefusal refusal(View& view, OsState state) {
    if (state == OsState::None) return StateRefusal::Granted;
    if (!has(view, code::OSXSAVE)) return StateRefusal::NoOsxsave;
    const std::uint64_t xcr0 = view.xcr0();
    // The kernel is asked only where XCR0 leaves the question open.
    const bool tiles = state == OsState::Tile &&
                       (xcr0 & os_state_xcr0(state)) == os_state_xcr0(state) &&
                       view.tile_grantable();
    return state_refusal(state, true, xcr0, tiles);
}

template <class View>
Support set_support(View& view, const IsaSet& set) {
    const bool hardware = has(view, set.code);
    return {hardware, hardware && refusal(view, set.state) == StateRefusal::Granted};
}

template <class View>
Level avx10(View& view) {
    if (!has(view, code::AVX10)) return {0, 0};
    const RegSet regs = view.regs(0x24, 0);
    const auto version = static_cast<std::int32_t>(extract_field(&regs, code::AVX10Version));
    if (version == 0) return {0, 0};
    return {version, refusal(view, Avx10State) == StateRefusal::Granted ? version : 0};
}

template <class View>
Level x8664_level(View& view) {
    Level level{0, 0};
    for (int n = 1; n <= MaxX8664Level; ++n) {
        for (const LevelFeature& feature : X8664Features)
            if (feature.level == n && !has(view, feature.code)) return level;
        level.hardware = n;
        // Usable climbs with the hardware until a level's state is refused.
        if (level.usable == n - 1 && refusal(view, x8664_level_state(n)) == StateRefusal::Granted)
            level.usable = n;
    }
    return level;
}

}  // namespace quorix::isa_rules

#endif
