// The hypervisor range from 0x40000000: the leaves of KVM, Hyper-V and the timing leaf.
#ifndef QUORIX_DECODE_HYPERVISOR_LEAVES_H
#define QUORIX_DECODE_HYPERVISOR_LEAVES_H

#include "leaf_table.h"

namespace quorix::decode {

namespace fields_40000000 {
constexpr Field registers[] = {
    bits(EAX, 31, 0, "EAX", "largest leaf of the range", Show::Hex),
};
}  // namespace fields_40000000

inline constexpr LeafTable HypervisorLeafTables[] = {
    leaf_table(0x40000000, "Hypervisor signature and largest leaf", fields_40000000::registers),
};
static_assert(check::tables_sound(HypervisorLeafTables, static_cast<int>(sizeof HypervisorLeafTables / sizeof HypervisorLeafTables[0])));

}  // namespace quorix::decode

#endif
