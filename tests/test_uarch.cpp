// The microarchitecture table and its decoding: the recorded processors of
// tests/dumps against their reviewed names, the rows that the stepping
// decides, the signature's display family and model, and the unknown text.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "dump_file.h"
#include "microarchitecture.h"
#include "quorix.h"
#include "snapshot_view.h"

namespace {

using quorix::Microarchitecture;
using quorix::RegSet;
using quorix::VendorKind;

std::string core_text(const Microarchitecture& m) {
    char text[quorix::MicroarchitectureTextBytes];
    quorix::core_text(m, text, sizeof text);
    return text;
}

std::string full_text(const Microarchitecture& m) {
    char text[quorix::MicroarchitectureTextBytes];
    const std::size_t length = quorix::microarchitecture_text(m, text, sizeof text);
    // The returned length is that of the whole text without its terminator, so being below the
    // buffer size proves that nothing was cut off.
    EXPECT_LT(length, sizeof text);
    return text;
}

// "Golden Cove + Gracemont | Alder Lake", as the reviewed file has it.
std::string reviewed_form(const Microarchitecture& m) {
    std::string text = core_text(m);
    // For an unknown processor core_text already gives the complete "unknown (...)" text, and
    // there is no product line to add.
    if (m.known) text += std::string(" | ") + m.product_line;
    return text;
}

// Leaf 0 with a vendor string and leaf 1 with a signature; counts the
// executions.
struct SignatureView {
    // Passing 0 as the largest leaf describes a processor without leaf 1, although regs would
    // still answer for it.
    SignatureView(const char* vendor_text, std::uint32_t eax, std::uint32_t largest_leaf = 1)
        : vendor(vendor_text), signature(eax), largest(largest_leaf) {}
    // Borrowed and not copied, so the text must outlive the view. It needs twelve characters,
    // since regs takes words at offsets 0, 4 and 8.
    const char* vendor;
    std::uint32_t signature;
    std::uint32_t largest;
    int executions = 0;
    std::set<std::uint32_t> leaves;
    // microarchitecture() reads its input through this method, which lets the view stand in for a
    // SnapshotView. The sub-leaf does not matter for these leaves and is ignored.
    RegSet regs(std::uint32_t leaf, std::uint32_t) {
        ++executions;
        leaves.insert(leaf);
        // Leaf 0 spells the vendor in the order EBX, EDX, ECX, while a RegSet runs EAX, EBX, ECX,
        // EDX; hence offset 8 before offset 4. For "GenuineIntel" EBX is "Genu", ECX "ntel" and
        // EDX "ineI".
        if (leaf == 0)
            return {largest, quorix::text_word(vendor), quorix::text_word(vendor + 8),
                    quorix::text_word(vendor + 4)};
        if (leaf == 1) return {signature, 0, 0, 0};
        return {};
    }
};

Microarchitecture decode(const char* vendor, std::uint32_t signature) {
    SignatureView view{vendor, signature};
    return quorix::microarchitecture(view);
}

// Maps a fixture's name to its reviewed text. If the file cannot be opened the map is empty, and
// the fixture test then reports each fixture as unreviewed.
std::map<std::string, std::string> reviewed() {
    std::ifstream in(QUORIX_SOURCE_DIR "/tests/identity/uarch_dumps.txt");
    std::map<std::string, std::string> rows;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        // Splits at the first space only: the reviewed text has spaces of its own, whereas a
        // fixture's name must have none.
        const std::size_t space = line.find(' ');
        rows[line.substr(0, space)] = line.substr(space + 1);
    }
    return rows;
}

// The public fixtures of tests/dumps by their names, and the fixtures of
// facts of tests/identity/signatures as "signatures/NAME".
constexpr const char* SignaturesPrefix = "signatures/";

void add_fixtures(std::set<std::string>& names, const std::string& dir_path, const std::string& prefix) {
    DIR* dir = opendir(dir_path.c_str());
    // A directory that cannot be opened adds no names and raises no error here; the minimum count
    // in the fixture test is what notices it.
    if (dir == nullptr) return;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        // The length check comes first because size() - 4 would wrap around for shorter names; it
        // also leaves out a file called just ".txt". The set sorts the names, as readdir gives no
        // particular order.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".txt") == 0) names.insert(prefix + name);
    }
    closedir(dir);
}

