// The quorix program's writers on processors that no model shows: the
// summary's reasons, the JSON's escaping, and the CPUID executions of the
// summary and the checks on the live processor.
#include <gtest/gtest.h>

#include <initializer_list>
#include <set>
#include <string>

#include "fake_cpu.h"
#include "line_block.h"
#include "live_leaves.h"
#include "quorix.h"
#include "snapshot_view.h"
#include "summary.h"

using namespace quorix;

namespace {

void append(void* context, const char* bytes, std::size_t size) {
    static_cast<std::string*>(context)->append(bytes, size);
}

constexpr std::uint32_t bits(std::initializer_list<unsigned> numbers) {
    std::uint32_t word = 0;
    for (unsigned n : numbers) word |= 1u << n;
    return word;
}

// Leaf 1 ECX: SSE3, PCLMULQDQ, SSSE3, FMA, CX16, SSE4.1, SSE4.2, MOVBE,
// POPCNT, AES, OSXSAVE, AVX, F16C; EDX: FPU, CX8, CMOV, MMX, FXSR, SSE, SSE2.
constexpr std::uint32_t Leaf1Ecx = bits({0, 1, 9, 12, 13, 19, 20, 22, 23, 25, 27, 28, 29});
constexpr std::uint32_t Leaf1Edx = bits({0, 8, 15, 23, 24, 25, 26});
// Leaf 7: BMI1, AVX2, BMI2, AVX512F/DQ/CD/BW/VL; EDX AMX-BF16, -TILE, -INT8.
constexpr std::uint32_t Leaf7Ebx = (1u << 3) | (1u << 5) | (1u << 8) | (1u << 16) | (1u << 17) |
                                   (1u << 28) | (1u << 30) | (1u << 31);
constexpr std::uint32_t Leaf7Edx = (1u << 22) | (1u << 24) | (1u << 25);

// A server processor whose system enables AVX but neither AVX-512 nor the
// tiles, with AVX10.1 and a brand that the summary and JSON must escape.
fake::Cpu& server(std::uint64_t xcr0, bool tiles_grantable = true) {
    fake::Cpu& cpu = fake::install();
    cpu.set(0, fake::vendor_leaf(0x24, "GenuineIntel"));
    cpu.set(1, {0x000A06D1, 0, Leaf1Ecx, Leaf1Edx});
    cpu.set(7, 0, {1, Leaf7Ebx, 0, Leaf7Edx});
    cpu.set(7, 1, {0, 0, 0, 1u << 19});
    cpu.set(0xD, 0, {0x000602E7, 0, 0, 0});
    cpu.set(0x24, 0, {0, 0x00070001, 0, 0});
    cpu.set(0x80000000, {0x80000008, 0, 0, 0});
    cpu.set(0x80000001, {0, 0, 0x21, 1u << 29});
    fake::set_brand(cpu, "  Xeon \"6\" \\ \x01 \xE9");
    cpu.xcr0 = xcr0;
    cpu.tile_grantable = tiles_grantable;
    return cpu;
}

std::string summary_of_live() {
    std::string text;
    LineBlock out(Sink{append, &text});
    LiveLeaves live;
    WriteSummary(out, live);
    out.flush();
    return text;
}

TEST(Writers, SummaryNamesWhatTheSystemRefusesAndWhy) {
    server(0x7);
    const std::string text = summary_of_live();
    EXPECT_EQ(text,
              "vendor:    GenuineIntel\n"
              // Escaped: a dump's strings reach no terminal raw.
              "brand:     Xeon \"6\" \\\\ \\x01 \\xE9\n"
              "family:    6, model 173, stepping 1\n"
              "x86-64:    x86-64-v3 (hardware x86-64-v4: XCR0 lacks bits 5, 6, 7 of the AVX-512 state)\n"
              "general:   sse sse2 sse3 ssse3 sse4.1 sse4.2 popcnt aes pclmul bmi bmi2 lzcnt movbe\n"
              "AVX:       avx avx2 fma f16c\n"
              "AVX-512:   -\n"
              "           not usable: avx512f avx512dq avx512cd avx512bw avx512vl (XCR0 lacks bits 5, 6, 7 of the AVX-512 state)\n"
              "AVX10:     -\n"
              "           not usable: version 1 (XCR0 lacks bits 5, 6, 7 of the AVX-512 state)\n"
              "AMX:       -\n"
              "           not usable: amx-bf16 amx-tile amx-int8 (XCR0 lacks bits 17, 18 of the AMX state)\n"
              "APX:       -\n");

    server(0x600E7, false);
    const std::string refused = summary_of_live();
    EXPECT_NE(refused.find("AVX-512:   avx512f avx512dq avx512cd avx512bw avx512vl\n"), std::string::npos);
    EXPECT_NE(refused.find("AVX10:     version 1\n"), std::string::npos);
    EXPECT_NE(refused.find("not usable: amx-bf16 amx-tile amx-int8 (the kernel does not grant the tile data"),
              std::string::npos);
    server(0x600E7, true);
    EXPECT_NE(summary_of_live().find("AMX:       amx-bf16 amx-tile amx-int8\n"), std::string::npos);
}

// The summary reads only the leaves it shows, each once; a check only the
// leaves of its names.
TEST(Writers, SummaryAndChecksExecuteOnlyWhatTheyRead) {
    fake::Cpu& cpu = server(0x7);
    summary_of_live();
    std::set<std::pair<std::uint32_t, std::uint32_t>> executed(cpu.order.begin(), cpu.order.end());
    const std::set<std::pair<std::uint32_t, std::uint32_t>> needed = {
        {0, 0}, {1, 0}, {7, 0}, {7, 1}, {0xD, 0}, {0x24, 0}, {0x80000000, 0}, {0x80000001, 0},
        {0x80000002, 0}, {0x80000003, 0}, {0x80000004, 0}};
    EXPECT_EQ(executed, needed);
    EXPECT_EQ(cpu.total(), static_cast<int>(needed.size()));
    EXPECT_EQ(cpu.xcr0_reads, 1);

    struct Check {
        const char* names[2];
        int count;
        bool usable;
        int executions;
    };
    const Check checks[] = {
        {{"sse4.2"}, 1, true, 2},                 // 0, 1
        {{"avx2", "fma"}, 2, true, 4},            // 0, 7, 1, 0xD
        {{"x86-64-v3"}, 1, true, 6},              // 0, 1, 0x80000000, 0x80000001, 7, 0xD
        {{"x86-64-v4"}, 1, false, 6},
        {{"amx-tile", "sse2"}, 2, false, 4},      // 0, 7, 1, 0xD: refused, so sse2 is never asked
    };
    for (const Check& c : checks) {
        fake::Cpu& fresh = server(0x7);
        LiveLeaves live;
        EXPECT_EQ(AllUsable(live, c.names, c.count), c.usable) << c.names[0];
        EXPECT_EQ(fresh.total(), c.executions) << c.names[0];
    }
    EXPECT_TRUE(known_check_name("x86-64-v2"));
    EXPECT_TRUE(known_check_name("amx-complex"));
    EXPECT_FALSE(known_check_name("x86-64-v5"));
    EXPECT_FALSE(known_check_name("AVX2"));
}

TEST(Writers, JsonEscapesWhatTheProcessorSays) {
    server(0x7);
    QUORIX q;
    q.Refresh();
    std::string text;
    {
        LineBlock out(Sink{append, &text});
        WriteJson(out, q);
    }
    EXPECT_NE(text.find("\"brand\": \"Xeon \\\"6\\\" \\\\ \\u0001 \\u00E9\",\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"level\": {\"hardware\": 4, \"usable\": 3},\n"), std::string::npos);
    EXPECT_NE(text.find("\"avx10\": {\"hardware\": 1, \"usable\": 0},\n"), std::string::npos);
    EXPECT_NE(text.find("\"avx512f\": {\"hardware\": true, \"usable\": false}"), std::string::npos);
    EXPECT_NE(text.find("{\"leaf\": 2147483649, \"subleaf\": 0, \"eax\": 0, \"ebx\": 0, \"ecx\": 33, "
                        "\"edx\": 536870912}"),
              std::string::npos);
    for (const IsaSet& set : IsaSets)
        EXPECT_NE(text.find(std::string("\"") + set.name + "\": {\"hardware\": "), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 7), "\n  ]\n}\n");
}

}  // namespace
