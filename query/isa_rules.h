// How the register states, the AVX level, the instruction sets, the AVX10
// version and the x86-64 levels are decided from a processor's registers.
// One rule for every caller: the snapshot hands in its stored registers, the
// direct functions and the quorix program a view that executes CPUID.
//
// A view has:
//   RegSet regs(leaf, subleaf)  the registers of one leaf and sub-leaf
//   std::uint64_t xcr0()        XCR0; asked only when OSXSAVE is set
//   bool tile_grantable()       the kernel's tile permission; asked last
// Each rule reads leaves in the order below and only as far as it needs, so
// that a view that executes every question afresh executes only those.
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

// The XSAVE part of the rule for a state: the operating system has enabled
// XSAVE (OSXSAVE, leaf 1 ECX bit 27, a copy of CR4.OSXSAVE), the processor
// supports every bit of the state (leaf 0xD sub-leaf 0 EDX:EAX) and XCR0
// enables every bit. XCR0 is read only once both hold.
template <class View>
StateRefusal xsave_refusal(View& view, OsState state) {
    if (state == OsState::None) return StateRefusal::Granted;
    if (!has(view, code::OSXSAVE)) return StateRefusal::NoOsxsave;
    const std::uint64_t needed = os_state_xcr0(state);
    const RegSet leaf_d = view.regs(0xD, 0);
    const std::uint64_t supported = (std::uint64_t{leaf_d[EDX]} << 32) | leaf_d[EAX];
    if ((supported & needed) != needed) return StateRefusal::NotSupported;
    if ((view.xcr0() & needed) != needed) return StateRefusal::Xcr0Lacks;
    return StateRefusal::Granted;
}

// Whether the kernel's permission decides about the tiles: the processor has
// them and XSAVE enables their state. The kernel is asked nothing otherwise.
template <class View>
bool tile_permission_decides(View& view) {
    return has(view, code::AMXTile) && xsave_refusal(view, OsState::Tile) == StateRefusal::Granted;
}

// The one rule of a state: its XSAVE part and, for the tiles, the kernel's
// permission.
template <class View>
StateRefusal refusal(View& view, OsState state) {
    const StateRefusal xsave = xsave_refusal(view, state);
    if (xsave != StateRefusal::Granted || state != OsState::Tile) return xsave;
    return view.tile_grantable() ? StateRefusal::Granted : StateRefusal::NoTilePermission;
}

template <class View>
Support set_support(View& view, const IsaSet& set) {
    const bool hardware = has(view, set.code);
    return {hardware, hardware && refusal(view, set.state) == StateRefusal::Granted};
}

// The AVX level: 1 with AVX (leaf 1 ECX bit 28), 2 with AVX2 as well (leaf 7
// EBX bit 5, asked only with AVX); usable with the AVX state, which is asked
// whatever the hardware level.
template <class View>
Level avx_level(View& view) {
    std::int32_t hardware = 0;
    if (has(view, code::AVX)) hardware = has(view, code::AVX2) ? 2 : 1;
    const bool granted = refusal(view, OsState::Avx) == StateRefusal::Granted;
    return {hardware, granted ? hardware : 0};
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
    // One walk of the table, which ascends by level: the first feature
    // missing sets the hardware level below its own, and no feature above
    // that is asked. Neighbouring features mostly share a leaf, whose
    // registers are fetched once for the run.
    static_assert(
        [] {
            int previous = 0;
            for (const LevelFeature& feature : X8664Features) {
                if (feature.level < previous) return false;
                previous = feature.level;
            }
            return true;
        }(),
        "the level features ascend by level");
    std::int32_t hardware = MaxX8664Level;
    bool fetched = false;
    std::uint32_t leaf = 0, subleaf = 0;
    RegSet regs{};
    for (const LevelFeature& feature : X8664Features) {
        if (feature.level > hardware) break;
        if (!fetched || !field_belongs(feature.code, leaf, subleaf)) {
            leaf = field_leaf(feature.code);
            subleaf = field_subleaf(feature.code);
            regs = view.regs(leaf, subleaf);
            fetched = true;
        }
        if (extract_field(&regs, feature.code) == 0) hardware = feature.level - 1;
    }
    // Usable climbs with the hardware until a level's state is refused.
    std::int32_t usable = 0;
    while (usable < hardware &&
           refusal(view, x8664_level_state(usable + 1)) == StateRefusal::Granted)
        ++usable;
    return {hardware, usable};
}

}  // namespace quorix::isa_rules

#endif
