// What the threaded guard tests read of the system's signal state, and the
// faults they raise on purpose.
#ifndef QUORIX_TESTS_THREADS_SIGNAL_STATE_H
#define QUORIX_TESTS_THREADS_SIGNAL_STATE_H

#include <setjmp.h>
#include <signal.h>

#include <cstddef>
#include <string>

namespace sigstate {

// ThreadSanitizer's runtime stands between the kernel and every handler: it
// runs the handler of a fault with every signal blocked and keeps its own
// account of SA_RESETHAND. What a handler sees of its mask, and the flags
// left after a reset, are the kernel's own only without it.
#if defined(__SANITIZE_THREAD__)
constexpr bool KernelCallsHandlers = false;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool KernelCallsHandlers = false;
#else
constexpr bool KernelCallsHandlers = true;
#endif
#else
constexpr bool KernelCallsHandlers = true;
#endif

// The signals of the fault guard.
constexpr int GuardedSignals[] = {SIGILL, SIGSEGV, SIGBUS, SIGFPE};
constexpr int GuardedCount = sizeof GuardedSignals / sizeof GuardedSignals[0];

struct sigaction disposition(int sig);
// Installs a handler that takes siginfo (SA_SIGINFO is added) or a plain
// one, with `flags` and the signals of `masked` (0-terminated) in its mask.
void install(int sig, void (*info_handler)(int, siginfo_t*, void*), int flags,
             const int* masked = nullptr);
void install(int sig, void (*plain_handler)(int), int flags, const int* masked = nullptr);

// Empty when the two are the same: handler, flags (but for the C library's
// own mark) and mask.
std::string difference(const struct sigaction& expected, const struct sigaction& actual);
std::string mask_difference(const sigset_t& expected, const sigset_t& actual);
sigset_t thread_mask();

// The four dispositions as they were, put back when it ends.
class SavedDispositions {
public:
    SavedDispositions();
    ~SavedDispositions();
    SavedDispositions(const SavedDispositions&) = delete;
    SavedDispositions& operator=(const SavedDispositions&) = delete;

    const struct sigaction& operator[](int i) const { return saved_[i]; }

private:
    struct sigaction saved_[GuardedCount];
};

// Every guarded disposition compared with `expected`; empty when all match.
std::string dispositions_difference(const SavedDispositions& expected);

// A page of its own that faults (SIGSEGV, SEGV_ACCERR) on every access
// while it is protected.
class TrapPage {
public:
    TrapPage();
    ~TrapPage();
    TrapPage(const TrapPage&) = delete;
    TrapPage& operator=(const TrapPage&) = delete;

    bool contains(const void* address) const;
    void protect() const;
    void unprotect() const;  // async-signal-safe
    int read() const;        // faults while protected

private:
    std::size_t size_;
    char* page_;
};

// An alternate signal stack for the calling thread for as long as it lives;
// the thread's previous one (a sanitizer's, say) comes back afterwards.
class AlternateStack {
public:
    AlternateStack();
    ~AlternateStack();
    AlternateStack(const AlternateStack&) = delete;
    AlternateStack& operator=(const AlternateStack&) = delete;

    bool contains(const void* address) const;

private:
    static constexpr std::size_t Size = 64 * 1024;
    char* base_;
    stack_t previous_;
};

}  // namespace sigstate

#endif
