// The fault guard on POSIX systems: signal handlers for the faults a probe
// can raise, installed for the call alone, and siglongjmp back.
#include <setjmp.h>
#include <signal.h>

#include <cstdint>

#include "platform.h"

namespace quorix::platform {

namespace {

constexpr int GuardedSignals[] = {SIGILL, SIGSEGV, SIGBUS, SIGFPE};
constexpr int GuardedCount = sizeof GuardedSignals / sizeof GuardedSignals[0];

sigjmp_buf fault_return;

extern "C" void return_from_fault(int) { siglongjmp(fault_return, 1); }

}  // namespace

bool guarded_call(void (*body)(void*), void* arg) {
    struct sigaction guard = {};
    guard.sa_handler = return_from_fault;
    sigemptyset(&guard.sa_mask);
    struct sigaction previous[GuardedCount] = {};
    for (int i = 0; i < GuardedCount; ++i) sigaction(GuardedSignals[i], &guard, &previous[i]);

    volatile bool completed = false;
    // Saving the signal mask lets siglongjmp unblock the signal it leaves.
    if (sigsetjmp(fault_return, 1) == 0) {
        body(arg);
        completed = true;
    }

    for (int i = 0; i < GuardedCount; ++i) sigaction(GuardedSignals[i], &previous[i], nullptr);
    return completed;
}

}  // namespace quorix::platform
