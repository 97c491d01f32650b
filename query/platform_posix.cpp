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

// Linux hands the tile data to a process only on request; other systems
// enable every state of XCR0 for every process.
#if defined(__linux__)
#include <sys/syscall.h>
#include <unistd.h>

namespace quorix::platform {

namespace {
constexpr long ArchGetXcompSupp = 0x1021;
constexpr long ArchReqXcompPerm = 0x1023;
constexpr unsigned long XtiledataFeature = 18;
}  // namespace

bool tile_data_grantable() {
    // The kernel writes 64 bits of state components, in 32-bit processes too.
    std::uint64_t features = 0;
    if (syscall(SYS_arch_prctl, ArchGetXcompSupp, &features) != 0) return false;
    return (features >> XtiledataFeature & 1u) != 0;
}

bool request_tile_data() { return syscall(SYS_arch_prctl, ArchReqXcompPerm, XtiledataFeature) == 0; }

}  // namespace quorix::platform
#else
namespace quorix::platform {
bool tile_data_grantable() { return true; }
bool request_tile_data() { return true; }
}  // namespace quorix::platform
#endif
