// The caches of a processor without the deterministic cache leaves, from
// the older leaves that describe them: Intel's leaf 2 descriptor bytes, and
// AMD's 0x80000005 (L1) and 0x80000006 (L2, L3). Pure functions of the
// registers; the sharing of these caches is not reported by these leaves.
#ifndef QUORIX_MACHINE_LEGACY_CACHES_H
#define QUORIX_MACHINE_LEGACY_CACHES_H

#include <cstdint>

#include "field_code.h"
#include "leaf2_descriptors.h"
#include "machine.h"

namespace quorix::machine_detail {

struct LegacyCache {
    std::uint8_t level;       // 1, 2, 3
    CacheType type;
    std::uint32_t ways;       // 0 when fully associative
    std::uint32_t line_size;  // bytes
    std::uint64_t size;       // bytes
};

// The most caches either decoder can describe: one per descriptor byte, or
// AMD's four (L1 data, L1 instruction, L2, L3).
constexpr int Leaf2CacheMax = Leaf2DescriptorMax;
constexpr int AmdLegacyCacheMax = 4;

// The caches that leaf 2's descriptor bytes describe, in the order of the
// bytes (leaf2_descriptors.h: of the registers whose bit 31 is clear, EAX's
// count byte left out; only this first execution is decoded). Descriptor
// 0xFF says that leaf 4 describes the caches: then none is described here. Only
// the data, instruction and unified caches: not the TLBs, the prefetch
// sizes, nor the trace caches (0x70-0x72), which hold decoded micro-ops and
// are none of these types. Descriptor 0x49 is the L2 but on family 0xF
// model 6 (the Xeon MP), where it is the L3; family and model are the
// display values of leaf 1. Bytes the descriptor table does not know name
// no cache.
// Writes up to capacity caches to out (which may be null when capacity is
// 0) and returns how many the registers describe.
int leaf2_caches(const RegSet& leaf2, std::uint32_t family, std::uint32_t model,
                 LegacyCache* out, int capacity);

// AMD's L1 caches (0x80000005 ECX data, EDX instruction: size in KB 31..24,
// ways 23..16 with 0xFF fully associative, line 7..0) and L2 / L3
// (0x80000006 ECX: size in KB 31..16; EDX: size in 512 KB units 31..18;
// both: ways code 15..12, line 7..0), in that order. Intel's 0x80000006 ECX
// describes the L2 in the same way. The ways codes are the AMD APM's:
//   0 disabled, 1 direct mapped, 2 2-way, 3 3-way, 4 4-way, 5 6-way,
//   6 8-way, 8 16-way, 0xA 32-way, 0xB 48-way, 0xC 64-way, 0xD 96-way,
//   0xE 128-way, 0xF fully associative;
// where the APM gives a range (5 "6 to 7", 6 "8 to 15", ...) its lower bound.
// Code 9 (AMD: the cache is described by leaf 0x8000001D, and this leaf's
// fields are not its values) and code 7 (Intel: see leaf 4; reserved on AMD)
// describe no cache here, as do a zero size, ways code 0 and L1 ways 0
// (reserved). Arguments are the two leaves' registers, zeros where the
// processor lacks a leaf. Writes up to capacity caches to out and returns
// how many the registers describe.
int amd_legacy_caches(const RegSet& leaf_80000005, const RegSet& leaf_80000006,
                      LegacyCache* out, int capacity);

}  // namespace quorix::machine_detail

#endif
