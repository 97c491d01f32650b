// The fault guard for MinGW-w64 (GCC and Clang) on Windows, built from a
// vectored exception handler.
//
// MinGW GCC has no __try, and neither longjmp out of a vectored handler nor
// mingw's __try1 behaves under Wine. The guard therefore calls the body through
// a small assembly stub that saves the caller's registers and records its stack
// pointer. A processor fault raised on the guarding thread below that stack
// pointer, while the guard is installed, is answered by rewriting the faulting
// context: stack pointer back to the stub's frame, instruction pointer to the
// stub's resume point, the exception code in EAX. The stub then restores the
// caller's registers and returns the code, as if the body had returned.
// Anything else (faults of other threads, faults outside the body, C++
// exceptions and other software exceptions) passes on untouched. Any number
// of threads may be inside guards at once: each finds its own.
//
// The stub is GNU assembly; an MSVC build would need __cpuidex, _xgetbv and a
// __try/__except guard instead.
#if !defined(_WIN32_WINNT) || _WIN32_WINNT < 0x0601
#undef _WIN32_WINNT
#define _WIN32_WINNT 0x0601  // processor groups: Windows 7 and later
#endif
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstdio>

#include "platform.h"

// guard_enter(body, arg, resume_sp): stores its stack pointer at the moment of
// the call into *resume_sp, calls body(arg) and returns 0; after a caught fault
// it returns the fault's exception code instead. It saves and restores every
// register that the calling convention asks a callee to preserve, and in the
// 32-bit build also the head of the thread's exception-registration chain, since
// frames that the body registered are abandoned with its stack.
extern "C" std::uint32_t quorix_guard_enter(void (*body)(void*), void* arg,
                                            std::uintptr_t* resume_sp)
    __asm__("quorix_guard_enter");
// The instruction at which guard_enter goes on after a fault.
extern "C" const char quorix_guard_resume[] __asm__("quorix_guard_resume");

// The stub is file-scope assembly, which the compilers emit ahead of their own
// code; it selects .text and leaves .text selected, as they expect.
#if defined(__x86_64__)
// Microsoft x64 convention: body in RCX, arg in RDX, resume_sp in R8; RBX, RBP,
// RDI, RSI, R12-R15 and XMM6-XMM15 are preserved. The unwind directives let
// the system's exception dispatch walk through the stub while the body runs.
__asm__(
    ".text\n"
    ".globl quorix_guard_enter\n"
    ".def quorix_guard_enter; .scl 2; .type 32; .endef\n"
    ".seh_proc quorix_guard_enter\n"
    "quorix_guard_enter:\n"
    "  pushq %rbp\n   .seh_pushreg %rbp\n"
    "  pushq %rbx\n   .seh_pushreg %rbx\n"
    "  pushq %rdi\n   .seh_pushreg %rdi\n"
    "  pushq %rsi\n   .seh_pushreg %rsi\n"
    "  pushq %r12\n   .seh_pushreg %r12\n"
    "  pushq %r13\n   .seh_pushreg %r13\n"
    "  pushq %r14\n   .seh_pushreg %r14\n"
    "  pushq %r15\n   .seh_pushreg %r15\n"
    // 32 bytes of home space for the body, ten XMM registers, and 8 bytes that
    // bring the stack back to 16-byte alignment for the call.
    "  subq $200, %rsp\n   .seh_stackalloc 200\n"
    "  movaps %xmm6, 32(%rsp)\n    .seh_savexmm %xmm6, 32\n"
    "  movaps %xmm7, 48(%rsp)\n    .seh_savexmm %xmm7, 48\n"
    "  movaps %xmm8, 64(%rsp)\n    .seh_savexmm %xmm8, 64\n"
    "  movaps %xmm9, 80(%rsp)\n    .seh_savexmm %xmm9, 80\n"
    "  movaps %xmm10, 96(%rsp)\n   .seh_savexmm %xmm10, 96\n"
    "  movaps %xmm11, 112(%rsp)\n  .seh_savexmm %xmm11, 112\n"
    "  movaps %xmm12, 128(%rsp)\n  .seh_savexmm %xmm12, 128\n"
    "  movaps %xmm13, 144(%rsp)\n  .seh_savexmm %xmm13, 144\n"
    "  movaps %xmm14, 160(%rsp)\n  .seh_savexmm %xmm14, 160\n"
    "  movaps %xmm15, 176(%rsp)\n  .seh_savexmm %xmm15, 176\n"
    "  .seh_endprologue\n"
    "  movq %rsp, (%r8)\n"
    "  movq %rcx, %rax\n"
    "  movq %rdx, %rcx\n"
    "  callq *%rax\n"
    "  xorl %eax, %eax\n"
    ".globl quorix_guard_resume\n"
    "quorix_guard_resume:\n"
    "  movaps 32(%rsp), %xmm6\n"
    "  movaps 48(%rsp), %xmm7\n"
    "  movaps 64(%rsp), %xmm8\n"
    "  movaps 80(%rsp), %xmm9\n"
    "  movaps 96(%rsp), %xmm10\n"
    "  movaps 112(%rsp), %xmm11\n"
    "  movaps 128(%rsp), %xmm12\n"
    "  movaps 144(%rsp), %xmm13\n"
    "  movaps 160(%rsp), %xmm14\n"
    "  movaps 176(%rsp), %xmm15\n"
    "  addq $200, %rsp\n"
    "  popq %r15\n"
    "  popq %r14\n"
    "  popq %r13\n"
    "  popq %r12\n"
    "  popq %rsi\n"
    "  popq %rdi\n"
    "  popq %rbx\n"
    "  popq %rbp\n"
    "  retq\n"
    ".seh_endproc\n"
    ".text\n");
