// The instruction sets and x86-64 levels of the recorded real processors in
// tests/dumps, against the reviewed table in dump_levels.txt. Run with
// --print to write the table that the library answers today.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "dump_reader.h"
#include "isa_sets.h"
#include "quorix.h"

using namespace quorix;

namespace {

const char* const FixtureDir = QUORIX_FIXTURE_DIR;
const char* const ExpectedTable = QUORIX_EXPECTED_TABLE;

replay::ProcessorRecording dump;
QUORIX snapshot;

// One line of the table: file, level hardware/usable, AVX10 hardware/usable,
// then each set the hardware reports, a '!' before those it refuses.
std::string answers_of(const std::string& file) {
    std::ifstream in(std::string(FixtureDir) + "/" + file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string data = bytes.str();
    const replay::ReadResult read = replay::read_dump(data.data(), data.size(), dump);
    if (read.status != replay::ReadStatus::Ok) return file + " unreadable";
    snapshot.RefreshFrom(dump.entries, dump.count);
    std::ostringstream line;
    line << file << ' ' << snapshot.X8664Level().hardware << '/' << snapshot.X8664Level().usable << ' '
         << snapshot.AVX10().hardware << '/' << snapshot.AVX10().usable;
    for (const IsaSet& set : IsaSets) {
        const Support s = snapshot.SupportOf(set);
        if (s.hardware) line << ' ' << (s.usable ? "" : "!") << set.name;
    }
    return line.str();
}

TEST(DumpLevels, EveryFixtureAnswersTheReviewedSetsAndLevels) {
    std::ifstream table(ExpectedTable);
    ASSERT_TRUE(table.good()) << ExpectedTable;
    std::string expected;
    int checked = 0;
    while (std::getline(table, expected)) {
        if (expected.empty() || expected[0] == '#') continue;
        const std::string file = expected.substr(0, expected.find(' '));
        EXPECT_EQ(answers_of(file), expected);
        ++checked;
    }
    EXPECT_GE(checked, 49);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--print") {
        std::ifstream list(argv[2]);
        for (std::string file; std::getline(list, file);) std::printf("%s\n", answers_of(file).c_str());
        return 0;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
