// The leaf query and the 32-bit field code that names any bit field of any
// CPUID leaf, sub-leaf and register.
//
// Code layout, high to low:
//   31..28 high nibble of the leaf (0 standard, 8 extended)
//   27..20 low byte of the leaf
//   19..12 sub-leaf
//   11..10 register number: 0 EAX, 1 EBX, 2 ECX, 3 EDX
//    9..5  width minus 1
//    4..0  lowest bit
#ifndef QUORIX_CPUID_FIELD_CODE_H
#define QUORIX_CPUID_FIELD_CODE_H

#include <cstdint>

#include "reg_set.h"

namespace quorix {

using FieldCode = std::uint32_t;

// One CPUID result: the leaf and sub-leaf it was executed with, and what the
// processor answered. The snapshot keeps these, a dump reader yields them and
// a recorded processor answers from them.
struct InfoRecord {
    std::uint32_t leaf;
    std::uint32_t subleaf;
    RegSet regs;
};

// The first of `count` records with this leaf and sub-leaf, or null.
constexpr const InfoRecord* find_record(const InfoRecord* records, std::int32_t count,
                                        std::uint32_t leaf, std::uint32_t subleaf) {
    for (std::int32_t i = 0; i < count; ++i)
        if (records[i].leaf == leaf && records[i].subleaf == subleaf) return &records[i];
    return nullptr;
}

// The record key of a leaf and sub-leaf: a field code with register, width
// and lowest bit cleared. Leaf bits 27..8 and sub-leaf bits above 7 cannot be
// named and alias onto the kept bits.
constexpr std::uint32_t field_key(std::uint32_t leaf, std::uint32_t subleaf) {
    return (leaf & 0xF0000000u) | ((leaf & 0xFFu) << 20) | ((subleaf & 0xFFu) << 12);
}

// Composes the code of bits high..low of one register.
constexpr FieldCode field_code(std::uint32_t leaf, std::uint32_t subleaf, Register reg,
                               std::uint32_t high, std::uint32_t low) {
    return field_key(leaf, subleaf) | (static_cast<std::uint32_t>(reg) << 10) |
           (((high - low) & 0x1Fu) << 5) | (low & 0x1Fu);
}

// Composes the code of a single bit.
constexpr FieldCode field_bit(std::uint32_t leaf, std::uint32_t subleaf, Register reg,
                              std::uint32_t bit) {
    return field_code(leaf, subleaf, reg, bit, bit);
}

constexpr std::uint32_t field_leaf(FieldCode code) {
    return (code & 0xF0000000u) | ((code >> 20) & 0xFFu);
}
constexpr std::uint32_t field_subleaf(FieldCode code) { return (code >> 12) & 0xFFu; }
constexpr std::uint32_t field_register(FieldCode code) { return (code >> 10) & 3u; }
constexpr std::uint32_t field_low_bit(FieldCode code) { return code & 0x1Fu; }
constexpr std::uint32_t field_width(FieldCode code) { return ((code >> 5) & 0x1Fu) + 1; }
constexpr std::uint32_t field_mask(FieldCode code) {
    return 0xFFFFFFFFu >> (31 - ((code >> 5) & 0x1Fu));
}
// True when the code names a field of the result of this leaf and sub-leaf.
constexpr bool field_belongs(FieldCode code, std::uint32_t leaf, std::uint32_t subleaf) {
    return (code & 0xFFFFF000u) == field_key(leaf, subleaf);
}

// The value of the field, shifted down to bit 0. Bits above bit 31 read as
// zeros. The leaf and sub-leaf of the code play no part: the caller hands in
// the registers of the right result.
constexpr std::uint32_t extract_field(const RegSet* regs, FieldCode code) {
    return ((*regs)[field_register(code)] >> field_low_bit(code)) & field_mask(code);
}

// Executes CPUID once with EAX = leaf and ECX = subleaf. A null out executes
// nothing.
void query_leaf(RegSet* out, std::uint32_t leaf, std::uint32_t subleaf);
inline void query_leaf0(RegSet* out, std::uint32_t leaf) { query_leaf(out, leaf, 0); }

// Lays registers down as the text they carry (vendor and brand strings): each
// register's lowest byte first.
inline void registers_to_text(char* dst, const std::uint32_t* regs, int count) {
    for (int r = 0; r < count; ++r)
        for (int b = 0; b < 4; ++b) dst[r * 4 + b] = static_cast<char>(regs[r] >> (8 * b));
}

// The fields that the library and the programs use by value. The bits of
// instruction sets here are the ones the instruction-set table (isa_sets.h)
// takes for its rows, so that each is stated once: the leaf-1 ladder below
// and the programs read them by these names.
namespace code {
constexpr FieldCode LFuncStd = field_code(0x0, 0, EAX, 31, 0);
constexpr FieldCode LFuncExt = field_code(0x80000000, 0, EAX, 31, 0);
constexpr FieldCode MMX = field_bit(0x1, 0, EDX, 23);
constexpr FieldCode SSE = field_bit(0x1, 0, EDX, 25);
constexpr FieldCode SSE2 = field_bit(0x1, 0, EDX, 26);
constexpr FieldCode SSE3 = field_bit(0x1, 0, ECX, 0);
constexpr FieldCode PCLMULQDQ = field_bit(0x1, 0, ECX, 1);
constexpr FieldCode SSSE3 = field_bit(0x1, 0, ECX, 9);
constexpr FieldCode FMA = field_bit(0x1, 0, ECX, 12);
constexpr FieldCode SSE4_1 = field_bit(0x1, 0, ECX, 19);
constexpr FieldCode SSE4_2 = field_bit(0x1, 0, ECX, 20);
constexpr FieldCode AES = field_bit(0x1, 0, ECX, 25);
constexpr FieldCode OSXSAVE = field_bit(0x1, 0, ECX, 27);
constexpr FieldCode AVX = field_bit(0x1, 0, ECX, 28);
constexpr FieldCode F16C = field_bit(0x1, 0, ECX, 29);
constexpr FieldCode AVX2 = field_bit(0x7, 0, EBX, 5);
constexpr FieldCode XFeatureSupportedMaskLo = field_code(0xD, 0, EAX, 31, 0);
constexpr FieldCode SSE4A = field_bit(0x80000001, 0, ECX, 6);
constexpr FieldCode XOP = field_bit(0x80000001, 0, ECX, 11);
constexpr FieldCode FMA4 = field_bit(0x80000001, 0, ECX, 16);
}  // namespace code

static_assert(code::LFuncStd == 0x000003E0u);
static_assert(code::LFuncExt == 0x800003E0u);
static_assert(code::MMX == 0x00100C17u);
static_assert(code::SSE4_2 == 0x00100814u);
static_assert(code::PCLMULQDQ == 0x00100801u);
static_assert(code::FMA == 0x0010080Cu);
static_assert(code::AES == 0x00100819u);
static_assert(code::OSXSAVE == 0x0010081Bu);
static_assert(code::AVX == 0x0010081Cu);
static_assert(code::F16C == 0x0010081Du);
static_assert(code::AVX2 == 0x00700405u);
static_assert(code::XFeatureSupportedMaskLo == 0x00D003E0u);
static_assert(code::SSE4A == 0x80100806u);
static_assert(code::XOP == 0x8010080Bu);
static_assert(code::FMA4 == 0x80100810u);

// Bits of leaf 1 that the MMX and SSE levels climb, lowest level first.
namespace leaf1 {
struct LevelBit {
    Register reg;
    std::uint32_t mask;
};
// The register and mask of a one-bit field of leaf 1.
constexpr LevelBit level_bit(FieldCode code) {
    return {static_cast<Register>(field_register(code)), 1u << field_low_bit(code)};
}
constexpr std::uint32_t MMX_EDX = level_bit(code::MMX).mask;
constexpr LevelBit SseLadder[6] = {level_bit(code::SSE),    level_bit(code::SSE2),
                                   level_bit(code::SSE3),   level_bit(code::SSSE3),
                                   level_bit(code::SSE4_1), level_bit(code::SSE4_2)};
// The SSE level of leaf 1's registers: the ladder stops at its first gap.
constexpr int sse_level_of(const RegSet& leaf1_regs) {
    int level = 0;
    while (level < 6 && (leaf1_regs[SseLadder[level].reg] & SseLadder[level].mask) != 0) ++level;
    return level;
}
constexpr int mmx_level_of(const RegSet& leaf1_regs) {
    return (leaf1_regs[EDX] & MMX_EDX) != 0 ? 1 : 0;
}
}  // namespace leaf1

}  // namespace quorix

#endif
