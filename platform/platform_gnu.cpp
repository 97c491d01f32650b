// The processor side of the platform for GCC and Clang on any system: CPUID
// through <cpuid.h>, XGETBV, and the probes that run under the system's fault
// guard (guarded_call, one file per system).
#include <cpuid.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform.h"

namespace quorix::platform {

void cpuid(RegSet& out, std::uint32_t leaf, std::uint32_t subleaf) {
    unsigned a = 0, b = 0, c = 0, d = 0;
    // __cpuid_count keeps EBX intact in 32-bit position-independent code.
    __cpuid_count(leaf, subleaf, a, b, c, d);
    out = RegSet{a, b, c, d};
}

std::uint64_t read_xcr0() {
    std::uint32_t lo = 0, hi = 0;
    __asm__ __volatile__("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    return (static_cast<std::uint64_t>(hi) << 32) | lo;
}

namespace {

#if defined(__i386__)
void emms_body(void*) { __asm__ __volatile__("emms"); }
#endif

// The one function compiled for SSE: the 32-bit build must run on processors
// without it. The store goes to 16 bytes of the caller's that it aligned.
__attribute__((target("sse"))) void xorps_body(void* store) {
    __asm__ __volatile__(
        "xorps %%xmm0, %%xmm0\n\t"
        "movaps %%xmm0, (%0)"
        :
        : "r"(store)
        : "xmm0", "memory");
}

}  // namespace

bool guarded_emms() {
#if defined(__i386__)
    return guarded_call(emms_body, nullptr);
#else
    return false;  // 64-bit code executes no MMX instruction
#endif
}

// The store is the calling thread's own, so that probes on several threads
// at once do not read each other's words. It is aligned by hand: an
// alignas(16) local is not always aligned in 32-bit code, and a misaligned
// store would fault as if SSE were missing.
bool guarded_xorps(std::uint32_t* first_word) {
    constexpr std::size_t StoreSize = 16;
    unsigned char space[2 * StoreSize];
    void* aligned = space;
    std::size_t room = sizeof space;
    std::align(StoreSize, StoreSize, aligned, room);
    volatile std::uint32_t* store = static_cast<std::uint32_t*>(aligned);
    store[0] = 0xFFFFFFFFu;  // so that a word of 0 shows the store happened
#if defined(__x86_64__)
    // 64-bit code runs on SSE: its calling convention passes floating point
    // in XMM registers, and the C library's start-up and the compiled code
    // have executed SSE instructions before this one. XORPS cannot fault
    // here, and the guard would cost a dozen system calls.
    xorps_body(aligned);
    const bool ok = true;
#else
    const bool ok = guarded_call(xorps_body, aligned);
#endif
    *first_word = store[0];
    return ok;
}

}  // namespace quorix::platform
