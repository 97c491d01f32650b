// The clock speeds that CPUID states, from any view of the registers: the
// processor's base, maximum and bus frequencies (leaf 0x16), the time-stamp
// counter's frequency from its ratio to the core crystal (leaf 0x15), and a
// hypervisor's timing leaf (0x40000010: the TSC and bus frequencies it runs
// its guest at). Nothing here guesses from the brand string; where the
// registers say nothing, the answer says so.
#ifndef QUORIX_IDENTITY_CLOCK_SPEEDS_H
#define QUORIX_IDENTITY_CLOCK_SPEEDS_H

#include <cstdint>

#include "field_code.h"
#include "hypervisor.h"
#include "isa_sets.h"
#include "microarchitecture.h"
#include "signature.h"
#include "uarch_table.h"

namespace quorix {

namespace clock_codes {
constexpr std::uint32_t TscLeaf = 0x15;
constexpr std::uint32_t FrequencyLeaf = 0x16;
constexpr std::uint32_t TimingLeaf = HypervisorBase + 0x10;
// Leaf 0x15: TSC / crystal = EBX / EAX; ECX the crystal's Hz, 0 where the
// processor does not enumerate it.
constexpr FieldCode RatioDenominator = field_code(TscLeaf, 0, EAX, 31, 0);
constexpr FieldCode RatioNumerator = field_code(TscLeaf, 0, EBX, 31, 0);
constexpr FieldCode CrystalHz = field_code(TscLeaf, 0, ECX, 31, 0);
// Leaf 0x16: MHz, each 0 where not given.
constexpr FieldCode BaseMhz = field_code(FrequencyLeaf, 0, EAX, 15, 0);
constexpr FieldCode MaximumMhz = field_code(FrequencyLeaf, 0, EBX, 15, 0);
constexpr FieldCode BusMhz = field_code(FrequencyLeaf, 0, ECX, 15, 0);
// Leaf 0x40000010: kHz.
constexpr FieldCode TimingTscKhz = field_code(TimingLeaf, 0, EAX, 31, 0);
constexpr FieldCode TimingBusKhz = field_code(TimingLeaf, 0, EBX, 31, 0);
}  // namespace clock_codes

// ---- Intel's nominal core crystals, for the parts whose leaf 0x15 gives
// the ratio but ECX 0. A row names a product line of uarch_table.h, so the
// models are those of the table's rows. The client Skylake cores (models
// 0x4E, 0x5E, 0x8E, 0x9E) run a 24 MHz crystal; Denverton 25 MHz; Apollo
// Lake 19.2 MHz. Skylake-SP / Skylake-X (model 0x55) is not a row: 25 MHz
// there would put a Core i9-7900X's TSC at 3450 MHz, above the 3300 MHz
// base that its leaf 0x16 and brand state; its crystal follows from leaf
// 0x16 as for every part with that leaf.
struct NominalCrystal {
    const char* product_line;  // as uarch_table.h names it
    std::uint32_t hz;
    VendorKind vendor;
};

inline constexpr NominalCrystal NominalCrystals[] = {
    {"Skylake", 24000000, VendorKind::Intel},
    {"Kaby Lake / Amber Lake / Whiskey Lake / Coffee Lake / Comet Lake", 24000000, VendorKind::Intel},
    {"Kaby Lake", 24000000, VendorKind::Intel},
    {"Coffee Lake", 24000000, VendorKind::Intel},
    {"Denverton", 25000000, VendorKind::Intel},
    {"Apollo Lake", 19200000, VendorKind::Intel},
};

namespace clock_detail {
constexpr bool names_a_row(const NominalCrystal& c) {
    for (const UarchRow& r : uarch_rows::Rows)
        if (r.vendor == c.vendor && isa_detail::same_name(r.product_line, c.product_line)) return true;
    return false;
}
constexpr bool crystals_sound() {
    for (const NominalCrystal& c : NominalCrystals)
        if (!names_a_row(c) || c.hz == 0) return false;
    constexpr int n = static_cast<int>(sizeof NominalCrystals / sizeof NominalCrystals[0]);
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (isa_detail::same_name(NominalCrystals[i].product_line, NominalCrystals[j].product_line))
                return false;
    return true;
}
}  // namespace clock_detail
static_assert(clock_detail::crystals_sound(), "each crystal row names one product line of the uarch table");

// The nominal crystal of a processor's product line, 0 where none is listed.
constexpr std::uint32_t nominal_crystal_hz(const Microarchitecture& m) {
    if (!m.known || m.product_line == nullptr) return 0;
    for (const NominalCrystal& c : NominalCrystals)
        if (c.vendor == m.vendor && isa_detail::same_name(c.product_line, m.product_line)) return c.hz;
    return 0;
}

// ---- The answers.

// Leaf 0x16, where the leaf exists and one of its figures is non-zero.
struct FrequencyLeafClocks {
    bool present = false;
    std::uint32_t base_mhz = 0, maximum_mhz = 0, bus_mhz = 0;  // 0: not given
};

// Which rule gave the crystal of leaf 0x15.
enum class CrystalRule : std::uint8_t {
    None,         // the ratio alone: the crystal is not known
    Enumerated,   // leaf 0x15 ECX
    Nominal,      // the product line's nominal crystal (NominalCrystals)
    FromBase,     // leaf 0x16's base frequency over the ratio
};

// Leaf 0x15, where it gives the ratio (EAX and EBX non-zero).
struct TscClock {
    bool present = false;
    std::uint32_t numerator = 0, denominator = 0;  // TSC / crystal = numerator / denominator
    CrystalRule rule = CrystalRule::None;
    std::uint64_t crystal_hz = 0;  // 0 where the rule is None
    std::uint64_t tsc_hz = 0;
};

// Leaf 0x40000010, where the hypervisor's range reaches it and it states a
// TSC frequency.
struct HypervisorTiming {
    bool present = false;
    std::uint32_t tsc_khz = 0, bus_khz = 0;  // bus_khz 0: not given
};

struct CpuidClocks {
    FrequencyLeafClocks frequencies;
    TscClock tsc;
    HypervisorTiming hypervisor;
    bool any() const { return frequencies.present || tsc.present || hypervisor.present; }
};

// "CPUID 0x15", "CPUID 0x15 and 0x16" and the like: the source of a rule.
constexpr const char* crystal_rule_source(CrystalRule rule) {
    switch (rule) {
        case CrystalRule::None:
        case CrystalRule::Enumerated: return "CPUID 0x15";
        case CrystalRule::Nominal: return "CPUID 0x15 and the model's nominal crystal";
        case CrystalRule::FromBase: return "CPUID 0x15 and 0x16";
    }
    return "CPUID 0x15";
}

constexpr FrequencyLeafClocks frequency_leaf_clocks(std::uint32_t largest_leaf, const RegSet& leaf16) {
    FrequencyLeafClocks f;
    if (largest_leaf < clock_codes::FrequencyLeaf) return f;
    f.base_mhz = extract_field(&leaf16, clock_codes::BaseMhz);
    f.maximum_mhz = extract_field(&leaf16, clock_codes::MaximumMhz);
    f.bus_mhz = extract_field(&leaf16, clock_codes::BusMhz);
    f.present = f.base_mhz != 0 || f.maximum_mhz != 0 || f.bus_mhz != 0;
    return f;
}

// The crystal by the first rule that gives one: the processor's own word,
// the product line's nominal crystal, leaf 0x16's base over the ratio.
constexpr TscClock tsc_clock(std::uint32_t largest_leaf, const RegSet& leaf15, std::uint32_t nominal_hz,
                             const FrequencyLeafClocks& frequencies) {
    TscClock t;
    if (largest_leaf < clock_codes::TscLeaf) return t;
    t.denominator = extract_field(&leaf15, clock_codes::RatioDenominator);
    t.numerator = extract_field(&leaf15, clock_codes::RatioNumerator);
    if (t.denominator == 0 || t.numerator == 0) return t;
    t.present = true;
    if (const std::uint32_t crystal = extract_field(&leaf15, clock_codes::CrystalHz); crystal != 0) {
        t.rule = CrystalRule::Enumerated;
        t.crystal_hz = crystal;
    } else if (nominal_hz != 0) {
        t.rule = CrystalRule::Nominal;
        t.crystal_hz = nominal_hz;
    } else if (frequencies.base_mhz != 0) {
        // The TSC runs at the base frequency; the crystal is the base over
        // the ratio, rounded to the Hz, in two steps that no register values
        // can overflow (a crystal beyond 64 bits is no answer).
        const std::uint64_t base_hz = std::uint64_t{frequencies.base_mhz} * 1000000u;
        const std::uint64_t whole = base_hz / t.numerator, rest = base_hz % t.numerator;
        if (whole != 0 && t.denominator > (UINT64_MAX - t.denominator) / whole) return t;
        t.rule = CrystalRule::FromBase;
        t.crystal_hz = whole * t.denominator + (rest * t.denominator + t.numerator / 2) / t.numerator;
        t.tsc_hz = base_hz;
        return t;
    } else {
        return t;
    }
    t.tsc_hz = (t.crystal_hz * t.numerator + t.denominator / 2) / t.denominator;
    return t;
}

constexpr HypervisorTiming hypervisor_timing(const Hypervisor& h, const RegSet& timing) {
    HypervisorTiming out;
    if (!h.present || !h.range_valid || h.largest_leaf < clock_codes::TimingLeaf) return out;
    out.tsc_khz = extract_field(&timing, clock_codes::TimingTscKhz);
    out.bus_khz = extract_field(&timing, clock_codes::TimingBusKhz);
    out.present = out.tsc_khz != 0;
    return out;
}

// The clocks of a view: leaves 0, 1, 0x15, 0x16, and the hypervisor's 0x40000000
// and 0x40000010 where leaf 1 says one is present. Where the view does not
// hold the timing leaf (a snapshot keeps no record of it), timing_leaf gives
// its registers.
template <class View>
CpuidClocks cpuid_clocks(View& view, const RegSet* timing_leaf = nullptr) {
    CpuidClocks c;
    const std::uint32_t largest = view.regs(0, 0)[EAX];
    const RegSet leaf16 = largest >= clock_codes::FrequencyLeaf ? view.regs(clock_codes::FrequencyLeaf, 0) : RegSet{};
    c.frequencies = frequency_leaf_clocks(largest, leaf16);
    if (largest >= clock_codes::TscLeaf) {
        const RegSet leaf15 = view.regs(clock_codes::TscLeaf, 0);
        std::uint32_t nominal = 0;
        if (extract_field(&leaf15, clock_codes::CrystalHz) == 0) nominal = nominal_crystal_hz(microarchitecture(view));
        c.tsc = tsc_clock(largest, leaf15, nominal, c.frequencies);
    }
    const Hypervisor h = hypervisor_of(view);
    if (h.present && h.range_valid && h.largest_leaf >= clock_codes::TimingLeaf)
        c.hypervisor = hypervisor_timing(h, timing_leaf != nullptr ? *timing_leaf : view.regs(clock_codes::TimingLeaf, 0));
    return c;
}

}  // namespace quorix

#endif
