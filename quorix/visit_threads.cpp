#include "visit_threads.h"

#include <atomic>

#if !defined(_WIN32)
#include <pthread.h>
#include <sched.h>
#endif

namespace quorix {

namespace {

// The tasks of one run, taken in order by whichever thread is free.
struct Tasks {
    int count;
    void (*task)(int index, void* arg);
    void* arg;
    std::atomic<int> next{0};
    // The started threads that have taken their last task: the last they
    // touch of the run, which lives on the caller's stack.
    std::atomic<int> done{0};
};

void take_tasks(Tasks& tasks) {
    for (int i = tasks.next.fetch_add(1); i < tasks.count; i = tasks.next.fetch_add(1))
        tasks.task(i, tasks.arg);
}

#if !defined(_WIN32)
void* thread_body(void* tasks) {
    auto& shared = *static_cast<Tasks*>(tasks);
    take_tasks(shared);
    shared.done.fetch_add(1, std::memory_order_release);
    return nullptr;
}
#endif

// The threads are detached and the caller waits for their tasks, not for
// their ends: a thread's exit (its stack handed back, the joiner woken)
// costs about as much as a processor's visit here.
void run(void*, int count, void (*task)(int index, void* arg), void* arg) {
    Tasks tasks{count, task, arg};
#if !defined(_WIN32)
    pthread_attr_t detached;
    int started = 0;
    if (pthread_attr_init(&detached) == 0) {
        if (pthread_attr_setdetachstate(&detached, PTHREAD_CREATE_DETACHED) == 0) {
            for (int t = 1; t < visit_thread_count(count); ++t) {
                pthread_t thread;
                if (pthread_create(&thread, &detached, thread_body, &tasks) == 0) ++started;
            }
        }
        pthread_attr_destroy(&detached);
    }
    take_tasks(tasks);
    while (tasks.done.load(std::memory_order_acquire) < started) sched_yield();
#else
    take_tasks(tasks);
#endif
}

}  // namespace

VisitThreads visit_threads() { return VisitThreads{run, nullptr}; }

}  // namespace quorix
