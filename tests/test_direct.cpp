/*
 * Runs the direct query functions against a fake processor and checks both their answers and how
 * many CPUID instructions and XCR0 reads they cost. A test installs the fake, loads register
 * values per leaf, calls the functions and then compares the counters. The counters belong to the
 * installed fake and grow with each query, so tables of cases install a new one per case and
 * totals are compared at a fixed point in the sequence. The last test goes through a function with
 * C linkage to show that the interface works from C.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "fake_cpu.h"
#include "quorix_direct.h"

// Declared by hand with C linkage, so the signature must be kept in step with the C definition;
// the linker does not compare parameter types. The 6 in the array parameter is not enforced
// either, so callers must supply room for six values.
extern "C" int direct_from_c(char* vendor, char* brand, int32_t levels[6]);

using namespace quorix;

namespace {

// Feature flags of CPUID leaf 1, grouped by the register that reports them. The same bit number
// means different things in EDX and ECX, so a mask must go into the matching slot of the register
// set.
constexpr std::uint32_t EdxSse = 1u << 25, EdxSse2 = 1u << 26, EdxMmx = 1u << 23;
constexpr std::uint32_t EcxSse3 = 1u << 0, EcxSsse3 = 1u << 9, EcxSse41 = 1u << 19,
                        EcxSse42 = 1u << 20, EcxOsxsave = 1u << 27, EcxAvx = 1u << 28;

TEST(DirectVendor, WritesTwelveCharactersAndNul) {
    fake::install().set(0, fake::vendor_leaf(0xD, "AuthenticAMD"));
    char buf[16];
    // The filler makes stray writes visible: the name takes indexes 0 to 11, the terminator 12,
    // and index 13 must still hold the filler.
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(query_vendor(buf), 12);
    EXPECT_STREQ(buf, "AuthenticAMD");
    EXPECT_EQ(buf[13], 'x');
    EXPECT_EQ(fake::cpu().total(), 1);
}

TEST(DirectStrings, NullBufferExecutesNothing) {
    fake::Cpu& cpu = fake::install();
    EXPECT_EQ(query_vendor(nullptr), 0);
    EXPECT_EQ(query_brand(nullptr), 0);
    EXPECT_EQ(cpu.total(), 0);
}

TEST(DirectBrand, AbsentBelowLeaf0x80000004LeavesTheBufferUntouched) {
    // Brand text occupies leaves 0x80000002 to 0x80000004, so 0x80000003 is the closest value that
    // is still too small. The two values below 0x80000000 cover a processor that reports no
    // extended range at all.
    for (std::uint32_t largest : {0x80000003u, 0x80000000u, 0x7FFFFFFFu, 0u}) {
        fake::Cpu& cpu = fake::install();
        cpu.set(0x80000000, {largest, 0, 0, 0});
        fake::set_brand(cpu, "Should not be read");
        char buf[64];
        std::memset(buf, 'x', sizeof buf);
        EXPECT_EQ(query_brand(buf), 0) << std::hex << largest;
        for (char c : buf) ASSERT_EQ(c, 'x') << std::hex << largest;
        // The one execution is the question for the largest extended leaf; the brand leaves are
        // loaded in the fake but must not be run.
        EXPECT_EQ(cpu.total(), 1);
    }
}

TEST(DirectBrand, KeepsLeadingBlanksAndTerminates) {
    fake::Cpu& cpu = fake::install();
    cpu.set(0x80000000, {0x80000004, 0, 0, 0});
    // The text is longer than the 48 characters that three leaves of 16 bytes can hold, so the
    // result is its first 48 with no padding, and the terminator lands at index 48. The four
    // executions are the range check plus those three leaves.
    fake::set_brand(cpu, "      Intel(R) Core(TM)2 CPU          6600  @ 2.40GHz");
    char buf[64];
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(query_brand(buf), 48);
    EXPECT_EQ(std::string(buf), std::string("      Intel(R) Core(TM)2 CPU          6600  @ 2.40GHz").substr(0, 48));
    EXPECT_EQ(buf[48], '\0');
    EXPECT_EQ(buf[49], 'x');
    EXPECT_EQ(cpu.total(), 4);
}

// The two register values are what leaf 1 returns; mmx and sse are the levels expected from them,
// the same for the return value and the output parameter.
struct LevelCase {
    const char* what;
    std::uint32_t ecx, edx;
    std::int32_t mmx, sse;
};

// The SSE level is the number of consecutive flags present from the bottom: SSE, SSE2, SSE3,
// SSSE3, SSE4.1, SSE4.2. With SSSE3 absent, the set SSE4.x flags are ignored and the level stays
// 3. MMX is judged separately and does not affect it.
TEST(DirectLevels, MmxAndSseLadderStopsAtTheFirstGap) {
    const LevelCase cases[] = {
        {"nothing", 0, 0, 0, 0},
        {"MMX only", 0, EdxMmx, 1, 0},
        {"SSE missing, everything above set", EcxSse3 | EcxSsse3 | EcxSse41 | EcxSse42, EdxSse2, 0, 0},
        {"SSE", 0, EdxSse, 0, 1},
        {"SSE2", 0, EdxSse | EdxSse2, 0, 2},
        {"SSSE3 missing below SSE4.x", EcxSse3 | EcxSse41 | EcxSse42, EdxSse | EdxSse2, 0, 3},
        {"SSSE3", EcxSse3 | EcxSsse3, EdxSse | EdxSse2 | EdxMmx, 1, 4},
        {"SSE4.1", EcxSse3 | EcxSsse3 | EcxSse41, EdxSse | EdxSse2, 0, 5},
        {"SSE4.2", EcxSse3 | EcxSsse3 | EcxSse41 | EcxSse42, EdxSse | EdxSse2, 0, 6},
    };
    for (const auto& c : cases) {
        fake::Cpu& cpu = fake::install();
        cpu.set(1, {0, 0, c.ecx, c.edx});
        // Starting from -1, which is not a valid level, proves that the output is written even
        // when the level is 0.
        std::int32_t hw = -1;
        EXPECT_EQ(mmx_level(&hw), c.mmx) << c.what;
        EXPECT_EQ(hw, c.mmx) << c.what;
        EXPECT_EQ(mmx_level(nullptr), c.mmx) << c.what;
        hw = -1;
        EXPECT_EQ(sse_level(&hw), c.sse) << c.what;
        EXPECT_EQ(hw, c.sse) << c.what;
        EXPECT_EQ(sse_level(nullptr), c.sse) << c.what;
        // Four calls, two of them with a null output, cost one execution of leaf 1 apiece. Equal
        // totals show that no other leaf is consulted.
        EXPECT_EQ(cpu.total(), 4) << c.what;
        EXPECT_EQ(cpu.count(1), 4) << c.what;
    }
}

// One simulated machine and its expected outcome. usable is the return value, which needs
// operating system support; hw is the output parameter, which reports the hardware alone, so it
// can be 2 while usable is 0.
struct AvxCase {
    const char* what;
    std::uint32_t largest, leaf1_ecx, leaf7_ebx, leafd_eax;
    std::uint64_t xcr0;
    std::int32_t usable, hw;
    int executions;  // CPUID executions of one avx_level call
    int xcr0_reads;
};

// Execution counts follow the leaves needed: 0 and 1 first, 7 for AVX2, 0xD for the mask of
// supported state. Without AVX, leaf 7 is skipped, giving 3; without OSXSAVE, leaf 0xD is skipped,
// also 3. XCR0 is read only when OSXSAVE is set and the mask has bits 1 and 2; both bits must then
// be set in XCR0 as well, and extra ones such as in 0x207 do no harm.
TEST(DirectAvx, HardwareLevelAndOperatingSystemSupport) {
    const std::uint32_t avx2 = 1u << 5;
    const AvxCase cases[] = {
        {"no AVX, AVX2 alone does not count", 0xD, EcxOsxsave, avx2, 7, 7, 0, 0, 3, 1},
        {"AVX, no OSXSAVE", 0xD, EcxAvx, 0, 7, 7, 0, 1, 3, 0},
        {"AVX2, no OSXSAVE", 0xD, EcxAvx, avx2, 7, 7, 0, 2, 3, 0},
        {"mask without bit 2", 0xD, EcxAvx | EcxOsxsave, avx2, 3, 7, 0, 2, 4, 0},
        {"mask without bit 1", 0xD, EcxAvx | EcxOsxsave, avx2, 5, 7, 0, 2, 4, 0},
        {"mask 7, XCR0 enables it", 0xD, EcxAvx | EcxOsxsave, avx2, 7, 7, 2, 2, 4, 1},
        {"AVX only, enabled", 0xD, EcxAvx | EcxOsxsave, 0, 7, 0x207, 1, 1, 4, 1},
        {"OS left AVX state disabled in XCR0", 0xD, EcxAvx | EcxOsxsave, avx2, 7, 3, 0, 2, 4, 1},
        {"OS left SSE state disabled in XCR0", 0xD, EcxAvx | EcxOsxsave, avx2, 7, 5, 0, 2, 4, 1},
        // Leaves 7 and 0xD above the largest leaf read as zeros, whatever the
        // processor answers for them.
        {"largest leaf 6", 6, EcxAvx | EcxOsxsave, avx2, 7, 7, 0, 1, 2, 0},
    };
    for (const auto& c : cases) {
        fake::Cpu& cpu = fake::install();
        cpu.set(0, {c.largest, 0, 0, 0}).set(1, {0, 0, c.leaf1_ecx, 0});
        cpu.set(7, {0, c.leaf7_ebx, 0, 0}).set(0xD, {c.leafd_eax, 0, 0, 0});
        cpu.xcr0 = c.xcr0;
        std::int32_t hw = -1;
        EXPECT_EQ(avx_level(&hw), c.usable) << c.what;
        EXPECT_EQ(hw, c.hw) << c.what;
        EXPECT_EQ(cpu.total(), c.executions) << c.what;
        EXPECT_EQ(cpu.xcr0_reads, c.xcr0_reads) << c.what;
        // The null-output call comes after the counter checks because it runs its own queries and
        // would raise the totals.
        EXPECT_EQ(avx_level(nullptr), c.usable) << c.what;
    }
}

TEST(DirectField, ExecutesTheNamedLeafAndSubleafOnce) {
    fake::Cpu& cpu = fake::install();
    cpu.set(0, {0xD, 0, 0, 0}).set(0x80000000, {0x80000008, 0, 0, 0}).set(0xD, 62, {0x80, 0x340, 0, 0});
    EXPECT_EQ(query_field(0x000003E0u), 0xDu);
    EXPECT_EQ(query_field(0x800003E0u), 0x80000008u);
    EXPECT_EQ(query_field(0x00D3E3E0u), 0x80u);  // LwpSaveStateSize
    EXPECT_EQ(query_field(0x00D3E7E0u), 0x340u);
    EXPECT_EQ(cpu.count(0xD, 62), 2);
    // The total goes from 4 to 5, so a field query runs its leaf without first asking for the
    // largest one, and an unanswered leaf yields 0.
    EXPECT_EQ(query_field(code::XOP), 0u);  // a leaf the processor does not answer
    EXPECT_EQ(cpu.total(), 5);
}

TEST(DirectFromC, EveryFunctionIsCallableFromC) {
    fake::Cpu& cpu = fake::install();
    cpu.set(0, fake::vendor_leaf(1, "GenuineIntel")).set(1, {0, 0, EcxSse3, EdxMmx | EdxSse | EdxSse2});
    cpu.set(0x80000000, {0x80000004, 0, 0, 0});
    fake::set_brand(cpu, "Intel(R) Pentium(R) 4 CPU 3.00GHz");
    // The buffers have exactly the room required: 12 characters and 48 characters, plus one
    // terminator apiece.
    char vendor[13], brand[49];
    int32_t levels[6];
    EXPECT_EQ(direct_from_c(vendor, brand, levels), 1000 + 12 + 48);
    EXPECT_STREQ(vendor, "GenuineIntel");
    EXPECT_EQ(std::string(brand).substr(0, 9), "Intel(R) ");
    // Leaf 1 reports MMX and the first three SSE steps but no AVX, hence the values 1, 3 and 0,
    // each appearing twice. The 48 in the sum above holds although the brand text itself is
    // shorter.
    const int32_t expected[6] = {1, 1, 3, 3, 0, 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(levels[i], expected[i]) << i;
}

}  // namespace