#elif defined(__i386__)
// cdecl: the arguments on the stack; EBX, ESI, EDI and EBP are preserved. The
// body is called on a 16-byte aligned stack, the frame pointer kept just above
// its argument for the resume path.
__asm__(
    ".text\n"
    ".globl quorix_guard_enter\n"
    ".def quorix_guard_enter; .scl 2; .type 32; .endef\n"
    "quorix_guard_enter:\n"
    "  .cfi_startproc\n"
    "  pushl %ebp\n"
    "  .cfi_def_cfa_offset 8\n"
    "  .cfi_offset %ebp, -8\n"
    "  movl %esp, %ebp\n"
    "  .cfi_def_cfa_register %ebp\n"
    "  pushl %ebx\n"
    "  .cfi_offset %ebx, -12\n"
    "  pushl %esi\n"
    "  .cfi_offset %esi, -16\n"
    "  pushl %edi\n"
    "  .cfi_offset %edi, -20\n"
    "  pushl %fs:0\n"
    "  andl $-16, %esp\n"
    "  subl $16, %esp\n"
    "  movl %ebp, 12(%esp)\n"
    "  movl 16(%ebp), %eax\n"
    "  movl %esp, (%eax)\n"
    "  movl 12(%ebp), %eax\n"
    "  movl %eax, (%esp)\n"
    "  call *8(%ebp)\n"
    "  xorl %eax, %eax\n"
    ".globl quorix_guard_resume\n"
    "quorix_guard_resume:\n"
    "  movl 12(%esp), %ebp\n"
    "  leal -16(%ebp), %esp\n"
    "  popl %fs:0\n"
    "  popl %edi\n"
    "  popl %esi\n"
    "  popl %ebx\n"
    "  popl %ebp\n"
    "  .cfi_def_cfa %esp, 4\n"
    "  ret\n"
    "  .cfi_endproc\n"
    ".text\n");
#else
#error "The Windows platform is built for x86 (32-bit) or x86-64"
#endif

