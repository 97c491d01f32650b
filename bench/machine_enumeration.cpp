// The whole machine's enumeration in one process beside cpuinfo's: the time
// of a first Machine::Refresh and of cpuinfo_initialize (which, like the
// visit, runs on every processor and keeps its answer for the process), in
// the order the first argument names ("quorix-first" or "cpuinfo-first"), and
// the CPUID executions of the visit, per processor. Prints one line:
//   quorix_ns cpuinfo_ns processors cpuid_executions pins_ns
// pins_ns is the floor of any visit: pinning the thread to each processor in
// turn and back, nothing else. topology.sh alternates the order over many
// processes and compares medians.
#include <cstdio>
#include <cstring>
#include <ctime>

#include "cpuid_counter.h"
#include "machine.h"
#include "platform.h"

#ifdef QUORIX_BENCH_CPUINFO
#include <cpuinfo.h>
#endif

namespace {

quorix::Machine machine;

long long now_ns() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

long long time_quorix(unsigned long long& executions) {
    const unsigned long long before = bench::cpuid_executions();
    const long long start = now_ns();
    machine.Refresh();
    const long long took = now_ns() - start;
    executions = bench::cpuid_executions() - before;
    return took;
}

long long time_pins() {
    quorix::platform::ProcessorMask allowed{};
    quorix::platform::ProcessorMask own{};
    if (!quorix::platform::allowed_processors(allowed) || !quorix::platform::thread_affinity(own))
        return -1;
    const long long start = now_ns();
    for (std::uint32_t n = 0; n < quorix::platform::MaxProcessorNumbers; ++n)
        if ((allowed.words[n / 64] >> (n % 64) & 1u) != 0) quorix::platform::pin_thread(n);
    quorix::platform::set_thread_affinity(own);
    return now_ns() - start;
}

long long time_cpuinfo() {
#ifdef QUORIX_BENCH_CPUINFO
    const long long start = now_ns();
    if (!cpuinfo_initialize()) return -1;
    return now_ns() - start;
#else
    return -1;
#endif
}

}  // namespace

int main(int argc, char** argv) {
    const bool cpuinfo_first = argc > 1 && std::strcmp(argv[1], "cpuinfo-first") == 0;
    unsigned long long executions = 0;
    long long quorix_ns = 0;
    long long cpuinfo_ns = 0;
    if (cpuinfo_first) {
        cpuinfo_ns = time_cpuinfo();
        quorix_ns = time_quorix(executions);
    } else {
        quorix_ns = time_quorix(executions);
        cpuinfo_ns = time_cpuinfo();
    }
    const long long pins_ns = time_pins();
    std::printf("%lld %lld %d %llu %lld\n", quorix_ns, cpuinfo_ns, machine.VisitedCount(), executions,
                pins_ns);
    return machine.VisitedCount() > 0 ? 0 : 1;
}
