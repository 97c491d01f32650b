// A program's own plain SIGSEGV handler (no flags, an empty mask, leaving by
// siglongjmp with the mask saved) on its main thread, which takes faults
// while another thread refreshes snapshots, and so installs and removes the
// fault guard, in a loop. Every fault must reach the program's handler,
// whichever disposition it meets. qemu-user reads a disposition's fields one
// at a time while the other thread replaces it, so that under qemu-i386 a
// fault can enter the guard's handler the way a plain handler is entered.
//
// usage: plain_handler_among_guards [FAULTS]
// Prints how many faults reached the handler; exit status 1 when one did not.
#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "quorix.h"

namespace {

sigjmp_buf recover;
volatile sig_atomic_t handled = 0;

extern "C" void plain_handler(int) {
    handled = handled + 1;
    siglongjmp(recover, 1);
}

}  // namespace

int main(int argc, char** argv) {
    const int faults = argc > 1 ? static_cast<int>(std::strtol(argv[1], nullptr, 10)) : 20000;
    const long page_size = sysconf(_SC_PAGESIZE);
    void* mapped = mmap(nullptr, static_cast<std::size_t>(page_size), PROT_NONE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return 2;
    const volatile char* page = static_cast<const volatile char*>(mapped);
    struct sigaction plain = {};
    plain.sa_handler = plain_handler;
    sigemptyset(&plain.sa_mask);
    plain.sa_flags = 0;
    if (sigaction(SIGSEGV, &plain, nullptr) != 0) return 2;

    std::atomic<bool> done{false};
    std::atomic<int> refreshes{0};
    std::thread refreshing([&done, &refreshes] {
        while (!done.load()) {
            quorix::QUORIX snapshot;
            snapshot.Refresh();
            ++refreshes;
        }
    });
    // The faults start once the guard comes and goes.
    while (refreshes.load() == 0) std::this_thread::yield();
    for (int i = 0; i < faults; ++i)
        if (sigsetjmp(recover, 1) == 0) (void)page[0];
    done.store(true);
    refreshing.join();

    std::printf("faults handled: %d of %d\n", static_cast<int>(handled), faults);
    return handled == faults ? 0 : 1;
}
