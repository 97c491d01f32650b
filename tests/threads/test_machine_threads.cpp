// The visit of this machine's processors on threads of the caller's: the
// same machine as the calling thread's visit in turn, whatever thread runs
// which processor's task and in whatever order; every thread's affinity as
// it was, the calling thread's too.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "machine.h"
#include "platform.h"

namespace {

using quorix::Machine;
using quorix::platform::ProcessorMask;

bool same_mask(const ProcessorMask& a, const ProcessorMask& b) {
    return std::memcmp(a.words, b.words, sizeof a.words) == 0;
}

// Runs the tasks on `threads` threads of its own, the calling thread not
// among them, each task taken by whichever thread is free; every thread
// checks that its affinity after each task is what it was before it.
struct PoolThreads {
    int threads;
    std::atomic<int> tasks_run{0};
    std::atomic<int> affinity_kept{0};
    std::atomic<int> affinity_changed{0};

    static void run(void* context, int count, void (*task)(int, void*), void* arg) {
        auto& pool = *static_cast<PoolThreads*>(context);
        std::atomic<int> next{0};
        std::vector<std::thread> started;
        for (int t = 0; t < pool.threads; ++t) {
            started.emplace_back([&] {
                for (int i = next.fetch_add(1); i < count; i = next.fetch_add(1)) {
                    ProcessorMask before{};
                    ProcessorMask after{};
                    const bool told = quorix::platform::thread_affinity(before);
                    task(i, arg);
                    pool.tasks_run.fetch_add(1);
                    if (told && quorix::platform::thread_affinity(after) && same_mask(before, after)) {
                        pool.affinity_kept.fetch_add(1);
                    } else {
                        pool.affinity_changed.fetch_add(1);
                    }
                }
            });
        }
        for (std::thread& t : started) t.join();
    }
    quorix::VisitThreads visit_threads() { return {run, this}; }
};

// The tasks on the calling thread, the last first.
void backwards(void*, int count, void (*task)(int, void*), void* arg) {
    for (int i = count - 1; i >= 0; --i) task(i, arg);
}

void expect_same_machine(const Machine& a, const Machine& b) {
    ASSERT_EQ(a.ProcessorCount(), b.ProcessorCount());
    EXPECT_EQ(a.AllowedCount(), b.AllowedCount());
    EXPECT_EQ(a.VisitedCount(), b.VisitedCount());
    EXPECT_EQ(a.SystemCount(), b.SystemCount());
    EXPECT_EQ(a.HasCpuTimeLimit(), b.HasCpuTimeLimit());
    EXPECT_EQ(a.CpuQuotaMicroseconds(), b.CpuQuotaMicroseconds());
    for (int i = 0; i < a.ProcessorCount(); ++i) {
        SCOPED_TRACE("processor " + std::to_string(i));
        const quorix::LogicalProcessor& x = a.Processor(i);
        const quorix::LogicalProcessor& y = b.Processor(i);
        EXPECT_EQ(x.number, y.number);
        EXPECT_EQ(x.status, y.status);
        ASSERT_EQ(x.record_count, y.record_count);
        for (int k = 0; k < x.record_count; ++k) {
            EXPECT_EQ(std::make_tuple(x.records[k].leaf, x.records[k].subleaf, x.records[k].regs),
                      std::make_tuple(y.records[k].leaf, y.records[k].subleaf, y.records[k].regs));
        }
        EXPECT_EQ(x.xcr0, y.xcr0);
        EXPECT_EQ(std::make_tuple(x.tile_grantable, x.user_shadow_stacks, x.user_indirect_branch_tracking),
                  std::make_tuple(y.tile_grantable, y.user_shadow_stacks, y.user_indirect_branch_tracking));
        EXPECT_EQ(x.place.apic_id, y.place.apic_id);
        EXPECT_EQ(x.cache_count, y.cache_count);
        EXPECT_TRUE(x.usable_sets == y.usable_sets);
    }
    const quorix::MachineTotals& s = a.Totals();
    const quorix::MachineTotals& t = b.Totals();
    EXPECT_EQ(std::make_tuple(s.packages, s.dies, s.cores, s.threads),
              std::make_tuple(t.packages, t.dies, t.cores, t.threads));
    EXPECT_EQ(a.CacheCount(), b.CacheCount());
    EXPECT_EQ(a.DifferenceCount(), b.DifferenceCount());
    for (const quorix::IsaSet& set : quorix::IsaSets) EXPECT_EQ(a.UsableOn(set), b.UsableOn(set)) << set.name;
}

std::unique_ptr<Machine> in_turn() {
    auto m = std::make_unique<Machine>();
    m->Refresh();
    return m;
}

TEST(MachineThreads, ThreadsOfTheCallersVisitWhatTheCallingThreadVisits) {
    const auto expected = in_turn();
    ASSERT_TRUE(expected->AffinityRestored());
    for (int threads : {1, 3, 8}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        PoolThreads pool{threads};
        ProcessorMask before{};
        ASSERT_TRUE(quorix::platform::thread_affinity(before));
        auto m = std::make_unique<Machine>();
        m->Refresh(pool.visit_threads());
        ProcessorMask after{};
        ASSERT_TRUE(quorix::platform::thread_affinity(after));
        EXPECT_TRUE(same_mask(before, after));
        EXPECT_TRUE(m->AffinityRestored());
        // A task for each processor and one that reads the system's limits.
        EXPECT_EQ(pool.tasks_run.load(), m->ProcessorCount() + 1);
        EXPECT_EQ(pool.affinity_kept.load(), pool.tasks_run.load());
        EXPECT_EQ(pool.affinity_changed.load(), 0);
        expect_same_machine(*m, *expected);
    }
}

TEST(MachineThreads, TheOrderOfTheTasksChangesNothing) {
    const auto expected = in_turn();
    auto m = std::make_unique<Machine>();
    m->Refresh(quorix::VisitThreads{backwards, nullptr});
    EXPECT_TRUE(m->AffinityRestored());
    expect_same_machine(*m, *expected);
}

// Without a run the calling thread visits in turn, as Refresh() does.
TEST(MachineThreads, NoRunIsTheCallingThreadsVisit) {
    const auto expected = in_turn();
    auto m = std::make_unique<Machine>();
    m->Refresh(quorix::VisitThreads{});
    expect_same_machine(*m, *expected);
}

// The first Shared call's threads visit the process-wide machine; the
// calls that follow find it.
TEST(MachineThreads, TheSharedMachineVisitedOnThreads) {
    PoolThreads pool{4};
    const Machine& shared = Machine::Shared(pool.visit_threads());
    EXPECT_EQ(pool.tasks_run.load(), shared.ProcessorCount() + 1);
    EXPECT_EQ(&Machine::Shared(), &shared);
    EXPECT_TRUE(shared.AffinityRestored());
    expect_same_machine(shared, *in_turn());
}

}  // namespace
