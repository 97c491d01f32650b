/*
 * Checks how a snapshot rates MMX, SSE and AVX, once as hardware levels and once as levels a
 * program can use. A table describes processors by their feature bits, state masks and probe
 * behaviour; refresh_on turns a row into a fake processor and refreshes a snapshot on it, and the
 * tests compare the levels and the fake's probe counters. The fake stays installed after the
 * refresh, so later Detect calls on a live snapshot probe that same processor.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_cpu.h"
#include "quorix.h"

using namespace quorix;

namespace {

// EMMS is not probed in 64-bit builds and the usable MMX level is 0 there, so the expectations for
// it depend on this.
constexpr bool Is64 = sizeof(void*) == 8;
constexpr std::uint32_t EdxMmx = 1u << 23, EdxSse = 1u << 25, EdxSse2 = 1u << 26;
// ECX bits of leaf 1, where the EDX bits above come from too. OSXSAVE says that the system has
// turned on XSAVE; without it XGETBV, which reads XCR0, is an invalid instruction.
constexpr std::uint32_t EcxSse3 = 1u << 0, EcxSsse3 = 1u << 9, EcxSse41 = 1u << 19,
                        EcxSse42 = 1u << 20, EcxOsxsave = 1u << 27, EcxAvx = 1u << 28;
constexpr std::uint32_t EbxAvx2 = 1u << 5;

// The tables fill this by position, so the order of the fields matters: a new field goes last, or
// every row changes its meaning. Fields a row leaves out take the defaults here.
struct Processor {
    std::uint32_t largest = 0xD;
    // leafd_eax is the mask of states the processor supports, as opposed to xcr0, the states the
    // system has enabled. In both, bit 1 is SSE and bit 2 AVX, so 7 includes AVX and 3 does not.
    std::uint32_t ecx = 0, edx = 0, leaf7_ebx = 0, leafd_eax = 0;
    std::uint64_t xcr0 = 0;
    bool emms_faults = false, xorps_faults = false;
    // The word the SSE probe finds after its store. Zero counts as success; a non-zero word makes
    // the usable level 0, like a fault.
    std::uint32_t xorps_word = 0;
};

// Each call installs a new fake, so the probe counters start at zero and show this refresh alone.
QUORIX refresh_on(const Processor& p) {
    fake::Cpu& cpu = fake::install();
    cpu.set(0, {p.largest, 0, 0, 0}).set(1, {0, 0, p.ecx, p.edx}).set(7, {0, p.leaf7_ebx, 0, 0});
    cpu.set(0xD, {p.leafd_eax, 0, 0, 0});
    cpu.xcr0 = p.xcr0;
    cpu.emms_faults = p.emms_faults;
    cpu.xorps_faults = p.xorps_faults;
    cpu.xorps_word = p.xorps_word;
    QUORIX q;
    q.Refresh();
    return q;
}

// The hw_ levels follow from the feature bits; the others also need the probe to succeed or, for
// AVX, the system to have enabled the state.
struct Levels {
    int mmx, hw_mmx, sse, hw_sse, avx, hw_avx;
};

struct LevelCase {
    const char* what;
    Processor cpu;
    Levels want;  // the usable MMX level of a 64-bit build is always 0
};

constexpr std::uint32_t AllSseEcx = EcxSse3 | EcxSsse3 | EcxSse41 | EcxSse42;
constexpr std::uint32_t AllSseEdx = EdxMmx | EdxSse | EdxSse2;
constexpr std::uint32_t Avx = EcxAvx | EcxOsxsave;

// Levels are ladders that stop at the first missing step: SSE3, SSE4.1 and SSE4.2 without SSSE3
// rate 3, not 6. Usable AVX needs OSXSAVE and bits 1 and 2 in both the leaf 0xD mask and XCR0, so
// a 3 in either one gives 0 while the hardware level stays 2. With 6 as the largest leaf, leaf 7
// is not consulted and AVX2 goes unseen, hence hardware level 1.
const LevelCase Cases[] = {
    {"nothing", {}, {0, 0, 0, 0, 0, 0}},
    {"MMX and SSE2", {0xD, 0, EdxMmx | EdxSse | EdxSse2}, {1, 1, 2, 2, 0, 0}},
    {"SSE4.x without SSSE3 rates SSE3", {0xD, EcxSse3 | EcxSse41 | EcxSse42, EdxSse | EdxSse2}, {0, 0, 3, 3, 0, 0}},
    {"SSE2 without SSE rates 0", {0xD, AllSseEcx, EdxSse2}, {0, 0, 0, 0, 0, 0}},
    {"all SSE", {0xD, AllSseEcx, AllSseEdx}, {1, 1, 6, 6, 0, 0}},
    {"MMX probe faults", {0xD, 0, AllSseEdx, 0, 0, 0, true}, {0, 1, 2, 2, 0, 0}},
    {"SSE probe faults", {0xD, AllSseEcx, AllSseEdx, 0, 0, 0, false, true}, {1, 1, 0, 6, 0, 0}},
    {"SSE store did not happen", {0xD, AllSseEcx, AllSseEdx, 0, 0, 0, false, false, 0xFFFFFFFF}, {1, 1, 0, 6, 0, 0}},
    {"AVX2 enabled everywhere", {0xD, AllSseEcx | Avx, AllSseEdx, EbxAvx2, 7, 7}, {1, 1, 6, 6, 2, 2}},
    {"AVX2 without AVX rates 0", {0xD, EcxOsxsave, 0, EbxAvx2, 7, 7}, {0, 0, 0, 0, 0, 0}},
    {"AVX and AVX2, no OSXSAVE", {0xD, EcxAvx, 0, EbxAvx2, 7, 7}, {0, 0, 0, 0, 0, 2}},
    {"mask with bit 1, not bit 2", {0xD, Avx, 0, EbxAvx2, 3, 7}, {0, 0, 0, 0, 0, 2}},
    {"largest leaf 6: no leaf 7, no leaf 0xD", {6, Avx, 0, EbxAvx2, 7, 7}, {0, 0, 0, 0, 0, 1}},
    {"OS left the AVX state off in XCR0", {0xD, Avx, 0, EbxAvx2, 7, 3}, {0, 0, 0, 0, 0, 2}},
    {"XCR0 enables AVX, the mask does not", {0xD, Avx, 0, EbxAvx2, 3, 7}, {0, 0, 0, 0, 0, 2}},
};

TEST(SimdLevels, HardwareAndUsableLevels) {
    for (const LevelCase& c : Cases) {
        const QUORIX q = refresh_on(c.cpu);
        EXPECT_EQ(q.MMX(), Is64 ? 0 : c.want.mmx) << c.what;
        EXPECT_EQ(q.HwMMX(), c.want.hw_mmx) << c.what;
        EXPECT_EQ(q.SSE(), c.want.sse) << c.what;
        EXPECT_EQ(q.HwSSE(), c.want.hw_sse) << c.what;
        EXPECT_EQ(q.AVX(), c.want.avx) << c.what;
        EXPECT_EQ(q.HwAVX(), c.want.hw_avx) << c.what;
    }
}

TEST(SimdLevels, ProbesRunAsTheyShould) {
    // The SSE probe runs even at hardware level 0; EMMS only with MMX, only in
    // 32-bit code. A refresh reads XCR0 once whenever OSXSAVE allows it (the
    // instruction sets need it even where leaf 0xD rules AVX out), and never
    // without OSXSAVE.
    refresh_on({});
    EXPECT_EQ(fake::cpu().xorps_probes, 1);
    EXPECT_EQ(fake::cpu().emms_probes, 0);
    EXPECT_EQ(fake::cpu().xcr0_reads, 0);
    // Mask and XCR0 would both allow AVX here, so the missing OSXSAVE bit alone has to prevent the
    // read.
    refresh_on({0xD, EcxAvx, EdxMmx, 0, 7, 7});
    EXPECT_EQ(fake::cpu().xcr0_reads, 0);
    refresh_on({0xD, Avx, EdxMmx, 0, 3, 7});
    EXPECT_EQ(fake::cpu().emms_probes, Is64 ? 0 : 1);
    EXPECT_EQ(fake::cpu().xcr0_reads, 1);
    // DetectAVX reads the XCR0 of the refresh: no instruction of its own.
    const QUORIX q = refresh_on({0xD, Avx, EdxMmx, 0, 7, 7});
    EXPECT_EQ(q.DetectAVX(nullptr), 1);
    EXPECT_EQ(fake::cpu().xcr0_reads, 1);
}

TEST(SimdLevels, DetectWithoutPointerReturnsTheUsableLevel) {
    const QUORIX q = refresh_on({0xD, AllSseEcx | Avx, AllSseEdx, EbxAvx2, 7, 7});
    // Taken after the refresh, which has already probed once, so the difference below is
    // DetectSSE's own probe.
    const int probes = fake::cpu().xorps_probes;
    EXPECT_EQ(q.DetectSSE(nullptr), 6);
    EXPECT_EQ(fake::cpu().xorps_probes, probes + 1);
    EXPECT_EQ(q.DetectAVX(nullptr), 2);
    EXPECT_EQ(q.DetectMMX(nullptr), Is64 ? 0 : 1);
}

// A snapshot filled from a recording answers its recorded probes, whatever
// the processor it runs on would; a live one probes that processor.
TEST(SimdLevels, DetectAnswersTheProbesOfTheSnapshotsProcessor) {
    // Both probes fault on this processor, so each usable level is 0 while the hardware levels
    // stay 6 and 1.
    const QUORIX live = refresh_on({0xD, AllSseEcx, AllSseEdx | EdxMmx, 0, 0, 0, true, true});
    EXPECT_EQ(live.SSE(), 0);
    // Copies up to RecordCount() and not InfoCount(), so that records beyond the scan go along.
    std::vector<InfoRecord> records(live.Info, live.Info + live.RecordCount());
    QUORIX recorded;
    recorded.RefreshFrom(records.data(), static_cast<std::int32_t>(records.size()));
    // The rebuilt snapshot rates SSE by its records, although the processor still installed would
    // fault on the probe.
    EXPECT_EQ(recorded.SSE(), 6);
    const int xorps = fake::cpu().xorps_probes;
    const int emms = fake::cpu().emms_probes;
    // Starts at -1, a value no level has, so the check shows that DetectSSE wrote the hardware
    // level.
    std::int32_t hw = -1;
    EXPECT_EQ(recorded.DetectSSE(&hw), 6);
    EXPECT_EQ(hw, 6);
    EXPECT_EQ(recorded.DetectMMX(&hw), Is64 ? 0 : 1);
    EXPECT_EQ(hw, 1);
    EXPECT_EQ(fake::cpu().xorps_probes, xorps);
    EXPECT_EQ(fake::cpu().emms_probes, emms);
    EXPECT_EQ(live.DetectSSE(nullptr), 0);  // the faulting probe, afresh
    EXPECT_EQ(fake::cpu().xorps_probes, xorps + 1);
    EXPECT_EQ(live.DetectMMX(nullptr), 0);
}

TEST(SimdLevels, LevelNames) {
    // The level is the index into the text table, so the order must match the numbers the levels
    // use: 6 is SSE4.2.
    const char* const sse[] = {"None", "SSE", "SSE2", "SSE3", "SSSE3", "SSE4.1", "SSE4.2"};
    for (int i = 0; i < 7; ++i) EXPECT_STREQ(SseLevelText[i], sse[i]);
    const char* const avx[] = {"None", "AVX", "AVX2"};
    for (int i = 0; i < 3; ++i) EXPECT_STREQ(AvxLevelText[i], avx[i]);
}

}  // namespace