std::set<std::string> fixtures() {
    std::set<std::string> names;
    add_fixtures(names, QUORIX_SOURCE_DIR "/tests/dumps", "");
    add_fixtures(names, QUORIX_SOURCE_DIR "/tests/identity/signatures", SignaturesPrefix);
    return names;
}

std::string fixture_path(const std::string& file) {
    const std::string prefix = SignaturesPrefix;
    // Undoes what fixtures() did: "signatures/x.txt" becomes tests/identity/signatures/x.txt, and
    // a name without the prefix is looked up in tests/dumps.
    if (file.compare(0, prefix.size(), prefix) == 0)
        return QUORIX_SOURCE_DIR "/tests/identity/" + file;
    return QUORIX_SOURCE_DIR "/tests/dumps/" + file;
}

// Shared by all rows of the fixture test and refilled for each of them, so nothing taken from one
// may be used after the next file is read.
quorix::replay::ProcessorRecording dump;
quorix::QUORIX snapshot;

TEST(UarchDumps, EveryFixtureHasItsReviewedName) {
    const std::map<std::string, std::string> rows = reviewed();
    const std::set<std::string> files = fixtures();
    // Without a lower limit, an empty or wrongly located directory would let the loop below pass
    // with nothing checked.
    ASSERT_GE(files.size(), 100u);
    // Together with the check in the next loop this compares both ways: a fixture needs a review,
    // and a review needs a fixture.
    for (const std::string& file : files) EXPECT_EQ(rows.count(file), 1u) << file << " unreviewed";
    int named = 0;
    for (const auto& [file, expected] : rows) {
        EXPECT_EQ(files.count(file), 1u) << file << " reviewed but not a fixture";
        const std::string path = fixture_path(file);
        const quorix::replay::ReadResult read = quorix::replay::read_dump_file(path.c_str(), dump);
        // Ends the test and does not go on to the next row, since decoding a dump that was not
        // read properly would only produce misleading mismatches.
        ASSERT_EQ(read.status, quorix::replay::ReadStatus::Ok) << file;
        snapshot.RefreshFrom(dump.entries, dump.count);
        quorix::SnapshotView view{snapshot};
        const Microarchitecture m = quorix::microarchitecture(view);
        // Only a disputed processor is reviewed as unknown, and says why.
        const bool disputed = expected.compare(0, 8, "unknown ") == 0;
        EXPECT_EQ(m.known, !disputed) << file;
        if (disputed) {
            EXPECT_NE(m.dispute, nullptr) << file;
        }
        named += m.known ? 1 : 0;
        EXPECT_EQ(reviewed_form(m), expected) << file;
    }
    std::printf("%d of %zu fixtures named\n", named, rows.size());
}

TEST(UarchTable, EveryRowIsFoundAtItsCornersAndOnlyThere) {
    // Taken by reference because the check compares addresses: the lookup has to return this very
    // row, so an overlapping row found earlier fails even if its names are the same.
    for (const quorix::UarchRow& r : quorix::uarch_rows::Rows) {
        for (std::uint32_t model : {r.model_low, r.model_high}) {
            for (std::uint32_t stepping : {r.stepping_low, r.stepping_high}) {
                EXPECT_EQ(quorix::find_uarch_row(r.vendor, r.family, model, stepping), &r)
                    << r.product_line << " model " << model << " stepping " << stepping;
            }
        }
        // Null stands for a processor with one kind of core. Where there are two, equal names
        // would print as "X + X".
        if (r.efficiency_core != nullptr) {
            EXPECT_STRNE(r.performance_core, r.efficiency_core) << r.product_line;
        }
    }
    EXPECT_GE(quorix::uarch_rows::RowCount, 150u);
}

