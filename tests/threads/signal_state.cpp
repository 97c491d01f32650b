/*
 * Installs, reads and compares signal dispositions, and provides the memory and stack on which
 * tests raise faults. Installing and restoring go through sigaction, and the comparisons return
 * text that is empty on a match, so a test can print the reason for a mismatch. The objects undo
 * in their destructors what their constructors did: dispositions are put back, the page unmapped,
 * the earlier alternate stack restored. Failures to install a handler or map the page abort the
 * process.
 */
#include "signal_state.h"

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace sigstate {

namespace {

// A null list gives an empty mask, and {SIGUSR2, 0} a mask of SIGUSR2 alone.
sigset_t mask_of(const int* masked) {
    sigset_t mask;
    sigemptyset(&mask);
    for (const int* s = masked; s != nullptr && *s != 0; ++s) sigaddset(&mask, *s);
    return mask;
}

void set(int sig, struct sigaction& action) {
    if (sigaction(sig, &action, nullptr) != 0) {
        std::perror("sigaction");
        std::abort();
    }
}

// Each number brings its own leading space, so callers append the result directly: signals 10 and
// 12 give " 10 12".
std::string signals_of(const sigset_t& mask) {
    std::string text;
    for (int s = 1; s < NSIG; ++s)
        if (sigismember(&mask, s) == 1) text += " " + std::to_string(s);
    return text.empty() ? " none" : text;
}

}  // namespace

struct sigaction disposition(int sig) {
    struct sigaction action = {};
    // With a null new action, sigaction only reports the current one.
    sigaction(sig, nullptr, &action);
    return action;
}

void install(int sig, void (*info_handler)(int, siginfo_t*, void*), int flags, const int* masked) {
    struct sigaction action = {};
    action.sa_sigaction = info_handler;
    action.sa_mask = mask_of(masked);
    action.sa_flags = flags | SA_SIGINFO;
    set(sig, action);
}

void install(int sig, void (*plain_handler)(int), int flags, const int* masked) {
    struct sigaction action = {};
    action.sa_handler = plain_handler;
    action.sa_mask = mask_of(masked);
    // Clearing SA_SIGINFO keeps the flags in step with sa_handler, even if the caller passed that
    // bit.
    action.sa_flags = flags & ~SA_SIGINFO;
    set(sig, action);
}

std::string mask_difference(const sigset_t& expected, const sigset_t& actual) {
    for (int s = 1; s < NSIG; ++s) {
        if (sigismember(&expected, s) != sigismember(&actual, s))
            return "mask" + signals_of(actual) + " instead of" + signals_of(expected);
    }
    return {};
}

// The C library marks every disposition it installs, a default one too, with
// its own return trampoline (SA_RESTORER, on x86 Linux); one that nobody has
// set lacks the mark. The guard puts dispositions back through the C library,
// so the mark is not part of what it leaves as found.
constexpr int LibraryMark = 0x04000000;

std::string difference(const struct sigaction& expected, const struct sigaction& actual) {
    // Setting the mark on both sides cancels it out: flags 0x04000004 and 0x4 both become
    // 0x04000004 and match.
    if ((expected.sa_flags | LibraryMark) != (actual.sa_flags | LibraryMark)) {
        return "flags " + std::to_string(actual.sa_flags) + " instead of " +
               std::to_string(expected.sa_flags);
    }
    // The flags agree by now, so the expected SA_SIGINFO bit tells for both sides which handler
    // field is in use.
    const bool same_handler = (expected.sa_flags & SA_SIGINFO) != 0
                                  ? expected.sa_sigaction == actual.sa_sigaction
                                  : expected.sa_handler == actual.sa_handler;
    if (!same_handler) return "another handler";
    // No handler runs for the default action or SIG_IGN, so their mask means
    // nothing; ThreadSanitizer's sigaction fills it for every disposition it
    // passes on, the default one too, and hands that back as the old one.
    const bool runs_handler = (actual.sa_flags & SA_SIGINFO) != 0 ||
                              (actual.sa_handler != SIG_DFL && actual.sa_handler != SIG_IGN);
    if (!runs_handler) return "";
    return mask_difference(expected.sa_mask, actual.sa_mask);
}

sigset_t thread_mask() {
    sigset_t mask;
    // A null set changes nothing, whatever the first argument; the call only reads the mask.
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    return mask;
}

SavedDispositions::SavedDispositions() {
    // Must run before a test installs its handlers, or those would be what is put back.
    for (int i = 0; i < GuardedCount; ++i) saved_[i] = disposition(GuardedSignals[i]);
}

SavedDispositions::~SavedDispositions() {
    for (int i = 0; i < GuardedCount; ++i) sigaction(GuardedSignals[i], &saved_[i], nullptr);
}

std::string dispositions_difference(const SavedDispositions& expected) {
    std::string text;
    for (int i = 0; i < GuardedCount; ++i) {
        const std::string d = difference(expected[i], disposition(GuardedSignals[i]));
        if (!d.empty()) text += "signal " + std::to_string(GuardedSignals[i]) + ": " + d + "; ";
    }
    return text;
}

// The size is initialised first, as declared, because the mapping uses it.
TrapPage::TrapPage()
    : size_(static_cast<std::size_t>(sysconf(_SC_PAGESIZE))),
      page_(static_cast<char*>(
          mmap(nullptr, size_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0))) {
    if (page_ == MAP_FAILED) {
        std::perror("mmap");
        std::abort();
    }
}

TrapPage::~TrapPage() { munmap(page_, size_); }

bool TrapPage::contains(const void* address) const {
    const char* a = static_cast<const char*>(address);
    return a >= page_ && a < page_ + size_;
}

void TrapPage::protect() const { mprotect(page_, size_, PROT_NONE); }

void TrapPage::unprotect() const { mprotect(page_, size_, PROT_READ); }

// The volatile access keeps the compiler from dropping a load whose result callers ignore.
int TrapPage::read() const { return *static_cast<volatile const char*>(page_ + 8); }

AlternateStack::AlternateStack() : base_(new char[Size]), previous_() {
    stack_t mine = {};
    mine.ss_sp = base_;
    mine.ss_size = Size;
    // An alternate stack belongs to one thread, so construction and destruction must happen on the
    // same one.
    sigaltstack(&mine, &previous_);
}

AlternateStack::~AlternateStack() {
    if ((previous_.ss_flags & SS_DISABLE) != 0) {
        stack_t off = {};
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
    } else {
        sigaltstack(&previous_, nullptr);
    }
    // Freed only after the thread has stopped using it as its signal stack.
    delete[] base_;
}

// Given the address of a handler's local variable, this tells whether the handler runs on this
// stack.
bool AlternateStack::contains(const void* address) const {
    const char* a = static_cast<const char*>(address);
    return a >= base_ && a < base_ + Size;
}

}  // namespace sigstate
