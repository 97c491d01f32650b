// The vendor and brand strings, from any view of the registers (a snapshot's
// records, or a view that executes CPUID): the one place that reads them.
#ifndef QUORIX_IDENTITY_IDENTITY_TEXT_H
#define QUORIX_IDENTITY_IDENTITY_TEXT_H

#include <cstdint>

#include "field_code.h"

namespace quorix {

constexpr int VendorLength = 12;
constexpr int BrandLength = 48;

// The 12 characters of leaf 0 (EBX, EDX, ECX) and a NUL into out[13].
inline void vendor_text_of(const RegSet& leaf0, char* out) {
    const std::uint32_t vendor[3] = {leaf0[EBX], leaf0[EDX], leaf0[ECX]};
    registers_to_text(out, vendor, 3);
    out[VendorLength] = '\0';
}
template <class View>
void vendor_text(View& view, char* out) {
    vendor_text_of(view.regs(0, 0), out);
}

// The 48 characters of leaves 0x80000002 to 0x80000004 and a NUL into
// out[49], leading blanks kept; returns 48. When the largest extended leaf
// is below 0x80000004 there is no brand: returns 0 and leaves out untouched.
template <class View>
int brand_text(View& view, char* out) {
    if (view.regs(0x80000000u, 0)[EAX] < 0x80000004u) return 0;
    for (std::uint32_t i = 0; i < 3; ++i) {
        const RegSet part = view.regs(0x80000002u + i, 0);
        registers_to_text(out + 16 * i, part.data(), 4);
    }
    out[BrandLength] = '\0';
    return BrandLength;
}

// The brand without its leading blanks.
inline const char* trimmed_brand(const char* brand) {
    while (*brand == ' ') ++brand;
    return brand;
}

}  // namespace quorix

#endif
