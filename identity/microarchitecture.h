// The processor's core microarchitecture and product line, from any view of
// its registers (a snapshot's records, a dump, or a view that executes
// CPUID): leaf 0 for the vendor and leaf 1 EAX for the signature, nothing
// more, then the table of uarch_table.h.
#ifndef QUORIX_IDENTITY_MICROARCHITECTURE_H
#define QUORIX_IDENTITY_MICROARCHITECTURE_H

#include <cstddef>
#include <cstdint>

#include "field_code.h"
#include "signature.h"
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

// From the vendor and the display values of its signature.
constexpr Microarchitecture microarchitecture_of(const Signature& s) {
    Microarchitecture m{false, s.vendor, nullptr, nullptr, nullptr, s.family, s.model, s.stepping, nullptr};
    // Zhaoxin's processors that say "CentaurHauls" are its family 7 and above.
    const VendorKind rows =
        s.vendor == VendorKind::Centaur && m.family >= 7 ? VendorKind::Zhaoxin : s.vendor;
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

// From the vendor and leaf 1 EAX.
constexpr Microarchitecture microarchitecture_of(VendorKind vendor, std::uint32_t eax) {
    return microarchitecture_of(signature_of(vendor, eax));
}

// Two CPUID executions: leaf 0 and leaf 1. A processor whose largest
// standard leaf is 0 has no signature: family 0, which no row names.
template <class View>
Microarchitecture microarchitecture(View& view) {
    return microarchitecture_of(signature(view));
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
