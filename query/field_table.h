// The field catalogue: 296 named bit fields of the CPUID leaves, each with a
// one-line description, in ascending order of leaf, sub-leaf, register and
// lowest bit.
#ifndef QUORIX_QUERY_FIELD_TABLE_H
#define QUORIX_QUERY_FIELD_TABLE_H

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

}  // namespace quorix

#endif
