// Many threads make the first Shared() call at the same moment: exactly one
// refresh runs, and every caller gets the same, complete instance. The first
// call happens once in a process, so each race runs in a child process of
// its own, which reports what went wrong through a pipe.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "quorix.h"
#include "race_processor.h"

namespace {

using quorix::QUORIX;

constexpr int Races = 30;
constexpr int Callers = 12;

// Appends nothing when the values agree, so an empty text means no difference. SSE expected as 4
// but read as 2 adds "SSE 2 instead of 4; ".
void differs(std::string& text, const char* what, long long expected, long long actual) {
    if (expected != actual) {
        text += std::string(what) + " " + std::to_string(actual) + " instead of " +
                std::to_string(expected) + "; ";
    }
}

std::string snapshot_difference(const QUORIX& expected, const QUORIX& actual) {
    std::string text;
    differs(text, "InfoCount", expected.InfoCount(), actual.InfoCount());
    differs(text, "LFuncStd", expected.LFuncStd(), actual.LFuncStd());
    differs(text, "LFuncExt", expected.LFuncExt(), actual.LFuncExt());
    if (std::strcmp(expected.Vendor(), actual.Vendor()) != 0) text += "another vendor; ";
    if (std::strcmp(expected.Brand(), actual.Brand()) != 0) text += "another brand; ";
    // Each instance's pointer is measured from the start of its own brand string, since the
    // addresses themselves differ between two instances.
    differs(text, "BrandTrim offset", expected.BrandTrim() - expected.Brand(),
            actual.BrandTrim() - actual.Brand());
    differs(text, "MMX", expected.MMX(), actual.MMX());
    differs(text, "HwMMX", expected.HwMMX(), actual.HwMMX());
    differs(text, "SSE", expected.SSE(), actual.SSE());
    differs(text, "HwSSE", expected.HwSSE(), actual.HwSSE());
    differs(text, "AVX", expected.AVX(), actual.AVX());
    differs(text, "HwAVX", expected.HwAVX(), actual.HwAVX());
    // Stops at the shorter list, so neither is read past its count; unequal counts are already in
    // the text from the InfoCount line.
    for (int i = 0; i < expected.InfoCount() && i < actual.InfoCount(); ++i) {
        const quorix::InfoRecord& e = expected.Info[i];
        const quorix::InfoRecord& a = actual.Info[i];
        // Register values count only where every core reports the same ones, because the two
        // refreshes may have run on different cores. Leaf and subleaf must match regardless.
        const bool same_registers = !race::registers_alike_on_every_core() || e.regs == a.regs;
        if (e.leaf != a.leaf || e.subleaf != a.subleaf || !same_registers) {
            text += "record " + std::to_string(i) + " differs; ";
            break;
        }
    }
    return text;
}

// One race in this process; empty when it went right.
std::string race_once() {
    race::prepare();
    QUORIX reference;
    // The growth of the counter across this refresh is the price of exactly one. The refresh is on
    // a local object, so the first Shared() call is still left for the race.
    const int before_reference = race::work_done();
    reference.Refresh();
    const int one_refresh = race::work_done() - before_reference;

    // A starting gate: each thread takes one off the 12 and spins until the count is 0, so no
    // caller goes ahead while others are still being created.
    std::atomic<int> arriving{Callers};
    // Every thread writes only its own slot and the slots are read after the joins, so the vector
    // needs no lock.
    std::vector<const QUORIX*> got(Callers, nullptr);
    const int before_race = race::work_done();
    std::vector<std::thread> callers;
    for (int i = 0; i < Callers; ++i) {
        callers.emplace_back([i, &arriving, &got] {
            arriving.fetch_sub(1);
            while (arriving.load() > 0) std::this_thread::yield();
            got[static_cast<std::size_t>(i)] = &QUORIX::Shared();
        });
    }
    for (std::thread& t : callers) t.join();

    std::string text;
    for (const QUORIX* instance : got)
        if (instance != got[0]) text += "callers got different instances; ";
    text += snapshot_difference(reference, *got[0]);
    // A negative count skips the checks of work; the instances and their contents are compared
    // either way.
    if (before_race >= 0) {
        differs(text, "work of the first calls", one_refresh, race::work_done() - before_race);
        const int settled = race::work_done();
        QUORIX::Shared();
        differs(text, "work of a later call", 0, race::work_done() - settled);
    }
    return text;
}

// Runs one race in a child process; empty when it went right.
std::string race_in_child() {
    int report[2];
    if (pipe(report) != 0) return "no pipe";
    // Output still buffered here would be copied into the child and could then appear twice.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) return "no child process";
    if (child == 0) {
        close(report[0]);
        const std::string text = race_once();
        const ssize_t written = write(report[1], text.data(), text.size());
        // _exit leaves without running the exit handlers and destructors inherited from the test
        // process. Status 0 needs both an empty text and a complete write.
        _exit(written == static_cast<ssize_t>(text.size()) && text.empty() ? 0 : 1);
    }
    // While the parent held its own write end open, the read loop below would never see the end of
    // the pipe.
    close(report[1]);
    std::string text;
    char chunk[256];
    // Reads to the end before waiting: a child blocked on a full pipe could not exit, and waitpid
    // would never return.
    for (ssize_t n; (n = read(report[0], chunk, sizeof chunk)) > 0;)
        text.append(chunk, static_cast<std::size_t>(n));
    close(report[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status)) return "the child ended with signal " + std::to_string(WTERMSIG(status));
    // A failing status without text still counts as a failure, as when the report could not be
    // written.
    if (WEXITSTATUS(status) != 0 && text.empty()) return "the child failed";
    return text;
}

TEST(SharedRace, EveryFirstCallerGetsTheOneCompleteRefresh) {
    int failed = 0;
    std::string first;
    for (int r = 0; r < Races; ++r) {
        const std::string text = race_in_child();
        if (text.empty()) continue;
        // If races 4 and 9 fail, failed ends at 2 and first keeps the text of race 4.
        if (failed++ == 0) first = text;
    }
    EXPECT_EQ(failed, 0) << "first failure: " << first;
}

}  // namespace
