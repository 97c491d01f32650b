// The processor's identity as the quorix program shows it: vendor, brand and
// the display family, model and stepping, from any view of the registers.
#ifndef QUORIX_QUORIX_IDENTITY_H
#define QUORIX_QUORIX_IDENTITY_H

#include <cstdint>

#include "field_code.h"
#include "identity_text.h"

namespace quorix {

struct Identity {
    char vendor[13];
    char brand[49];
    std::uint32_t family, model, stepping;

    // The brand without its leading blanks.
    const char* brand_trim() const { return trimmed_brand(brand); }
};

namespace identity_codes {
constexpr FieldCode Stepping = field_code(0x1, 0, EAX, 3, 0);
constexpr FieldCode BaseModel = field_code(0x1, 0, EAX, 7, 4);
constexpr FieldCode BaseFamily = field_code(0x1, 0, EAX, 11, 8);
constexpr FieldCode ExtModel = field_code(0x1, 0, EAX, 19, 16);
constexpr FieldCode ExtFamily = field_code(0x1, 0, EAX, 27, 20);
}  // namespace identity_codes

// The display values, as the vendors define them: the extended family adds
// to a base family of 0xF, the extended model extends the model of families
// 6 and above.
template <class View>
Identity identity_of(View& view) {
    using namespace identity_codes;
    Identity id{};
    vendor_text(view, id.vendor);
    brand_text(view, id.brand);
    const RegSet leaf1 = view.regs(1, 0);
    const std::uint32_t base_family = extract_field(&leaf1, BaseFamily);
    id.family = base_family + (base_family == 0xF ? extract_field(&leaf1, ExtFamily) : 0);
    id.model = extract_field(&leaf1, BaseModel) |
               (base_family >= 6 ? extract_field(&leaf1, ExtModel) << 4 : 0);
    id.stepping = extract_field(&leaf1, Stepping);
    return id;
}

}  // namespace quorix

#endif
