// The caches that CPUID leaf 2's one-byte descriptors name: one row per
// descriptor byte that describes a data, instruction or unified cache, with
// the geometry the Intel SDM gives it. The TLB, prefetch and null bytes and
// 0x40 ("no 2nd-level cache or no 3rd-level cache") have no row; neither
// have the trace caches 0x70-0x72, whose sizes count micro-ops and which are
// none of this model's cache types. A byte without a row names no cache.
#ifndef QUORIX_MACHINE_DESCRIPTOR_CACHES_H
#define QUORIX_MACHINE_DESCRIPTOR_CACHES_H

#include <cstdint>

#include "machine.h"

namespace quorix::machine_detail {

struct DescriptorCache {
    std::uint8_t byte;
    std::uint8_t level;
    CacheType type;
    std::uint32_t size_kb;
    std::uint16_t ways;
    std::uint16_t line_size;
};

constexpr std::uint32_t mb(std::uint32_t megabytes) { return megabytes * 1024u; }

// A 4 MB, 16-way, 64-byte-line cache: the L2 of most processors that report
// it, but the L3 of the Xeon MP of family 0FH, model 06H (Intel SDM).
constexpr std::uint8_t L2OrXeonMpL3Descriptor = 0x49;
constexpr std::uint32_t XeonMpFamily = 0xF;
constexpr std::uint32_t XeonMpModel = 0x6;
constexpr std::uint8_t XeonMpL3Level = 3;

// The byte that sends the caches to leaf 4: the others then name none.
constexpr std::uint8_t UseLeaf4Descriptor = 0xFF;

inline constexpr DescriptorCache DescriptorCaches[] = {
    {0x06, 1, CacheType::Instruction, 8, 4, 32},
    {0x08, 1, CacheType::Instruction, 16, 4, 32},
    {0x09, 1, CacheType::Instruction, 32, 4, 64},
    {0x0A, 1, CacheType::Data, 8, 2, 32},
    {0x0C, 1, CacheType::Data, 16, 4, 32},
    {0x0D, 1, CacheType::Data, 16, 4, 64},
    {0x0E, 1, CacheType::Data, 24, 6, 64},
    {0x21, 2, CacheType::Unified, 256, 8, 64},
    {0x22, 3, CacheType::Unified, 512, 4, 64},
    {0x23, 3, CacheType::Unified, mb(1), 8, 64},
    {0x25, 3, CacheType::Unified, mb(2), 8, 64},
    {0x29, 3, CacheType::Unified, mb(4), 8, 64},
    {0x2C, 1, CacheType::Data, 32, 8, 64},
    {0x30, 1, CacheType::Instruction, 32, 8, 64},
    {0x41, 2, CacheType::Unified, 128, 4, 32},
    {0x42, 2, CacheType::Unified, 256, 4, 32},
    {0x43, 2, CacheType::Unified, 512, 4, 32},
    {0x44, 2, CacheType::Unified, mb(1), 4, 32},
    {0x45, 2, CacheType::Unified, mb(2), 4, 32},
    {0x46, 3, CacheType::Unified, mb(4), 4, 64},
    {0x47, 3, CacheType::Unified, mb(8), 8, 64},
    {0x48, 2, CacheType::Unified, mb(3), 12, 64},
    {L2OrXeonMpL3Descriptor, 2, CacheType::Unified, mb(4), 16, 64},
    {0x4A, 3, CacheType::Unified, mb(6), 12, 64},
    {0x4B, 3, CacheType::Unified, mb(8), 16, 64},
    {0x4C, 3, CacheType::Unified, mb(12), 12, 64},
    {0x4D, 3, CacheType::Unified, mb(16), 16, 64},
    {0x4E, 2, CacheType::Unified, mb(6), 24, 64},
    {0x60, 1, CacheType::Data, 16, 8, 64},
    {0x66, 1, CacheType::Data, 8, 4, 64},
    {0x67, 1, CacheType::Data, 16, 4, 64},
    {0x68, 1, CacheType::Data, 32, 4, 64},
    {0x78, 2, CacheType::Unified, mb(1), 4, 64},
    {0x79, 2, CacheType::Unified, 128, 8, 64},
    {0x7A, 2, CacheType::Unified, 256, 8, 64},
    {0x7B, 2, CacheType::Unified, 512, 8, 64},
    {0x7C, 2, CacheType::Unified, mb(1), 8, 64},
    {0x7D, 2, CacheType::Unified, mb(2), 8, 64},
    {0x7F, 2, CacheType::Unified, 512, 2, 64},
    {0x80, 2, CacheType::Unified, 512, 8, 64},
    {0x82, 2, CacheType::Unified, 256, 8, 32},
    {0x83, 2, CacheType::Unified, 512, 8, 32},
    {0x84, 2, CacheType::Unified, mb(1), 8, 32},
    {0x85, 2, CacheType::Unified, mb(2), 8, 32},
    {0x86, 2, CacheType::Unified, 512, 4, 64},
    {0x87, 2, CacheType::Unified, mb(1), 8, 64},
    {0xD0, 3, CacheType::Unified, 512, 4, 64},
    {0xD1, 3, CacheType::Unified, mb(1), 4, 64},
    {0xD2, 3, CacheType::Unified, mb(2), 4, 64},
    {0xD6, 3, CacheType::Unified, mb(1), 8, 64},
    {0xD7, 3, CacheType::Unified, mb(2), 8, 64},
    {0xD8, 3, CacheType::Unified, mb(4), 8, 64},
    {0xDC, 3, CacheType::Unified, 1536, 12, 64},
    {0xDD, 3, CacheType::Unified, mb(3), 12, 64},
    {0xDE, 3, CacheType::Unified, mb(6), 12, 64},
    {0xE2, 3, CacheType::Unified, mb(2), 16, 64},
    {0xE3, 3, CacheType::Unified, mb(4), 16, 64},
    {0xE4, 3, CacheType::Unified, mb(8), 16, 64},
    {0xEA, 3, CacheType::Unified, mb(12), 24, 64},
    {0xEB, 3, CacheType::Unified, mb(18), 24, 64},
    {0xEC, 3, CacheType::Unified, mb(24), 24, 64},
};

constexpr int DescriptorCacheCount =
    static_cast<int>(sizeof DescriptorCaches / sizeof DescriptorCaches[0]);
static_assert(DescriptorCacheCount == 61, "61 descriptor bytes name a cache");

// The index of a descriptor byte's row, or -1: a binary search, the bytes ascending.
// (An index, so that the tables' checks below compare numbers: GCC with its
// sanitizers does not take a comparison of pointers into a table as a
// constant expression.)
constexpr int descriptor_cache_index(std::uint8_t byte) {
    int low = 0;
    int high = DescriptorCacheCount;
    while (low < high) {
        const int middle = (low + high) / 2;
        if (DescriptorCaches[middle].byte < byte) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low < DescriptorCacheCount && DescriptorCaches[low].byte == byte ? low : -1;
}

// The row of a descriptor byte, or null.
constexpr const DescriptorCache* descriptor_cache(std::uint8_t byte) {
    const int i = descriptor_cache_index(byte);
    return i < 0 ? nullptr : &DescriptorCaches[i];
}

namespace descriptor_caches_check {

constexpr bool power_of_two(std::uint32_t n) { return n != 0 && (n & (n - 1)) == 0; }

// Bytes ascend (so none repeats); an L1 is split into data and instruction,
// the L2 and L3 are unified; the lines are powers of two; the size is a
// whole number of sets of ways x line bytes, a power of two of them but
// where the ways are a multiple of three (the 18 MB cache's 12288 sets).
constexpr bool rows_consistent() {
    for (int i = 0; i < DescriptorCacheCount; ++i) {
        const DescriptorCache& row = DescriptorCaches[i];
        if (i > 0 && DescriptorCaches[i - 1].byte >= row.byte) return false;
        if (row.level < 1 || row.level > 3) return false;
        if ((row.level == 1) == (row.type == CacheType::Unified)) return false;
        if (row.ways == 0 || !power_of_two(row.line_size)) return false;
        const std::uint64_t way_line = std::uint64_t{row.ways} * row.line_size;
        const std::uint64_t bytes = std::uint64_t{row.size_kb} * 1024u;
        if (bytes % way_line != 0) return false;
        const std::uint64_t sets = bytes / way_line;
        if (!power_of_two(static_cast<std::uint32_t>(sets)) && row.ways % 3 != 0) return false;
    }
    return true;
}
static_assert(rows_consistent(), "descriptor caches: ascending bytes, sound geometry");

constexpr bool every_row_found() {
    for (int i = 0; i < DescriptorCacheCount; ++i)
        if (descriptor_cache_index(DescriptorCaches[i].byte) != i) return false;
    int named = 0;
    for (int byte = 0; byte < 256; ++byte) named += descriptor_cache_index(static_cast<std::uint8_t>(byte)) >= 0;
    return named == DescriptorCacheCount;
}
static_assert(every_row_found(), "the search finds each row by its byte, and no other byte");

// The bytes that name no cache have no row.
static_assert(descriptor_cache_index(0x00) < 0 && descriptor_cache_index(0x40) < 0 &&
                  descriptor_cache_index(0x70) < 0 && descriptor_cache_index(0x71) < 0 &&
                  descriptor_cache_index(0x72) < 0 && descriptor_cache_index(0x73) < 0 &&
                  descriptor_cache_index(UseLeaf4Descriptor) < 0,
              "null, no-cache, trace cache and use-leaf-4 bytes name no cache");

}  // namespace descriptor_caches_check
}  // namespace quorix::machine_detail

#endif
