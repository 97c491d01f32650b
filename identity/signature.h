// Who made the processor and which one it is: the vendor from the string of
// leaf 0, the display family, model and stepping from leaf 1 EAX, each by
// its vendor's rule. The one decoder of both: the microarchitecture, the
// quorix program's identity, the machine's caches and topology and the
// -march rules all ask it.
#ifndef QUORIX_IDENTITY_SIGNATURE_H
#define QUORIX_IDENTITY_SIGNATURE_H

#include <cstdint>

#include "field_code.h"

namespace quorix {

// The makers, by their leaf-0 strings (VendorNames). Zhaoxin's processors
// identify as "  Shanghai  " or, in family 7 and above, as "CentaurHauls".
enum class VendorKind : std::uint8_t {
    Unknown,
    Intel,      // "GenuineIntel"
    Amd,        // "AuthenticAMD"
    Hygon,      // "HygonGenuine"
    Zhaoxin,    // "  Shanghai  "
    Centaur,    // "CentaurHauls": IDT WinChip, VIA C3, C7, Nano, Centaur CNS
    Cyrix,      // "CyrixInstead"
    Rise,       // "RiseRiseRise"
    Transmeta,  // "GenuineTMx86", and "TransmetaCPU" on early Crusoes
    Nsc,        // "Geode by NSC": National Semiconductor's Geode GX, before AMD's
};
constexpr VendorKind LastVendorKind = VendorKind::Nsc;  // the invariants below count to it

// Four characters of a vendor string as a register holds them, the first
// in the lowest byte.
constexpr std::uint32_t text_word(const char* four) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(four[0])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(four[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(four[2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(four[3])) << 24;
}

struct VendorName {
    const char* text;  // the 12 characters of leaf 0: EBX, EDX, ECX
    VendorKind kind;
};

inline constexpr VendorName VendorNames[] = {
    {"GenuineIntel", VendorKind::Intel},   {"AuthenticAMD", VendorKind::Amd},
    {"HygonGenuine", VendorKind::Hygon},   {"  Shanghai  ", VendorKind::Zhaoxin},
    {"CentaurHauls", VendorKind::Centaur}, {"CyrixInstead", VendorKind::Cyrix},
    {"RiseRiseRise", VendorKind::Rise},    {"GenuineTMx86", VendorKind::Transmeta},
    {"TransmetaCPU", VendorKind::Transmeta}, {"Geode by NSC", VendorKind::Nsc},
};

// The vendor of leaf 0's EBX, EDX and ECX.
constexpr VendorKind vendor_kind(std::uint32_t ebx, std::uint32_t edx, std::uint32_t ecx) {
    for (const VendorName& v : VendorNames)
        if (text_word(v.text) == ebx && text_word(v.text + 4) == edx &&
            text_word(v.text + 8) == ecx)
            return v.kind;
    return VendorKind::Unknown;
}
constexpr VendorKind vendor_kind(const RegSet& leaf0) {
    return vendor_kind(leaf0[EBX], leaf0[EDX], leaf0[ECX]);
}

// One execution: leaf 0.
template <class View>
VendorKind vendor_of(View& view) {
    return vendor_kind(view.regs(0, 0));
}

// Hygon's processors are AMD's Zen, licensed: AMD's leaves and rules hold.
constexpr bool amd_lineage(VendorKind vendor) {
    return vendor == VendorKind::Amd || vendor == VendorKind::Hygon;
}
// VIA's Centaur designs and Zhaoxin's, which grew from them.
constexpr bool centaur_lineage(VendorKind vendor) {
    return vendor == VendorKind::Centaur || vendor == VendorKind::Zhaoxin;
}

// The fields of leaf 1 EAX that make the signature.
namespace signature_codes {
constexpr FieldCode Stepping = field_code(0x1, 0, EAX, 3, 0);
constexpr FieldCode BaseModel = field_code(0x1, 0, EAX, 7, 4);
constexpr FieldCode BaseFamily = field_code(0x1, 0, EAX, 11, 8);
constexpr FieldCode ExtModel = field_code(0x1, 0, EAX, 19, 16);
constexpr FieldCode ExtFamily = field_code(0x1, 0, EAX, 27, 20);
}  // namespace signature_codes

namespace signature_detail {
constexpr std::uint32_t field(std::uint32_t eax, FieldCode code) {
    const RegSet leaf1 = {eax, 0, 0, 0};
    return extract_field(&leaf1, code);
}
}  // namespace signature_detail

// The base family that the extended family extends: every vendor adds the
// extended family to a base family of 0xF only (Intel SDM Vol. 2A and AMD
// APM Vol. 3, leaf 1).
constexpr std::uint32_t ExtendedBaseFamily = 0xF;

// Whether the vendor puts the extended model above the base model in this
// base family:
//   Intel: families 6 and 0xF (SDM Vol. 2A, CPUID leaf 1).
//   AMD and Hygon: 0xF only (APM Vol. 3, Fn0000_0001_EAX); a K7's family 6
//     has no extended model.
//   Centaur and Zhaoxin: Intel's rule and family 7 as well, where Zhaoxin's
//     own cores stand (the KX-5000, 0x107B5, is model 0x1B).
//   Every other (Cyrix, Rise, Transmeta, NSC, a vendor the table lacks):
//     Intel's rule, which leaf 1 follows where these reach base family 0xF
//     (Transmeta's Efficeon); their families 4 to 6 leave the extended
//     fields zero, so no rule would give them another model.
constexpr bool has_extended_model(VendorKind vendor, std::uint32_t base_family) {
    const bool intel_rule = base_family == 6 || base_family == ExtendedBaseFamily;
    if (amd_lineage(vendor)) return base_family == ExtendedBaseFamily;
    if (centaur_lineage(vendor)) return intel_rule || base_family == 7;
    return intel_rule;
}

constexpr std::uint32_t display_family(std::uint32_t eax) {
    using signature_detail::field;
    const std::uint32_t base = field(eax, signature_codes::BaseFamily);
    return base == ExtendedBaseFamily ? base + field(eax, signature_codes::ExtFamily) : base;
}

constexpr std::uint32_t display_model(VendorKind vendor, std::uint32_t eax) {
    using signature_detail::field;
    const std::uint32_t base = field(eax, signature_codes::BaseModel);
    return has_extended_model(vendor, field(eax, signature_codes::BaseFamily))
               ? base | field(eax, signature_codes::ExtModel) << 4
               : base;
}

constexpr std::uint32_t display_stepping(std::uint32_t eax) {
    return signature_detail::field(eax, signature_codes::Stepping);
}

// The base family of a display family: the display family itself below
// 0xF, else 0xF.
constexpr std::uint32_t base_family_of_display(std::uint32_t display) {
    return display < ExtendedBaseFamily ? display : ExtendedBaseFamily;
}

struct Signature {
    VendorKind vendor;
    std::uint32_t family, model, stepping;  // display values
};

// From the vendor and leaf 1 EAX.
constexpr Signature signature_of(VendorKind vendor, std::uint32_t eax) {
    return {vendor, display_family(eax), display_model(vendor, eax), display_stepping(eax)};
}

// Leaf 0, then leaf 1 where leaf 0 announces it: a processor whose largest
// standard leaf is 0 has no signature (family, model and stepping 0).
template <class View>
Signature signature(View& view) {
    const RegSet leaf0 = view.regs(0, 0);
    const VendorKind vendor = vendor_kind(leaf0);
    if (leaf0[EAX] < 1) return {vendor, 0, 0, 0};
    return signature_of(vendor, view.regs(1, 0)[EAX]);
}

namespace signature_detail {
constexpr bool same_text(const char* a, const char* b) {
    for (int i = 0; i < 12; ++i)
        if (a[i] != b[i]) return false;
    return true;
}
constexpr int length(const char* s) {
    int n = 0;
    while (s[n] != '\0') ++n;
    return n;
}
// Twelve characters each, no text twice, and every kind but Unknown named.
constexpr bool names_sound() {
    constexpr int Count = sizeof VendorNames / sizeof VendorNames[0];
    for (int i = 0; i < Count; ++i) {
        if (length(VendorNames[i].text) != 12 || VendorNames[i].kind == VendorKind::Unknown) return false;
        for (int j = i + 1; j < Count; ++j)
            if (same_text(VendorNames[i].text, VendorNames[j].text)) return false;
    }
    for (int k = 1; k <= static_cast<int>(LastVendorKind); ++k) {
        bool named = false;
        for (const VendorName& v : VendorNames) named |= static_cast<int>(v.kind) == k;
        if (!named) return false;
    }
    return true;
}
static_assert(names_sound(), "vendor names: 12 characters, once each, every kind named");
}  // namespace signature_detail

}  // namespace quorix

#endif