TEST(UarchTable, SteppingDecidesIntelModel55) {
    struct Case {
        std::uint32_t stepping;
        const char* product;  // null: unknown
    };
    const Case cases[] = {
        {0x0, "Skylake-SP / Skylake-X"}, {0x4, "Skylake-SP / Skylake-X"},
        {0x5, "Cascade Lake"},           {0x6, "Cascade Lake"},
        {0x7, "Cascade Lake"},           {0x8, nullptr},
        {0x9, nullptr},                  {0xA, "Cooper Lake"},
        {0xB, "Cooper Lake"},            {0xC, nullptr},
    };
    for (const Case& c : cases) {
        // The low four bits are the stepping, so it can simply be added with an OR: 0x50650 | 7 is
        // 0x50657, family 6, extended model 5 and model 5, which give model 0x55, stepping 7.
        const Microarchitecture m = decode("GenuineIntel", 0x00050650u | c.stepping);
        EXPECT_EQ(m.family, 6u);
        EXPECT_EQ(m.model, 0x55u);
        EXPECT_EQ(m.stepping, c.stepping);
        if (c.product == nullptr) {
            EXPECT_FALSE(m.known) << c.stepping;
            // Steppings between the known ranges must stay unknown and not take the name of a
            // neighbour. The text leaves the stepping out.
            EXPECT_EQ(full_text(m), "unknown (family 0x6, model 0x55)");
        } else {
            // Has to stop the test on failure, because the names compared next are meaningful for
            // a known processor only.
            ASSERT_TRUE(m.known) << c.stepping;
            EXPECT_STREQ(m.core, "Skylake");
            EXPECT_STREQ(m.product_line, c.product);
        }
    }
    // Kaby Lake at stepping 9 of model 0x9E, Coffee Lake after it.
    EXPECT_STREQ(decode("GenuineIntel", 0x000906E9u).product_line, "Kaby Lake");
    EXPECT_STREQ(decode("GenuineIntel", 0x000906EAu).product_line, "Coffee Lake");
    EXPECT_STREQ(decode("GenuineIntel", 0x000906EDu).product_line, "Coffee Lake");
    // Alder Lake's die without efficiency cores has a stepping of its own.
    EXPECT_EQ(core_text(decode("GenuineIntel", 0x00090672u)), "Golden Cove + Gracemont");
    const Microarchitecture h0 = decode("GenuineIntel", 0x00090675u);
    EXPECT_EQ(full_text(h0), "Golden Cove (Alder Lake)");
    // The null pointer is what drops the " + " part from the text; 0x90672, the same model at
    // stepping 2, has both cores.
    EXPECT_EQ(h0.efficiency_core, nullptr);
    // Samuel 2 and Ezra share VIA's model 7.
    EXPECT_STREQ(decode("CentaurHauls", 0x00000673u).core, "Samuel 2");
    EXPECT_STREQ(decode("CentaurHauls", 0x00000678u).core, "Ezra");
}

