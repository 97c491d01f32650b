// The -march rule for Clang on recorded real processors (tests/dumps): the
// name each Clang version is given, and the rule's promise for every
// recorded processor, XCR0, name and Clang version: a name that version
// takes, whose sets the processor may use, never below the usable x86-64
// level.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "march.h"
#include "quorix.h"
#include "recorded_fixtures.h"
#include "snapshot_view.h"

using namespace quorix;

namespace {

using march_fixtures::fixtures;

QUORIX snapshot;

bool load(const std::string& file, bool has_xcr0 = false, std::uint64_t xcr0 = 0) {
    return march_fixtures::load_into(snapshot, file, has_xcr0, xcr0);
}

// A recorded processor under a kernel that runs no process with shadow
// stacks (Linux before 6.6, or one started without them).
bool load_without_shadow_stacks(const std::string& file) {
    return march_fixtures::load_into(snapshot, file, false, 0, false);
}

std::string answer(const char* microarchitecture, int clang) {
    const char* name = best_march_for(snapshot, microarchitecture, clang_release(clang));
    return name != nullptr ? name : "(none)";
}

struct Case {
    const char* file;
    const char* microarchitecture;  // GCC's name, as the product line gives it
    int clang;
    const char* expected;
};

TEST(ClangMarch, RecordedProcessorsGetTheNameThatClangVersionKnows) {
    const char* const TigerLake = "GenuineIntel00806C1_TigerLake_01_CPUID.txt";
    const char* const Genoa = "AuthenticAMD0A10F11_K19_Genoa_01_CPUID.txt";
    const char* const Turin = "AuthenticAMD0B00F21_K20_Turin_01_CPUID.txt";
    const char* const MeteorLake = "GenuineIntel00A06A4_MeteorLake_07_CPUID.txt";
    const char* const GraniteRapids = "GenuineIntel00A06D1_GraniteRapids_03_CPUID.txt";
    const char* const LunarLake = "GenuineIntel00B06D1_LunarLake_04_CPUID.txt";
    const Case cases[] = {
        {TigerLake, "tigerlake", 14, "tigerlake"},
        {TigerLake, "tigerlake", 19, "tigerlake"},
        {Genoa, "znver4", 16, "znver4"},
        {Turin, "znver5", 19, "znver5"},
        // Clang 14 and 15 know no znver4: Zen 3's name lacks AVX-512, which
        // Genoa may use, so the level.
        {Genoa, "znver4", 14, "x86-64-v4"},
        {Genoa, "znver4", 15, "x86-64-v4"},
        // Zen 5's name from Clang 19 on; 17 and 18 count as not knowing it.
        {Turin, "znver5", 16, "znver4"},
        {Turin, "znver5", 18, "znver4"},
        // Clang 14's Sapphire Rapids enables VP2INTERSECT, which only its
        // intrinsics emit.
        {"GenuineIntel00806F8_SapphireRapids_05_CPUID.txt", "sapphirerapids", 14, "sapphirerapids"},
        // Meteor Lake from 16 on; before, the line's widest usable name.
        {MeteorLake, "meteorlake", 15, "alderlake"},
        {MeteorLake, "meteorlake", 16, "meteorlake"},
        // Granite Rapids from 16 on, without AVX10 (GCC 14 asks for it).
        {GraniteRapids, "graniterapids", 15, "sapphirerapids"},
        {GraniteRapids, "graniterapids", 16, "graniterapids"},
        // The 2024 clients from 19 on (17 and 18 are not known to take them).
        {LunarLake, "lunarlake", 18, "meteorlake"},
        {LunarLake, "lunarlake", 19, "lunarlake"},
        {"GenuineIntel00C0662_ArrowLake_07_CPUID.txt", "arrowlake", 16, "meteorlake"},
        {"GenuineIntel00C0662_ArrowLake_07_CPUID.txt", "arrowlake", 19, "arrowlake"},
        {"GenuineIntel00C06C3_PantherLakeL_01_CPUID.txt", "pantherlake", 19, "pantherlake"},
        // Clang 19's Xeon Phi no longer asks for AVX512-ER and -PF.
        {"GenuineIntel0050670_KnightsLanding_CPUID.txt", "knl", 14, "knl"},
        {"GenuineIntel0050670_KnightsLanding_CPUID.txt", "knl", 19, "knl"},
        // Clang 19's K8 names ask for PREFETCHW in place of 3DNow!: the
        // first K8s do not report it, the later ones do.
        {"AuthenticAMD0000F51_K8_Sledgehammer_CPUID.txt", "k8", 16, "k8"},
        {"AuthenticAMD0000F51_K8_Sledgehammer_CPUID.txt", "k8", 19, "x86-64"},
        {"AuthenticAMD0060FB1_K8_Brisbane_CPUID.txt", "k8-sse3", 19, "k8-sse3"},
        {"GenuineIntel001067A_Penryn_CPUID.txt", "core2", 14, "core2"},
        // Clang takes no name of VIA's line: the level.
        {"CentaurHauls0040672_CNS_04_CPUID.txt", "nano-x4", 19, "x86-64-v4"},
        // A 32-bit processor has not even the baseline.
        {"GenuineIntel0000F25_P4_Gallatin_CPUID.txt", "nocona", 19, "(none)"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(load(c.file)) << c.file;
        EXPECT_EQ(answer(c.microarchitecture, c.clang), c.expected)
            << c.file << " " << c.microarchitecture << " Clang " << c.clang;
    }
}

// Clang enables the shadow stack from Tiger Lake and Zen 4 on; no code is
// compiled to it unasked, so a kernel without shadow stacks for processes
// takes none of these names away.
TEST(ClangMarch, AKernelWithoutShadowStacksKeepsTheNamesThatEnableThem) {
    const Case cases[] = {
        {"GenuineIntel00806C1_TigerLake_01_CPUID.txt", "tigerlake", 19, "tigerlake"},
        {"GenuineIntel00806F8_SapphireRapids_05_CPUID.txt", "sapphirerapids", 16, "sapphirerapids"},
        {"GenuineIntel0090672_AlderLake_03_CPUID.txt", "alderlake", 14, "alderlake"},
        {"AuthenticAMD0A10F11_K19_Genoa_01_CPUID.txt", "znver4", 16, "znver4"},
        {"AuthenticAMD0B00F21_K20_Turin_01_CPUID.txt", "znver5", 19, "znver5"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(load_without_shadow_stacks(c.file)) << c.file;
        SnapshotView view{snapshot};
        ASSERT_TRUE(isa_rules::set_support(view, isa::shstk).hardware) << c.file;
        ASSERT_FALSE(isa_rules::set_support(view, isa::shstk).usable) << c.file;
        EXPECT_EQ(answer(c.microarchitecture, c.clang), c.expected)
            << c.file << " " << c.microarchitecture << " Clang " << c.clang;
    }
}

// The sets that Clang emits only for their intrinsics: GCC's, the shadow
// stack among them (which only Clang's rows enable); never a vector,
// bit-manipulation or prefetch set.
TEST(ClangMarch, IntrinsicOnlySetsAreGccsAndTheShadowStack) {
    const IsaMask clang = march_intrinsic_only(clang_release(19));
    EXPECT_EQ(clang, march_intrinsic_only(gcc_release(15)));
    EXPECT_TRUE(clang.has(isa::shstk));
    for (const MarchRow& row : MarchRows)
        EXPECT_FALSE(march_sets_of(row, 15).has(isa::shstk)) << row.name;
    for (const IsaSet* set : {&isa::avx512f, &isa::avx2, &isa::gfni, &isa::vpclmulqdq, &isa::pclmul,
                              &isa::bmi2, &isa::lzcnt, &isa::movbe, &isa::prfchw, &isa::lahf_lm,
                              &isa::cmpxchg16b, &isa::raoint, &isa::cmpccxadd})
        EXPECT_FALSE(clang.has(*set)) << set->name;
}

TEST(ClangMarch, EveryAnswerIsKnownToThatClangAndUsableHere) {
    const std::vector<std::string> files = fixtures();
    ASSERT_GE(files.size(), 49u);
    const std::uint64_t xcr0s[] = {0x3, 0x7, 0xE7};
    int answered = 0;
    for (const std::string& file : files) {
        for (int variant = -1; variant < 3; ++variant) {
            ASSERT_TRUE(variant < 0 ? load(file) : load(file, true, xcr0s[variant])) << file;
            SnapshotView view{snapshot};
            const int level = isa_rules::x8664_level(view).usable;
            for (int major = ClangOldest; major <= ClangNewest; ++major) {
                const Compiler clang = clang_release(major);
                for (const MarchRow& named : MarchRows) {
                    const char* name = best_march(view, named.name, clang);
                    if (name == nullptr) {
                        EXPECT_EQ(level, 0) << file;
                        continue;
                    }
                    const MarchRow* row = find_march_row(name);
                    ASSERT_NE(row, nullptr) << name;
                    const std::string which = file + " " + named.name + ": " + name + " Clang " + std::to_string(major);
                    EXPECT_TRUE(clang_march_known(name, clang.version)) << which;
                    EXPECT_TRUE(march_usable(view, *row, clang)) << which;
                    if (level >= 1) {
                        const IsaMask floor =
                            find_march_row(X8664LevelName[level])->sets.without(isa_mask(isa::osxsave));
                        EXPECT_TRUE(clang_march_sets(name, clang.version).contains(floor))
                            << which << " below " << X8664LevelName[level];
                    }
                    if (row->line != MarchLine::Generic) {
                        EXPECT_EQ(row->line, named.line) << which;
                        EXPECT_LE(row->order, named.order) << which;
                    }
                    ++answered;
                }
            }
        }
    }
    EXPECT_GT(answered, 1000);
}

}  // namespace
