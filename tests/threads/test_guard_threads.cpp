// The real guard on many threads at once, on this processor: refreshes of
// local snapshots and guarded faults side by side, and threads that take
// faults through the program's own handler meanwhile; afterwards every
// disposition and every thread's mask as it was.
#include <gtest/gtest.h>
#include <pthread.h>
#include <setjmp.h>
#include <signal.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "alike_processors.h"
#include "platform.h"
#include "quorix.h"
#include "signal_state.h"

namespace {

using quorix::QUORIX;
using quorix::platform::guarded_call;
using sigstate::AlternateStack;
using sigstate::TrapPage;

void raise_invalid_opcode(void*) { __asm__ __volatile__("ud2"); }
void count_call(void* arg) { ++*static_cast<int*>(arg); }

struct Levels {
    int mmx, hw_mmx, sse, hw_sse, avx, hw_avx, records;
    bool operator==(const Levels& o) const {
        return mmx == o.mmx && hw_mmx == o.hw_mmx && sse == o.sse && hw_sse == o.hw_sse &&
               avx == o.avx && hw_avx == o.hw_avx && records == o.records;
    }
};

Levels refreshed_levels() {
    QUORIX q;
    q.Refresh();
    return {q.MMX(), q.HwMMX(), q.SSE(), q.HwSSE(), q.AVX(), q.HwAVX(), q.InfoCount()};
}

// One guarded round: a refresh with its probes, a fault the guard must
// catch, a body that returns. Empty when all went as on one thread.
std::string guarded_round(const Levels& expected) {
    if (!(refreshed_levels() == expected)) return "a refresh found other levels; ";
    if (guarded_call(raise_invalid_opcode, nullptr)) return "a guarded ud2 was not caught; ";
    int calls = 0;
    if (!guarded_call(count_call, &calls) || calls != 1) return "a guarded call did not return; ";
    return {};
}

// Blocks a few signals of this thread's own, so that the threads' masks differ.
sigset_t own_mask(int thread_index) {
    sigset_t own;
    sigemptyset(&own);
    sigaddset(&own, SIGRTMIN + thread_index);
    if (thread_index % 2 != 0) sigaddset(&own, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &own, nullptr);
    return sigstate::thread_mask();
}

// The results of threads, each in its own slot.
class Failures {
public:
    explicit Failures(int threads) : text_(static_cast<std::size_t>(threads)) {}
    std::string& of(int thread) { return text_[static_cast<std::size_t>(thread)]; }
    std::string all() const {
        std::string joined;
        for (std::size_t i = 0; i < text_.size(); ++i)
            if (!text_[i].empty()) joined += "thread " + std::to_string(i) + ": " + text_[i];
        return joined;
    }

private:
    std::vector<std::string> text_;
};

// ---- Guards on many threads at once.

constexpr int GuardingThreads = 8;
constexpr int RoundsPerThread = 200;

extern "C" void program_ill_handler(int, siginfo_t*, void*) { std::abort(); }
extern "C" void program_bus_handler(int) { std::abort(); }

TEST(ConcurrentGuards, LeaveEveryDispositionAndEveryThreadsMaskAsFound) {
    alike::keep_to_alike_processors();  // the threads compare their records
    const sigstate::SavedDispositions original;
    // The program's own handlers: one of each kind; SIGSEGV keeps its own
    // (the default, or a sanitizer's).
    const int ill_mask[] = {SIGUSR2, SIGRTMIN, 0};
    sigstate::install(SIGILL, program_ill_handler, SA_ONSTACK | SA_RESTART, ill_mask);
    const int bus_mask[] = {SIGUSR1, 0};
    sigstate::install(SIGBUS, program_bus_handler, SA_NODEFER | SA_RESETHAND, bus_mask);
    signal(SIGFPE, SIG_IGN);
    const sigstate::SavedDispositions before;
    const sigset_t main_mask = sigstate::thread_mask();
    const Levels expected = refreshed_levels();

    Failures failures(GuardingThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < GuardingThreads; ++t) {
        threads.emplace_back([t, &failures, &expected] {
            const sigset_t mask = own_mask(t);
            for (int r = 0; r < RoundsPerThread && failures.of(t).empty(); ++r)
                failures.of(t) = guarded_round(expected);
            failures.of(t) += sigstate::mask_difference(mask, sigstate::thread_mask());
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(failures.all(), "");
    EXPECT_EQ(sigstate::dispositions_difference(before), "");
    EXPECT_EQ(sigstate::mask_difference(main_mask, sigstate::thread_mask()), "");
}

// ---- Threads that take faults of their own while others refresh.

struct OwnCase {
    const char* what;
    int flags;
    bool alternate_stack;
    bool recover_by_jump;  // else by unprotecting the page, and the read goes on
};

const OwnCase OwnCases[] = {
    {"SA_SIGINFO handler, recovering with siglongjmp", SA_SIGINFO, false, true},
    {"SA_SIGINFO handler on an alternate stack, unprotecting the page", SA_SIGINFO | SA_ONSTACK,
     true, false},
    {"plain handler with SA_NODEFER, recovering with siglongjmp", SA_NODEFER, false, true},
};

constexpr int FaultingThreads = 2;
constexpr int FaultsPerThread = 1000;
constexpr int BackgroundRefreshers = 4;
constexpr int BackgroundFaulters = 2;

const OwnCase* own_case = nullptr;
std::atomic<int> own_faults{0};
std::atomic<int> misdelivered{0};

// Each faulting thread's own.
thread_local const TrapPage* my_page = nullptr;
thread_local const AlternateStack* my_stack = nullptr;
thread_local sigjmp_buf my_recover;
thread_local volatile sig_atomic_t expecting_fault = 0;

void own_fault(const siginfo_t* info) {
    if (my_page == nullptr || expecting_fault == 0) std::abort();  // a fault not of ours
    const int local = 0;
    bool right = own_case->alternate_stack == (my_stack != nullptr && my_stack->contains(&local));
    if (info != nullptr && !my_page->contains(info->si_addr)) right = false;
    const sigset_t now = sigstate::thread_mask();
    if (sigismember(&now, SIGUSR2) != 1) right = false;  // the handler's own mask
    const bool deferred = (own_case->flags & SA_NODEFER) == 0;
    if (sigstate::KernelCallsHandlers && deferred != (sigismember(&now, SIGSEGV) == 1))
        right = false;
    ++own_faults;
    if (!right) ++misdelivered;
    if (own_case->recover_by_jump) siglongjmp(my_recover, 1);
    my_page->unprotect();
}

extern "C" void own_info_handler(int, siginfo_t* info, void*) { own_fault(info); }
extern "C" void own_plain_handler(int) { own_fault(nullptr); }

// One fault on the page, which the handler ends by a jump back here or by
// unprotecting the page.
void fault_once(const TrapPage& page, bool recover_by_jump) {
    if (recover_by_jump) {
        if (sigsetjmp(my_recover, 1) == 0) {
            expecting_fault = 1;
            page.read();
        }
    } else {
        page.protect();
        expecting_fault = 1;
        page.read();
    }
    expecting_fault = 0;
}

void take_own_faults(const OwnCase& c) {
    const TrapPage page;
    my_page = &page;
    std::unique_ptr<AlternateStack> stack;
    if (c.alternate_stack) stack = std::make_unique<AlternateStack>();
    my_stack = stack.get();
    for (int i = 0; i < FaultsPerThread; ++i) fault_once(page, c.recover_by_jump);
    my_page = nullptr;
    my_stack = nullptr;
}

TEST(OwnHandlers, EveryFaultReachesItsOwnHandlerWhileOthersRefresh) {
    alike::keep_to_alike_processors();  // the refreshers compare their records
    const Levels expected = refreshed_levels();
    for (const OwnCase& c : OwnCases) {
        const sigstate::SavedDispositions original;
        const int masked[] = {SIGUSR2, 0};
        if ((c.flags & SA_SIGINFO) != 0) {
            sigstate::install(SIGSEGV, own_info_handler, c.flags, masked);
        } else {
            sigstate::install(SIGSEGV, own_plain_handler, c.flags, masked);
        }
        const sigstate::SavedDispositions before;
        own_case = &c;
        own_faults = 0;
        misdelivered = 0;

        std::atomic<bool> done{false};
        std::atomic<int> started{0};
        Failures failures(BackgroundRefreshers + BackgroundFaulters);
        std::vector<std::thread> background;
        for (int t = 0; t < BackgroundRefreshers + BackgroundFaulters; ++t) {
            background.emplace_back([t, &done, &started, &failures, &expected] {
                const bool refresher = t < BackgroundRefreshers;
                for (bool first = true; !done.load() && failures.of(t).empty(); first = false) {
                    if (refresher) {
                        if (!(refreshed_levels() == expected)) failures.of(t) = "other levels; ";
                    } else if (guarded_call(raise_invalid_opcode, nullptr)) {
                        failures.of(t) = "a guarded ud2 was not caught; ";
                    }
                    if (first) ++started;
                }
            });
        }
        while (started.load() < BackgroundRefreshers + BackgroundFaulters)
            std::this_thread::yield();
        std::vector<std::thread> faulting;
        for (int t = 0; t < FaultingThreads; ++t) faulting.emplace_back([&c] { take_own_faults(c); });
        for (std::thread& t : faulting) t.join();
        done = true;
        for (std::thread& t : background) t.join();

        EXPECT_EQ(own_faults.load(), FaultingThreads * FaultsPerThread) << c.what;
        EXPECT_EQ(misdelivered.load(), 0) << c.what;
        EXPECT_EQ(failures.all(), "") << c.what;
        EXPECT_EQ(sigstate::dispositions_difference(before), "") << c.what;
    }
}

}  // namespace
