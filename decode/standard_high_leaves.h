// The standard range's leaves 0x10 to 0x24, as Intel and AMD define them.
#ifndef QUORIX_DECODE_STANDARD_HIGH_LEAVES_H
#define QUORIX_DECODE_STANDARD_HIGH_LEAVES_H

#include "leaf_table.h"

namespace quorix::decode {

namespace fields_10 {
constexpr Field registers[] = {
    bits(EAX, 31, 0, "EAX", "largest leaf of the range", Show::Hex),
};
}  // namespace fields_10

inline constexpr LeafTable StandardHighLeafTables[] = {
    leaf_table(0x10, "Resource director technology allocation", fields_10::registers),
};
static_assert(check::tables_sound(StandardHighLeafTables, static_cast<int>(sizeof StandardHighLeafTables / sizeof StandardHighLeafTables[0])));

}  // namespace quorix::decode

#endif
