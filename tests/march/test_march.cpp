// The best -march rule on recorded real processors (tests/dumps), also with
// an XCR0 that withholds states the processor has, and the rule's promise
// for every recorded processor, name and GCC version: the answer is a name
// that version knows and whose sets the processor may use.
#include <gtest/gtest.h>

#include <cstring>

#include <string>
#include <vector>

#include "dump_file.h"
#include "fake_cpu.h"
#include "march.h"
#include "march32.h"
#include "quorix.h"
#include "quorix_direct.h"
#include "recorded_fixtures.h"
#include "snapshot_view.h"

using namespace quorix;

namespace {

using march_fixtures::fixtures;
using march_fixtures::FixtureDir;

QUORIX snapshot;

// The snapshot of a fixture; with an XCR0 given, that XCR0 instead of the
// one its leaf 0xD implies.
bool load(const std::string& file, bool has_xcr0 = false, std::uint64_t xcr0 = 0) {
    return march_fixtures::load_into(snapshot, file, has_xcr0, xcr0);
}

std::string answer(const char* microarchitecture, Version gcc) {
    const char* name = best_march_for(snapshot, microarchitecture, gcc);
    return name != nullptr ? name : "(none)";
}

const char* const SapphireRapids = "GenuineIntel00806F8_SapphireRapids_05_CPUID.txt";
const char* const Genoa = "AuthenticAMD0A10F11_K19_Genoa_01_CPUID.txt";

struct Case {
    const char* file;
    const char* microarchitecture;
    Version gcc;
    const char* expected;
};

TEST(BestMarch, RecordedProcessorsGetTheirOwnNameOrTheWidestUsableOfTheirLine) {
    const Case cases[] = {
        // Protection keys off (OSPKE 0), no SGX, and GCC 12's VP2INTERSECT:
        // none of them is emitted unasked.
        {SapphireRapids, "sapphirerapids", 12, "sapphirerapids"},
        {SapphireRapids, "sapphirerapids", 15, "sapphirerapids"},
        // GCC 12.1 does not know znver4 (12.3 does), and znver3 has no
        // AVX-512, which x86-64-v4 lets GCC use.
        {Genoa, "znver4", 12, "x86-64-v4"},
        {Genoa, "znver4", 13, "znver4"},
        {"AuthenticAMD0B00F21_K20_Turin_01_CPUID.txt", "znver5", 13, "znver4"},
        // znver5 is counted from GCC 14.2.
        {"AuthenticAMD0B00F21_K20_Turin_01_CPUID.txt", "znver5", 14, "znver4"},
        {"AuthenticAMD0B00F21_K20_Turin_01_CPUID.txt", "znver5", Version{14, 2}, "znver5"},
        {"GenuineIntel0090672_AlderLake_03_CPUID.txt", "alderlake", 12, "alderlake"},
        {"GenuineIntel00A06A4_MeteorLake_07_CPUID.txt", "meteorlake", 12, "alderlake"},
        {"GenuineIntel00A06A4_MeteorLake_07_CPUID.txt", "meteorlake", 13, "meteorlake"},
        // Granite Rapids needs AVX10.1 from GCC 14, which this one has.
        {"GenuineIntel00A06D1_GraniteRapids_03_CPUID.txt", "graniterapids", 12, "sapphirerapids"},
        {"GenuineIntel00A06D1_GraniteRapids_03_CPUID.txt", "graniterapids", 14, "graniterapids"},
        {"GenuineIntel0050654_SkylakeX_CPUID.txt", "skylake-avx512", 12, "skylake-avx512"},
        // GCC 15 no longer knows the Xeon Phi: the highest level instead.
        {"GenuineIntel0050670_KnightsLanding_CPUID.txt", "knl", 14, "knl"},
        {"GenuineIntel0050670_KnightsLanding_CPUID.txt", "knl", 15, "x86-64-v3"},
        // A name for every GCC of the table: one that each knows.
        {"GenuineIntel0050670_KnightsLanding_CPUID.txt", "knl", MarchEveryGcc, "x86-64-v3"},
        {SapphireRapids, "sapphirerapids", MarchEveryGcc, "sapphirerapids"},
        {"AuthenticAMD0B00F21_K20_Turin_01_CPUID.txt", "znver5", MarchEveryGcc, "x86-64-v4"},
        {"GenuineIntel00A06D1_GraniteRapids_03_CPUID.txt", "graniterapids", MarchEveryGcc, "sapphirerapids"},
        // An alias answers as itself.
        {"GenuineIntel00106A4_Bloomfield_CPUID.txt", "corei7", 12, "corei7"},
        {"GenuineIntel001067A_Penryn_CPUID.txt", "core2", 12, "core2"},
        // The first K8s lack LAHF in long mode, which k8 does not ask for.
        {"AuthenticAMD0000F51_K8_Sledgehammer_CPUID.txt", "k8", 12, "k8"},
        {"AuthenticAMD0060FB1_K8_Brisbane_CPUID.txt", "k8-sse3", 12, "k8-sse3"},
        {"AuthenticAMD0100F62_K10_Regor_CPUID.txt", "amdfam10", 12, "amdfam10"},
        {"AuthenticAMD0500F01_K14_Bobcat_CPUID.txt", "btver1", 12, "btver1"},
        {"AuthenticAMD0670F00_K15_StoneyRidge_CPUID.txt", "bdver4", 12, "bdver4"},
        // A name of another vendor's line, an unknown name and none: the levels.
        {Genoa, "sapphirerapids", 12, "x86-64-v4"},
        {SapphireRapids, "znver4", 13, "x86-64-v4"},
        {SapphireRapids, "no-such-processor", 12, "x86-64-v4"},
        {"GenuineIntel0090672_AlderLake_03_CPUID.txt", nullptr, 12, "x86-64-v3"},
        {"GenuineIntel001067A_Penryn_CPUID.txt", nullptr, 12, "x86-64"},
        // A 32-bit processor has not even the baseline.
        {"GenuineIntel0000F25_P4_Gallatin_CPUID.txt", nullptr, 12, "(none)"},
        {"GenuineIntel0000F25_P4_Gallatin_CPUID.txt", "nocona", 12, "(none)"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(load(c.file)) << c.file;
        EXPECT_EQ(answer(c.microarchitecture, c.gcc), c.expected)
            << c.file << " " << (c.microarchitecture != nullptr ? c.microarchitecture : "null") << " GCC " << c.gcc.major << "." << c.gcc.minor;
    }
}

TEST(BestMarch, StatesThatXcr0WithholdsRuleOutTheNamesThatNeedThem) {
    // A guest whose hypervisor hides AVX-512 (x87, SSE and AVX only), then AVX.
    ASSERT_TRUE(load(SapphireRapids, true, 0x7));
    EXPECT_EQ(answer("sapphirerapids", 12), "skylake");
    EXPECT_EQ(answer(nullptr, 12), "x86-64-v3");
    ASSERT_TRUE(load(SapphireRapids, true, 0x3));
    EXPECT_EQ(answer("sapphirerapids", 12), "westmere");
    EXPECT_EQ(answer(nullptr, 12), "x86-64-v2");
    ASSERT_TRUE(load(Genoa, true, 0x7));
    EXPECT_EQ(answer("znver4", 13), "znver3");
    ASSERT_TRUE(load(Genoa, true, 0x3));
    EXPECT_EQ(answer("znver4", 13), "x86-64-v2");  // Zen 1 has AVX2 already
}

struct TuneCase {
    const char* file;
    const char* microarchitecture;
    Compiler compiler;
    const char* expected;
};

TEST(BestMtune, TheOwnNameWhereKnownElseTheLineNameTheAnswerStandsForElseGeneric) {
    const char* const Turin = "AuthenticAMD0B00F21_K20_Turin_01_CPUID.txt";
    const char* const GraniteRapids = "GenuineIntel00A06D1_GraniteRapids_03_CPUID.txt";
    const TuneCase cases[] = {
        {Turin, "znver5", gcc_release(14, 2), "znver5"},
        // x86-64-v4 is the answer, for a Zen whose own name GCC 12 lacks.
        {Turin, "znver5", gcc_release(12), "znver3"},
        {Turin, "znver5", EveryGcc, "znver3"},
        {GraniteRapids, "graniterapids", gcc_release(12), "sapphirerapids"},
        {GraniteRapids, "graniterapids", gcc_release(14), "graniterapids"},
        // Tuning asks nothing of the processor: AVX-512 withheld, still its own.
        {SapphireRapids, "sapphirerapids", gcc_release(12), "sapphirerapids"},
        // No name of the vendor's line: GCC's intel for Intel, else generic.
        {GraniteRapids, nullptr, gcc_release(13), "intel"},
        {GraniteRapids, nullptr, clang_release(19), "generic"},
        {Turin, nullptr, gcc_release(13), "generic"},
        {Genoa, "sapphirerapids", gcc_release(13), "generic"},
        {"GenuineIntel0000F25_P4_Gallatin_CPUID.txt", nullptr, gcc_release(12), "intel"},
    };
    for (const TuneCase& c : cases) {
        ASSERT_TRUE(c.file == SapphireRapids ? load(c.file, true, 0x7) : load(c.file)) << c.file;
        SnapshotView view{snapshot};
        EXPECT_STREQ(best_mtune(view, c.microarchitecture, c.compiler), c.expected)
            << c.file << " " << (c.microarchitecture != nullptr ? c.microarchitecture : "null");
    }
}

// The versions as the table models them.
constexpr const MarchRow& row_of(const char* name) { return *find_march_row(name); }
static_assert(march_sets_of(row_of("sapphirerapids"), 12).has(isa::avx512vp2intersect));
static_assert(!march_sets_of(row_of("sapphirerapids"), 13).has(isa::avx512vp2intersect));
static_assert(march_sets_of(row_of("sapphirerapids"), 13).has(isa::amx_tile));
static_assert(march_avx10(row_of("graniterapids"), 13) == 0 && march_avx10(row_of("graniterapids"), 14) == 1);
static_assert(gcc_knows(row_of("knl"), 14) && !gcc_knows(row_of("knl"), 15));
static_assert(!gcc_knows(row_of("znver4"), 12) && gcc_knows(row_of("znver4"), 13));
static_assert(!gcc_knows(row_of("knl"), MarchEveryGcc) && gcc_knows(row_of("nocona"), MarchEveryGcc));
static_assert(march_sets_of(row_of("sapphirerapids"), MarchEveryGcc).has(isa::avx512vp2intersect) &&
              march_avx10(row_of("graniterapids"), MarchEveryGcc) == 1);
static_assert(gcc_knows(row_of("diamondrapids"), 15) && !gcc_knows(row_of("diamondrapids"), 14));
// GCC 15 took Key Locker from the newest Intel names and RAO-INT from Grand Ridge.
static_assert(march_sets_of(row_of("pantherlake"), 14).has(isa::kl) &&
              !march_sets_of(row_of("pantherlake"), 15).has(isa::kl) &&
              !march_sets_of(row_of("clearwaterforest"), 15).has(isa::widekl));
static_assert(march_sets_of(row_of("grandridge"), Version{13, 2}).has(isa::raoint) &&
              march_sets_of(row_of("grandridge"), 15) == march_sets_of(row_of("sierraforest"), 15));
// Zhaoxin's names continue VIA's line, each a superset of the one before.
static_assert(row_of("lujiazui").line == row_of("nano-x4").line && !gcc_knows(row_of("lujiazui"), 12) &&
              row_of("lujiazui").sets.contains(row_of("nano-x4").sets) &&
              row_of("yongfeng").sets.contains(row_of("lujiazui").sets) && !gcc_knows(row_of("shijidadao"), 14));

// What a name is in a GCC release: known or not, sets it enables and sets
// it does not, its AVX10 version (-1: not asked). A major alone is its
// first release.
struct ReleaseCase {
    const char* name;
    Version gcc;
    bool known;
    int avx10;
    IsaMask enables, lacks;
};

TEST(MarchTable, NamesAndTheirSetsByGccRelease) {
    using namespace isa;
    const IsaMask none{};
    const ReleaseCase cases[] = {
        // znver4 came with 12.3; znver5 is counted from 14.2.
        {"znver4", 12, false, -1, none, none},
        {"znver4", Version{12, 2}, false, -1, none, none},
        {"znver4", Version{12, 3}, true, 0, isa_mask(avx512f, avx512bf16, gfni), none},
        {"znver4", 13, true, 0, isa_mask(avx512f), none},
        {"znver5", 14, false, -1, none, none},
        {"znver5", Version{14, 1}, false, -1, none, none},
        {"znver5", Version{14, 2}, true, 0, isa_mask(avx512vp2intersect, avxvnni, movdir64b), none},
        {"znver5", 15, true, 0, isa_mask(avxvnni), none},
        // graniterapids-d on the 13 branch after 13.1, with AVX10.1 from 14.
        {"graniterapids-d", 13, false, -1, none, none},
        {"graniterapids-d", Version{13, 2}, true, 0, isa_mask(amx_complex, amx_fp16), none},
        {"graniterapids-d", 14, true, 1, isa_mask(amx_complex), none},
        {"graniterapids", 13, true, 0, isa_mask(amx_fp16), isa_mask(amx_complex)},
        // The aliases GCC knows, with the sets of the names they stand for.
        {"emeraldrapids", 13, false, -1, none, none},
        {"emeraldrapids", 14, true, 0, isa_mask(amx_tile, avx512fp16), isa_mask(avx512vp2intersect)},
        {"gracemont", 13, false, -1, none, none},
        {"gracemont", 14, true, 0, isa_mask(avxvnni, avx2, cldemote), none},
        {"gracemont", 15, true, 0, isa_mask(avxvnni, avx2), isa_mask(cldemote)},
        // lujiazui without AVX and F16C; yongfeng with them.
        {"lujiazui", 13, true, 0, isa_mask(sse4_2, bmi2, movbe), isa_mask(avx, f16c, avx2)},
        {"yongfeng", 14, true, 0, isa_mask(avx, f16c, avx2, fma, sha), none},
        // Grand Ridge's RAO-INT, gone on the 13 branch (13.3).
        {"grandridge", 13, true, 0, isa_mask(raoint, avxifma), none},
        {"grandridge", Version{13, 3}, true, 0, isa_mask(avxifma), isa_mask(raoint)},
        {"grandridge", 14, true, 0, isa_mask(avxifma), isa_mask(raoint)},
        // CLDEMOTE gone from the Alder Lake family in 15, not from the Atoms.
        {"alderlake", 14, true, 0, isa_mask(cldemote), none},
        {"alderlake", 15, true, 0, isa_mask(avxvnni), isa_mask(cldemote)},
        {"arrowlake-s", 15, true, 0, isa_mask(sha512), isa_mask(cldemote)},
        {"pantherlake", 15, true, 0, isa_mask(prefetchi), isa_mask(cldemote, kl, widekl)},
        {"tremont", 15, true, 0, isa_mask(cldemote), none},
        {"sierraforest", 15, true, 0, isa_mask(cldemote), none},
        // Unchanged facts beside them.
        {"sapphirerapids", 12, true, 0, isa_mask(avx512vp2intersect), none},
        {"sapphirerapids", 13, true, 0, isa_mask(amx_tile), isa_mask(avx512vp2intersect)},
        {"knl", Version{14, 3}, true, 0, isa_mask(avx512er), none},
        {"knl", 15, false, -1, none, none},
    };
    for (const ReleaseCase& c : cases) {
        const MarchRow* row = find_march_row(c.name);
        ASSERT_NE(row, nullptr) << c.name;
        const std::string which = std::string(c.name) + " GCC " + std::to_string(c.gcc.major) + "." +
                                  std::to_string(c.gcc.minor);
        EXPECT_EQ(gcc_knows(*row, c.gcc), c.known) << which;
        if (!c.known) continue;
        const IsaMask sets = march_sets_of(*row, c.gcc);
        EXPECT_TRUE(sets.contains(c.enables)) << which;
        EXPECT_EQ(c.lacks.without(sets), c.lacks) << which;
        if (c.avx10 >= 0) {
            EXPECT_EQ(march_avx10(*row, c.gcc), c.avx10) << which;
        }
    }
}

TEST(BestMarch, RowsNameSetsThatRealProcessorsLackOrHaveSwitchedOff) {
    // Why the rule asks only for the sets that the compiler emits unasked:
    // this Sapphire Rapids lacks GCC 12's VP2INTERSECT and SGX, and its
    // system has not enabled protection keys; the vector sets it may use.
    ASSERT_TRUE(load(SapphireRapids));
    SnapshotView view{snapshot};
    EXPECT_FALSE(march_sets_usable(view, march_sets_of(row_of("sapphirerapids"), 12)));
    EXPECT_FALSE(isa_rules::set_support(view, isa::avx512vp2intersect).hardware);
    EXPECT_FALSE(isa_rules::set_support(view, isa::sgx).hardware);
    EXPECT_TRUE(isa_rules::set_support(view, isa::pku).hardware);
    EXPECT_FALSE(isa_rules::set_support(view, isa::pku).usable);
    EXPECT_TRUE(march_usable(view, row_of("sapphirerapids"), 12));
    // No vector, bit or AVX-512 set is exempt.
    for (const IsaSet* set : {&isa::avx512f, &isa::avx512fp16, &isa::avx2, &isa::gfni, &isa::vpclmulqdq,
                              &isa::pclmul, &isa::bmi2, &isa::lzcnt, &isa::movbe, &isa::prfchw})
        EXPECT_FALSE(IntrinsicOnlySets.has(*set)) << set->name;
}

TEST(BestMarch, EveryAnswerIsKnownToThatGccAndUsableHere) {
    const std::vector<std::string> files = fixtures();
    ASSERT_GE(files.size(), 49u);
    const std::uint64_t xcr0s[] = {0x3, 0x7, 0xE7};
    int answered = 0;
    for (const std::string& file : files) {
        for (int variant = -1; variant < 3; ++variant) {
            ASSERT_TRUE(variant < 0 ? load(file) : load(file, true, xcr0s[variant])) << file;
            SnapshotView view{snapshot};
            const int level = isa_rules::x8664_level(view).usable;
            for (const int gcc : {12, 13, 14, 15, MarchEveryGcc}) {
                for (const MarchRow& named : MarchRows) {
                    const char* name = best_march(view, named.name, gcc);
                    if (name == nullptr) {
                        EXPECT_EQ(level, 0) << file;
                        continue;
                    }
                    const MarchRow* row = find_march_row(name);
                    ASSERT_NE(row, nullptr) << name;
                    EXPECT_TRUE(gcc_knows(*row, gcc)) << file << " " << name << " GCC " << gcc;
                    EXPECT_TRUE(march_usable(view, *row, gcc)) << file << " " << name << " GCC " << gcc;
                    // Never less than the usable level: every set of it
                    // (but OSXSAVE, which no option of GCC's names).
                    if (level >= 1) {
                        const IsaMask floor = find_march_row(X8664LevelName[level])->sets.without(
                            isa_mask(isa::osxsave));
                        EXPECT_TRUE(march_sets_of(*row, gcc).contains(floor))
                            << file << " " << named.name << ": " << name << " below " << X8664LevelName[level]
                            << " GCC " << gcc;
                    }
                    // The answer for every GCC is an answer for each.
                    if (gcc == MarchEveryGcc) {
                        for (int each = MarchOldestGcc; each <= MarchNewestGcc; ++each) {
                            EXPECT_TRUE(gcc_knows(*row, each) && march_usable(view, *row, each))
                                << file << " " << name << " GCC " << each;
                        }
                    }
                    // Never newer than the processor's own name, and of its
                    // line or a level.
                    if (row->line != MarchLine::Generic) {
                        EXPECT_EQ(row->line, named.line) << file << " " << name;
                        EXPECT_LE(row->order, named.order) << file << " " << name;
                    }
                    ++answered;
                }
            }
        }
    }
    EXPECT_GT(answered, 1000);
}

TEST(March32, EveryProcessorWithoutLongModeGetsAUsableNameNeverBelowTheGenericOnes) {
    const std::vector<std::string> files = fixtures();
    const std::uint64_t xcr0s[] = {0x3, 0x7};
    int answered = 0;
    for (const std::string& file : files) {
        for (int variant = -1; variant < 2; ++variant) {
            ASSERT_TRUE(variant < 0 ? load(file) : load(file, true, xcr0s[variant])) << file;
            SnapshotView view{snapshot};
            if (isa_rules::x8664_level(view).usable >= 1) continue;
            const Microarchitecture m = microarchitecture(view);
            for (const Compiler& compiler : {gcc_release(12), EveryGcc, clang_release(14), clang_release(19)}) {
                const March32Choice choice = march32_choice(view, m.known ? m.product_line : nullptr, compiler);
                const March32Row* row = find_march32_row(choice.march);
                ASSERT_NE(row, nullptr) << file;
                EXPECT_TRUE(march_sets_usable(view, march32_sets_of(*row, compiler))) << file << " " << row->name;
                for (const March32Row& generic : March32Rows) {
                    if (generic.line == March32Line::Generic && march_sets_usable(view, generic.sets)) {
                        EXPECT_TRUE(row->sets.contains(generic.sets))
                            << file << " " << row->name << " < " << generic.name;
                    }
                }
                EXPECT_STREQ(march_of_width(view, m.known ? m.product_line : nullptr, compiler), row->name);
                ++answered;
            }
        }
    }
    EXPECT_GE(answered, 4 * 3 * 15);
}

// The C function for a point release, on a recorded Genoa behind the seam:
// GCC 12.1 and 12.2 know no znver4, 12.3 does.
TEST(DirectMarch, APointReleaseAnswersForItsOwnNames) {
    static replay::ProcessorRecording dump;
    ASSERT_EQ(replay::read_dump_file((FixtureDir + "/" + Genoa).c_str(), dump).status, replay::ReadStatus::Ok);
    fake::Cpu& cpu = fake::install();
    for (int i = 0; i < dump.count; ++i) cpu.set(dump.entries[i].leaf, dump.entries[i].subleaf, dump.entries[i].regs);
    cpu.xcr0 = 0xE7;
    char name[QUORIX_MARCH_NAME_MAX + 1];
    struct Case {
        std::int32_t major, minor, answer;
        const char* expected;
    };
    // The range the function takes is the table's, at both ends.
    for (const Case& c : {Case{12, 1, 1, "x86-64-v4"}, Case{12, 2, 1, "x86-64-v4"}, Case{12, 3, 1, "znver4"},
                          Case{13, 0, 1, "znver4"}, Case{MarchNewestGcc, 9, 1, "znver4"},
                          Case{MarchOldestGcc - 1, 4, -1, ""}, Case{MarchNewestGcc + 1, 1, -1, ""},
                          Case{12, -1, -1, ""}, Case{12, 100, -1, ""}}) {
        name[0] = '\0';
        EXPECT_EQ(query_march_release(c.major, c.minor, name, sizeof name), c.answer) << c.major << "." << c.minor;
        EXPECT_STREQ(name, c.expected) << c.major << "." << c.minor;
    }
    // A major alone is its first release.
    ASSERT_EQ(query_march(12, name, sizeof name), 1);
    EXPECT_STREQ(name, "x86-64-v4");
}

}  // namespace
