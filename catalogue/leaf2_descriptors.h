// Which bytes of leaf 2's registers are descriptors: the one walk of them,
// for the report's descriptor lines and the machine's legacy caches.
//
// EAX's low byte is the count of leaf 2 executions (every processor that
// reports caches here answers 1), not a descriptor; a register with bit 31
// set is reserved and holds no valid descriptors; a zero byte is the null
// descriptor, which says nothing (Intel SDM Vol. 2A, CPUID leaf 2).
#ifndef QUORIX_CATALOGUE_LEAF2_DESCRIPTORS_H
#define QUORIX_CATALOGUE_LEAF2_DESCRIPTORS_H

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "field_code.h"

namespace quorix {

// Three bytes of EAX and four of each other register.
constexpr int Leaf2DescriptorMax = 15;

// The descriptor bytes, in the order of the registers (EAX, EBX, ECX, EDX),
// each register from its low byte up.
struct Leaf2Descriptors {
    std::uint8_t bytes[Leaf2DescriptorMax];
    int count;
    constexpr const std::uint8_t* begin() const { return bytes; }
    constexpr const std::uint8_t* end() const { return bytes + count; }
};

enum class Leaf2Registers : std::uint8_t {
    Valid,  // the registers whose bit 31 is clear
    Every,  // the reserved ones too: the report prints what they hold
};

constexpr std::uint32_t Leaf2Reserved = std::uint32_t{1} << 31;

// The non-zero descriptor bytes of leaf 2's registers.
constexpr Leaf2Descriptors leaf2_descriptors(const RegSet& leaf2,
                                             Leaf2Registers which = Leaf2Registers::Valid) {
    Leaf2Descriptors d{{}, 0};
    for (std::size_t r = EAX; r <= EDX; ++r) {
        const std::uint32_t reg = leaf2[r];
        if (which == Leaf2Registers::Valid && (reg & Leaf2Reserved) != 0) continue;
        for (int b = r == EAX ? 1 : 0; b < 4; ++b) {
            const auto byte = static_cast<std::uint8_t>(reg >> (8 * b));
            if (byte != 0) d.bytes[d.count++] = byte;
        }
    }
    return d;
}

namespace leaf2_descriptors_check {
constexpr bool equal(const Leaf2Descriptors& d, std::initializer_list<std::uint8_t> want) {
    if (d.count != static_cast<int>(want.size())) return false;
    int i = 0;
    for (std::uint8_t byte : want)
        if (d.bytes[i++] != byte) return false;
    return true;
}
// A Core 2 Duo's leaf 2: the count byte and the null bytes dropped.
static_assert(equal(leaf2_descriptors({0x05B0B101, 0x005657F0, 0x00000000, 0x2CB43049}),
                    {0xB1, 0xB0, 0x05, 0xF0, 0x57, 0x56, 0x49, 0x30, 0xB4, 0x2C}),
              "the count byte and the null bytes are no descriptors");
// A reserved register's bytes only when asked for.
static_assert(equal(leaf2_descriptors({0x00000001, 0x80000021, 0, 0x0C}), {0x0C}) &&
                  equal(leaf2_descriptors({0x00000001, 0x80000021, 0, 0x0C}, Leaf2Registers::Every),
                        {0x21, 0x80, 0x0C}),
              "a register with bit 31 set holds no valid descriptors");
static_assert(leaf2_descriptors({0x7FFFFF01, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF}).count == Leaf2DescriptorMax,
              "fifteen bytes at most");
}  // namespace leaf2_descriptors_check

}  // namespace quorix

#endif
