// What the real guard does with the signals that are not its own: a fault or
// a signal of a thread outside any guarded body meets the program's handler
// exactly as the kernel would have delivered it, and the default action
// still ends the process, while another thread holds a guard.
#include <gtest/gtest.h>
#include <pthread.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "platform.h"
#include "signal_state.h"

namespace {

using sigstate::AlternateStack;
using sigstate::TrapPage;

// Holds a guard on this thread until *arg turns true.
void hold_guard_until(void* arg) {
    auto* released = static_cast<std::atomic<bool>*>(arg);
    while (!released->load()) std::this_thread::yield();
}

// A guard held on a thread of its own for as long as this object lives;
// the constructor returns once the guard is installed.
class GuardOnAnotherThread {
public:
    GuardOnAnotherThread()
        : thread_([this] { quorix::platform::guarded_call(start_and_hold, this); }) {
        while (!up_.load()) std::this_thread::yield();
    }
    ~GuardOnAnotherThread() {
        released_.store(true);
        thread_.join();
    }
    GuardOnAnotherThread(const GuardOnAnotherThread&) = delete;
    GuardOnAnotherThread& operator=(const GuardOnAnotherThread&) = delete;

private:
    static void start_and_hold(void* self) {
        auto* guard = static_cast<GuardOnAnotherThread*>(self);
        guard->up_.store(true);
        hold_guard_until(&guard->released_);
    }

