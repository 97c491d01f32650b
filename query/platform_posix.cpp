// The fault guard on POSIX systems, safe on any number of threads at once.
//
// While at least one thread runs a guarded body, a handler of ours serves
// SIGILL, SIGSEGV, SIGBUS and SIGFPE for the whole process: the first guard
// to start installs it, the last to end puts back what it found. The handler
// sends a fault of a thread inside its own guarded body back to that
// thread's guard (siglongjmp). Everything else that reaches it (another
// thread's fault, a fault of the guarding thread outside its body, a signal
// sent with kill or raise) goes where it would have gone without us: to the
// handler found there, called as the kernel would have called it, or to the
// default action, or to SIG_IGN with the kernel's meaning.
//
// The count and the dispositions found are shared by all threads and guarded
// by a spin lock. Its holders always have every signal blocked, so no signal
// handler can run on a thread that holds it: a thread that waits for the lock
// waits only for another thread's few system calls.
#include <pthread.h>
#include <sched.h>
#include <setjmp.h>
#include <signal.h>

#include <array>
#include <atomic>
#include <utility>

// The kernel's own sigaction interface, for the dispositions that the C
// library cannot put back as they were (see exchange). Not under a sanitizer
// that installs its own wrapper in the kernel for every handler.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define QUORIX_HANDLERS_WRAPPED 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define QUORIX_HANDLERS_WRAPPED 1
#endif
#if defined(__linux__) && (defined(__x86_64__) || defined(__i386__)) && \
    !defined(QUORIX_HANDLERS_WRAPPED)
#include <sys/syscall.h>
#include <unistd.h>
#define QUORIX_RAW_SIGACTION 1
#endif

#include "platform.h"

