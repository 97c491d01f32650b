// The real fault guard and probes of this platform, on this processor and
// under qemu-user models.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>

#include "platform.h"

using namespace quorix;

namespace {

void raise_invalid_opcode(void*) { __asm__ __volatile__("ud2"); }
void count_call(void* arg) { ++*static_cast<int*>(arg); }
extern "C" void test_sigill_handler(int) {}

bool same_mask(const sigset_t& a, const sigset_t& b) {
    for (int s = 1; s < 32; ++s)
        if (sigismember(&a, s) != sigismember(&b, s)) return false;
    return true;
}

TEST(RealGuard, CatchesAFaultAndRestoresHandlersAndMask) {
    struct sigaction mine = {};
    mine.sa_handler = test_sigill_handler;
    sigemptyset(&mine.sa_mask);
    sigaddset(&mine.sa_mask, SIGUSR2);
    mine.sa_flags = SA_RESTART;
    struct sigaction before = {};
    ASSERT_EQ(sigaction(SIGILL, &mine, &before), 0);
    // The other guarded signals' handlers: the defaults, or a sanitizer's.
    const int others[] = {SIGSEGV, SIGBUS, SIGFPE};
    struct sigaction others_before[3] = {};
    for (int i = 0; i < 3; ++i) sigaction(others[i], nullptr, &others_before[i]);
    sigset_t mask_before, mask_after;
    sigprocmask(SIG_SETMASK, nullptr, &mask_before);

    EXPECT_FALSE(platform::guarded_call(raise_invalid_opcode, nullptr));
    int calls = 0;
    EXPECT_TRUE(platform::guarded_call(count_call, &calls));
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(platform::guarded_call(raise_invalid_opcode, nullptr));

    struct sigaction now = {};
    sigaction(SIGILL, nullptr, &now);
    EXPECT_EQ(now.sa_handler, test_sigill_handler);
    EXPECT_TRUE(sigismember(&now.sa_mask, SIGUSR2));
    EXPECT_EQ(now.sa_flags & SA_RESTART, SA_RESTART);
    sigprocmask(SIG_SETMASK, nullptr, &mask_after);
    EXPECT_TRUE(same_mask(mask_before, mask_after));
    sigaction(SIGILL, &before, nullptr);

    // The other guarded signals are back to what they were too.
    for (int i = 0; i < 3; ++i) {
        struct sigaction action = {};
        sigaction(others[i], nullptr, &action);
        EXPECT_EQ(action.sa_handler, others_before[i].sa_handler) << others[i];
    }
}

// A guard inside a guarded body catches its own fault, and the outer guard
// still catches a fault after it.
struct Nested {
    bool inner_completed;
    bool fault_after_inner;
};

void nested_body(void* arg) {
    auto* nested = static_cast<Nested*>(arg);
    nested->inner_completed = platform::guarded_call(raise_invalid_opcode, nullptr);
    if (nested->fault_after_inner) raise_invalid_opcode(nullptr);
}

TEST(RealGuard, GuardsNest) {
    Nested returns{true, false};
    EXPECT_TRUE(platform::guarded_call(nested_body, &returns));
    EXPECT_FALSE(returns.inner_completed);
    Nested faults{true, true};
    EXPECT_FALSE(platform::guarded_call(nested_body, &faults));
    EXPECT_FALSE(faults.inner_completed);
}

// Each probe passes exactly where leaf 1 says its instruction exists: XORPS
// with SSE (EDX bit 25), EMMS with MMX (EDX bit 23, and 32-bit builds only),
// XGETBV with OSXSAVE (ECX bit 27, the system's CR4.OSXSAVE). The tests run
// here and under qemu-user models that lack each of them.
TEST(RealGuard, ProbesPassWhereLeaf1ReportsTheirInstructions) {
    RegSet leaf1{};
    platform::cpuid(leaf1, 1, 0);
    const bool sse = (leaf1[EDX] >> 25 & 1u) != 0;
    const bool osxsave = (leaf1[ECX] >> 27 & 1u) != 0;

    std::uint32_t word = 1;
    EXPECT_EQ(platform::guarded_xorps(&word), sse);
    if (sse) {
        EXPECT_EQ(word, 0u);
    }
    EXPECT_EQ(platform::guarded_emms(), sizeof(void*) == 4 && (leaf1[EDX] >> 23 & 1u) != 0);
    // XGETBV only where OSXSAVE makes it defined, without the guard.
    if (osxsave) {
        EXPECT_EQ(platform::read_xcr0() & 1u, 1u);  // x87 state is always on
    }
}

}  // namespace
