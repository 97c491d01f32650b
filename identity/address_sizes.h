// The address sizes that leaf 0x80000008 EAX states: physical address bits,
// linear address bits, and on AMD's parts the guest physical bits a
// hypervisor gives its guests (0 there: the same as the physical). A
// processor without the leaf gets no answer: what PAE or PSE-36 imply is
// the operating system's guess, not the processor's word.
#ifndef QUORIX_IDENTITY_ADDRESS_SIZES_H
#define QUORIX_IDENTITY_ADDRESS_SIZES_H

#include <cstdint>

#include "field_code.h"
#include "walk_plan.h"

namespace quorix {

namespace address_codes {
constexpr std::uint32_t AddressLeaf = walk::ExtendedBase + 0x8;
constexpr FieldCode PhysicalBits = field_code(AddressLeaf, 0, EAX, 7, 0);
constexpr FieldCode LinearBits = field_code(AddressLeaf, 0, EAX, 15, 8);
constexpr FieldCode GuestPhysicalBits = field_code(AddressLeaf, 0, EAX, 23, 16);
}  // namespace address_codes

struct AddressSizes {
    bool leaf = false;   // the processor has the leaf
    bool known = false;  // and it states a physical size
    std::uint32_t physical_bits = 0, linear_bits = 0;
    std::uint32_t guest_physical_bits = 0;  // 0: not stated
};

constexpr AddressSizes address_sizes_of(std::uint32_t largest_extended, const RegSet& leaf) {
    AddressSizes a;
    if (largest_extended < address_codes::AddressLeaf || largest_extended > walk::ExtendedBase + 0xFFu) return a;
    a.leaf = true;
    a.physical_bits = extract_field(&leaf, address_codes::PhysicalBits);
    a.linear_bits = extract_field(&leaf, address_codes::LinearBits);
    a.guest_physical_bits = extract_field(&leaf, address_codes::GuestPhysicalBits);
    a.known = a.physical_bits != 0;
    return a;
}

// Leaves 0x80000000 and 0x80000008.
template <class View>
AddressSizes address_sizes(View& view) {
    const std::uint32_t largest = view.regs(walk::ExtendedBase, 0)[EAX];
    if (largest < address_codes::AddressLeaf) return {};
    return address_sizes_of(largest, view.regs(address_codes::AddressLeaf, 0));
}

}  // namespace quorix

#endif
