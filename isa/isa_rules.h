// How the register states, the AVX level, the instruction sets, the AVX10
// version and the x86-64 levels are decided from a processor's registers.
// One rule for every caller: the snapshot hands in its stored registers, the
// direct functions and the quorix program a view that executes CPUID on
// first need.
//
// A view has:
//   RegSet regs(leaf, subleaf)  the registers, zeros for a leaf above the
//                               largest of its range and for a sub-leaf of
//                               leaf 7 or 0x1E above its sub-leaf 0 EAX
//   std::uint64_t xcr0()        XCR0; asked only when OSXSAVE is set and
//                               the state in question has XCR0 bits
//   bool tile_grantable()       the kernel's tile permission; asked last
//   bool kernel_enables(OsState)  whether the kernel runs processes with
//                               shadow stacks, or with indirect branch
//                               tracking; asked only for those sets. A view
//                               without it answers no
// Each rule reads leaves in the order below and only as far as it needs.
#ifndef QUORIX_ISA_ISA_RULES_H
#define QUORIX_ISA_ISA_RULES_H

#include "field_code.h"
#include "isa_sets.h"

namespace quorix::isa_rules {

template <class View>
bool has(View& view, FieldCode code) {
    const RegSet regs = view.regs(field_leaf(code), field_subleaf(code));
    return extract_field(&regs, code) != 0;
}

// A state's rule but the kernel's permission: the operating system has
// enabled it (its flag: OSXSAVE, leaf 1 ECX bit 27, a copy of CR4.OSXSAVE,
// for every XCR0 state; OSPKE; AESKLE) and, for a state of XCR0 bits, the
// processor supports every bit (leaf 0xD sub-leaf 0 EDX:EAX) and XCR0
// enables every bit. XCR0 is read only once the rest holds.
template <class View>
StateRefusal enable_refusal(View& view, OsState state) {
    if (state == OsState::None) return StateRefusal::Granted;
    const StateRule& rule = state_rule(state);
    if (!has(view, rule.enabled)) return StateRefusal::NotEnabled;
    if (rule.xcr0 == 0) return StateRefusal::Granted;
    const RegSet leaf_d = view.regs(0xD, 0);
    const std::uint64_t supported = (std::uint64_t{leaf_d[EDX]} << 32) | leaf_d[EAX];
    if ((supported & rule.xcr0) != rule.xcr0) return StateRefusal::NotSupported;
    if ((view.xcr0() & rule.xcr0) != rule.xcr0) return StateRefusal::Xcr0Lacks;
    return StateRefusal::Granted;
}

namespace detail {
// The flags of the sets whose state the kernel grants (the tiles'), in the
// table's order: the tile rule reads these few rather than walk every set,
// once for each processor of a machine.
constexpr int kernel_granted_set_count() {
    int n = 0;
    for (const IsaSet& set : IsaSets) n += state_rule(set.state).kernel_grants ? 1 : 0;
    return n;
}
struct KernelGrantedSets {
    FieldCode code[kernel_granted_set_count()];
};
constexpr KernelGrantedSets kernel_granted_sets() {
    KernelGrantedSets out{};
    int n = 0;
    for (const IsaSet& set : IsaSets)
        if (state_rule(set.state).kernel_grants) out.code[n++] = set.code;
    return out;
}
inline constexpr KernelGrantedSets KernelGranted = kernel_granted_sets();
}  // namespace detail

// Whether the kernel's permission decides about the tiles: the processor
// reports a set that needs them and XSAVE enables their state. The kernel is
// asked nothing otherwise.
template <class View>
bool tile_permission_decides(View& view) {
    bool tile_set = false;
    for (const FieldCode code : detail::KernelGranted.code)
        if (!tile_set) tile_set = has(view, code);
    return tile_set && enable_refusal(view, OsState::Tile) == StateRefusal::Granted;
}

namespace detail {
template <class View>
auto kernel_enables(View& view, OsState state, int) -> decltype(view.kernel_enables(state)) {
    return view.kernel_enables(state);
}
template <class View>
bool kernel_enables(View&, OsState, long) {
    return false;
}
}  // namespace detail

// The one rule of a state: enabled, supported and in XCR0 and, for the
// tiles, the kernel's permission; for control-flow enforcement, the kernel's
// answer alone.
template <class View>
StateRefusal refusal(View& view, OsState state) {
    if (state_rule(state).kernel_enables) {
        if (detail::kernel_enables(view, state, 0)) return StateRefusal::Granted;
        return state == OsState::ShadowStack ? StateRefusal::NoShadowStacks
                                             : StateRefusal::NoIndirectBranchTracking;
    }
    const StateRefusal enabled = enable_refusal(view, state);
    if (enabled != StateRefusal::Granted || !state_rule(state).kernel_grants) return enabled;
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

// An AVX10 name: the version at least, the vector length where the name
// gives one, and the AVX-512 state.
template <class View>
Support avx10_name_support(View& view, const Avx10Name& name) {
    const Level version = avx10(view);
    if (version.hardware < name.version) return {false, false};
    if (name.vector_bits != 0 && !has(view, avx10_vector_code(name.vector_bits))) return {false, false};
    return {true, version.usable >= name.version};
}

// A name as a program or a user checks it: a set, an x86-64 level or an
// AVX10 name. False for a name that is none of them; out is then untouched.
template <class View>
bool check_name(View& view, const char* name, Support& out) {
    if (const IsaSet* set = find_isa_set(name)) {
        out = set_support(view, *set);
        return true;
    }
    if (const int n = x8664_level_of_name(name); n > 0) {
        const Level level = x8664_level(view);
        out = {level.hardware >= n, level.usable >= n};
        return true;
    }
    if (const Avx10Name* avx10_name = find_avx10_name(name)) {
        out = avx10_name_support(view, *avx10_name);
        return true;
    }
    return false;
}

}  // namespace quorix::isa_rules

#endif
