// The fault guard on POSIX systems, safe on any number of threads at once.
//
// While at least one thread runs a guarded body, one handler of ours serves
// SIGILL, SIGSEGV, SIGBUS and SIGFPE for the whole process: the first guard
// to start installs it, the last to end puts back what it found. A fault
// raised by an instruction of a thread inside its own guarded body returns to
// that thread's guard (siglongjmp). Every other signal that reaches the
// handler (another thread's fault, a fault of the guarding thread outside its
// body, a signal sent with kill or raise) goes where it would have gone
// without us: to the handler found, called as the kernel would have called
// it, to the default action, or to SIG_IGN with the kernel's meaning.
//
// What it asks of the program: no other thread changes the dispositions of
// these four signals while a guard runs. One that does keeps its handler (the
// guard never puts back over it), but a handler of ours that it saved then
// and calls or puts back later forwards to what the latest guard found.
//
// The count and the dispositions found are shared by all threads and guarded
// by a spin lock. Its holders always have every signal blocked, so no signal
// handler can run on a thread that holds it: a thread that waits for the lock
// waits only for another thread's few system calls.
#include <pthread.h>
#include <sched.h>
#include <setjmp.h>
#include <signal.h>

#include <atomic>
#include <cstdint>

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

// Flags that decide how the kernel delivers a signal to a handler: our
// handler takes them over from the one it stands in for.
constexpr int DeliveryFlags = SA_ONSTACK | SA_RESTART;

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
// What our handler stands in for: the dispositions that the first guard
// replaced, kept when a guard finds our own handler put back in place.
struct sigaction found[GuardedCount];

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

bool is_handler(const struct sigaction& action) {
    return action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN;
}

void on_guarded_signal(int sig, siginfo_t* info, void* context);

bool is_ours(const struct sigaction& action) {
    return (action.sa_flags & SA_SIGINFO) != 0 && action.sa_sigaction == on_guarded_signal;
}

// Our handler in place of `meant`. Its mask blocks every signal, so that it
// can take the lock.
struct sigaction ours_for(const struct sigaction& meant) {
    struct sigaction ours = {};
    ours.sa_sigaction = on_guarded_signal;
    sigfillset(&ours.sa_mask);
    ours.sa_flags = SA_SIGINFO | (meant.sa_flags & DeliveryFlags);
    return ours;
}

// By the first guard, under the lock: one exchange per signal, with the
// delivery flags found last time; a second one in the rare case that they
// changed since.
void install() {
    for (int i = 0; i < GuardedCount; ++i) {
        struct sigaction ours = ours_for(found[i]);
        struct sigaction replaced = {};
        sigaction(GuardedSignals[i], &ours, &replaced);
        if (!is_ours(replaced)) found[i] = replaced;
        if ((found[i].sa_flags & DeliveryFlags) != (ours.sa_flags & DeliveryFlags)) {
            ours = ours_for(found[i]);
            sigaction(GuardedSignals[i], &ours, nullptr);
        }
    }
}

