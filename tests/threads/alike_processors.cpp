/*
 * Moves the calling thread over the processors it may use, refreshes a snapshot on each and keeps
 * those whose records match the first. The thread's affinity is then narrowed to them, or put back
 * if that fails. The two snapshots are shared statics, so only one thread may do this at a time.
 */
#include "alike_processors.h"

#include <sched.h>

#include "quorix.h"

namespace alike {

namespace {

bool same_records(const quorix::QUORIX& a, const quorix::QUORIX& b) {
    if (a.InfoCount() != b.InfoCount()) return false;
    for (int i = 0; i < a.InfoCount(); ++i)
        if (a.Info[i].leaf != b.Info[i].leaf || a.Info[i].subleaf != b.Info[i].subleaf) return false;
    return true;
}

bool run_on(int cpu) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    return sched_setaffinity(0, sizeof one, &one) == 0;
}

// 6 KiB each: not on the stack of a test thread.
quorix::QUORIX first;
quorix::QUORIX here;

}  // namespace

Processors keep_to_alike_processors() {
    Processors result{0, 0};
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return result;
    cpu_set_t alike;
    CPU_ZERO(&alike);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &allowed)) continue;
        if (!run_on(cpu)) continue;  // taken away meanwhile
        quorix::QUORIX& snapshot = result.refreshed == 0 ? first : here;
        snapshot.Refresh();
        // The first processor counts without a comparison, because here has not been refreshed
        // yet.
        if (result.refreshed++ == 0 || same_records(first, here)) CPU_SET(cpu, &alike);
    }
    if (result.refreshed == 0 || sched_setaffinity(0, sizeof alike, &alike) != 0) {
        sched_setaffinity(0, sizeof allowed, &allowed);
        return result;
    }
    result.kept = CPU_COUNT(&alike);
    return result;
}

}  // namespace alike
