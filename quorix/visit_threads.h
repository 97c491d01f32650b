// The threads of the quorix program that visit the processors of the live
// machine: moving one thread to every processor in turn is most of the
// visit (each processor that has been idle must first be woken), and a few
// threads moving at once take a fraction of that time.
#ifndef QUORIX_QUORIX_VISIT_THREADS_H
#define QUORIX_QUORIX_VISIT_THREADS_H

#include "machine.h"

namespace quorix {

// The most threads a visit uses, the calling one among them, and the
// processors each thread visits at the least: a thread costs about as much
// to start as a few processors' migrations.
constexpr int MostVisitThreads = 8;
constexpr int ProcessorsPerVisitThread = 4;

// How many threads visit count processors.
constexpr int visit_thread_count(int count) {
    const int wanted = (count + ProcessorsPerVisitThread - 1) / ProcessorsPerVisitThread;
    if (wanted < 1) return 1;
    if (wanted > MostVisitThreads) return MostVisitThreads;
    return wanted;
}
static_assert(visit_thread_count(0) == 1 && visit_thread_count(4) == 1 && visit_thread_count(5) == 2 &&
                  visit_thread_count(15) == 4 && visit_thread_count(1024) == MostVisitThreads,
              "one thread for a few processors, a few threads for a large machine");

// The program's threads for Machine::Refresh and Machine::Shared. Where no
// thread starts, the calling thread runs every task.
VisitThreads visit_threads();

}  // namespace quorix

#endif