namespace quorix::platform {

namespace {

// What a faulting instruction raises: the counterparts of SIGILL, SIGSEGV,
// SIGBUS and SIGFPE. A stack overflow is not among them: its guard page is
// spent, and the body's stack cannot be trusted.
constexpr DWORD ProcessorFaults[] = {
    EXCEPTION_ILLEGAL_INSTRUCTION,   EXCEPTION_PRIV_INSTRUCTION,
    EXCEPTION_ACCESS_VIOLATION,      EXCEPTION_IN_PAGE_ERROR,
    EXCEPTION_DATATYPE_MISALIGNMENT, EXCEPTION_ARRAY_BOUNDS_EXCEEDED,
    EXCEPTION_INT_DIVIDE_BY_ZERO,    EXCEPTION_INT_OVERFLOW,
    EXCEPTION_FLT_DENORMAL_OPERAND,  EXCEPTION_FLT_DIVIDE_BY_ZERO,
    EXCEPTION_FLT_INEXACT_RESULT,    EXCEPTION_FLT_INVALID_OPERATION,
    EXCEPTION_FLT_OVERFLOW,          EXCEPTION_FLT_STACK_CHECK,
    EXCEPTION_FLT_UNDERFLOW,         STATUS_FLOAT_MULTIPLE_FAULTS,
    STATUS_FLOAT_MULTIPLE_TRAPS,
};

// Every entry is a system-defined warning or error status (bit 31 set, the
// customer bit 29 clear), a class that the C++ runtimes' exceptions stay out of.
constexpr bool all_system_failures() {
    for (DWORD code : ProcessorFaults) {
        if ((code & 0x80000000u) == 0 || (code & 0x20000000u) != 0) return false;
    }
    return true;
}
static_assert(all_system_failures(), "a processor fault code is a system failure status");

bool is_processor_fault(DWORD code) {
    for (DWORD fault : ProcessorFaults) {
        if (fault == code) return true;
    }
    return false;
}

// The guard that answers a fault: the innermost one of the faulting thread.
// A guard inside a guarded body nests: its scope keeps the outer guard and
// puts it back.
struct Guard {
    std::uintptr_t resume_sp;  // 0 until the stub has stored it
};

// Each thread finds its innermost guard in a thread-local slot of the
// system's (TlsAlloc), not the compiler's: MinGW GCC emulates thread_local
// with a block that it allocates from the heap on a thread's first use, which
// would then happen inside the handler. The first guard takes the slot, and
// the process keeps it: one of its TLS slots, zero on every thread that is
// not inside a guard.
std::atomic<DWORD> guard_slot{TLS_OUT_OF_INDEXES};
static_assert(std::atomic<DWORD>::is_always_lock_free, "read inside the handler");

// Under guard_lock: the guards running on all threads, and the one vectored
// handler that they share, added by the first and removed by the last. The
// handler takes no lock, and nothing under the lock can fault.
SRWLOCK guard_lock = SRWLOCK_INIT;
int active_guards = 0;
PVOID shared_handler = nullptr;

LONG CALLBACK return_from_fault(EXCEPTION_POINTERS* info) {
    const DWORD code = info->ExceptionRecord->ExceptionCode;
    if (!is_processor_fault(code)) return EXCEPTION_CONTINUE_SEARCH;
    // TlsGetValue clears the thread's last error, which belongs to the code
    // that faulted, whoever handles the fault.
    const DWORD last_error = GetLastError();
    const auto* guard =
        static_cast<const Guard*>(TlsGetValue(guard_slot.load(std::memory_order_acquire)));
    SetLastError(last_error);
    if (guard == nullptr) return EXCEPTION_CONTINUE_SEARCH;  // not inside a guard
    CONTEXT* cpu = info->ContextRecord;
    constexpr DWORD DirectionFlag = 0x400;  // cleared, as every function return expects
#if defined(__x86_64__)
    if (cpu->Rsp >= guard->resume_sp) return EXCEPTION_CONTINUE_SEARCH;  // not in the body
    cpu->Rsp = guard->resume_sp;
    cpu->Rip = reinterpret_cast<std::uintptr_t>(quorix_guard_resume);
    cpu->Rax = code;
#else
    if (cpu->Esp >= guard->resume_sp) return EXCEPTION_CONTINUE_SEARCH;  // not in the body
    cpu->Esp = guard->resume_sp;
    cpu->Eip = reinterpret_cast<std::uintptr_t>(quorix_guard_resume);
    cpu->Eax = code;
#endif
    cpu->EFlags &= ~DirectionFlag;
    return EXCEPTION_CONTINUE_EXECUTION;
}

// Joins the guards for one guarded call and leaves them when the call ends,
// also when a C++ exception leaves the body.
class GuardScope {
public:
    GuardScope() {
        AcquireSRWLockExclusive(&guard_lock);
        DWORD slot = guard_slot.load(std::memory_order_relaxed);
        if (slot == TLS_OUT_OF_INDEXES) {
            slot = TlsAlloc();
            guard_slot.store(slot, std::memory_order_release);
        }
        // First in line, so that no other vectored handler sees the probe's fault.
        if (slot != TLS_OUT_OF_INDEXES && active_guards == 0)
            shared_handler = AddVectoredExceptionHandler(1, return_from_fault);
        installed_ = slot != TLS_OUT_OF_INDEXES && shared_handler != nullptr;
        if (installed_) ++active_guards;
        ReleaseSRWLockExclusive(&guard_lock);
        if (!installed_) return;
        slot_ = slot;
        outer_ = TlsGetValue(slot_);
        TlsSetValue(slot_, &guard_);
    }
    ~GuardScope() {
        if (!installed_) return;
        TlsSetValue(slot_, outer_);
        AcquireSRWLockExclusive(&guard_lock);
        if (--active_guards == 0) {
            RemoveVectoredExceptionHandler(shared_handler);
            shared_handler = nullptr;
        }
        ReleaseSRWLockExclusive(&guard_lock);
    }
    GuardScope(const GuardScope&) = delete;
    GuardScope& operator=(const GuardScope&) = delete;

