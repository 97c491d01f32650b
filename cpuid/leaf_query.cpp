/*
 * Hands each CPUID query to the platform layer.
 */
#include "field_code.h"
#include "platform.h"

namespace quorix {

void query_leaf(RegSet* out, std::uint32_t leaf, std::uint32_t subleaf) {
    // The call dereferences out, so null must stop here.
    if (out != nullptr) platform::cpuid(*out, leaf, subleaf);
}

}  // namespace quorix
