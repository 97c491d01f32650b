// Counts and records the CPUID executions of the library while it runs on the
// real processor. The link wraps quorix::platform::cpuid (see
// CMakeLists.txt), so every execution passes through here on its way to the
// instruction; nothing in the library is compiled differently.
#ifndef QUORIX_BENCH_CPUID_COUNTER_H
#define QUORIX_BENCH_CPUID_COUNTER_H

#include <cstdint>

namespace bench {

struct CpuidVisit {
    std::uint32_t leaf;
    std::uint32_t subleaf;
};

// Executions since the program started.
std::uint64_t cpuid_executions();

// While recording, the first RecordCapacity executions are kept in order.
constexpr int RecordCapacity = 1024;
void start_recording();
// The executions recorded since start_recording; count receives how many
// (at most RecordCapacity).
const CpuidVisit* recorded_visits(int* count);

}  // namespace bench

#endif