// By the last guard, under the lock. A handler that replaced ours while the
// guard ran stays where its owner put it: the exchange put it back at once.
// sigaction has no compare-and-exchange, so a signal that reaches it in that
// moment meets the disposition put back.
void restore() {
    for (int i = 0; i < GuardedCount; ++i) {
        struct sigaction replaced = {};
        sigaction(GuardedSignals[i], &found[i], &replaced);
        if (!is_ours(replaced)) sigaction(GuardedSignals[i], &replaced, nullptr);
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

// Whether the handler was entered as SA_SIGINFO promises, with the signal's
// information and the interrupted context. qemu-user reads a disposition
// field by field while another thread replaces it, so a delivery can pair
// our handler with the flags of a plain handler that it stands in for; in
// 32-bit x86 code a plain handler is entered with the classic frame, whose
// words after the signal number are the interrupted segment registers. The
// SA_SIGINFO frame (the kernel's and qemu's) holds the siginfo and right
// after it the ucontext, the two words' targets.
bool delivered_with_siginfo(const siginfo_t* info, const void* context) {
#if defined(__linux__) && defined(__i386__)
    const auto info_at = reinterpret_cast<std::uintptr_t>(info);
    return info_at != 0 && info_at + sizeof(siginfo_t) == reinterpret_cast<std::uintptr_t>(context);
#else
    (void)info;
    (void)context;
    return true;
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

// What the signal would have met without us. Without info (a delivery that
// brought none) it counts as sent: a fault then meets its disposition again
// when its instruction is executed again.
void forward(int sig, siginfo_t* info, void* context) {
    const int index = guarded_index(sig);
    if (index < 0) return;
    // Usually every signal is blocked already, by our handler's mask; not
    // when a handler that replaced ours calls us as its predecessor.
    sigset_t entry_mask;
    block_all(&entry_mask);
    lock();
    const struct sigaction before = found[index];
    const bool sent = info == nullptr || !raised_by_instruction(info);
    const bool handler = is_handler(before);
    const bool ignored = before.sa_handler == SIG_IGN;
    if (handler && (before.sa_flags & SA_RESETHAND) != 0) {
        found[index].sa_handler = SIG_DFL;  // reset on delivery, as the kernel does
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

// The stack is aligned here, whatever the kernel handed over: qemu-user (7.2)
// enters x86 handlers 8 bytes (4 in 32-bit code) off the ABI's alignment, and
// the aligned SSE stores that compilers emit for a local copy would then
// fault inside the handler, with every signal blocked.
__attribute__((force_align_arg_pointer)) void on_guarded_signal(int sig, siginfo_t* info,
                                                                void* context) {
    if (!delivered_with_siginfo(info, context)) {
        info = nullptr;
        context = nullptr;
    }
    sigjmp_buf* back = fault_return.load(std::memory_order_relaxed);
    // Inside a body, a signal that came without info is taken for the
    // body's fault: the body's instruction is what raises one there.
    if (back == nullptr || (info != nullptr && !raised_by_instruction(info))) {
        forward(sig, info, context);
        return;
    }
#if defined(SS_AUTODISARM)
    // Delivered on an alternate stack that disarms itself: the kernel would
    // arm it again on return from the handler, which the jump passes by.
    // (Only the SA_SIGINFO frame disarms it.)
    if (context != nullptr) {
        const stack_t& alternate = static_cast<ucontext_t*>(context)->uc_stack;
        if ((alternate.ss_flags & SS_AUTODISARM) != 0) sigaltstack(&alternate, nullptr);
    }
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

// Kernels built without user shadow stacks refuse the question (EINVAL), and
// so do all of them for a 32-bit process, which cannot have one.
bool user_shadow_stacks() {
    constexpr long ArchShstkStatus = 0x5005;
    std::uint64_t enabled = 0;  // the kernel writes an unsigned long
    return syscall(SYS_arch_prctl, ArchShstkStatus, &enabled) == 0;
}

// Linux enables indirect branch tracking for the kernel's own code alone.
bool user_indirect_branch_tracking() { return false; }

}  // namespace quorix::platform
#else
namespace quorix::platform {
bool tile_data_grantable() { return true; }
bool request_tile_data() { return true; }
// Control-flow enforcement that a system here may have is not asked: no.
bool user_shadow_stacks() { return false; }
bool user_indirect_branch_tracking() { return false; }
}  // namespace quorix::platform
#endif

// The logical processors: Linux's affinity masks and the cgroup's CPU
// bandwidth. The masks are the kernel's bytes (cpu_set_t is an array of
// longs, which on x86 lay their bits down as the 64-bit words do).
#if defined(__linux__)
#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace quorix::platform {

namespace {

bool read_affinity(pid_t task, ProcessorMask& out) {
    std::memset(&out, 0, sizeof out);
    // The raw call: glibc's wrapper clears the bytes beyond those the kernel
    // wrote; it answers how many it wrote.
    const long written = syscall(SYS_sched_getaffinity, task, sizeof out.words, out.words);
    if (written < 0) {
        std::memset(&out, 0, sizeof out);
        return false;
    }
    return true;
}

// The whole of a small file (a cgroup's setting, the process's cgroup list)
// into text, NUL-ended; false when it does not open or does not fit.
bool read_small_file(const char* path, char* text, std::size_t capacity) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::size_t size = 0;
    for (;;) {
        const ssize_t got = read(fd, text + size, capacity - 1 - size);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        size += static_cast<std::size_t>(got);
        if (size == capacity - 1) break;
    }
    close(fd);
    text[size] = '\0';
    return size > 0 && size < capacity - 1;
}

bool parse_number(const char*& p, std::uint64_t& value) {
    if (*p < '0' || *p > '9') return false;
    value = 0;
    while (*p >= '0' && *p <= '9') {
        if (value > (UINT64_MAX - 9) / 10) return false;
        value = value * 10 + static_cast<std::uint64_t>(*p++ - '0');
    }
    return true;
}

// The limit a cgroup sets: v2's cpu.max ("max 100000", "150000 100000"),
// v1's cpu.cfs_quota_us and cpu.cfs_period_us (-1: none).
bool group_limit(const char* dir, bool v2, CpuTimeLimit& out) {
    char path[4200 + 32];  // a directory of tightest_limit and a file name
    char text[64];
    std::uint64_t quota = 0;
    std::uint64_t period = 0;
    if (v2) {
        std::snprintf(path, sizeof path, "%s/cpu.max", dir);
        if (!read_small_file(path, text, sizeof text)) return false;
        const char* p = text;
        if (!parse_number(p, quota) || *p++ != ' ' || !parse_number(p, period)) return false;
    } else {
        std::snprintf(path, sizeof path, "%s/cpu.cfs_quota_us", dir);
        if (!read_small_file(path, text, sizeof text)) return false;
        const char* p = text;
        if (!parse_number(p, quota)) return false;  // "-1": no limit
        std::snprintf(path, sizeof path, "%s/cpu.cfs_period_us", dir);
        if (!read_small_file(path, text, sizeof text)) return false;
        p = text;
        if (!parse_number(p, period)) return false;
    }
    if (quota == 0 || period == 0) return false;
    out = {quota, period};
    return true;
}

// The tightest limit of a group and its ancestors, below the mount point.
bool tightest_limit(const char* mount, const char* group, std::size_t group_size, bool v2,
                    CpuTimeLimit& out) {
    char dir[4200];
    if (group_size >= 4000) return false;
    bool limited = false;
    for (std::size_t length = group_size;;) {
        std::snprintf(dir, sizeof dir, "%s%.*s", mount, static_cast<int>(length), group);
        CpuTimeLimit limit{};
        // Compared as quota_a / period_a < quota_b / period_b.
        if (group_limit(dir, v2, limit) &&
            (!limited || limit.quota_us * out.period_us < out.quota_us * limit.period_us)) {
            out = limit;
            limited = true;
        }
        while (length > 0 && group[length - 1] != '/') --length;
        if (length == 0) break;
        --length;  // the parent, without its last slash
    }
    return limited;
}

}  // namespace

bool allowed_processors(ProcessorMask& out) { return read_affinity(getpid(), out); }

bool thread_affinity(ProcessorMask& out) { return read_affinity(0, out); }

bool set_thread_affinity(const ProcessorMask& mask) {
    return syscall(SYS_sched_setaffinity, 0, sizeof mask.words, mask.words) == 0;
}

bool pin_thread(std::uint32_t processor) {
    if (processor >= MaxProcessorNumbers) return false;
    ProcessorMask one{};
    one.words[processor / 64] = std::uint64_t{1} << (processor % 64);
    if (!set_thread_affinity(one)) return false;
    // The kernel moves the calling thread before the call returns; asked
    // again, so that the registers read next are surely this processor's.
    unsigned cpu = 0;
    for (int tries = 0; tries < 100; ++tries) {
        if (syscall(SYS_getcpu, &cpu, nullptr, nullptr) == 0 && cpu == processor) return true;
        sched_yield();
    }
    return false;
}

namespace {

// A sysfs number file ("3\n"); false where it does not read or is negative.
bool read_number_file(const char* path, std::uint32_t& value) {
    char text[32];
    if (!read_small_file(path, text, sizeof text)) return false;
    const char* p = text;
    std::uint64_t number = 0;
    if (!parse_number(p, number) || number > UINT32_MAX) return false;
    value = static_cast<std::uint32_t>(number);
    return true;
}

// The processors of a sysfs list ("0-3,8,10-11"): how many, and how many
// of them lie below a processor. False where it does not parse.
bool count_list(const char* text, std::uint32_t processor, std::uint32_t& count,
                std::uint32_t& below) {
    count = 0;
    below = 0;
    for (const char* p = text; *p != '\0' && *p != '\n';) {
        std::uint64_t low = 0;
        if (!parse_number(p, low)) return false;
        std::uint64_t high = low;
        if (*p == '-' && !parse_number(++p, high)) return false;
        if (high < low || high >= MaxProcessorNumbers) return false;
        count += static_cast<std::uint32_t>(high - low + 1);
        if (low < processor)
            below += static_cast<std::uint32_t>((high < processor ? high + 1 : processor) - low);
        if (*p == ',') ++p;
    }
    return count > 0;
}

}  // namespace

bool processor_place(std::uint32_t processor, ProcessorPlace& out) {
    out = {};
    char path[96];
    char list[4096];
    std::uint32_t count = 0;
    std::snprintf(path, sizeof path, "/sys/devices/system/cpu/cpu%u/topology/physical_package_id",
                  processor);
    if (!read_number_file(path, out.package)) return false;
    std::snprintf(path, sizeof path, "/sys/devices/system/cpu/cpu%u/topology/core_id", processor);
    if (!read_number_file(path, out.core)) return false;
    std::snprintf(path, sizeof path, "/sys/devices/system/cpu/cpu%u/topology/thread_siblings_list",
                  processor);
    return read_small_file(path, list, sizeof list) &&
           count_list(list, processor, count, out.thread);
}

// A processor's node is the one whose link its sysfs directory holds: a
// look at each online node's (a machine has a few), no directory read.
bool processor_node(std::uint32_t processor, std::uint32_t& node) {
    constexpr std::uint64_t MaxNodeNumbers = 1024;  // Linux's most (NODES_SHIFT 10)
    node = 0;
    char nodes[4096];
    if (!read_small_file("/sys/devices/system/node/online", nodes, sizeof nodes)) return false;
    char path[96];
    for (const char* p = nodes; *p != '\0' && *p != '\n';) {
        std::uint64_t low = 0;
        if (!parse_number(p, low)) return false;
        std::uint64_t high = low;
        if (*p == '-' && !parse_number(++p, high)) return false;
        if (high < low || high >= MaxNodeNumbers) return false;
        for (std::uint64_t n = low; n <= high; ++n) {
            std::snprintf(path, sizeof path, "/sys/devices/system/cpu/cpu%u/node%u", processor,
                          static_cast<unsigned>(n));
            if (access(path, F_OK) == 0) {
                node = static_cast<std::uint32_t>(n);
                return true;
            }
        }
        if (*p == ',') ++p;
    }
    return false;
}

std::uint32_t system_processors() {
    char list[4096];
    std::uint32_t count = 0;
    std::uint32_t below = 0;
    if (read_small_file("/sys/devices/system/cpu/present", list, sizeof list) &&
        count_list(list, 0, count, below))
        return count;
    const long configured = sysconf(_SC_NPROCESSORS_CONF);
    return configured > 0 ? static_cast<std::uint32_t>(configured) : 0;
}

bool cpu_time_limit(CpuTimeLimit& out) {
    char groups[4096];
    if (!read_small_file("/proc/self/cgroup", groups, sizeof groups)) return false;
    // Lines "ID:CONTROLLERS:PATH": v2's "0::PATH", v1's with "cpu" among
    // its controllers.
    for (const char* line = groups; *line != '\0';) {
        const char* end = std::strchr(line, '\n');
        if (end == nullptr) end = line + std::strlen(line);
        const char* first = static_cast<const char*>(std::memchr(line, ':', static_cast<std::size_t>(end - line)));
        const char* second = first == nullptr ? nullptr
            : static_cast<const char*>(std::memchr(first + 1, ':', static_cast<std::size_t>(end - first - 1)));
        if (second != nullptr) {
            const char* path = second + 1;
            const auto path_size = static_cast<std::size_t>(end - path);
            const auto controllers = static_cast<std::size_t>(second - first - 1);
            if (controllers == 0 &&
                tightest_limit("/sys/fs/cgroup", path, path_size, true, out))
                return true;
            const char* c = first + 1;
            for (std::size_t i = 0; i < controllers;) {
                std::size_t n = 0;
                while (i + n < controllers && c[i + n] != ',') ++n;
                if (n == 3 && std::memcmp(c + i, "cpu", 3) == 0 &&
                    tightest_limit("/sys/fs/cgroup/cpu", path, path_size, false, out))
                    return true;
                i += n + 1;
            }
        }
        line = *end == '\n' ? end + 1 : end;
    }
    return false;
}

bool processor_clocks(std::uint32_t processor, ProcessorClocks& out) {
    out = {0, 0, 0, "Linux cpufreq"};
    // Every cpufreq driver gives the maximum: a processor without it has no
    // cpufreq at all (no driver, as in most virtual machines, or offline),
    // and one failed open answers for it rather than three.
    const char* const names[3] = {"cpuinfo_max_freq", "cpuinfo_min_freq", "base_frequency"};
    std::uint32_t* const values[3] = {&out.maximum_khz, &out.minimum_khz, &out.base_khz};
    bool any = false;
    for (int i = 0; i < 3; ++i) {
        if (i == 1 && !any) break;
        char path[96];
        std::snprintf(path, sizeof path, "/sys/devices/system/cpu/cpu%u/cpufreq/%s", processor, names[i]);
        if (!read_number_file(path, *values[i])) *values[i] = 0;
        any = any || *values[i] != 0;
    }
    return any;
}

}  // namespace quorix::platform
#else
namespace quorix::platform {
bool allowed_processors(ProcessorMask& out) {
    out = {};
    return false;
}
bool thread_affinity(ProcessorMask& out) {
    out = {};
    return false;
}
bool set_thread_affinity(const ProcessorMask&) { return false; }
bool pin_thread(std::uint32_t) { return false; }
bool cpu_time_limit(CpuTimeLimit&) { return false; }
bool processor_place(std::uint32_t, ProcessorPlace& out) {
    out = {};
    return false;
}
bool processor_node(std::uint32_t, std::uint32_t& node) {
    node = 0;
    return false;
}
std::uint32_t system_processors() { return 0; }
bool processor_clocks(std::uint32_t, ProcessorClocks& out) {
    out = {};
    return false;
}
}  // namespace quorix::platform
#endif

// The kernel's verdicts on speculative execution. The directory is read with
// getdents64 into a buffer of ours: opendir would allocate its own.
#if defined(__linux__)
#include <sys/stat.h>

namespace quorix::platform {

namespace {

// The kernel's record of one directory entry: d_ino, d_off, d_reclen,
// d_type, then the NUL-ended name.
constexpr std::size_t EntryNameOffset = 8 + 8 + 2 + 1;
constexpr std::size_t EntryLengthOffset = 8 + 8;

// A name of a file of the directory itself: no path, no . or ..
bool plain_name(const char* name) {
    if (name[0] == '\0' || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
    return std::strchr(name, '/') == nullptr;
}

}  // namespace

bool vulnerability_names(VulnerabilityNames& out) {
    out.count = 0;
    out.left_out = 0;
    const int directory = open(VulnerabilitiesDirectory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0) return false;
    alignas(8) char entries[4096];
    for (;;) {
        const long got = syscall(SYS_getdents64, directory, entries, sizeof entries);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        for (long at = 0; at < got;) {
            std::uint16_t length = 0;
            std::memcpy(&length, entries + at + EntryLengthOffset, sizeof length);
            const char* name = entries + at + EntryNameOffset;
            at += length;
            struct stat about {};
            // A link is followed as a reader of the file would; a
            // directory is no verdict.
            if (!plain_name(name) || fstatat(directory, name, &about, 0) != 0 || !S_ISREG(about.st_mode))
                continue;
            const std::size_t size = std::strlen(name);
            if (out.count == MaxVulnerabilities || size >= static_cast<std::size_t>(VulnerabilityNameBytes)) {
                ++out.left_out;
                continue;
            }
            std::memcpy(out.names[out.count++], name, size + 1);
        }
    }
    close(directory);
    return true;
}

int vulnerability_text(const char* name, char* text, int capacity) {
    if (capacity < 1) return -1;
    text[0] = '\0';
    if (!plain_name(name)) return -1;
    const int directory = open(VulnerabilitiesDirectory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0) return -1;
    const int fd = openat(directory, name, O_RDONLY | O_CLOEXEC);
    close(directory);
    if (fd < 0) return -1;
    int size = 0;
    bool failed = false;
    while (size < capacity - 1) {
        const ssize_t got = read(fd, text + size, static_cast<std::size_t>(capacity - 1 - size));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) failed = true;
        if (got <= 0) break;
        size += static_cast<int>(got);
    }
    close(fd);
    text[size] = '\0';
    return failed ? -1 : size;
}

}  // namespace quorix::platform
#else
namespace quorix::platform {
bool vulnerability_names(VulnerabilityNames& out) {
    out.count = 0;
    out.left_out = 0;
    return false;
}
int vulnerability_text(const char*, char* text, int capacity) {
    if (capacity > 0) text[0] = '\0';
    return -1;
}
}  // namespace quorix::platform
#endif
