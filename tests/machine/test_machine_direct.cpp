// The machine's C functions against the machine they read, and against
// what the system says of the same processors: the affinity (how many this
// process may use) and the kernel's cache description (sysfs).
#include "quorix_machine.h"  // first: the header compiles alone in C++

#include <gtest/gtest.h>
#include <sched.h>

#include <fstream>
#include <string>

#include "machine.h"

extern "C" int machine_from_c(int64_t* out);

using namespace quorix;

namespace {

constexpr int Answers = 9 + 4 * 4 * 3;

const LogicalProcessor& first_visited(const Machine& machine) {
    for (int i = 0; i < machine.ProcessorCount(); ++i)
        if (machine.Processor(i).visited()) return machine.Processor(i);
    return machine.Processor(0);
}

// The instance of the first processor's cache of this level and type: the
// exact type, or the unified one of the level; -1 where none.
int expected_cache(const Machine& machine, int level, int type) {
    const LogicalProcessor& p = first_visited(machine);
    int unified = -1;
    for (int c = 0; c < p.cache_count; ++c) {
        const CacheDescription& cache = machine.Cache(p.caches[c]).cache;
        if (cache.level != level || type < 1 || type > 3) continue;
        if (static_cast<int>(cache.type) == type) return p.caches[c];
        if (cache.type == CacheType::Unified && unified < 0) unified = p.caches[c];
    }
    return unified;
}

TEST(MachineDirect, FromCAsTheMachineAnswers) {
    int64_t got[Answers] = {};
    ASSERT_EQ(machine_from_c(got), Answers);
    const Machine& machine = Machine::Shared();
    const MachineTotals& totals = machine.Totals();
    EXPECT_EQ(got[0], machine.AllowedCount());
    EXPECT_EQ(got[1], machine.VisitedCount());
    EXPECT_EQ(got[2], totals.cores);
    EXPECT_EQ(got[3], totals.packages);
    EXPECT_EQ(got[4] + got[5] + got[6] + got[7], totals.cores);
    EXPECT_EQ(got[6], totals.cores_of[static_cast<int>(CoreType::Performance)]);
    EXPECT_EQ(got[7], totals.cores_of[static_cast<int>(CoreType::LowPowerEfficiency)]);
    EXPECT_EQ(got[8], 0) << "an unknown core type has no cores";
    int n = 9;
    for (int level = 1; level <= 4; ++level) {
        for (int type = 1; type <= 4; ++type, n += 3) {
            SCOPED_TRACE("level " + std::to_string(level) + " type " + std::to_string(type));
            const int k = expected_cache(machine, level, type);
            if (k < 0) {
                EXPECT_EQ(got[n] + got[n + 1] + got[n + 2], 0);
                continue;
            }
            EXPECT_EQ(static_cast<std::uint64_t>(got[n]), machine.Cache(k).cache.size);
            EXPECT_EQ(got[n + 1], machine.Cache(k).cache.line_size);
            EXPECT_EQ(got[n + 2], machine.Cache(k).processors);
            EXPECT_GE(got[n + 2], 1);
        }
    }
    // Every processor the process may use is visited, up to the capacity.
    if (got[0] <= MachineCapacity) {
        EXPECT_EQ(got[1], got[0]);
    }
}

TEST(MachineDirect, CountsAreThoseOfTheAffinity) {
    cpu_set_t set;
    CPU_ZERO(&set);
    ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    EXPECT_EQ(quorix_allowed_processors(), CPU_COUNT(&set));
    EXPECT_EQ(quorix_logical_processors(), CPU_COUNT(&set));
    EXPECT_GE(quorix_cores(), quorix_packages());
    EXPECT_GE(quorix_packages(), 1);
    // The visit put the thread's affinity back.
    cpu_set_t after;
    CPU_ZERO(&after);
    ASSERT_EQ(sched_getaffinity(0, sizeof after, &after), 0);
    EXPECT_TRUE(CPU_EQUAL(&set, &after));
}

std::string read_line(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// The kernel describes the caches of the same processor from the same
// leaves: each of its cache entries is the answer for its level and type.
TEST(MachineDirect, CachesAsTheKernelDescribesThem) {
    const std::string base =
        "/sys/devices/system/cpu/cpu" + std::to_string(first_visited(Machine::Shared()).number) + "/cache/index";
    if (read_line(base + "0/level").empty()) GTEST_SKIP() << "no cache description in sysfs";
    for (int index = 0; !read_line(base + std::to_string(index) + "/level").empty(); ++index) {
        const std::string dir = base + std::to_string(index) + "/";
        const int level = std::stoi(read_line(dir + "level"));
        const std::string kind = read_line(dir + "type");
        const int type = kind == "Data" ? QUORIX_CACHE_DATA : kind == "Instruction" ? QUORIX_CACHE_INSTRUCTION
                                                                                     : QUORIX_CACHE_UNIFIED;
        SCOPED_TRACE(dir);
        EXPECT_EQ(std::to_string(quorix_cache_size(level, type) / 1024) + "K", read_line(dir + "size"));
        EXPECT_EQ(quorix_cache_line_size(level, type), std::stoi(read_line(dir + "coherency_line_size")));
    }
}

}  // namespace