TEST(UarchSignature, DisplayFamilyAndModelByVendor) {
    struct Case {
        const char* vendor;
        std::uint32_t signature, family, model, stepping;
        const char* text;
    };
    // A worked row: 0x00A20F10 has base family 0xF and extended family 0xA, so the family is 0xF +
    // 0xA = 0x19; extended model 2 and model 1 give 0x21. By contrast 0x00010521 has base family
    // 5, where Intel's extended model 1 is ignored and the model stays 2, not 0x12.
    const Case cases[] = {
        {"GenuineIntel", 0x000906A3u, 6, 0x9A, 3, "Golden Cove + Gracemont (Alder Lake)"},
        {"GenuineIntel", 0x00000F41u, 0xF, 0x4, 1,
         "NetBurst (Prescott / Smithfield / Nocona / Irwindale / Paxville)"},
        // Intel's extended model counts in family 6 and 0xF only.
        {"GenuineIntel", 0x00010521u, 5, 0x2, 1, "P5 (P54C)"},
        {"AuthenticAMD", 0x00A20F10u, 0x19, 0x21, 0, "Zen 3 (Vermeer)"},
        {"AuthenticAMD", 0x00B70F00u, 0x1A, 0x70, 0, "Zen 5 (Strix Halo)"},
        {"AuthenticAMD", 0x00B80F00u, 0x1A, 0x80, 0, "unknown (family 0x1A, model 0x80)"},
        // AMD's counts in base family 0xF only, not in K7's family 6.
        {"AuthenticAMD", 0x00010681u, 6, 0x8, 1, "K7 (Thoroughbred / Applebred)"},
        {"HygonGenuine", 0x00900F01u, 0x18, 0x0, 1, "Zen (Dhyana)"},
        // Zhaoxin's family 7, under either vendor string.
        {"  Shanghai  ", 0x000107B5u, 7, 0x1B, 5, "Wudaokou (KX-5000 / KH-20000)"},
        {"CentaurHauls", 0x000307B1u, 7, 0x3B, 1, "Lujiazui (KX-6000 / KH-30000)"},
        {"  Shanghai  ", 0x000507B0u, 7, 0x5B, 0, "Yongfeng (KH-40000)"},
        {"  Shanghai  ", 0x000607B0u, 7, 0x6B, 0, "Shijidadao (KX-7000)"},
        // Model 0xF: the CNR die at stepping 0xE; no row names stepping 0xF.
        {"CentaurHauls", 0x000006FEu, 6, 0xF, 0xE, "Isaiah (CNR)"},
        {"CentaurHauls", 0x000006FFu, 6, 0xF, 0xF, "unknown (family 0x6, model 0xF)"},
        {"GenuineIntel", 0x000E06F2u, 6, 0xEF, 2, "unknown (family 0x6, model 0xEF)"},
        // Intel's family 0x13: base family 0xF, extended family 4.
        {"GenuineIntel", 0x00400F10u, 0x13, 0x01, 0, "Panther Cove (Diamond Rapids)"},
        // Transmeta's, under either vendor string; the base family 0xF
        // takes the extended model, as Intel's does.
        {"GenuineTMx86", 0x00000543u, 5, 0x4, 3, "Crusoe (Crusoe)"},
        {"TransmetaCPU", 0x00000542u, 5, 0x4, 2, "Crusoe (Crusoe)"},
        {"GenuineTMx86", 0x00010F20u, 0xF, 0x12, 0, "unknown (family 0xF, model 0x12)"},
        // The stepping tells the WinChip 2's revisions apart.
        {"CentaurHauls", 0x00000586u, 5, 0x8, 6, "WinChip 2 (WinChip 2)"},
        {"CentaurHauls", 0x00000589u, 5, 0x8, 9, "WinChip 2 (WinChip 2A)"},
        {"CentaurHauls", 0x0000058Fu, 5, 0x8, 0xF, "WinChip 2 (WinChip 2B)"},
        // Cyrix's and AMD's family 5 have no extended model.
        {"CyrixInstead", 0x00010540u, 5, 0x4, 0, "MediaGX (MediaGX)"},
    };
    for (const Case& c : cases) {
        const Microarchitecture m = decode(c.vendor, c.signature);
        EXPECT_EQ(m.family, c.family) << c.text;
        EXPECT_EQ(m.model, c.model) << c.text;
        EXPECT_EQ(m.stepping, c.stepping) << c.text;
        EXPECT_EQ(full_text(m), c.text);
    }
    EXPECT_EQ(decode("GenuineTMx86", 0x543u).vendor, VendorKind::Transmeta);
    EXPECT_EQ(decode("TransmetaCPU", 0x543u).vendor, VendorKind::Transmeta);
    // One character off is enough for Unknown: the vendor is matched on the whole string,
    // including the blanks around "  Shanghai  ".
    EXPECT_EQ(decode("GenuineTMx87", 0x543u).vendor, VendorKind::Unknown);
    EXPECT_EQ(decode("  Shanghai  ", 0x107B5u).vendor, VendorKind::Zhaoxin);
}

