// The number of the lowest bit set in a word: how a mask of processors or of
// instruction sets is walked a set bit at a time rather than bit by bit.
#ifndef QUORIX_MACHINE_LOWEST_BIT_H
#define QUORIX_MACHINE_LOWEST_BIT_H

#include <cstdint>

namespace quorix::machine_detail {

// The number of the lowest bit set in a non-zero word (de Bruijn).
constexpr std::uint32_t lowest_bit(std::uint64_t word) {
    constexpr std::uint64_t DeBruijn = 0x03F79D71B4CB0A89u;
    constexpr std::uint8_t Position[64] = {
        0,  1,  48, 2,  57, 49, 28, 3,  61, 58, 50, 42, 38, 29, 17, 4,
        62, 55, 59, 36, 53, 51, 43, 22, 45, 39, 33, 30, 24, 18, 12, 5,
        63, 47, 56, 27, 60, 41, 37, 16, 54, 35, 52, 21, 44, 32, 23, 11,
        46, 26, 40, 15, 34, 20, 31, 10, 25, 14, 19, 9,  13, 8,  7,  6};
    return Position[((word & (~word + 1)) * DeBruijn) >> 58];
}

namespace lowest_bit_check {
constexpr bool lowest_bit_of_each() {
    for (std::uint32_t b = 0; b < 64; ++b) {
        const std::uint64_t bit = std::uint64_t{1} << b;
        if (lowest_bit(bit) != b || lowest_bit(bit | std::uint64_t{1} << 63) != b) return false;
    }
    return true;
}
static_assert(lowest_bit_of_each(), "every bit's number, whatever lies above it");
}  // namespace lowest_bit_check

}  // namespace quorix::machine_detail

#endif
