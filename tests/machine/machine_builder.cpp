/*
 * Translates a plain description of a logical processor into the CPUID registers and XCR0 that a
 * fake::Cpu answers with. make fills an empty table leaf by leaf, leaving the bit packing of
 * caches and topology levels to two helpers. Whatever it does not write answers zeros, which
 * readers take as absent. Each call builds its own Cpu, so processors share no state.
 */
#include "machine_builder.h"

#include <cstring>

namespace machine_build {

namespace {

using quorix::RegSet;

constexpr std::uint32_t bit(int n) { return std::uint32_t{1} << n; }

// SSE3, SSSE3, FMA, CX16, SSE4.1, SSE4.2, MOVBE, POPCNT, XSAVE, OSXSAVE,
// AVX, F16C; FPU, TSC, CX8, CMOV, MMX, FXSR, SSE, SSE2.
constexpr std::uint32_t Leaf1Ecx = bit(0) | bit(9) | bit(12) | bit(13) | bit(19) | bit(20) |
                                   bit(22) | bit(23) | bit(26) | bit(27) | bit(28) | bit(29);
constexpr std::uint32_t Leaf1Edx =
    bit(0) | bit(4) | bit(8) | bit(15) | bit(23) | bit(24) | bit(25) | bit(26);
constexpr std::uint32_t Htt = bit(28);
// BMI1, AVX2, BMI2; AVX-512F.
constexpr std::uint32_t Leaf7Ebx = bit(3) | bit(5) | bit(8);
constexpr std::uint32_t Avx512f = bit(16);
constexpr std::uint32_t Hybrid = bit(15);
constexpr std::uint32_t AmxTile = bit(24);
constexpr std::uint64_t TileStates = 0x60000;
// x87, SSE, AVX and the three AVX-512 states.
constexpr std::uint64_t States = 0xE7;

// Most fields hold the value minus one, so sharing, cores, ways, line and sets must be at least 1,
// or they wrap. 8 ways of 64-byte lines give EBX 7 << 22 | 63 = 0x01C0003F; the partitions field
// stays 0, meaning one.
RegSet cache_regs(const Cache& c, std::uint32_t cores) {
    const std::uint32_t eax = static_cast<std::uint32_t>(c.type) |
                              static_cast<std::uint32_t>(c.level) << 5 | bit(8) |
                              (c.sharing - 1) << 14 | (cores - 1) << 26;
    const std::uint32_t ebx = (c.ways - 1) << 22 | (c.line - 1);
    return {eax, ebx, c.sets - 1, 0};
}

void set_levels(fake::Cpu& cpu, std::uint32_t leaf, const std::vector<Level>& levels,
                std::uint32_t apic) {
    for (std::uint32_t i = 0; i < levels.size(); ++i) {
        const Level& l = levels[i];
        cpu.set(leaf, i, {l.shift, l.count, i | l.type << 8, apic});
    }
    // A level of type 0 ends the list: two levels fill sub-leaves 0 and 1, and sub-leaf 2 answers
    // {0, 0, 2, apic}. An empty list writes nothing.
    if (!levels.empty()) {
        const auto end = static_cast<std::uint32_t>(levels.size());
        cpu.set(leaf, end, {0, 0, end, apic});
    }
}

bool is_amd(const Processor& p) { return std::strcmp(p.vendor, "AuthenticAMD") == 0; }

}  // namespace

fake::Cpu make(const Processor& p) {
    fake::Cpu cpu;
    cpu.set(0x0, fake::vendor_leaf(p.max_std, p.vendor));
    // EBX has room for only 8 bits of the ID: apic 0x123 appears here as 0x23, while the topology
    // leaves carry it whole.
    cpu.set(0x1, {p.signature, (p.apic & 0xFFu) << 24 | (p.logical & 0xFFu) << 16 | 8u << 8,
                  Leaf1Ecx, Leaf1Edx | (p.htt ? Htt : 0)});
    if (p.max_std >= 0x7)
        cpu.set(0x7, {0, Leaf7Ebx | (p.avx512f ? Avx512f : 0), 0,
                      (p.core_type != 0 ? Hybrid : 0) | (p.amx ? AmxTile : 0)});
    // Leaf 0xD and XCR0 take the same mask, so every supported state is also enabled; with amx it
    // is 0x600E7.
    const std::uint64_t states = States | (p.amx ? TileStates : 0);
    if (p.max_std >= 0xD) cpu.set(0xD, {static_cast<std::uint32_t>(states), 0x340, 0x340, 0});
    cpu.xcr0 = states;
    const std::uint32_t cache_leaf = is_amd(p) ? 0x8000001Du : 0x4u;
    for (std::uint32_t i = 0; i < p.caches.size(); ++i)
        cpu.set(cache_leaf, i, cache_regs(p.caches[i], is_amd(p) ? 1 : p.cores));
    set_levels(cpu, 0xB, p.leaf_b, p.apic);
    set_levels(cpu, 0x1F, p.leaf_1f, p.apic);
    set_levels(cpu, 0x80000026u, p.amd_26, p.apic);
    if (p.core_type != 0) cpu.set(0x1A, {p.core_type, 0, 0, 0});
    cpu.set(0x80000000u, {p.max_ext, 0, 0, 0});
    // LAHF, LZCNT; SYSCALL, NX, long mode.
    cpu.set(0x80000001u, {0, 0, bit(0) | bit(5), bit(11) | bit(20) | bit(29)});
    cpu.set(0x80000008u, {0x3030, 0, p.ext8_ecx, 0});
    if (is_amd(p)) cpu.set(0x8000001Eu, {p.apic, p.ext1e_ebx, 0, 0});
    return cpu;
}

std::vector<fake::Cpu> make_all(const std::vector<Processor>& processors) {
    std::vector<fake::Cpu> out;
    for (const Processor& p : processors) out.push_back(make(p));
    return out;
}

}  // namespace machine_build
