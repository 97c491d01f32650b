#include "visit_threads.h"

#include <atomic>

#if !defined(_WIN32)
#include <pthread.h>
#endif

namespace quorix {

namespace {

// The tasks of one run, taken in order by whichever thread is free.
struct Tasks {
    int count;
    void (*task)(int index, void* arg);
    void* arg;
    std::atomic<int> next{0};
};

void take_tasks(Tasks& tasks) {
    for (int i = tasks.next.fetch_add(1); i < tasks.count; i = tasks.next.fetch_add(1))
        tasks.task(i, tasks.arg);
}

#if !defined(_WIN32)
void* thread_body(void* tasks) {
    take_tasks(*static_cast<Tasks*>(tasks));
    return nullptr;
}
#endif

void run(void*, int count, void (*task)(int index, void* arg), void* arg) {
    Tasks tasks{count, task, arg};
#if !defined(_WIN32)
    pthread_t started[MostVisitThreads];
    int running = 0;
    for (int t = 1; t < visit_thread_count(count); ++t)
        if (pthread_create(&started[running], nullptr, thread_body, &tasks) == 0) ++running;
    take_tasks(tasks);
    for (int t = 0; t < running; ++t) pthread_join(started[t], nullptr);
#else
    take_tasks(tasks);
#endif
}

}  // namespace

VisitThreads visit_threads() { return VisitThreads{run, nullptr}; }

}  // namespace quorix
