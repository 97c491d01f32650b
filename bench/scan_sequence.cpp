// Prints the (leaf, sub-leaf) of every CPUID execution of one snapshot
// refresh on this processor, one per line, in the form quorix_limit --list
// prints its own scan, so that the two can be compared line by line.
#include <cstdio>

#include "cpuid_counter.h"
#include "quorix.h"

namespace {
static_assert(bench::RecordCapacity >= quorix::MaxRefreshExecutions, "a whole refresh is recorded");
quorix::QUORIX snapshot;
}  // namespace

int main() {
    bench::start_recording();
    snapshot.Refresh();
    int count = 0;
    const bench::CpuidVisit* visits = bench::recorded_visits(&count);
    for (int i = 0; i < count; ++i)
        std::printf("%08X %u\n", static_cast<unsigned>(visits[i].leaf),
                    static_cast<unsigned>(visits[i].subleaf));
    return 0;
}
