// Caches from the leaf 2 descriptors and AMD's 0x80000005 / 0x80000006.
#ifndef QUORIX_MACHINE_LEGACY_CACHES_H
#define QUORIX_MACHINE_LEGACY_CACHES_H

#include <cstdint>

#include "machine.h"

namespace quorix::machine_detail {

struct LegacyCache {
    std::uint8_t level;
    CacheType type;
    std::uint32_t ways;       // 0 when fully associative
    std::uint32_t line_size;  // bytes
    std::uint64_t size;       // bytes
};

int leaf2_caches(const RegSet& leaf2, std::uint32_t family, std::uint32_t model,
                 LegacyCache* out, int capacity);
int amd_legacy_caches(const RegSet& leaf_80000005, const RegSet& leaf_80000006,
                      LegacyCache* out, int capacity);

}  // namespace quorix::machine_detail

#endif
