/*
 * Pins down the 32-bit field code, which packs leaf, sub-leaf, register, width and lowest bit into
 * one number, and the leaf queries that fill the registers such a code is applied to. Extraction
 * tests work on fixed register values, while the query tests use a fake processor and count its
 * executions. Expected codes are mostly written as literals, so a change of the bit layout shows
 * up here.
 */
#include <gtest/gtest.h>

#include "fake_cpu.h"
#include "field_code.h"

using namespace quorix;

namespace {

struct ExtractCase {
    const char* what;
    FieldCode code;
    RegSet regs;
    std::uint32_t value;
};

TEST(FieldCode, ExtractsByRegisterLowestBitAndWidth) {
    // Order is EAX, EBX, ECX, EDX. The extraction shifts right by the lowest bit and then masks,
    // so a field running past bit 31 is cut short: ECX 0xC0000000 shifted by 30 leaves 3, even
    // with a 4-bit mask.
    const RegSet r{0x80000008u, 0x12345678u, 0xC0000000u, 0xFFFFFFFFu};
    const ExtractCase cases[] = {
        {"whole EAX of leaf 0", 0x000003E0u, r, 0x80000008u},
        {"whole EAX of leaf 0x80000000: leaf bits play no part", 0x800003E0u, r, 0x80000008u},
        {"width 1, bit 3 of EAX", field_bit(0, 0, EAX, 3), r, 1},
        {"width 1, bit 0 of EAX", field_bit(0, 0, EAX, 0), r, 0},
        {"width 32 via the layout", 0x000007E0u, r, 0x12345678u},
        {"nibble 7:4 of EBX", field_code(1, 0, EBX, 7, 4), r, 0x7},
        {"lowest bit 30, width 4 reads bits 31..30 only", (1u << 11) | (3u << 5) | 30u, r, 0x3},
        {"lowest bit 31, width 32 reads bit 31 only", (3u << 10) | (31u << 5) | 31u, r, 1},
        {"EDX byte 31:24", field_code(1, 0, EDX, 31, 24), r, 0xFF},
    };
    for (const auto& c : cases) EXPECT_EQ(extract_field(&c.regs, c.code), c.value) << c.what;
}

TEST(FieldCode, MasksAndDecoding) {
    // Masks are not shifted into place: bit 28 gives 1. Width is stored minus one so that 32 fits
    // in five bits, and a full-width mask cannot come from shifting a 32-bit 1 by 32, which C++
    // leaves undefined.
    EXPECT_EQ(field_mask(0x000003E0u), 0xFFFFFFFFu);
    EXPECT_EQ(field_mask(0x0010081Cu), 1u);
    EXPECT_EQ(field_width(0x0010002Cu), 2u);
    EXPECT_EQ(field_leaf(0x8010080Bu), 0x80000001u);
    EXPECT_EQ(field_subleaf(0x00D3E3E0u), 62u);
    EXPECT_EQ(field_register(code::AVX2), 1u);
    EXPECT_EQ(field_low_bit(code::AVX2), 5u);
    EXPECT_EQ(field_code(0xD, 62, EAX, 31, 0), 0x00D3E3E0u);
    EXPECT_EQ(field_code(0x8000001E, 0, ECX, 10, 8), 0x81E00848u);
}

TEST(FieldCode, KeysAliasOutsideTheNameableRange) {
    EXPECT_EQ(field_key(0xD, 62), 0x00D3E3E0u & 0xFFFFF000u);
    EXPECT_TRUE(field_belongs(0x00D3E3E0u, 0xD, 62));
    EXPECT_FALSE(field_belongs(0x00D003E0u, 0xD, 62));
    // A key keeps leaf bits 31:28 and 7:0 and eight bits of sub-leaf. Leaf 0x100 therefore
    // collides with 0, and sub-leaf 256 with 0.
    EXPECT_EQ(field_key(0x100, 0), field_key(0, 0));
    EXPECT_EQ(field_key(1, 256), field_key(1, 0));
    EXPECT_EQ(field_key(0x4000000B, 0), 0x40B00000u);
    EXPECT_EQ(field_key(0x0FFFFF01, 0), field_key(1, 0));
}

TEST(LeafQuery, ExecutesOnceWithTheSubleafLoaded) {
    fake::Cpu& cpu = fake::install();
    cpu.set(0, 0, fake::vendor_leaf(0xD, "GenuineIntel")).set(4, 3, {1, 2, 3, 4});
    // The nines would remain visible if a query left a register unwritten, including the case
    // below where zeros are expected.
    RegSet out{9, 9, 9, 9};
    query_leaf(&out, 4, 3);
    EXPECT_EQ(out, (RegSet{1, 2, 3, 4}));
    query_leaf0(&out, 0);
    EXPECT_EQ(out[EAX], 0xDu);
    EXPECT_EQ(out[EBX], 0x756E6547u);  // "Genu"
    EXPECT_EQ(out[EDX], 0x49656E69u);  // "ineI"
    EXPECT_EQ(out[ECX], 0x6C65746Eu);  // "ntel"
    query_leaf(&out, 7, 1);  // not in the table: zeros
    EXPECT_EQ(out, RegSet{});
    EXPECT_EQ(cpu.total(), 3);
    EXPECT_EQ(cpu.count(4, 3), 1);
    EXPECT_EQ(cpu.count(0, 0), 1);
}

TEST(LeafQuery, NullOutExecutesNothing) {
    fake::Cpu& cpu = fake::install();
    query_leaf(nullptr, 1, 0);
    query_leaf0(nullptr, 0x80000000u);
    EXPECT_EQ(cpu.total(), 0);
}

}  // namespace
