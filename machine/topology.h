// Where a logical processor sits, from its own registers: the x2APIC ID and
// the level shifts of leaf 0x1F, else AMD's 0x80000026, else leaf 0xB; on
// processors without them the initial APIC ID of leaf 1 with the counts of
// leaf 1 EBX and leaf 4 EAX 31..26 (Intel) or 0x80000008 ECX and 0x8000001E
// EBX (AMD and Hygon).
#ifndef QUORIX_MACHINE_TOPOLOGY_H
#define QUORIX_MACHINE_TOPOLOGY_H

#include <cstdint>

#include "indexed_processor.h"
#include "machine.h"

namespace quorix::machine_detail {

// The bits needed to number count IDs: ceil(log2(count)), 0 for 0 and 1.
constexpr std::uint32_t id_bits(std::uint32_t count) {
    std::uint32_t bits = 0;
    while (bits < 32 && (std::uint64_t{1} << bits) < count) ++bits;
    return bits;
}
static_assert(id_bits(1) == 0 && id_bits(2) == 1 && id_bits(15) == 4 && id_bits(16) == 4 &&
                  id_bits(17) == 5,
              "a sharing count that is not a power of two rounds up");

constexpr std::uint32_t low_bits(std::uint32_t value, std::uint32_t bits) {
    return bits >= 32 ? value : value & ((std::uint32_t{1} << bits) - 1);
}
constexpr std::uint32_t shifted(std::uint32_t value, std::uint32_t bits) {
    return bits >= 32 ? 0 : value >> bits;
}

// The processor says it has cores of two types (leaf 0x1A tells each one's).
constexpr FieldCode Hybrid = field_bit(0x7, 0, EDX, 15);

// Intel's core types, leaf 0x1A EAX[31:24].
constexpr std::uint8_t IntelAtomCore = 0x20;
constexpr std::uint8_t IntelCoreCore = 0x40;

// The vendors whose processors follow AMD's topology and cache leaves.
bool amd_like(const LogicalProcessor& processor);
bool amd_like(const IndexedProcessor& processor);
// VIA's (Centaur) and Zhaoxin's.
bool centaur_like(const LogicalProcessor& processor);

Placement place(const IndexedProcessor& processor);

}  // namespace quorix::machine_detail

#endif
