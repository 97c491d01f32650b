// The extended range, 0x80000000 to 0x80000028, and Centaur's 0xC0000000 range.
#ifndef QUORIX_DECODE_EXTENDED_LEAVES_H
#define QUORIX_DECODE_EXTENDED_LEAVES_H

#include "leaf_table.h"

namespace quorix::decode {

namespace fields_80000000 {
constexpr Field registers[] = {
    bits(EAX, 31, 0, "EAX", "largest leaf of the range", Show::Hex),
};
}  // namespace fields_80000000

inline constexpr LeafTable ExtendedLeafTables[] = {
    leaf_table(0x80000000, "Largest extended leaf", fields_80000000::registers),
};
static_assert(check::tables_sound(ExtendedLeafTables, static_cast<int>(sizeof ExtendedLeafTables / sizeof ExtendedLeafTables[0])));

}  // namespace quorix::decode

#endif