namespace quorix::platform {

namespace {

constexpr int GuardedSignals[] = {SIGILL, SIGSEGV, SIGBUS, SIGFPE};
constexpr int GuardedCount = sizeof GuardedSignals / sizeof GuardedSignals[0];
static_assert(GuardedCount == 4, "the four signals a faulting instruction raises");

// The signals an instruction can raise. A guarded body runs with every other
// signal blocked, so that no asynchronous handler, whose own faults are not
// the probe's, runs on the thread while it is inside its body; these keep the
// caller's setting (a blocked fault ends the process, guarded or not).
constexpr int SynchronousSignals[] = {SIGILL, SIGSEGV, SIGBUS, SIGFPE, SIGTRAP, SIGSYS};

// Where a fault inside a guarded body returns: the innermost guard of this
// thread, null outside every body. Initial-exec, because the handler reads it
// on whichever thread faults, and a block allocated on first use (a dlopened
// shared library's) would be allocated inside a signal handler.
__attribute__((tls_model("initial-exec"))) thread_local std::atomic<sigjmp_buf*> fault_return{
    nullptr};
static_assert(std::atomic<sigjmp_buf*>::is_always_lock_free, "read inside a signal handler");

// ---- Process-wide state, under guard_lock.

std::atomic_flag guard_lock = ATOMIC_FLAG_INIT;
int active_guards = 0;

// Our handler comes in generations, a function each. The first guard
// installs one that no other code is known to hold and keeps, for that
// generation, the dispositions it replaced. Code that saved our handler and
// puts it back, maybe after newer guards have come and gone, means what it
// replaced then: its generation tells which, and whoever finds it in place
// puts that back instead. The oldest generation serves again only when every
// one is held.
constexpr int Generations = 16;

struct Generation {
    struct sigaction found[GuardedCount];
    // Per signal: the handler that had replaced ours when the last guard of
    // this generation ended, whose owner may have saved ours and put it back
    // later. Held until something else is seen in its place.
    bool held[GuardedCount];
    struct sigaction over[GuardedCount];
};

Generation generations[Generations];
int current_generation = 0;  // the one installed while active_guards > 0

void on_guarded_signal(int generation, int sig, siginfo_t* info, void* context);

template <int G>
void generation_handler(int sig, siginfo_t* info, void* context) {
    on_guarded_signal(G, sig, info, context);
}

using InfoHandler = void (*)(int, siginfo_t*, void*);

template <int... G>
constexpr std::array<InfoHandler, sizeof...(G)> handlers_of(std::integer_sequence<int, G...>) {
    return {generation_handler<G>...};
}
constexpr std::array<InfoHandler, Generations> GenerationHandlers =
    handlers_of(std::make_integer_sequence<int, Generations>());

// The generation of our handler that `action` installs, or -1 for another's.
int generation_of(const struct sigaction& action) {
    if ((action.sa_flags & SA_SIGINFO) == 0) return -1;
    for (int g = 0; g < Generations; ++g)
        if (action.sa_sigaction == GenerationHandlers[g]) return g;
    return -1;
}

bool is_handler(const struct sigaction& action) {
    return action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN;
}

bool same_action(const struct sigaction& a, const struct sigaction& b) {
    if (a.sa_flags != b.sa_flags) return false;
    if ((a.sa_flags & SA_SIGINFO) != 0 ? a.sa_sigaction != b.sa_sigaction
                                       : a.sa_handler != b.sa_handler)
        return false;
    for (int s = 1; s < NSIG; ++s)
        if (sigismember(&a.sa_mask, s) != sigismember(&b.sa_mask, s)) return false;
    return true;
}

void relax() {
#if defined(__i386__) || defined(__x86_64__)
    __builtin_ia32_pause();
#endif
}

// The caller has every signal blocked.
void lock() {
    for (int spins = 0; guard_lock.test_and_set(std::memory_order_acquire); ++spins) {
        if (spins < 100) {
            relax();
        } else {
            sched_yield();  // the holder may be waiting for this processor
        }
    }
}

void unlock() { guard_lock.clear(std::memory_order_release); }

void block_all(sigset_t* previous) {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, previous);
}

// Installs `next` and returns what it replaced, in one system call. The C
// library marks every action it installs with its own return trampoline
// (SA_RESTORER), also a default or ignored one; such a disposition that the
// kernel held without the mark, as every one does that nobody has set, goes
// back through the kernel's interface, so that it reads as it did.
void exchange(int sig, const struct sigaction& next, struct sigaction* replaced) {
#if defined(QUORIX_RAW_SIGACTION)
    constexpr int RestorerFlag = 0x04000000;  // SA_RESTORER of x86 Linux
    if (!is_handler(next) && (next.sa_flags & RestorerFlag) == 0) {
        constexpr int LongBits = 8 * sizeof(unsigned long);
        constexpr int KernelSignals = 64;
        struct KernelAction {
            void (*handler)(int);
            unsigned long flags;
            void (*restorer)();
            unsigned long mask[KernelSignals / LongBits];
        };
        KernelAction in = {next.sa_handler, static_cast<unsigned int>(next.sa_flags),
                           next.sa_restorer, {}};
        for (int s = 1; s <= KernelSignals && s < NSIG; ++s)
            if (sigismember(&next.sa_mask, s) == 1)
                in.mask[(s - 1) / LongBits] |= 1ul << ((s - 1) % LongBits);
        KernelAction out = {};
        if (syscall(SYS_rt_sigaction, sig, &in, &out, sizeof in.mask) == 0) {
            *replaced = {};
            replaced->sa_handler = out.handler;
            replaced->sa_flags = static_cast<int>(out.flags);
            replaced->sa_restorer = out.restorer;
            sigemptyset(&replaced->sa_mask);
            for (int s = 1; s <= KernelSignals && s < NSIG; ++s)
                if (((out.mask[(s - 1) / LongBits] >> ((s - 1) % LongBits)) & 1ul) != 0)
                    sigaddset(&replaced->sa_mask, s);
            return;
        }
    }
#endif
    sigaction(sig, &next, replaced);
}

// What a disposition stands for: itself, or for one of ours what it
// replaced.
const struct sigaction& meaning_of(const struct sigaction& action, int index) {
    const int g = generation_of(action);
    return g < 0 ? action : generations[g].found[index];
}

// What a handler held over one of our generations is seen doing now: still
// in place, gone (its owner did not put ours back, or put it back and
// `in_place` is that generation, which the caller takes as what it stands
// for), or replaced by someone else.
void note_in_place(const struct sigaction& in_place, int index) {
    const int g_in_place = generation_of(in_place);
    for (int g = 0; g < Generations; ++g) {
        Generation& gen = generations[g];
        if (gen.held[index] && (g == g_in_place || !same_action(in_place, gen.over[index])))
            gen.held[index] = false;
    }
}

bool held(const Generation& gen) {
    for (bool h : gen.held)
        if (h) return true;
    return false;
}

int unheld_generation() {
    for (int step = 1; step <= Generations; ++step) {
        const int g = (current_generation + step) % Generations;
        if (!held(generations[g])) return g;
    }
    return (current_generation + 1) % Generations;
}

// Our handler in place of `before`. Its mask blocks every signal, so that it
// can take the lock; it takes over the flags that decide how the kernel
// delivers a signal to it: an alternate stack, restarted system calls.
struct sigaction ours_for(int generation, const struct sigaction& before) {
    struct sigaction ours = {};
    ours.sa_sigaction = GenerationHandlers[generation];
    sigfillset(&ours.sa_mask);
    ours.sa_flags = SA_SIGINFO | (before.sa_flags & (SA_ONSTACK | SA_RESTART));
    return ours;
}

// By the first guard, under the lock. What it keeps is what its exchange
// replaced, also when another thread installs its own handler meanwhile. Our
// handler takes over the delivery flags of what it replaces, which the
// exchange reports: it is installed with those found last time, and once more
// in the rare case that they changed since.
void install() {
    const Generation& previous = generations[current_generation];
    current_generation = unheld_generation();
    Generation& mine = generations[current_generation];
    for (int i = 0; i < GuardedCount; ++i) {
        constexpr int DeliveryFlags = SA_ONSTACK | SA_RESTART;
        const int sig = GuardedSignals[i];
        struct sigaction ours = ours_for(current_generation, previous.found[i]);
        struct sigaction replaced = {};
        exchange(sig, ours, &replaced);
        note_in_place(replaced, i);
        const struct sigaction meant = meaning_of(replaced, i);
        mine.found[i] = meant;
        mine.held[i] = false;
        if ((meant.sa_flags & DeliveryFlags) == (ours.sa_flags & DeliveryFlags)) continue;
        ours = ours_for(current_generation, meant);
        struct sigaction again = {};
        exchange(sig, ours, &again);
        if (generation_of(again) != current_generation) {  // installed in the moment between
            sigaction(sig, &again, nullptr);
            mine.held[i] = true;
            mine.over[i] = again;
        }
    }
}

// By the last guard, under the lock. A handler that replaced ours while the
// guard ran stays where its owner put it, and is remembered: its owner may
// put ours back. sigaction has no compare-and-exchange, so one moment stays
// open, between the look and the exchange: a handler that another thread
// installs in it is put back at once, but a signal that it receives in that
// moment meets the disposition put back.
void restore() {
    Generation& mine = generations[current_generation];
    for (int i = 0; i < GuardedCount; ++i) {
        struct sigaction in_place = {};
        sigaction(GuardedSignals[i], nullptr, &in_place);
        note_in_place(in_place, i);
        const int g = generation_of(in_place);
        if (g < 0) {
            mine.held[i] = true;
            mine.over[i] = in_place;
            continue;
        }
        struct sigaction replaced = {};
        exchange(GuardedSignals[i], generations[g].found[i], &replaced);
        if (generation_of(replaced) < 0) {  // installed in the moment between
            sigaction(GuardedSignals[i], &replaced, nullptr);
            mine.held[i] = true;
            mine.over[i] = replaced;
        }
    }
}

// ---- The handler.

// Only the processor's own faults return to a guard: a signal that a process
// sent is not the body's fault, even when it arrives while the body runs.
bool raised_by_instruction(const siginfo_t* info) {
#if defined(__linux__)
    return info->si_code > 0;  // SI_USER, SI_QUEUE, SI_TKILL and the like are <= 0
#else
    return info->si_code != SI_USER && info->si_code != SI_QUEUE;
#endif
}

int guarded_index(int sig) {
    for (int i = 0; i < GuardedCount; ++i)
        if (GuardedSignals[i] == sig) return i;
    return -1;
}

// The kernel's delivery of `sig` to the handler `before`, which we stand in
// for: the mask of the interrupted code plus the handler's own mask plus the
// signal itself (unless SA_NODEFER). SA_RESETHAND was applied by the caller.
void call_handler(const struct sigaction& before, int sig, siginfo_t* info, void* context,
                  const sigset_t& entry_mask) {
    sigset_t mask = before.sa_mask;
    const sigset_t* interrupted =
        context != nullptr ? &static_cast<ucontext_t*>(context)->uc_sigmask : &entry_mask;
    for (int s = 1; s < NSIG; ++s)
        if (sigismember(interrupted, s) == 1) sigaddset(&mask, s);
    if ((before.sa_flags & SA_NODEFER) == 0) sigaddset(&mask, sig);
    pthread_sigmask(SIG_SETMASK, &mask, nullptr);
    if ((before.sa_flags & SA_SIGINFO) != 0) {
        before.sa_sigaction(sig, info, context);
    } else {
        before.sa_handler(sig);
    }
}

// What the signal would have met without the generation of ours that it
// reached.
void forward(int generation, int sig, siginfo_t* info, void* context) {
    const int index = guarded_index(sig);
    if (index < 0) return;
    // Usually every signal is blocked already, by our handler's mask; not
    // when a handler that replaced ours calls us as its predecessor.
    sigset_t entry_mask;
    block_all(&entry_mask);
    lock();
    struct sigaction& found = generations[generation].found[index];
    const struct sigaction before = found;
    const bool sent = !raised_by_instruction(info);
    const bool handler = is_handler(before);
    const bool ignored = before.sa_handler == SIG_IGN;
    if (handler && (before.sa_flags & SA_RESETHAND) != 0) {
        found.sa_handler = SIG_DFL;  // reset on delivery, as the kernel does
    } else if (!handler && !(ignored && sent)) {
        // The default action, which a fault also meets when it is ignored:
        // in place for the signal itself, so that it ends the process.
        struct sigaction default_action = {};
        default_action.sa_handler = SIG_DFL;
        sigemptyset(&default_action.sa_mask);
        sigaction(sig, &default_action, nullptr);
    }
    unlock();

    if (handler) {
        call_handler(before, sig, info, context, entry_mask);
    } else if (!ignored && sent) {
        raise(sig);  // pending until the interrupted code's mask is back
    }
    // A fault returns to its instruction, which faults again and meets the
    // default action with its own address and registers.
    pthread_sigmask(SIG_SETMASK, &entry_mask, nullptr);
}

void on_guarded_signal(int generation, int sig, siginfo_t* info, void* context) {
    sigjmp_buf* back = fault_return.load(std::memory_order_relaxed);
    if (back == nullptr || !raised_by_instruction(info)) {
        forward(generation, sig, info, context);
        return;
    }
#if defined(SS_AUTODISARM)
    // Delivered on an alternate stack that disarms itself: the kernel would
    // arm it again on return from the handler, which the jump passes by.
    const stack_t& alternate = static_cast<ucontext_t*>(context)->uc_stack;
    if ((alternate.ss_flags & SS_AUTODISARM) != 0) sigaltstack(&alternate, nullptr);
#endif
    siglongjmp(*back, 1);
}

void enter_guard() {
    lock();
    if (active_guards++ == 0) install();
    unlock();
}

void leave_guard() {
    lock();
    if (--active_guards == 0) restore();
    unlock();
}

}  // namespace

bool guarded_call(void (*body)(void*), void* arg) {
    sigset_t caller_mask;
    block_all(&caller_mask);
    enter_guard();

    sigset_t body_mask;
    sigfillset(&body_mask);
    for (int sig : SynchronousSignals)
        if (sigismember(&caller_mask, sig) == 0) sigdelset(&body_mask, sig);

    sigjmp_buf* const outer = fault_return.load(std::memory_order_relaxed);
    sigjmp_buf back;
    volatile bool completed = false;
    // The mask is not saved: every path below sets it, and a jump arrives
    // with our handler's mask, which blocks every signal.
    if (sigsetjmp(back, 0) == 0) {
        fault_return.store(&back, std::memory_order_relaxed);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        pthread_sigmask(SIG_SETMASK, &body_mask, nullptr);
        body(arg);
        block_all(nullptr);
        completed = true;
    }
    fault_return.store(outer, std::memory_order_relaxed);
    std::atomic_signal_fence(std::memory_order_seq_cst);

    leave_guard();
    pthread_sigmask(SIG_SETMASK, &caller_mask, nullptr);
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
