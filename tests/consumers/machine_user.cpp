// The whole machine as a user of the library takes it: the C++ class of
// <quorix/machine.h> through Quorix::query and the C functions of
// <quorix/quorix_machine.h> through Quorix::direct, which must agree. Prints
// the visited processors, cores and packages; exits 1 where they differ.
#include <cstdio>

#include <quorix/machine.h>
#include <quorix/quorix_machine.h>

int main() {
    const quorix::Machine& machine = quorix::Machine::Shared();
    const quorix::MachineTotals& totals = machine.Totals();
    std::printf("%d threads, %d cores, %d packages\n", totals.threads, totals.cores, totals.packages);
    const bool agree = totals.threads == quorix_logical_processors() && totals.cores == quorix_cores() &&
                       totals.packages == quorix_packages() && machine.VisitedCount() == totals.threads;
    if (!agree) std::printf("the C functions answer otherwise\n");
    return agree ? 0 : 1;
}
