// Checks of the real Windows platform, the fault guard above all, run under
// Wine or on Windows. Without an argument it runs every case and prints one
// line each and a closing count; exit status 1 when any case failed.
//
// With an argument it runs one scenario whose end is a crash, for the caller
// to check that the guard leaves later faults alone:
//   fault-after-guard      a caught ud2, then an unguarded one
//   fault-after-exception  a C++ exception out of a guarded body, then an
//                          unguarded ud2
// Both print "caught" lines as they go; the unguarded fault must then reach
// the process's unhandled-exception filter, which prints
// "unhandled exception <code>" and ends the process with that code.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform.h"

using quorix::platform::guarded_call;

namespace {

// Register preservation across a caught fault is the stub's own promise, so it
// is checked from assembly: load a pattern into every register that a callee
// must preserve, call guarded_call on a body that overwrites all of them and
// faults, and compare. The result has bit i set for each register that came
// back changed, and bit 31 when guarded_call answered true.
extern "C" std::uint32_t check_preserved(void (*body)(void*)) __asm__("quorix_check_preserved");
// Fills the registers with all ones, a value that none of the loaded patterns has, then moves the
// stack pointer and runs ud2. The routine has no return instruction, so it may run only under a
// guard that takes the thread back to its caller.
extern "C" void clobber_and_fault(void*) __asm__("quorix_clobber_and_fault");
extern "C" int guard_from_asm(void (*body)(void*)) __asm__("quorix_guard_from_asm");
// Gives the assembly a plain symbol to call. It answers with int and not bool because the caller
// tests all of eax, while a bool result defines only its lowest byte.
extern "C" int guard_from_asm(void (*body)(void*)) { return guarded_call(body, nullptr) ? 1 : 0; }

#if defined(__x86_64__)
// The order is the bit order of the result: entry i names bit i. So xmm6, at index 8, goes with
// 0x100 in the checks below.
constexpr const char* PreservedNames[] = {"rbx",  "rbp",   "rdi",   "rsi",   "r12",   "r13",
                                          "r14",  "r15",   "xmm6",  "xmm7",  "xmm8",  "xmm9",
                                          "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15"};
// Joins the two digits eight times into a 64-bit constant: "11" becomes 0x1111111111111111. Each
// register has a pattern of its own, so two registers restored in each other's place show up as
// changed too.
#define QX_LOAD(reg, n) "  movabsq $0x" n n n n n n n n ", %" reg "\n"
// An xmm register takes no immediate, so the pattern goes through r10, which a callee need not
// preserve. It fills the low 64 bits, and movq clears the high ones.
#define QX_LOADX(xmm, n) "  movabsq $0x" n n n n n n n n ", %r10\n  movq %r10, %" xmm "\n"
// Compares through r10, since cmpq has no 64-bit immediate, and collects the bits in eax. The
// numeric label 1 may be defined again in each expansion; 1f means the next one.
#define QX_CHECK(reg, n, bit) \
    "  movabsq $0x" n n n n n n n n ", %r10\n  cmpq %r10, %" reg "\n  je 1f\n  orl $" bit ", %eax\n1:\n"
// Compares the low 64 bits of the xmm register, moved to r11 so that the general check can be used
// on them.
#define QX_CHECKX(xmm, n, bit) "  movq %" xmm ", %r11\n" QX_CHECK("r11", n, bit)
// At entry rsp is 8 past a multiple of 16. Eight pushes keep it so, and 8 + 200 = 208 = 13 * 16
// then aligns it, as movaps and the call need. The lowest 32 bytes are the home space the Windows
// x64 convention gives the callee, so the saves start at 32. The body's address stays in rcx from
// entry to call, so the loads must not touch rcx. The answer waits in r9d while eax gathers the
// bits, and the caller's own values are restored last.
__asm__(
    ".text\n"
    ".globl quorix_check_preserved\n"
    "quorix_check_preserved:\n"
    "  pushq %rbp\n  pushq %rbx\n  pushq %rdi\n  pushq %rsi\n"
    "  pushq %r12\n  pushq %r13\n  pushq %r14\n  pushq %r15\n"
    "  subq $200, %rsp\n"
    "  movaps %xmm6, 32(%rsp)\n  movaps %xmm7, 48(%rsp)\n  movaps %xmm8, 64(%rsp)\n"
    "  movaps %xmm9, 80(%rsp)\n  movaps %xmm10, 96(%rsp)\n  movaps %xmm11, 112(%rsp)\n"
    "  movaps %xmm12, 128(%rsp)\n  movaps %xmm13, 144(%rsp)\n  movaps %xmm14, 160(%rsp)\n"
    "  movaps %xmm15, 176(%rsp)\n"
    QX_LOAD("rbx", "11") QX_LOAD("rbp", "12") QX_LOAD("rdi", "13") QX_LOAD("rsi", "14")
    QX_LOAD("r12", "15") QX_LOAD("r13", "16") QX_LOAD("r14", "17") QX_LOAD("r15", "18")
    QX_LOADX("xmm6", "21") QX_LOADX("xmm7", "22") QX_LOADX("xmm8", "23") QX_LOADX("xmm9", "24")
    QX_LOADX("xmm10", "25") QX_LOADX("xmm11", "26") QX_LOADX("xmm12", "27")
    QX_LOADX("xmm13", "28") QX_LOADX("xmm14", "29") QX_LOADX("xmm15", "2A")
    "  callq quorix_guard_from_asm\n"
    "  movl %eax, %r9d\n"
    "  xorl %eax, %eax\n"
    QX_CHECK("rbx", "11", "0x1") QX_CHECK("rbp", "12", "0x2") QX_CHECK("rdi", "13", "0x4")
    QX_CHECK("rsi", "14", "0x8") QX_CHECK("r12", "15", "0x10") QX_CHECK("r13", "16", "0x20")
    QX_CHECK("r14", "17", "0x40") QX_CHECK("r15", "18", "0x80")
    QX_CHECKX("xmm6", "21", "0x100") QX_CHECKX("xmm7", "22", "0x200")
    QX_CHECKX("xmm8", "23", "0x400") QX_CHECKX("xmm9", "24", "0x800")
    QX_CHECKX("xmm10", "25", "0x1000") QX_CHECKX("xmm11", "26", "0x2000")
    QX_CHECKX("xmm12", "27", "0x4000") QX_CHECKX("xmm13", "28", "0x8000")
    QX_CHECKX("xmm14", "29", "0x10000") QX_CHECKX("xmm15", "2A", "0x20000")
    "  testl %r9d, %r9d\n  je 1f\n  orl $0x80000000, %eax\n1:\n"
    "  movaps 32(%rsp), %xmm6\n  movaps 48(%rsp), %xmm7\n  movaps 64(%rsp), %xmm8\n"
    "  movaps 80(%rsp), %xmm9\n  movaps 96(%rsp), %xmm10\n  movaps 112(%rsp), %xmm11\n"
    "  movaps 128(%rsp), %xmm12\n  movaps 144(%rsp), %xmm13\n  movaps 160(%rsp), %xmm14\n"
    "  movaps 176(%rsp), %xmm15\n"
    "  addq $200, %rsp\n"
    "  popq %r15\n  popq %r14\n  popq %r13\n  popq %r12\n"
    "  popq %rsi\n  popq %rdi\n  popq %rbx\n  popq %rbp\n"
    "  retq\n"
    ".globl quorix_clobber_and_fault\n"
    "quorix_clobber_and_fault:\n"
    "  movq $-1, %rbx\n  movq $-1, %rbp\n  movq $-1, %rdi\n  movq $-1, %rsi\n"
    "  movq $-1, %r12\n  movq $-1, %r13\n  movq $-1, %r14\n  movq $-1, %r15\n"
    "  pcmpeqd %xmm6, %xmm6\n  pcmpeqd %xmm7, %xmm7\n  pcmpeqd %xmm8, %xmm8\n"
    "  pcmpeqd %xmm9, %xmm9\n  pcmpeqd %xmm10, %xmm10\n  pcmpeqd %xmm11, %xmm11\n"
    "  pcmpeqd %xmm12, %xmm12\n  pcmpeqd %xmm13, %xmm13\n  pcmpeqd %xmm14, %xmm14\n"
    "  pcmpeqd %xmm15, %xmm15\n"
    "  pushq %rbx\n  pushq %rbx\n"  // leave the stack pointer elsewhere too
    "  ud2\n"
    ".text\n");
#else
// Again in the bit order of the result: ebx is bit 0 and edi bit 3.
constexpr const char* PreservedNames[] = {"ebx", "ebp", "esi", "edi"};
// Four repeats make the 32-bit pattern, which cmpl takes as an immediate, so no scratch register
// is needed.
#define QX_CHECK(reg, n, bit) "  cmpl $0x" n n n n ", %" reg "\n  je 1f\n  orl $" bit ", %eax\n1:\n"
// After four pushes (16 bytes) and the return address (4), the argument lies at 20(%esp). It is
// read before the patterns are loaded and pushed for the call; the addl of 16 drops it together
// with the 12 bytes of padding. The answer waits in ecx while eax gathers the bits.
__asm__(
    ".text\n"
    ".globl quorix_check_preserved\n"
    "quorix_check_preserved:\n"
    "  pushl %ebp\n  pushl %ebx\n  pushl %esi\n  pushl %edi\n"
    "  movl 20(%esp), %eax\n"
    "  movl $0x11111111, %ebx\n  movl $0x12121212, %ebp\n"
    "  movl $0x13131313, %esi\n  movl $0x14141414, %edi\n"
    "  subl $12, %esp\n  pushl %eax\n"
    "  call quorix_guard_from_asm\n"
    "  addl $16, %esp\n"
    "  movl %eax, %ecx\n"
    "  xorl %eax, %eax\n"
    QX_CHECK("ebx", "11", "0x1") QX_CHECK("ebp", "12", "0x2") QX_CHECK("esi", "13", "0x4")
    QX_CHECK("edi", "14", "0x8")
    "  testl %ecx, %ecx\n  je 1f\n  orl $0x80000000, %eax\n1:\n"
    "  popl %edi\n  popl %esi\n  popl %ebx\n  popl %ebp\n"
    "  ret\n"
    ".globl quorix_clobber_and_fault\n"
    "quorix_clobber_and_fault:\n"
    "  movl $-1, %ebx\n  movl $-1, %ebp\n  movl $-1, %esi\n  movl $-1, %edi\n"
    "  pushl %ebx\n  pushl %ebx\n"
    "  ud2\n"
    ".text\n");
#endif
// 18 on x86-64 and 4 on 32-bit x86, so the register bits stay clear of bit 31, which carries the
// guard's answer.
constexpr int PreservedCount = sizeof PreservedNames / sizeof PreservedNames[0];

// Bodies that fault in different ways; the guard must catch each.
void ud2_body(void*) { __asm__ __volatile__("ud2"); }

// Address 16 lies in the lowest page, which Windows keeps unmapped. Reading it from a volatile
// stops the compiler from seeing a constant bad pointer and changing the store.
void null_page_write_body(void*) {
    volatile std::uintptr_t address = 16;
    *reinterpret_cast<volatile int*>(address) = 1;
}

void divide_by_zero_body(void*) {
    volatile int dividend = 7, zero = 0;  // both read at run time: 1 / x needs no division
    // The volatile target keeps the division from being dropped as unused.
    volatile int quotient = dividend / zero;
    (void)quotient;
}

// hlt is reserved for the kernel, so in user mode the processor refuses it with an exception of
// another kind than that of ud2.
void privileged_body(void*) { __asm__ __volatile__("hlt"); }

// Started with 5, it calls itself for 4, 3, 2, 1 and 0 and faults at 0, with six of its frames on
// the stack for the guard to abandon. noinline keeps them real calls.
__attribute__((noinline)) void fault_deeper(int depth) {
    volatile char frame[64];
    // The mask keeps the index within the 64 bytes whatever the depth.
    frame[depth & 63] = static_cast<char>(depth);
    if (depth <= 0) {
        __asm__ __volatile__("ud2");
        // The compiler does not know that ud2 stops the thread; the return keeps the code from
        // falling into a call with a negative depth.
        return;
    }
    fault_deeper(depth - 1);
    frame[0] = frame[depth & 63];  // keeps the recursion out of a tail call
}
void deep_fault_body(void*) { fault_deeper(5); }

// std makes string instructions run downwards. The calling convention wants the flag clear on
// return, so the guard must clear it after the fault; faults_are_caught looks for that.
void direction_flag_body(void*) { __asm__ __volatile__("std\n\tud2"); }

struct FaultCase {
    const char* name;
    void (*body)(void*);
};
constexpr FaultCase FaultCases[] = {
    {"ud2", ud2_body},
    {"null-page write", null_page_write_body},
    {"integer divide by zero", divide_by_zero_body},
    {"privileged instruction", privileged_body},
    {"ud2 five calls deep", deep_fault_body},
    {"ud2 with the direction flag set", direction_flag_body},
    {"registers overwritten, then ud2", clobber_and_fault},
};

// Takes the flags by way of the stack, as there is no plain move from them. Bit 10, mask 0x400, is
// the direction flag.
std::uintptr_t read_flags() {
    std::uintptr_t flags = 0;
    __asm__ __volatile__("pushf\n\tpop %0" : "=r"(flags));
    return flags;
}

// Each check returns null when it passes, else what went wrong.
using Check = const char* (*)();

// Stops at the first case that goes wrong. If a case is both uncaught and leaves the flag set,
// "not caught" is what gets reported.
const char* faults_are_caught() {
    // Static because the caller prints the text after this function has returned.
    static char reason[96];
    for (const FaultCase& fault : FaultCases) {
        const bool completed = guarded_call(fault.body, nullptr);
        // Read right after the guard, before any library call that could rely on the flag or
        // change it.
        const bool direction_set = (read_flags() & 0x400) != 0;
        if (completed || direction_set) {
            std::snprintf(reason, sizeof reason, "%s: %s", fault.name,
                          completed ? "not caught" : "direction flag left set");
            return reason;
        }
    }
    return nullptr;
}

void count_body(void* arg) { ++*static_cast<int*>(arg); }

// The counter tells a body that was skipped (0) from one that was run again (2 or more); the
// guard's answer alone would not.
const char* body_runs_once() {
    int calls = 0;
    if (!guarded_call(count_body, &calls)) return "answered false for a body that returned";
    if (calls != 1) return "the body did not run exactly once";
    return nullptr;
}

const char* registers_survive_fault() {
    const std::uint32_t result = check_preserved(clobber_and_fault);
    // Tested first: the loop below looks only at the register bits and would leave a set bit 31
    // without a name.
    if ((result & 0x80000000u) != 0) return "answered true for a faulting body";
    static char reason[160] = "changed:";
    for (int i = 0; i < PreservedCount; ++i) {
        // On x86-64 a result of 0x101 has bits 0 and 8 set and gives "changed: rbx xmm6".
        if ((result >> i) & 1u) {
            // The limit of strncat leaves out the terminating null, hence the - 1.
            std::strncat(reason, " ", sizeof reason - std::strlen(reason) - 1);
            std::strncat(reason, PreservedNames[i], sizeof reason - std::strlen(reason) - 1);
        }
    }
    return result == 0 ? nullptr : reason;
}

struct Nested {
    // Callers start it as true, the failing value, so a nested body that never stored an answer
    // does not pass.
    bool inner_result;
    bool fault_after_inner;
};
// Runs a whole guard inside the outer one, then faults on request when the inner guard has already
// ended.
void nested_body(void* arg) {
    Nested* nested = static_cast<Nested*>(arg);
    nested->inner_result = guarded_call(ud2_body, nullptr);
    if (nested->fault_after_inner) __asm__ __volatile__("ud2");
}

// Two runs: in the first only the inner body faults, so the outer guard must answer true; in the
// second the outer body faults as well, and both must answer false.
const char* guards_nest() {
    Nested returns{true, false};
    if (!guarded_call(nested_body, &returns) || returns.inner_result) {
        return "inner fault not caught by the inner guard";
    }
    Nested faults{true, true};
    if (guarded_call(nested_body, &faults) || faults.inner_result) {
        return "outer guard did not catch its own fault after an inner one";
    }
    return nullptr;
}

// A last-in-line vectored handler standing for the rest of the program:
// it counts what reaches it and lets the thread go on.
struct Bystander {
    // Zero until the faulting thread stores its own id, just before it raises the exception.
    DWORD thread;
    DWORD code;
    int seen;
};
// Goes on after the faulting ud2, two bytes long.
void step_over_ud2(CONTEXT* context) {
#if defined(__x86_64__)
    context->Rip += 2;
#else
    context->Eip += 2;
#endif
}

// Global because a vectored handler is given no argument of the program's.
Bystander bystander = {0, 0, 0};

LONG CALLBACK bystander_handler(EXCEPTION_POINTERS* info) {
    // Exceptions of other threads or with other codes are left to the next handler, so this one
    // counts only what the running check has asked for.
    if (GetCurrentThreadId() != bystander.thread ||
        info->ExceptionRecord->ExceptionCode != bystander.code) {
        return EXCEPTION_CONTINUE_SEARCH;
    }
    ++bystander.seen;
    // A ud2 is reported with the instruction pointer still on it, so going on without the step
    // would fault again without end. A raised software exception needs no step.
    if (bystander.code == EXCEPTION_ILLEGAL_INSTRUCTION) step_over_ud2(info->ContextRecord);
    return EXCEPTION_CONTINUE_EXECUTION;
}

DWORD WINAPI other_thread_faults(void*) {
    bystander.thread = GetCurrentThreadId();
    __asm__ __volatile__("ud2");
    // Reached only if the handler let the thread go on; 7 differs from the 0 that the check starts
    // with.
    return 7;
}

// Runs as the guarded body and only waits, so the guard is active on this thread while the other
// one faults. If no thread could be started, the exit code stays 0 and the check fails.
void wait_for_faulting_thread(void* arg) {
    HANDLE thread = CreateThread(nullptr, 0, other_thread_faults, nullptr, 0, nullptr);
    if (thread == nullptr) return;
    WaitForSingleObject(thread, INFINITE);
    GetExitCodeThread(thread, static_cast<DWORD*>(arg));
    CloseHandle(thread);
}

const char* other_thread_faults_pass_on() {
    bystander = Bystander{0, EXCEPTION_ILLEGAL_INSTRUCTION, 0};
    // The 0 puts the handler at the end of the list, behind those already registered.
    PVOID handler = AddVectoredExceptionHandler(0, bystander_handler);
    DWORD exit_code = 0;
    const bool ok = guarded_call(wait_for_faulting_thread, &exit_code);
    // Removed before the results are judged, so no return below leaves it in place for the later
    // checks.
    RemoveVectoredExceptionHandler(handler);
    if (!ok) return "answered false although the guarded thread did not fault";
    if (bystander.seen != 1 || exit_code != 7) return "the other thread's fault did not pass on";
    return nullptr;
}

// Threads started together on one body and waited for; each returns 0 when
// all went well.
template <int N>
class Threads {
public:
    explicit Threads(LPTHREAD_START_ROUTINE body, void* arg = nullptr) {
        // A failed start leaves a null handle, which join counts as a failure. The threads share
        // arg, so it must live until they have been joined.
        for (HANDLE& h : handles_) h = CreateThread(nullptr, 0, body, arg, 0, nullptr);
    }
    // The number of threads that failed to start or returned non-zero.
    int join() {
        int failed = 0;
        for (HANDLE h : handles_) {
            // Preset to failure, so an exit code that cannot be read counts against the thread.
            DWORD code = 1;
            if (h == nullptr) {
                ++failed;
                continue;
            }
            WaitForSingleObject(h, INFINITE);
            GetExitCodeThread(h, &code);
            // join closes the handles and there is no destructor, so it must be called once for
            // each object.
            CloseHandle(h);
            if (code != 0) ++failed;
        }
        return failed;
    }

private:
    HANDLE handles_[N];
};

constexpr int GuardRounds = 200;

// A round holds three caught faults: the plain ud2, the nested inner one and the outer one after
// it. Eight threads with 200 rounds make 4800. The exit code tells which step failed, though join
// only asks whether it is zero.
DWORD WINAPI guard_rounds(void*) {
    for (int r = 0; r < GuardRounds; ++r) {
        if (guarded_call(ud2_body, nullptr)) return 1;
        int calls = 0;
        if (!guarded_call(count_body, &calls) || calls != 1) return 2;
        Nested faults{true, true};
        if (guarded_call(nested_body, &faults) || faults.inner_result) return 3;
    }
    return 0;
}

const char* guards_on_many_threads() {
    Threads<8> threads(guard_rounds);
    return threads.join() == 0 ? nullptr : "a guard on one of eight threads failed";
}

// A thread that takes faults of its own, through a handler of the program's
// that skips each ud2, while other threads keep guards installed.
constexpr int OwnFaults = 500;
// Atomic because the faulting thread, its handler, the guarding threads and the check all use
// these fields at the same time.
struct OwnFaulter {
    std::atomic<DWORD> thread;
    std::atomic<int> seen;
    std::atomic<bool> done;
};
OwnFaulter own_faulter;

LONG CALLBACK own_fault_handler(EXCEPTION_POINTERS* info) {
    if (GetCurrentThreadId() != own_faulter.thread.load() ||
        info->ExceptionRecord->ExceptionCode != EXCEPTION_ILLEGAL_INSTRUCTION) {
        return EXCEPTION_CONTINUE_SEARCH;
    }
    ++own_faulter.seen;
    step_over_ud2(info->ContextRecord);
    return EXCEPTION_CONTINUE_EXECUTION;
}

DWORD WINAPI take_own_faults(void*) {
    own_faulter.thread = GetCurrentThreadId();
    // No guard here: own_fault_handler steps over each ud2, and the loop goes on to the next.
    for (int i = 0; i < OwnFaults; ++i) __asm__ __volatile__("ud2");
    own_faulter.done = true;
    return 0;
}

DWORD WINAPI guard_until_done(void*) {
    // Guards come and go here for as long as the other thread takes its faults, so the two overlap
    // in many ways.
    while (!own_faulter.done.load())
        if (guarded_call(ud2_body, nullptr)) return 1;
    return 0;
}

const char* own_faults_pass_on_while_others_guard() {
    own_faulter.thread = 0;
    own_faulter.seen = 0;
    own_faulter.done = false;
    // Must be in place before the faulting thread starts, or its first ud2 could find no handler
    // and end the process.
    PVOID handler = AddVectoredExceptionHandler(0, own_fault_handler);
    Threads<4> guarding(guard_until_done);
    Threads<1> faulting(take_own_faults);
    const int faulting_failed = faulting.join();
    // Normally set already by the faulting thread. If that thread could not be started, nothing
    // else would end the guarding loops and their join would wait forever.
    own_faulter.done = true;
    const int guarding_failed = guarding.join();
    RemoveVectoredExceptionHandler(handler);
    if (guarding_failed != 0) return "a guarding thread's fault was not caught";
    // The count must be exactly 500: fewer means that a fault was taken by something else on the
    // way.
    if (faulting_failed != 0 || own_faulter.seen.load() != OwnFaults)
        return "a fault of the unguarded thread did not reach its own handler";
    return nullptr;
}

constexpr DWORD SoftwareCode = 0xE0515258u;  // an application's own exception

void raise_software_exception(void* arg) {
    bystander.thread = GetCurrentThreadId();
    // Flags of 0 make the exception continuable, so the handler may answer that the thread goes
    // on, and the call then returns.
    RaiseException(SoftwareCode, 0, 0, nullptr);
    *static_cast<bool*>(arg) = true;  // reached once the bystander let it go on
}

const char* software_exceptions_pass_on() {
    bystander = Bystander{0, SoftwareCode, 0};
    PVOID handler = AddVectoredExceptionHandler(0, bystander_handler);
    bool went_on = false;
    const bool ok = guarded_call(raise_software_exception, &went_on);
    RemoveVectoredExceptionHandler(handler);
    if (bystander.seen != 1) return "the software exception did not reach the next handler";
    if (!ok || !went_on) return "the body did not go on after its handled exception";
    return nullptr;
}

void throw_body(void*) { throw 42; }

const char* cpp_exception_passes_through() {
    int caught = 0;
    try {
        // The answer is not looked at, since the call is expected to end by the exception and not
        // by a return.
        guarded_call(throw_body, nullptr);
    } catch (int value) {
        caught = value;
    }
    if (caught != 42) return "the C++ exception did not reach the caller";
    // A second fault shows that the guard left by the exception did not spoil the next one.
    if (guarded_call(ud2_body, nullptr)) return "the guard failed after the exception";
    return nullptr;
}

#if defined(__i386__)
// The head of the thread's exception-registration chain, the first word of
// the thread's information block at FS:0.
struct Registration {
    Registration* next;
    void* handler;
};
Registration* chain_head() {
    Registration* head = nullptr;
    __asm__ __volatile__("movl %%fs:0, %0" : "=r"(head));
    return head;
}
void set_chain_head(Registration* head) {
    // The memory clobber makes the compiler store the new record's fields before the chain points
    // to it.
    __asm__ __volatile__("movl %0, %%fs:0" : : "r"(head) : "memory");
}

// Declines whatever it is offered, so the search moves on to the next record.
EXCEPTION_DISPOSITION __cdecl pass_handler(EXCEPTION_RECORD*, void*, CONTEXT*, void*) {
    return ExceptionContinueSearch;
}

void register_then_fault(void*) {
    // The record lies in this body's stack frame, and the fault leaves the body before anything
    // can unlink it.
    Registration frame{chain_head(), reinterpret_cast<void*>(pass_handler)};
    set_chain_head(&frame);
    __asm__ __volatile__("ud2" ::: "memory");
}

// The guard has to put back the old head. Otherwise the chain would start in a dead stack frame,
// and the next exception would be dispatched through whatever is stored there by then.
const char* registration_chain_restored() {
    Registration* before = chain_head();
    if (guarded_call(register_then_fault, nullptr)) return "not caught";
    if (chain_head() != before) return "the abandoned frame is still registered";
    return nullptr;
}
#endif

// Bit 27 of ECX in CPUID leaf 1 says that the system has enabled XSAVE, and with it XGETBV.
bool has_osxsave() {
    quorix::RegSet regs{};
    quorix::platform::cpuid(regs, 1, 0);
    return ((regs[quorix::ECX] >> 27) & 1u) != 0;
}

const char* probes_pass_here() {
    // Starts with all bits set, so a probe that stores nothing cannot be taken for one that stored
    // zero.
    std::uint32_t word = 0xFFFFFFFFu;
    if (!quorix::platform::guarded_xorps(&word)) return "xorps probe faulted";
    if (word != 0) return "xorps probe stored a non-zero word";
#if defined(__i386__)
    if (!quorix::platform::guarded_emms()) return "emms probe faulted";
#else
    // In 64-bit builds false is the expected answer, so here true is the failure.
    if (quorix::platform::guarded_emms()) return "64-bit emms probe answered true";
#endif
    // XGETBV is defined wherever OSXSAVE is set, and read only there.
    if (!has_osxsave()) return nullptr;
    // Bits 0 and 1 stand for the x87 and SSE states; the mask 3 asks for both.
    if ((quorix::platform::read_xcr0() & 3u) != 3u) return "XCR0 lacks the x87 and SSE states";
    return nullptr;
}

struct CheckCase {
    const char* name;
    Check check;
};
constexpr CheckCase Checks[] = {
    {"faults in the body are caught", faults_are_caught},
    {"a body that returns runs once", body_runs_once},
    {"preserved registers survive a fault", registers_survive_fault},
    {"guards nest", guards_nest},
    {"another thread's fault passes on", other_thread_faults_pass_on},
    {"guards on eight threads at once", guards_on_many_threads},
    {"an unguarded thread's faults pass on while four others guard",
     own_faults_pass_on_while_others_guard},
    {"software exceptions pass on", software_exceptions_pass_on},
    {"C++ exceptions pass through", cpp_exception_passes_through},
#if defined(__i386__)
    {"exception-registration chain restored", registration_chain_restored},
#endif
    {"the three probes pass on this processor", probes_pass_here},
};

// Goes on after a failure, so one run reports on all the checks.
int run_checks() {
    int passed = 0, failed = 0;
    for (const CheckCase& c : Checks) {
        const char* reason = c.check();
        if (reason == nullptr) {
            ++passed;
            std::printf("ok   %s\n", c.name);
        } else {
            ++failed;
            std::printf("FAIL %s: %s\n", c.name, reason);
        }
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}

LONG WINAPI report_unhandled(EXCEPTION_POINTERS* info) {
    std::printf("unhandled exception %08lX\n",
                static_cast<unsigned long>(info->ExceptionRecord->ExceptionCode));
    // The process ends without the usual closing of the C streams, so buffered output would be
    // lost without the flush.
    std::fflush(stdout);
    // Ends the process with the exception code as its exit status, with no error dialog.
    return EXCEPTION_EXECUTE_HANDLER;
}

int run_crash_scenario(const char* name) {
    // Keeps system error boxes from holding up a run with nobody there to close them.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    SetUnhandledExceptionFilter(report_unhandled);
    if (std::strcmp(name, "fault-after-guard") == 0) {
        if (!guarded_call(ud2_body, nullptr)) std::printf("caught guarded ud2\n");
    } else if (std::strcmp(name, "fault-after-exception") == 0) {
        try {
            guarded_call(throw_body, nullptr);
        } catch (int) {
            std::printf("caught C++ exception\n");
        }
    } else {
        std::fprintf(stderr, "unknown scenario %s\n", name);
        // Differs from the 1 of a failed check run and the 0 of a survived fault.
        return 2;
    }
    // Writes out the "caught" line before the crash, so it does not depend on the filter being
    // reached.
    std::fflush(stdout);
    ud2_body(nullptr);
    // Printed only if something let the thread go on past the ud2; the caller can tell this from
    // the expected crash by the line and the exit status 0.
    std::printf("survived the unguarded ud2\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return argc > 1 ? run_crash_scenario(argv[1]) : run_checks();
}