    bool installed() const { return installed_; }
    std::uintptr_t* resume_sp() { return &guard_.resume_sp; }

private:
    Guard guard_{0};
    bool installed_ = false;
    DWORD slot_ = TLS_OUT_OF_INDEXES;
    void* outer_ = nullptr;
};

}  // namespace

// Without a handler there is no guard: the body is not run, and the call
// answers as if it had faulted.
bool guarded_call(void (*body)(void*), void* arg) {
    GuardScope scope;
    if (!scope.installed()) return false;
    return quorix_guard_enter(body, arg, scope.resume_sp()) == 0;
}

}  // namespace quorix::platform

namespace quorix::platform {

// Windows enables every state of XCR0 for every process: there is no
// permission to ask for.
bool tile_data_grantable() { return true; }
bool request_tile_data() { return true; }

// A process runs with user shadow stacks where its mitigation policy says so
// (a program linked /CETCOMPAT, on Windows 10 20H1 and later). The function
// is looked up in kernel32, which lacks it before Windows 8.
bool user_shadow_stacks() {
    using QueryPolicy = BOOL(WINAPI*)(HANDLE, PROCESS_MITIGATION_POLICY, PVOID, SIZE_T);
    const HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
    if (kernel32 == nullptr) return false;
    const FARPROC found = GetProcAddress(kernel32, "GetProcessMitigationPolicy");
    if (found == nullptr) return false;
    const auto query = reinterpret_cast<QueryPolicy>(reinterpret_cast<void (*)()>(found));
    // PROCESS_MITIGATION_USER_SHADOW_STACK_POLICY: bit 0 EnableUserShadowStack.
    DWORD policy = 0;
    if (query(GetCurrentProcess(), ProcessUserShadowStackPolicy, &policy, sizeof policy) == 0) return false;
    return (policy & 1u) != 0;
}

// Windows guards indirect calls with its own Control Flow Guard: it enables
// no indirect branch tracking in user space.
bool user_indirect_branch_tracking() { return false; }

}  // namespace quorix::platform

// The logical processors: processor groups of up to 64 processors each,
// numbered 64 x group + number in the group.
namespace quorix::platform {

namespace {

constexpr WORD MaxGroups = MaxProcessorNumbers / 64;

void add_group(ProcessorMask& mask, WORD group, KAFFINITY bits) {
    if (group < MaxGroups) mask.words[group] |= static_cast<std::uint64_t>(bits);
}

}  // namespace

bool allowed_processors(ProcessorMask& out) {
    out = {};
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    GROUP_AFFINITY own{};
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) == 0 ||
        GetThreadGroupAffinity(GetCurrentThread(), &own) == 0)
        return false;
    // The mask is that of the process's primary group, the calling thread's
    // at its start; the other groups the process may use offer every one of
    // their active processors.
    add_group(out, own.Group, process);
    USHORT groups[MaxGroups];
    USHORT count = MaxGroups;
    if (GetProcessGroupAffinity(GetCurrentProcess(), &count, groups) != 0) {
        for (USHORT i = 0; i < count; ++i) {
            if (groups[i] == own.Group) continue;
            const DWORD active = GetActiveProcessorCount(groups[i]);
            const KAFFINITY bits = active >= 64 ? ~KAFFINITY{0} : ((KAFFINITY{1} << active) - 1);
            add_group(out, groups[i], bits);
        }
    }
    return true;
}

bool thread_affinity(ProcessorMask& out) {
    out = {};
    GROUP_AFFINITY own{};
    if (GetThreadGroupAffinity(GetCurrentThread(), &own) == 0) return false;
    add_group(out, own.Group, own.Mask);
    return true;
}

// A thread's affinity lies within one group: the mask's first group with
// processors.
bool set_thread_affinity(const ProcessorMask& mask) {
    for (WORD group = 0; group < MaxGroups; ++group) {
        if (mask.words[group] == 0) continue;
        GROUP_AFFINITY next{};
        next.Group = group;
        next.Mask = static_cast<KAFFINITY>(mask.words[group]);
        return next.Mask != 0 && SetThreadGroupAffinity(GetCurrentThread(), &next, nullptr) != 0;
    }
    return false;
}

