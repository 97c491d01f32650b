// Micro-benchmarks of the library on the real processor. Beside its time,
// each reports the CPUID executions of one call ("cpuid/call"): on a virtual
// machine every execution leaves the guest, and they are most of the cost.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "cpuid_counter.h"
#include "field_code.h"
#include "quorix.h"
#include "quorix_direct.h"
#include "report.h"

namespace {

using quorix::QUORIX;

// Filled once, before the first benchmark, as a program's shared instance is.
QUORIX& snapshot() {
    static QUORIX instance;
    if (instance.InfoCount() == 0) instance.Refresh();
    return instance;
}

// Runs the loop and reports the executions per iteration.
template <typename Body>
void run_counted(benchmark::State& state, Body body) {
    const std::uint64_t before = bench::cpuid_executions();
    for (auto _ : state) body();
    state.counters["cpuid/call"] = benchmark::Counter(
        static_cast<double>(bench::cpuid_executions() - before), benchmark::Counter::kAvgIterations);
}

// Standard output goes to /dev/null while the loop runs, through the same
// stdio buffer as a report written to a file; the benchmark's own report is
// printed after the loop, to the real standard output.
class NullStdout {
public:
    NullStdout() : saved_(dup(STDOUT_FILENO)) {
        std::fflush(stdout);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    ~NullStdout() {
        std::fflush(stdout);
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
    }
    NullStdout(const NullStdout&) = delete;
    NullStdout& operator=(const NullStdout&) = delete;

private:
    int saved_;
};

void Refresh(benchmark::State& state) {
    static QUORIX fresh;
    run_counted(state, [] {
        fresh.Refresh();
        benchmark::DoNotOptimize(fresh.InfoCount());
    });
    state.counters["records"] = fresh.InfoCount();
}
BENCHMARK(Refresh);

void FieldHit(benchmark::State& state) {
    const QUORIX& cpu = snapshot();
    // Leaf 0x80000001 lies past the standard leaves and their sub-leaves.
    run_counted(state, [&] { benchmark::DoNotOptimize(cpu.Field(quorix::code::FMA4)); });
}
BENCHMARK(FieldHit);

void FieldMiss(benchmark::State& state) {
    const QUORIX& cpu = snapshot();
    // A sub-leaf that no leaf-1 record has: every record is compared.
    constexpr quorix::FieldCode absent = quorix::field_bit(0x1, 0xFF, quorix::EAX, 0);
    run_counted(state, [&] { benchmark::DoNotOptimize(cpu.Field(absent)); });
}
BENCHMARK(FieldMiss);

void FindRecordLast(benchmark::State& state) {
    const QUORIX& cpu = snapshot();
    const quorix::InfoRecord& last = cpu.Info[cpu.InfoCount() - 1];
    run_counted(state,
                [&] { benchmark::DoNotOptimize(cpu.FindRecord(last.leaf, last.subleaf)); });
}
BENCHMARK(FindRecordLast);

void DumpFieldsLeaf1(benchmark::State& state) {
    const QUORIX& cpu = snapshot();
    const quorix::InfoRecord* leaf1 = cpu.FindRecord(1, 0);
    NullStdout null;
    run_counted(state, [&] { quorix::DumpFields(1, 0, &leaf1->regs); });
}
BENCHMARK(DumpFieldsLeaf1);

// The whole report of the snapshot, through stdio into /dev/null (testquorix64
// writes the same blocks straight to standard output).
void PrintReport(benchmark::State& state) {
    const QUORIX& cpu = snapshot();
    NullStdout null;
    run_counted(state, [&] { quorix::PrintReport(cpu); });
}
BENCHMARK(PrintReport);

void QueryField(benchmark::State& state) {
    run_counted(state, [] { benchmark::DoNotOptimize(query_field(quorix::code::AVX2)); });
}
BENCHMARK(QueryField);

void AvxLevel(benchmark::State& state) {
    run_counted(state, [] {
        std::int32_t hw = 0;
        benchmark::DoNotOptimize(avx_level(&hw));
        benchmark::DoNotOptimize(hw);
    });
}
BENCHMARK(AvxLevel);

}  // namespace

BENCHMARK_MAIN();
