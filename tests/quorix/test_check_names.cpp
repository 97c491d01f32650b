// The names that quorix --check takes and the hint after one it does not:
// the nearest name within two edits, case and separators aside.
#include <gtest/gtest.h>

#include <string>

#include "check_names.h"

using namespace quorix;

namespace {

std::string hint(const char* name) {
    const char* meant = meant_check_name(name);
    return meant != nullptr ? meant : "(none)";
}

TEST(CheckNames, TheHintIsTheNearestName) {
    struct Case {
        const char* name;
        const char* hint;
    };
    const Case cases[] = {
        // Case and separators alone; a check name before the Linux flag of
        // the same letters.
        {"AVX2", "avx2"},
        {"sse4-2", "sse4.2"},
        {"SSE4_2", "sse4.2"},
        {"avx512-f", "avx512f"},
        {"X86_64_V3", "x86-64-v3"},
        {"Avx10_1_256", "avx10.1-256"},
        {"AMX.TILE", "amx-tile"},
        {"PNI", "pni"},
        {"Sha-Ni", "sha_ni"},
        // One edit: a letter more, less, another, or two swapped.
        {"sse4.2 ", "sse4.2"},
        {"avx512", "avx512f"},
        {"avx2x", "avx2"},
        {"axv2", "avx2"},
        {"avx521f", "avx512f"},
        {"amx-tiel", "amx-tile"},
        {"avx512vnn", "avx512vnni"},
        {"3dnowprefech", "3dnowprefetch"},
        // Two edits; where two names are as near, the earlier.
        {"avx512_vnnxx", "avx512vnni"},
        {"sse5", "sse"},
        {"pclmulqd", "pclmulqdq"},
        // Nothing near: three edits, or more than half a short name.
        {"xyzzy", "(none)"},
        {"avx512xyz", "(none)"},
        {"xy", "(none)"},
        {"", "(none)"},
        {"-", "(none)"},
        {"a", "(none)"},
        {"sse4.2sse4.2sse4.2sse4.2sse4.2sse4.2sse4.2sse4.2", "(none)"},
    };
    for (const Case& c : cases) EXPECT_EQ(hint(c.name), c.hint) << '"' << c.name << '"';
}

// Every name the checks take hints at a name of the same set (or itself),
// so a hint never leads elsewhere; the Linux flags are among them.
TEST(CheckNames, EveryAcceptedNameIsItsOwnNearest) {
    int names = 0;
    for (int i = 0; accepted_name(i) != nullptr; ++i, ++names) {
        const char* name = accepted_name(i);
        ASSERT_TRUE(known_check_name(name)) << name;
        const char* meant = meant_check_name(name);
        ASSERT_NE(meant, nullptr) << name;
        if (find_isa_set(name) != nullptr)
            EXPECT_EQ(find_isa_set(meant), find_isa_set(name)) << name << " hints at " << meant;
        else
            EXPECT_STREQ(meant, name);
    }
    EXPECT_EQ(names, CheckNameCount + LinuxFlagNameCount);
}

// The flags of a set as --list shows them beside it.
TEST(CheckNames, EachSetHasItsLinuxFlags) {
    auto flags = [](const IsaSet& set) {
        std::string out;
        const int index = static_cast<int>(&set - IsaSets);
        for (int f = next_linux_flag(index, -1); f >= 0; f = next_linux_flag(index, f))
            out += std::string(out.empty() ? "" : " ") + LinuxFlagNames[f].flag;
        return out;
    };
    EXPECT_EQ(flags(isa::sse3), "pni");
    EXPECT_EQ(flags(isa::sse4_2), "sse4_2");
    EXPECT_EQ(flags(isa::prfchw), "3dnowprefetch");
    EXPECT_EQ(flags(isa::avx2), "");
    EXPECT_EQ(flags(isa::amx_fp16), "amx_fp16");
    int total = 0;
    for (int i = 0; i < IsaSetCount; ++i)
        for (int f = next_linux_flag(i, -1); f >= 0; f = next_linux_flag(i, f)) ++total;
    EXPECT_EQ(total, LinuxFlagNameCount);
}

}  // namespace