    std::atomic<bool> up_{false};
    std::atomic<bool> released_{false};
    std::thread thread_;
};

// ---- A delivery seen from inside the program's handler.

enum class Kind { Info, Plain };
enum class How { Fault, Raise };

struct Delivery {
    const char* what;
    Kind kind;
    unsigned flags;  // SA_RESETHAND is an unsigned constant
    bool alternate_stack;
    How how;
};

const Delivery Deliveries[] = {
    {"SA_SIGINFO handler, a fault", Kind::Info, 0, false, How::Fault},
    {"SA_SIGINFO handler with SA_NODEFER, a fault", Kind::Info, SA_NODEFER, false, How::Fault},
    {"SA_SIGINFO handler with SA_RESETHAND, a fault", Kind::Info, SA_RESETHAND, false, How::Fault},
    {"SA_SIGINFO handler on an alternate stack, a fault", Kind::Info, SA_ONSTACK, true, How::Fault},
    {"plain handler, a fault", Kind::Plain, SA_RESTART, false, How::Fault},
    {"plain handler on an alternate stack with SA_NODEFER and SA_RESETHAND, a fault", Kind::Plain,
     SA_ONSTACK | SA_NODEFER | SA_RESETHAND, true, How::Fault},
    {"SA_SIGINFO handler, raised by the thread", Kind::Info, 0, false, How::Raise},
    {"plain handler with SA_RESETHAND, raised by the thread", Kind::Plain, SA_RESETHAND, false,
     How::Raise},
};

struct Observation {
    int calls = 0;
    int sig = 0;
    int code = 0;          // si_code, for SA_SIGINFO handlers
    bool at_page = false;  // si_addr in the trap page, for SA_SIGINFO handlers
    bool on_alternate_stack = false;
    std::uint64_t mask = 0;  // the thread's mask inside the handler, bit s - 1 for signal s
};

std::uint64_t bits_of(const sigset_t& mask) {
    std::uint64_t bits = 0;
    for (int s = 1; s < NSIG && s <= 64; ++s)
        if (sigismember(&mask, s) == 1) bits |= std::uint64_t{1} << (s - 1);
    return bits;
}

// What the handlers below see; one delivery at a time.
const TrapPage& trap_page() {
    static const TrapPage page;
    return page;
}
const AlternateStack* alternate = nullptr;
sigjmp_buf recover;
Observation seen;

void observe(int sig, const siginfo_t* info) {
    const int local = 0;
    ++seen.calls;
    seen.sig = sig;
    if (info != nullptr) {
        seen.code = info->si_code;
        seen.at_page = trap_page().contains(info->si_addr);
    }
    seen.on_alternate_stack = alternate != nullptr && alternate->contains(&local);
    seen.mask = bits_of(sigstate::thread_mask());
}

extern "C" void observing_info_handler(int sig, siginfo_t* info, void*) {
    observe(sig, info);
    siglongjmp(recover, 1);
}

extern "C" void observing_plain_handler(int sig) {
    observe(sig, nullptr);
    siglongjmp(recover, 1);
}

struct Outcome {
    Observation seen;
    struct sigaction after;
};

// Delivers SIGSEGV once to the handler of `d` on a thread of its own that
// blocks SIGUSR1, with or without a guard held on another thread meanwhile.
Outcome deliver(const Delivery& d, bool guarded) {
    const sigstate::SavedDispositions saved;
    const int masked[] = {SIGUSR2, 0};
    const int flags = static_cast<int>(d.flags);
    if (d.kind == Kind::Info) {
        sigstate::install(SIGSEGV, observing_info_handler, flags, masked);
    } else {
        sigstate::install(SIGSEGV, observing_plain_handler, flags, masked);
    }
    const TrapPage& page = trap_page();
    page.protect();
    seen = Observation{};
    {
        std::unique_ptr<GuardOnAnotherThread> guard;
        if (guarded) guard = std::make_unique<GuardOnAnotherThread>();
        std::thread victim([&d, &page] {
            sigset_t usr1;
            sigemptyset(&usr1);
            sigaddset(&usr1, SIGUSR1);
            pthread_sigmask(SIG_BLOCK, &usr1, nullptr);
            std::unique_ptr<AlternateStack> stack;
            if (d.alternate_stack) stack = std::make_unique<AlternateStack>();
            alternate = stack.get();
            if (sigsetjmp(recover, 1) == 0) {
                if (d.how == How::Fault) {
                    page.read();
                } else {
                    raise(SIGSEGV);
                }
            }
            alternate = nullptr;
        });
        victim.join();
    }
    return Outcome{seen, sigstate::disposition(SIGSEGV)};
}

std::string observation_difference(const Observation& kernel, const Observation& guarded) {
    std::string text;
    if (kernel.calls != guarded.calls) text += "calls " + std::to_string(guarded.calls) + "; ";
    if (kernel.sig != guarded.sig) text += "signal " + std::to_string(guarded.sig) + "; ";
    if (kernel.code != guarded.code) text += "si_code " + std::to_string(guarded.code) + "; ";
    if (kernel.at_page != guarded.at_page) text += "si_addr differs; ";
    if (kernel.on_alternate_stack != guarded.on_alternate_stack) text += "stack differs; ";
    if (sigstate::KernelCallsHandlers && kernel.mask != guarded.mask)
        text += "mask in the handler differs; ";
    return text;
}

TEST(Forwarding, HandlersMeetTheirSignalsAsTheKernelDeliversThem) {
    for (const Delivery& d : Deliveries) {
        const Outcome kernel = deliver(d, false);
        ASSERT_EQ(kernel.seen.calls, 1) << d.what;
        EXPECT_EQ(kernel.seen.on_alternate_stack, d.alternate_stack) << d.what;
        if (d.kind == Kind::Info && d.how == How::Fault) {
            EXPECT_TRUE(kernel.seen.at_page) << d.what;
            EXPECT_EQ(kernel.seen.code, SEGV_ACCERR) << d.what;
        }

        const Outcome guarded = deliver(d, true);
        EXPECT_EQ(observation_difference(kernel.seen, guarded.seen), "") << d.what;
        if (sigstate::KernelCallsHandlers || (d.flags & SA_RESETHAND) == 0) {
            EXPECT_EQ(sigstate::difference(kernel.after, guarded.after), "")
                << d.what << ": the disposition afterwards";
        }
    }
}

// ---- Handlers replaced while a guard is installed.

std::atomic<int> original_calls{0};
sigjmp_buf fpe_recover;
extern "C" void original_fpe_handler(int, siginfo_t*, void*) {
    ++original_calls;
    siglongjmp(fpe_recover, 1);
}
extern "C" void replacing_fpe_handler(int) {}

// The processor's own integer division by zero, by the instruction itself: a
// division in C++ would be undefined, and the compiler or a sanitizer would
// stand in between.
void divide_by_zero() {
    __asm__ __volatile__(
        "movl $7, %%eax\n\t"
        "xorl %%edx, %%edx\n\t"
        "idivl %0"
        :
        : "c"(0)
        : "eax", "edx", "cc");
}

struct Replacement {
    struct sigaction replaced;  // what the body found, the guard's handler
};

void replace_fpe_handler(void* arg) {
    struct sigaction mine = {};
    mine.sa_handler = replacing_fpe_handler;
    sigemptyset(&mine.sa_mask);
    sigaction(SIGFPE, &mine, &static_cast<Replacement*>(arg)->replaced);
}

TEST(Forwarding, AHandlerInstalledDuringTheGuardStaysAndOursIsNeverLeft) {
    const sigstate::SavedDispositions saved;
    sigstate::install(SIGFPE, original_fpe_handler, SA_ONSTACK);
    const struct sigaction original = sigstate::disposition(SIGFPE);

    // Code that installs its own handler while the guard runs keeps it.
    Replacement replacement{};
    ASSERT_TRUE(quorix::platform::guarded_call(replace_fpe_handler, &replacement));
    EXPECT_EQ(sigstate::disposition(SIGFPE).sa_handler, replacing_fpe_handler);

    // It puts back what it found, the guard's handler: a fault then still
    // reaches the handler that was there before the guard,
    sigaction(SIGFPE, &replacement.replaced, nullptr);
    original_calls = 0;
    if (sigsetjmp(fpe_recover, 1) == 0) divide_by_zero();
    EXPECT_EQ(original_calls.load(), 1);
    // and the next guard to end puts that one back.
    int calls = 0;
    EXPECT_TRUE(quorix::platform::guarded_call([](void* n) { ++*static_cast<int*>(n); }, &calls));
    EXPECT_EQ(sigstate::difference(original, sigstate::disposition(SIGFPE)), "");
}

// Code that saved the guard's handler while a guard ran and puts it back
// once every guard has ended means what that handler replaced: a fault then
// reaches the handler that was there before the guard, and the next guard to
// end puts that one back in place of ours.
TEST(Forwarding, OurHandlerPutBackAfterTheGuardsMeansWhatItReplaced) {
    const sigstate::SavedDispositions saved;
    sigstate::install(SIGFPE, original_fpe_handler, 0);
    const struct sigaction original = sigstate::disposition(SIGFPE);
    struct sigaction mine = {};
    mine.sa_handler = replacing_fpe_handler;
    sigemptyset(&mine.sa_mask);

    struct sigaction guards_handler = {};
    {
        const GuardOnAnotherThread guard;
        sigaction(SIGFPE, &mine, &guards_handler);
    }
    EXPECT_EQ(sigstate::disposition(SIGFPE).sa_handler, replacing_fpe_handler);
    sigaction(SIGFPE, &guards_handler, nullptr);
    original_calls = 0;
    if (sigsetjmp(fpe_recover, 1) == 0) divide_by_zero();
    EXPECT_EQ(original_calls.load(), 1);
    { const GuardOnAnotherThread next; }
    EXPECT_EQ(sigstate::difference(original, sigstate::disposition(SIGFPE)), "");
}

// ---- The default action, and SIG_IGN, of a fault on another thread.

constexpr int HijackedStatus = 3;  // the guard returned false for a body that never faults
constexpr int SurvivedStatus = 4;

void spin_body(void*) {
    for (volatile int i = 0; i < 100000; i = i + 1) {
    }
}

void read_trap_page() {
    const TrapPage page;
    page.read();
}

void execute_ud2() { __builtin_trap(); }

// A file mapping beyond the end of its file.
void read_past_end_of_file() {
    const int fd = memfd_create("empty", 0);
    const long page = sysconf(_SC_PAGESIZE);
    void* map = mmap(nullptr, static_cast<std::size_t>(page), PROT_READ, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED) _exit(5);
    (void)*static_cast<volatile const char*>(map);
}

void raise_segv() { raise(SIGSEGV); }
void kill_process_fpe() { kill(getpid(), SIGFPE); }
void raise_bus() { raise(SIGBUS); }

struct Ending {
    const char* what;
    int sig;
    bool ignored;  // the signal's disposition is SIG_IGN, else SIG_DFL
    void (*act)();
    int ends_with;  // the signal that ends the process, 0 when it goes on
};

const Ending Endings[] = {
    {"a read of a protected page", SIGSEGV, false, read_trap_page, SIGSEGV},
    {"ud2", SIGILL, false, execute_ud2, SIGILL},
    {"an integer division by zero", SIGFPE, false, divide_by_zero, SIGFPE},
    {"a read past the end of a mapped file", SIGBUS, false, read_past_end_of_file, SIGBUS},
    {"raise(SIGSEGV)", SIGSEGV, false, raise_segv, SIGSEGV},
    {"kill(getpid(), SIGFPE)", SIGFPE, false, kill_process_fpe, SIGFPE},
    {"a read of a protected page, SIGSEGV ignored", SIGSEGV, true, read_trap_page, SIGSEGV},
    {"raise(SIGBUS), SIGBUS ignored", SIGBUS, true, raise_bus, 0},
};

// In a child process: the guard held almost all the time on one thread,
// the fault on the main thread.
[[noreturn]] void end_in_child(const Ending& e) {
    prctl(PR_SET_DUMPABLE, 0);  // no core files
    for (int sig : sigstate::GuardedSignals) signal(sig, SIG_DFL);
    if (e.ignored) signal(e.sig, SIG_IGN);
    std::atomic<int> rounds{0};
    std::thread guarding([&rounds] {
        for (;;) {
            if (!quorix::platform::guarded_call(spin_body, nullptr)) _exit(HijackedStatus);
            ++rounds;
        }
    });
    while (rounds.load() < 3) std::this_thread::yield();
    e.act();
    // A signal sent to the process may be taken by the guarding thread after
    // kill() has returned here: where it must end the process, give it time
    // to before saying otherwise.
    if (e.ends_with != 0)
        for (int i = 0; i < 500; ++i) usleep(10000);
    _exit(SurvivedStatus);
}

std::string ending_of(int status) {
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
    if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
    return "status " + std::to_string(status);
}

TEST(DefaultAction, AFaultOnAnotherThreadStillEndsTheProcess) {
    for (const Ending& e : Endings) {
#if defined(QUORIX_SIGNALS_DEFERRED)
        // ThreadSanitizer runs the handler of a sent signal later, at a point
        // of its own, and drops the signal if the disposition is the default
        // by then, as the guarding thread makes it again and again.
        if (e.act == raise_segv || e.act == kill_process_fpe) continue;
#endif
        std::fflush(nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) end_in_child(e);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        const std::string expected = e.ends_with != 0 ? "signal " + std::to_string(e.ends_with)
                                                      : "exit status " + std::to_string(SurvivedStatus);
        EXPECT_EQ(ending_of(status), expected) << e.what;
    }
}

}  // namespace
