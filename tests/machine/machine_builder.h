// Fake logical processors made from a few facts each: the vendor, the
// place (x2APIC ID with the levels of 0xB, 0x1F or 0x80000026, or the
// initial APIC ID with leaf 1's count and HTT), the caches with their
// sharing, the core type, AMD's 0x80000008 / 0x8000001E, and AVX-512F.
#ifndef QUORIX_TESTS_MACHINE_BUILDER_H
#define QUORIX_TESTS_MACHINE_BUILDER_H

#include <cstdint>
#include <vector>

#include "fake_cpu.h"
#include "machine.h"

namespace machine_build {

struct Cache {
    int level;
    quorix::CacheType type;
    std::uint32_t ways;
    std::uint32_t sets;
    std::uint32_t sharing;  // logical processor IDs that share it
    std::uint32_t line = 64;
    std::uint64_t size() const { return std::uint64_t{ways} * sets * line; }
};

// A level of 0xB, 0x1F (types 1 SMT, 2 core, 3 module, 4 tile, 5 die) or
// 0x80000026 (1 core, 2 complex, 3 die, 4 socket).
struct Level {
    std::uint32_t type;
    std::uint32_t shift;
    std::uint32_t count;  // logical processors at this level
};

constexpr std::uint32_t PCore = 0x40000000u | 0x1u;  // 0x1A EAX: core type and native model
constexpr std::uint32_t ECore = 0x20000000u | 0x1u;

struct Processor {
    const char* vendor = "GenuineIntel";
    std::uint32_t max_std = 0x16;
    std::uint32_t max_ext = 0x80000008u;
    std::uint32_t signature = 0x000906A3u;  // leaf 1 EAX
    std::uint32_t apic = 0;       // x2APIC ID; leaf 1 holds its low 8 bits
    std::uint32_t logical = 1;    // leaf 1 EBX 23..16
    bool htt = false;
    std::uint32_t cores = 1;      // leaf 4 EAX 31..26, plus 1
    std::vector<Cache> caches;    // leaf 4 (Intel) or 0x8000001D (AMD)
    std::vector<Level> leaf_b;
    std::vector<Level> leaf_1f;
    std::vector<Level> amd_26;
    std::uint32_t core_type = 0;  // 0x1A EAX, with the hybrid bit (leaf 7 EDX 15)
    std::uint32_t ext8_ecx = 0;
    std::uint32_t ext1e_ebx = 0;  // the compute unit and its threads
    bool avx512f = false;
    bool amx = false;  // AMX-TILE, with the tile states supported and in XCR0
};

fake::Cpu make(const Processor& p);
std::vector<fake::Cpu> make_all(const std::vector<Processor>& processors);

}  // namespace machine_build

#endif
