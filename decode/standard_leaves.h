// The standard range's leaves 0x0 to 0xF, as Intel and AMD define them.
#ifndef QUORIX_DECODE_STANDARD_LEAVES_H
#define QUORIX_DECODE_STANDARD_LEAVES_H

#include "leaf_table.h"

namespace quorix::decode {

namespace fields_0 {
constexpr Field registers[] = {
    bits(EAX, 31, 0, "EAX", "largest leaf of the range", Show::Hex),
};
}  // namespace fields_0

inline constexpr LeafTable StandardLeafTables[] = {
    leaf_table(0x0, "Largest standard leaf and vendor", fields_0::registers),
};
static_assert(check::tables_sound(StandardLeafTables, static_cast<int>(sizeof StandardLeafTables / sizeof StandardLeafTables[0])));

}  // namespace quorix::decode

#endif
