// The leaf 2 descriptors and AMD's 0x80000005 / 0x80000006, decoded from
// registers alone.
#include "legacy_caches.h"

#include "descriptor_caches.h"
#include "leaf2_descriptors.h"

namespace quorix::machine_detail {
namespace {

class CacheList {
public:
    CacheList(LegacyCache* out, int capacity) : out_(out), capacity_(capacity) {}
    void add(const LegacyCache& cache) {
        if (count_ < capacity_) out_[count_] = cache;
        ++count_;
    }
    int count() const { return count_; }

private:
    LegacyCache* out_;
    int capacity_;
    int count_ = 0;
};

// The AMD APM's L2 / L3 ways codes; described is false where the code
// describes no cache here (disabled, or described by another leaf).
struct WaysCode {
    bool described;
    std::uint32_t ways;  // 0 fully associative
};
constexpr WaysCode AmdWaysCodes[16] = {
    {false, 0},  // 0 disabled
    {true, 1},   {true, 2},   {true, 3},   {true, 4},
    {true, 6},   // 5: 6 to 7 ways
    {true, 8},   // 6: 8 to 15 ways
    {false, 0},  // 7: Intel, see leaf 4 (reserved on AMD)
    {true, 16},  // 8: 16 to 31 ways
    {false, 0},  // 9: AMD, see leaf 0x8000001D
    {true, 32},  {true, 48},  {true, 64},  {true, 96},
    {true, 128},  // 0xE: 128 ways or more, but not fully associative
    {true, 0},    // 0xF fully associative
};

constexpr std::uint32_t KB = 1024u;
constexpr std::uint32_t L3Unit = 512u * KB;
constexpr std::uint32_t L1FullyAssociative = 0xFF;

// The L1 cache of an 0x80000005 register; false where it describes none.
bool amd_l1(std::uint32_t reg, CacheType type, LegacyCache& cache) {
    const std::uint32_t size_kb = reg >> 24;
    const std::uint32_t ways = reg >> 16 & 0xFFu;
    if (size_kb == 0 || ways == 0) return false;
    const std::uint32_t set_ways = ways == L1FullyAssociative ? 0 : ways;
    cache = {1, type, set_ways, reg & 0xFFu, static_cast<std::uint64_t>(size_kb) * KB};
    return true;
}

// The L2 or L3 of an 0x80000006 register, of the size its field gives.
bool amd_outer(std::uint8_t level, std::uint64_t size, std::uint32_t reg, LegacyCache& cache) {
    const WaysCode code = AmdWaysCodes[reg >> 12 & 0xFu];
    if (size == 0 || !code.described) return false;
    cache = {level, CacheType::Unified, code.ways, reg & 0xFFu, size};
    return true;
}

}  // namespace

int leaf2_caches(const RegSet& leaf2, std::uint32_t family, std::uint32_t model,
                 LegacyCache* out, int capacity) {
    const Leaf2Descriptors descriptors = leaf2_descriptors(leaf2);
    for (const std::uint8_t byte : descriptors)
        if (byte == UseLeaf4Descriptor) return 0;
    const bool xeon_mp = family == XeonMpFamily && model == XeonMpModel;
    CacheList list(out, capacity);
    for (const std::uint8_t byte : descriptors) {
        const DescriptorCache* row = descriptor_cache(byte);
        if (row == nullptr) continue;
        const std::uint8_t level =
            xeon_mp && byte == L2OrXeonMpL3Descriptor ? XeonMpL3Level : row->level;
        list.add({level, row->type, row->ways, row->line_size, std::uint64_t{row->size_kb} * KB});
    }
    return list.count();
}

int amd_legacy_caches(const RegSet& leaf_80000005, const RegSet& leaf_80000006,
                      LegacyCache* out, int capacity) {
    CacheList list(out, capacity);
    const std::uint32_t l2 = leaf_80000006[ECX];
    const std::uint32_t l3 = leaf_80000006[EDX];
    LegacyCache cache{};
    if (amd_l1(leaf_80000005[ECX], CacheType::Data, cache)) list.add(cache);
    if (amd_l1(leaf_80000005[EDX], CacheType::Instruction, cache)) list.add(cache);
    if (amd_outer(2, std::uint64_t{l2 >> 16} * KB, l2, cache)) list.add(cache);
    if (amd_outer(3, std::uint64_t{l3 >> 18} * L3Unit, l3, cache)) list.add(cache);
    return list.count();
}

}  // namespace quorix::machine_detail
