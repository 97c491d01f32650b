// The processor's identity as the quorix program shows it: vendor, brand and
// the display family, model and stepping, from any view of the registers.
#ifndef QUORIX_QUORIX_IDENTITY_H
#define QUORIX_QUORIX_IDENTITY_H

#include <cstdint>

#include "field_code.h"
#include "identity_text.h"
#include "signature.h"

namespace quorix {

struct Identity {
    char vendor[13];
    char brand[49];
    std::uint32_t family, model, stepping;

    // The brand without its leading blanks.
    const char* brand_trim() const { return trimmed_brand(brand); }
};

// One execution of leaf 0 for the vendor string and its kind; leaf 1 as
// the processor answers it, the display values by the vendor's rule
// (signature.h).
template <class View>
Identity identity_of(View& view) {
    Identity id{};
    const RegSet leaf0 = view.regs(0, 0);
    vendor_text_of(leaf0, id.vendor);
    brand_text(view, id.brand);
    const Signature s = signature_of(vendor_kind(leaf0), view.regs(1, 0)[EAX]);
    id.family = s.family;
    id.model = s.model;
    id.stepping = s.stepping;
    return id;
}

}  // namespace quorix

#endif