// Models whose sources disagree are unknown, and the text says so, at
// both ends of each range; the models beside a range are not disputed.
TEST(UarchTable, DisputedModelsAreUnknownWithTheReason) {
    // The signature of a display family above 0xF and a display model.
    const auto signature = [](std::uint32_t family, std::uint32_t model) {
        // Builds a signature with stepping 0 by reversing the decoding. For family 0x1A and model
        // 0x50: 0xB << 20, 5 << 16, the base family 0xF00 and a low model digit of 0 give
        // 0x00B50F00, the value decoded after the loop.
        return (family - 0xF) << 20 | (model >> 4) << 16 | 0xF00u | (model & 0xF) << 4;
    };
    for (const quorix::UarchDispute& d : quorix::uarch_rows::Disputes) {
        // The subtraction in the lambda is unsigned and would wrap for a family below 0xF, so the
        // loop must not go on with one.
        ASSERT_GT(d.family, 0xFu);
        for (std::uint32_t model : {d.model_low, d.model_high}) {
            const Microarchitecture m = quorix::microarchitecture_of(d.vendor, signature(d.family, model));
            EXPECT_EQ(m.family, d.family);
            EXPECT_EQ(m.model, model);
            EXPECT_FALSE(m.known) << model;
            ASSERT_NE(m.dispute, nullptr) << model;
            EXPECT_STREQ(m.dispute, d.reason);
            const std::string text = full_text(m);
            EXPECT_NE(text.find(d.reason), std::string::npos) << text;
            // An unknown processor has no core to name, so both functions give the same text, with
            // the reason in it.
            EXPECT_EQ(core_text(m), text);
        }
        // Only the dispute is checked here, since a neighbouring model may be known or unknown.
        // The check relies on disputed ranges that do not touch one another.
        for (std::uint32_t model : {d.model_low - 1u, d.model_high + 1u})
            EXPECT_EQ(quorix::microarchitecture_of(d.vendor, signature(d.family, model)).dispute, nullptr)
                << model;
    }
    const Microarchitecture m = decode("AuthenticAMD", 0x00B50F00u);
    EXPECT_EQ(full_text(m), "unknown (family 0x1A, model 0x50; disputed: Zen 5 to LLVM, Zen 6 to GCC 16)");
    // Unknown and disputed are different things: this model has no row and no reason either.
    EXPECT_EQ(decode("AuthenticAMD", 0x00B80F00u).dispute, nullptr);
    EXPECT_EQ(full_text(decode("AuthenticAMD", 0x00B80F00u)), "unknown (family 0x1A, model 0x80)");
}

TEST(UarchSignature, LeavesZeroAndOneOnly) {
    SignatureView view{"GenuineIntel", 0x000C06C3u};
    const Microarchitecture m = quorix::microarchitecture(view);
    // Counts calls as well as distinct leaves, so reading leaf 0 twice would fail although the set
    // looked right.
    EXPECT_EQ(view.executions, 2);
    EXPECT_EQ(view.leaves, (std::set<std::uint32_t>{0, 1}));
    EXPECT_EQ(core_text(m), "Cougar Cove + Darkmont");
    // No leaf 1: no signature, and leaf 1 is not executed.
    SignatureView bare{"GenuineIntel", 0x000C06C3u, 0};
    const Microarchitecture none = quorix::microarchitecture(bare);
    // The view would have returned a signature for leaf 1, so one execution shows that the largest
    // leaf is checked first. Family and model then stay 0, as the text shows.
    EXPECT_EQ(bare.executions, 1);
    EXPECT_FALSE(none.known);
    EXPECT_EQ(full_text(none), "unknown (family 0x0, model 0x0)");
}

TEST(UarchText, TruncatesAndCountsTheWholeText) {
    const Microarchitecture m = decode("GenuineIntel", 0x00090672u);
    const std::string whole = "Golden Cove + Gracemont (Alder Lake)";
    char small[8];
    // Filled with a visible character so that a missing terminator would show in the comparison.
    std::memset(small, 'x', sizeof small);
    EXPECT_EQ(quorix::microarchitecture_text(m, small, sizeof small), whole.size());
    // Eight bytes hold seven characters and the terminator, so the text is cut after the blank,
    // while the return value still counts all 36 characters.
    EXPECT_STREQ(small, "Golden ");
    // A null buffer of size 0 is allowed and only measures, so a caller can ask for the length
    // first and add one for the terminator.
    EXPECT_EQ(quorix::microarchitecture_text(m, nullptr, 0), whole.size());
    // 36 characters and the terminator: the smallest buffer that takes the whole text, which would
    // expose a limit that is off by one.
    char exact[37];
    EXPECT_EQ(quorix::microarchitecture_text(m, exact, sizeof exact), whole.size());
    EXPECT_EQ(std::string(exact), whole);
}

}  // namespace
