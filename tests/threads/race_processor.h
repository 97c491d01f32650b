// The processor behind a race of first Shared() calls: the fake one, which
// answers alike on every core and counts what executes, or the real one.
#ifndef QUORIX_TESTS_THREADS_RACE_PROCESSOR_H
#define QUORIX_TESTS_THREADS_RACE_PROCESSOR_H

namespace race {

// Sets the processor up; in each child process before anything refreshes.
void prepare();
// True when two refreshes on different cores answer the same registers.
bool registers_alike_on_every_core();
// CPUID executions and probes so far, or -1 where they are not counted.
int work_done();

}  // namespace race

#endif
