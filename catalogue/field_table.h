// The field catalogue: 296 named bit fields of the CPUID leaves, each with a
// one-line description, in ascending order of leaf, sub-leaf, register and
// lowest bit.
#ifndef QUORIX_CATALOGUE_FIELD_TABLE_H
#define QUORIX_CATALOGUE_FIELD_TABLE_H

#include <array>
#include <cstdint>

#include "field_code.h"

namespace quorix {

struct FieldDescriptor {
    FieldCode code;
    std::uint32_t reserved;  // 0 in every row
    const char* name;
    const char* description;
};

constexpr int FieldCount = 296;
extern const FieldDescriptor FieldTable[FieldCount];

// The lengths of each row's name and description, measured from the rows at
// build time, so that a printer copies the texts without measuring them.
struct FieldTextLength {
    std::uint8_t name;
    std::uint8_t description;
};
extern const std::array<FieldTextLength, FieldCount> FieldTextLengths;

}  // namespace quorix

#endif
