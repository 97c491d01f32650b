// The processor's core microarchitecture and product line, from any view of
// its registers (a snapshot's records, a dump, or a view that executes
// CPUID): leaf 0 for the vendor and leaf 1 EAX for the signature, nothing
// more, then the table of uarch_table.h.
#ifndef QUORIX_IDENTITY_MICROARCHITECTURE_H
#define QUORIX_IDENTITY_MICROARCHITECTURE_H

#include <cstddef>
#include <cstdint>

#include "field_code.h"
#include "uarch_table.h"

namespace quorix {

struct Microarchitecture {
    bool known;                   // a table row names the processor
    VendorKind vendor;
    const char* core;             // null when unknown
    const char* efficiency_core;  // null unless hybrid
    const char* product_line;     // null when unknown
    std::uint32_t family, model, stepping;  // display values
    const char* dispute;          // why the sources leave it unknown, else null
};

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
    {"TransmetaCPU", VendorKind::Transmeta},
};

// The vendor of leaf 0's EBX, EDX and ECX.
constexpr VendorKind vendor_kind(std::uint32_t ebx, std::uint32_t edx, std::uint32_t ecx) {
    for (const VendorName& v : VendorNames)
        if (text_word(v.text) == ebx && text_word(v.text + 4) == edx &&
            text_word(v.text + 8) == ecx)
            return v.kind;
    return VendorKind::Unknown;
}

constexpr std::uint32_t display_family(std::uint32_t signature) {
    const std::uint32_t base = (signature >> 8) & 0xF;
    return base == 0xF ? base + ((signature >> 20) & 0xFF) : base;
}

// Whether the vendor puts the extended model above the base model in this
// base family.
constexpr bool has_extended_model(VendorKind vendor, std::uint32_t base_family) {
    switch (vendor) {
    case VendorKind::Intel:
        return base_family == 6 || base_family == 0xF;
    case VendorKind::Amd:
    case VendorKind::Hygon:
        return base_family == 0xF;
    default:
        return base_family >= 6;
    }
}

constexpr std::uint32_t display_model(VendorKind vendor, std::uint32_t signature) {
    const std::uint32_t base = (signature >> 4) & 0xF;
    return has_extended_model(vendor, (signature >> 8) & 0xF)
               ? base | (((signature >> 16) & 0xF) << 4)
               : base;
}

// From the vendor and leaf 1 EAX.
constexpr Microarchitecture microarchitecture_of(VendorKind vendor, std::uint32_t signature) {
    Microarchitecture m{false, vendor, nullptr, nullptr, nullptr, display_family(signature),
                        display_model(vendor, signature), signature & 0xF, nullptr};
    // Zhaoxin's processors that say "CentaurHauls" are its family 7 and above.
    const VendorKind rows =
        vendor == VendorKind::Centaur && m.family >= 7 ? VendorKind::Zhaoxin : vendor;
    if (const UarchRow* r = find_uarch_row(rows, m.family, m.model, m.stepping)) {
        m.known = true;
        m.core = r->performance_core;
        m.efficiency_core = r->efficiency_core;
        m.product_line = r->product_line;
    } else {
        m.dispute = uarch_dispute(rows, m.family, m.model);
    }
    return m;
}

// Two CPUID executions: leaf 0 and leaf 1. A processor whose largest
// standard leaf is 0 has no signature: unknown, family and model 0.
template <class View>
Microarchitecture microarchitecture(View& view) {
    const RegSet leaf0 = view.regs(0, 0);
    const VendorKind vendor = vendor_kind(leaf0[EBX], leaf0[EDX], leaf0[ECX]);
    if (leaf0[EAX] < 1) return Microarchitecture{false, vendor, nullptr, nullptr, nullptr, 0, 0, 0, nullptr};
    return microarchitecture_of(vendor, view.regs(1, 0)[EAX]);
}

// The longest text: two of the longest names, the product line and the
// separators, or the unknown text with the largest family and a dispute.
constexpr std::size_t MicroarchitectureTextBytes = 160;

namespace uarch_text_detail {
constexpr std::size_t length(const char* s) {
    std::size_t n = 0;
    while (s != nullptr && s[n] != '\0') ++n;
    return n;
}
// "unknown (family 0x", eight digits, ", model 0x", eight digits, "; ",
// the reason, ")" and the NUL.
constexpr bool texts_fit() {
    for (const UarchRow& r : uarch_rows::Rows)
        if (length(r.performance_core) + 3 + length(r.efficiency_core) + 2 + length(r.product_line) + 2 >
            MicroarchitectureTextBytes)
            return false;
    for (const UarchDispute& d : uarch_rows::Disputes)
        if (18 + 8 + 10 + 8 + 2 + length(d.reason) + 2 > MicroarchitectureTextBytes) return false;
    return true;
}
static_assert(texts_fit(), "every name and reason fits MicroarchitectureTextBytes");
}  // namespace uarch_text_detail

// "Golden Cove" or "Golden Cove + Gracemont": the cores only; the unknown
// text for an unknown processor.
// "Golden Cove + Gracemont (Alder Lake)": the cores and the product line.
// "unknown (family 0x6, model 0xEF)" where no row names the processor;
// "unknown (family 0x1A, model 0x50; disputed: ...)" where the sources
// disagree on it.
// Each writes at most size bytes, NUL included (truncating), and returns
// the length of the whole text.
std::size_t core_text(const Microarchitecture& m, char* out, std::size_t size);
std::size_t microarchitecture_text(const Microarchitecture& m, char* out, std::size_t size);

}  // namespace quorix

#endif