bool pin_thread(std::uint32_t processor) {
    if (processor >= MaxProcessorNumbers || (sizeof(KAFFINITY) < 8 && processor % 64 >= 32))
        return false;
    GROUP_AFFINITY previous{};
    GROUP_AFFINITY next{};
    next.Group = static_cast<WORD>(processor / 64);
    next.Mask = KAFFINITY{1} << (processor % 64);
    if (SetThreadGroupAffinity(GetCurrentThread(), &next, &previous) == 0) return false;
    // The thread moves when it is next scheduled: it gives up its time
    // until it runs on the processor.
    for (int tries = 0; tries < 100; ++tries) {
        PROCESSOR_NUMBER now{};
        GetCurrentProcessorNumberEx(&now);
        if (now.Group == next.Group && now.Number == processor % 64) return true;
        SwitchToThread();
    }
    SetThreadGroupAffinity(GetCurrentThread(), &previous, nullptr);
    return false;
}

// Job objects can cap the CPU rate; not read.
bool cpu_time_limit(CpuTimeLimit&) { return false; }

// The place the system gives a processor is not asked for here: where
// CPUID cannot tell, the machine says so.
bool processor_place(std::uint32_t, ProcessorPlace& out) {
    out = {};
    return false;
}

// A node of 0xFFFF: the processor is none of the system's. Where the
// processor-group call is not implemented (Wine), the older call answers
// for the processors of group 0.
bool processor_node(std::uint32_t processor, std::uint32_t& node) {
    node = 0;
    if (processor >= MaxProcessorNumbers) return false;
    PROCESSOR_NUMBER number{};
    number.Group = static_cast<WORD>(processor / 64);
    number.Number = static_cast<BYTE>(processor % 64);
    USHORT found = 0;
    if (GetNumaProcessorNodeEx(&number, &found) != 0) {
        if (found == 0xFFFF) return false;
        node = found;
        return true;
    }
    UCHAR in_group_0 = 0;
    if (GetLastError() != ERROR_CALL_NOT_IMPLEMENTED || processor >= 64 ||
        GetNumaProcessorNode(static_cast<UCHAR>(processor), &in_group_0) == 0 || in_group_0 == 0xFF)
        return false;
    node = in_group_0;
    return true;
}

std::uint32_t system_processors() { return GetActiveProcessorCount(ALL_PROCESSOR_GROUPS); }

// Windows keeps no verdicts on speculative execution that a process may read.
bool vulnerability_names(VulnerabilityNames& out) {
    out.count = 0;
    out.left_out = 0;
    return false;
}
int vulnerability_text(const char*, char* text, int capacity) {
    if (capacity > 0) text[0] = '\0';
    return -1;
}

// The registry's ~MHz of a processor (the speed Windows measured at boot)
// as its base; processors are numbered in the registry as in the system.
// RegGetValueA is looked up in advapi32.dll when first asked for: the
// programs import kernel32.dll and msvcrt.dll alone, and only quorix's
// summary and JSON read the registry.
bool processor_clocks(std::uint32_t processor, ProcessorClocks& out) {
    out = {0, 0, 0, "Windows registry ~MHz"};
    using RegGetValue = LONG(WINAPI*)(HKEY, LPCSTR, LPCSTR, DWORD, LPDWORD, PVOID, LPDWORD);
    // Any thread may ask: each that finds it empty looks it up, and all
    // find the same function.
    static std::atomic<RegGetValue> looked_up{nullptr};
    RegGetValue get_value = looked_up.load(std::memory_order_acquire);
    if (get_value == nullptr) {
        HMODULE advapi = LoadLibraryA("advapi32.dll");
        FARPROC found = advapi != nullptr ? GetProcAddress(advapi, "RegGetValueA") : nullptr;
        if (found == nullptr) return false;
        // Through a function type of no arguments, which the cast warnings allow.
        get_value = reinterpret_cast<RegGetValue>(reinterpret_cast<void (*)()>(found));
        looked_up.store(get_value, std::memory_order_release);
    }
    char key[96];
    std::snprintf(key, sizeof key, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\%u", processor);
    DWORD mhz = 0;
    DWORD size = sizeof mhz;
    if (get_value(HKEY_LOCAL_MACHINE, key, "~MHz", RRF_RT_REG_DWORD, nullptr, &mhz, &size) != ERROR_SUCCESS ||
        mhz == 0)
        return false;
    out.base_khz = static_cast<std::uint32_t>(mhz) * 1000u;
    return true;
}

}  // namespace quorix::platform
