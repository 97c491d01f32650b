// A process-wide instance filled on first use and never again: the first
// caller moves it from Empty to Refreshing and, once its refresh is complete,
// to Ready; callers that arrive meanwhile wait until it is Ready. Afterwards
// a call reads one atomic value, which a signal handler may do too.
#ifndef QUORIX_SNAPSHOT_REFRESH_ONCE_H
#define QUORIX_SNAPSHOT_REFRESH_ONCE_H

#include <atomic>
#include <thread>
#include <type_traits>

namespace quorix {

class RefreshOnce {
public:
    constexpr RefreshOnce() = default;

    // Runs refresh() on the first call, and returns once it has completed.
    // The refreshing thread waits for nothing that a waiter holds, so it
    // always finishes; waiters poll a few times, then yield the processor to
    // it. The one caller that could wait for ever is a signal handler on the
    // refreshing thread itself, which is why handlers may not make the first
    // call.
    template <class Refresh>
    void run(Refresh&& refresh) {
        if (state_.load(std::memory_order_acquire) != Ready) claim_or_wait(refresh);
    }

private:
    enum State : int { Empty, Refreshing, Ready };

    template <class Refresh>
    void claim_or_wait(Refresh& refresh) {
        int expected = Empty;
        if (state_.compare_exchange_strong(expected, Refreshing, std::memory_order_acquire)) {
            refresh();
            state_.store(Ready, std::memory_order_release);
            return;
        }
        constexpr int PollsBeforeYielding = 64;
        for (int polls = 0; state_.load(std::memory_order_acquire) != Ready; ++polls)
            if (polls >= PollsBeforeYielding) std::this_thread::yield();
    }

    // Constant-initialised and trivially destructible, like the instances it
    // guards; lock-free, so that a signal handler may read it.
    std::atomic<int> state_{Empty};
};

static_assert(std::atomic<int>::is_always_lock_free, "read without a lock, also in a handler");
static_assert(std::is_trivially_destructible<RefreshOnce>::value, "never torn down");

}  // namespace quorix

#endif
