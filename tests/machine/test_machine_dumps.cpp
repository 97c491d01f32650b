// The machines of tests/dumps/machines, read with every processor and
// derived by the machine view, against the reviewed facts of
// machine_dumps.txt: the vendors' published packages, cores, threads, core
// types and caches (sizes and instances).
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "machine.h"
#include "machine_dump.h"

namespace {

using quorix::Machine;

// Uses the largest unit that divides the size exactly, so no rounding hides a difference: 2097152
// gives "2M", 1572864 is no whole number of M and gives "1536K", and 100 stays "100". Zero gives
// "0K".
std::string size_text(std::uint64_t bytes) {
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + "M";
    if (bytes % 1024 == 0) return std::to_string(bytes >> 10) + "K";
    return std::to_string(bytes);
}

// The suffix after the level number. A unified cache gets none, so level 2 reads "L2" where level
// 1 data reads "L1d".
const char* cache_name(const quorix::CacheDescription& c) {
    switch (c.type) {
    case quorix::CacheType::Data:
        return "d";
    case quorix::CacheType::Instruction:
        return "i";
    case quorix::CacheType::Unified:
        break;
    }
    return "";
}

// "packages=1 cores=16 threads=24 performance=8/16 efficiency=8/8
//  L1d=48K*8+32K*8 ..." : the caches by level and type, their sizes in the
// order they first occur, each with its number of instances.
std::string facts(const Machine& m) {
    const quorix::MachineTotals& t = m.Totals();
    std::ostringstream out;
    out << "packages=" << t.packages << " cores=" << t.cores << " threads=" << t.threads;
    // Printed only where dies outnumber packages, so a reviewed row with one die per package must
    // leave the field out.
    if (t.dies > t.packages) out << " dies=" << t.dies;
    for (auto type : {quorix::CoreType::Performance, quorix::CoreType::Efficiency,
                      quorix::CoreType::LowPowerEfficiency}) {
        const auto i = static_cast<int>(type);
        // A core type without threads is left out rather than printed as 0/0.
        if (t.threads_of[i] != 0)
            out << ' ' << quorix::core_type_key(type) << '=' << t.cores_of[i] << '/' << t.threads_of[i];
    }
    // The map sorts the caches by name (L1d, L1i, L2, L3), while each vector keeps its sizes in
    // the order of the machine's cache list. The reviewed text depends on both orders.
    std::map<std::string, std::vector<std::pair<std::uint64_t, int>>> caches;
    for (int i = 0; i < m.CacheCount(); ++i) {
        const quorix::CacheDescription& c = m.Cache(i).cache;
        auto& sizes = caches["L" + std::to_string(c.level) + cache_name(c)];
        bool found = false;
        // Each size is held once, so at most one entry matches: sizes 48K, 32K, 48K end as
        // 48K*2+32K*1.
        for (auto& s : sizes) {
            if (s.first == c.size) {
                ++s.second;
                found = true;
            }
        }
        if (!found) sizes.emplace_back(c.size, 1);
    }
    for (const auto& [name, sizes] : caches) {
        out << ' ' << name << '=';
        for (std::size_t i = 0; i < sizes.size(); ++i)
            out << (i != 0 ? "+" : "") << size_text(sizes[i].first) << '*' << sizes[i].second;
    }
    return out.str();
}

struct Expected {
    std::string file;
    std::string facts;
};

// A file that cannot be opened yields no rows rather than an error; the test's minimum row count
// catches that.
std::vector<Expected> reviewed() {
    std::ifstream in(QUORIX_SOURCE_DIR "/tests/machine/machine_dumps.txt");
    std::vector<Expected> rows;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        // Only the first space separates the file name from the facts, which contain spaces
        // themselves.
        const std::size_t space = line.find(' ');
        rows.push_back({line.substr(0, space), line.substr(space + 1)});
    }
    return rows;
}

// These three are reused by every row, so a row's results must be checked before the next dump is
// read.
quorix::replay::MachineRecording dump;
Machine machine;
quorix::RecordedProcessor processors[quorix::MachineCapacity];

TEST(MachineDumps, ReviewedFacts) {
    const std::vector<Expected> rows = reviewed();
    // Without this, an empty list would pass with nothing compared.
    ASSERT_GE(rows.size(), 10u);
    for (const Expected& row : rows) {
        const std::string path = QUORIX_SOURCE_DIR "/tests/dumps/machines/" + row.file;
        const quorix::replay::ReadResult read = quorix::replay::read_machine_dump_file(path.c_str(), dump);
        // An unreadable dump ends the whole test, while a mismatch below lets the remaining rows
        // run.
        ASSERT_EQ(read.status, quorix::replay::ReadStatus::Ok) << row.file;
        const int count = quorix::replay::recorded_processors(dump, processors, quorix::MachineCapacity);
        machine.RefreshFrom(processors, count);
        EXPECT_EQ(machine.VisitedCount(), count) << row.file;
        EXPECT_EQ(facts(machine), row.facts) << row.file;
        EXPECT_FALSE(machine.CacheOverflow()) << row.file;
    }
}

}  // namespace
