// Snapshots refreshed on some threads while other threads take faults of
// their own through the program's SIGSEGV handler, one of them on an
// alternate stack. On a processor without SSE every refresh's probe faults,
// and the guard must catch exactly that fault and pass every other one on.
// The refreshing threads go on until the faulting threads are done, so that
// every own fault may meet a guard. Prints the levels that the refreshes
// found and how many of the own faults reached their handler; exit status 1
// when the refreshes disagree or a fault went astray.
//
// usage: probe_among_faults [REFRESHES_PER_THREAD FAULTS_PER_THREAD]
//   REFRESHES_PER_THREAD is the least each refreshing thread makes
#include <setjmp.h>
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "alike_processors.h"
#include "quorix.h"
#include "signal_state.h"

namespace {

using sigstate::AlternateStack;
using sigstate::TrapPage;

constexpr int RefreshingThreads = 2;
constexpr int FaultingThreads = 2;

thread_local const TrapPage* my_page = nullptr;
thread_local const AlternateStack* my_stack = nullptr;
thread_local sigjmp_buf my_recover;
std::atomic<int> own_faults{0};
std::atomic<int> astray{0};

extern "C" void own_fault_handler(int, siginfo_t* info, void*) {
    const int local = 0;
    if (my_page == nullptr) std::abort();  // not a fault of a faulting thread
    const bool on_stack_asked_for = my_stack == nullptr || my_stack->contains(&local);
    if (!my_page->contains(info->si_addr) || !on_stack_asked_for) ++astray;
    ++own_faults;
    siglongjmp(my_recover, 1);
}

void fault_once(const TrapPage& page) {
    if (sigsetjmp(my_recover, 1) == 0) page.read();
}

void take_faults(bool on_alternate_stack, int faults) {
    const TrapPage page;
    std::unique_ptr<AlternateStack> stack;
    if (on_alternate_stack) stack = std::make_unique<AlternateStack>();
    my_stack = stack.get();
    my_page = &page;
    for (int i = 0; i < faults; ++i) fault_once(page);
    my_page = nullptr;
    my_stack = nullptr;
}

struct Levels {
    int mmx, hw_mmx, sse, hw_sse, records;
};

Levels refreshed() {
    quorix::QUORIX q;
    q.Refresh();
    return {q.MMX(), q.HwMMX(), q.SSE(), q.HwSSE(), q.InfoCount()};
}

bool same(const Levels& a, const Levels& b) {
    return a.mmx == b.mmx && a.hw_mmx == b.hw_mmx && a.sse == b.sse && a.hw_sse == b.hw_sse &&
           a.records == b.records;
}

// A count from the command line, or `otherwise`.
int count_argument(const char* text, int otherwise) {
    if (text == nullptr) return otherwise;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return *end == '\0' && value > 0 && value < 1000000 ? static_cast<int>(value) : otherwise;
}

}  // namespace

int main(int argc, char** argv) {
    const int refreshes = count_argument(argc > 2 ? argv[1] : nullptr, 20);
    const int faults = count_argument(argc > 2 ? argv[2] : nullptr, 200);
    sigstate::install(SIGSEGV, own_fault_handler, SA_ONSTACK);
    // The refreshes compare their records.
    const alike::Processors processors = alike::keep_to_alike_processors();

    const Levels first = refreshed();
    std::atomic<int> disagreeing{0};
    std::atomic<int> made{1};
    std::atomic<int> faulting{FaultingThreads};
    std::vector<std::thread> threads;
    for (int t = 0; t < FaultingThreads; ++t)
        threads.emplace_back([t, faults, &faulting] {
            take_faults(t == 0, faults);
            --faulting;
        });
    for (int t = 0; t < RefreshingThreads; ++t) {
        threads.emplace_back([&first, &disagreeing, &made, &faulting, refreshes] {
            for (int r = 0; r < refreshes || faulting.load() > 0; ++r, ++made)
                if (!same(refreshed(), first)) ++disagreeing;
        });
    }
    for (std::thread& t : threads) t.join();

    std::printf("processors: %d refreshed, %d alike\n", processors.refreshed, processors.kept);
    std::printf("refreshes: %d, %d disagreeing\n", made.load(), disagreeing.load());
    std::printf("SSE: %d hw: %d\n", first.sse, first.hw_sse);
    std::printf("MMX: %d hw: %d\n", first.mmx, first.hw_mmx);
    std::printf("own faults: %d of %d, %d astray\n", own_faults.load(), FaultingThreads * faults,
                astray.load());
    const bool right =
        disagreeing == 0 && astray == 0 && own_faults == FaultingThreads * faults;
    return right ? 0 : 1;
}
