// The instruction sets that GCC's __builtin_cpu_supports names, its AVX10
// names and the x86-64 microarchitecture levels: for each set the one bit of
// CPUID that reports it and what the operating system must have enabled
// before a program may use it. The snapshot, the direct functions and the
// quorix program all read these tables.
#ifndef QUORIX_ISA_ISA_SETS_H
#define QUORIX_ISA_ISA_SETS_H

#include <cstdint>

#include "field_code.h"
#include "linux_flag_names.h"
#include "walk_plan.h"

namespace quorix {

// What the operating system must have enabled before a program may use a
// set, beyond the general registers, x87, MMX and XMM (which every system
// that runs this code manages). Most are groups of XCR0 bits behind OSXSAVE;
// protection keys and Key Locker are enabled by a control bit of their own
// that CPUID mirrors; the tile data, on Linux, also needs the kernel's
// permission for the process. Control-flow enforcement in user space (CET)
// is the kernel's to enable for a process, which no CPUID bit mirrors.
enum class OsState : std::uint8_t {
    None,
    ShadowStack,     // user shadow stacks (CET_U state), which the kernel sets up
    IndirectBranch,  // user indirect branch tracking
    ProtectionKeys,  // CR4.PKE, mirrored by OSPKE
    KeyLocker,       // CR4.KL, mirrored by AESKLE
    Xsave,           // CR4.OSXSAVE alone: XSAVE manages x87 state at the least
    Lwp,             // AMD's lightweight profiling, XCR0 bit 62
    Avx,
    Avx512,
    Tile,
    TileAvx512,      // moves between tiles and ZMM registers need both
    Apx,
};

constexpr std::uint64_t xcr0_bit(unsigned n) { return std::uint64_t{1} << n; }

namespace code {
constexpr FieldCode OSPKE = field_bit(0x7, 0, ECX, 4);
constexpr FieldCode AESKLE = field_bit(0x19, 0, EBX, 0);
// LZCNT, which GCC also names abm (AMD's ABM covers it).
constexpr FieldCode LZCNT = field_bit(0x80000001, 0, ECX, 5);
}  // namespace code

// One state's rule and words. The XCR0 bits: AVX is SSE (1) and the upper
// YMM halves (2); AVX-512 adds the opmask (5), the upper ZMM halves (6) and
// ZMM16-31 (7); the tiles are their configuration (17) and data (18); APX
// its 16 new general registers (19); LWP its control block (62).
struct StateRule {
    std::uint64_t xcr0;      // XCR0 bits it needs beside
    const char* enabler;     // what its flag enables, and the flag's name
    const char* flag;
    const char* name;        // "XCR0 lacks bit 62 of the LWP state"
    const char* family;      // the quorix program's summary line
    FieldCode enabled;       // the flag that says the operating system enabled it
    OsState state;
    bool kernel_grants;      // on Linux, the process asks for it first
    bool kernel_enables;     // the kernel's answer alone decides: no flag, no XCR0 bits
};

namespace isa_detail {
constexpr std::uint64_t XcrAvx = xcr0_bit(1) | xcr0_bit(2);
constexpr std::uint64_t XcrAvx512 = XcrAvx | xcr0_bit(5) | xcr0_bit(6) | xcr0_bit(7);
constexpr std::uint64_t XcrTile = xcr0_bit(17) | xcr0_bit(18);
constexpr StateRule rule(OsState state, FieldCode enabled, const char* enabler, const char* flag,
                         std::uint64_t xcr0, bool kernel_grants, const char* name, const char* family) {
    return {xcr0, enabler, flag, name, family, enabled, state, kernel_grants, false};
}
constexpr StateRule kernel_rule(OsState state, const char* name) {
    return {0, "", "", name, "general", 0, state, false, true};
}
constexpr StateRule xcr0_rule(OsState state, std::uint64_t xcr0, bool kernel_grants, const char* name,
                              const char* family) {
    return rule(state, code::OSXSAVE, "XSAVE", "OSXSAVE", xcr0, kernel_grants, name, family);
}
}  // namespace isa_detail

inline constexpr StateRule StateRules[] = {
    isa_detail::rule(OsState::None, 0, "", "", 0, false, "", "general"),
    isa_detail::kernel_rule(OsState::ShadowStack, "shadow stack"),
    isa_detail::kernel_rule(OsState::IndirectBranch, "indirect branch tracking"),
    isa_detail::rule(OsState::ProtectionKeys, code::OSPKE, "protection keys", "OSPKE", 0, false,
                     "protection-key", "general"),
    isa_detail::rule(OsState::KeyLocker, code::AESKLE, "Key Locker", "AESKLE", 0, false, "Key Locker",
                     "general"),
    isa_detail::xcr0_rule(OsState::Xsave, 0, false, "XSAVE", "general"),
    isa_detail::xcr0_rule(OsState::Lwp, xcr0_bit(62), false, "LWP", "general"),
    isa_detail::xcr0_rule(OsState::Avx, isa_detail::XcrAvx, false, "AVX", "AVX"),
    isa_detail::xcr0_rule(OsState::Avx512, isa_detail::XcrAvx512, false, "AVX-512", "AVX-512"),
    isa_detail::xcr0_rule(OsState::Tile, isa_detail::XcrTile, true, "AMX", "AMX"),
    isa_detail::xcr0_rule(OsState::TileAvx512, isa_detail::XcrTile | isa_detail::XcrAvx512, true,
                          "AMX and AVX-512", "AMX"),
    isa_detail::xcr0_rule(OsState::Apx, xcr0_bit(19), false, "APX", "APX"),
};
constexpr int StateCount = static_cast<int>(sizeof StateRules / sizeof StateRules[0]);

constexpr const StateRule& state_rule(OsState state) { return StateRules[static_cast<int>(state)]; }
constexpr std::uint64_t os_state_xcr0(OsState state) { return state_rule(state).xcr0; }
// The name of a state's family of sets, as the quorix program groups them.
constexpr const char* os_state_family(OsState state) { return state_rule(state).family; }

namespace isa_detail {
constexpr bool states_in_order() {
    for (int i = 0; i < StateCount; ++i)
        if (static_cast<int>(StateRules[i].state) != i) return false;
    return static_cast<int>(OsState::Apx) == StateCount - 1;
}
}  // namespace isa_detail
static_assert(isa_detail::states_in_order(), "StateRules is indexed by the state");
static_assert(os_state_xcr0(OsState::Avx) == 6, "SSE and the upper YMM halves");
static_assert(os_state_xcr0(OsState::Avx512) == 0xE6 && os_state_xcr0(OsState::Tile) == 0x60000);

// Why the system does not let a program use a state, or Granted; the rule
// that decides it is isa_rules::refusal.
enum class StateRefusal : std::uint8_t {
    Granted,
    NotEnabled,        // the operating system has not enabled it (OSXSAVE, OSPKE or AESKLE is 0)
    NotSupported,      // leaf 0xD does not report some XCR0 bits of the state as supported
    Xcr0Lacks,         // XCR0 lacks some bits of the state
    NoTilePermission,  // the kernel cannot grant the tile data to a process
    NoShadowStacks,    // the kernel runs no process with shadow stacks
    NoIndirectBranchTracking,  // the kernel runs no process with indirect branch tracking
};

// Who emits a set's instructions: the compiler on its own, from C code, once
// -march or an -m option lets it; or only a program that calls the set's
// intrinsics or builtins (which checks for the set as with any intrinsic).
// A -march name may then enable the latter where the processor lacks them
// or the system switched them off: firmware and kernels often do so for
// SGX, Key Locker, protection keys (OSPKE clear), TSX and the shadow stack.
// HLE's prefixes and PREFETCHI are hints that processors without them
// ignore. The compiler may choose the vector sets, bit manipulation, MOVBE,
// POPCNT, PCLMUL (GCC 15 folds CRC loops into it), PREFETCHW and the rest.
enum class Emitter : std::uint8_t { Compiler, Intrinsics };

struct IsaSet {
    const char* name;  // as GCC spells it for __builtin_cpu_supports and -m options
    FieldCode code;    // the one bit that reports it
    OsState state;
    Emitter emitter;
};

namespace isa_detail {
constexpr bool same_name(const char* a, const char* b) {
    while (*a != '\0' && *a == *b) ++a, ++b;
    return *a == *b;
}
constexpr OsState None = OsState::None, Shstk = OsState::ShadowStack, Ibt = OsState::IndirectBranch,
                  Pkeys = OsState::ProtectionKeys, Kl = OsState::KeyLocker,
                  Xsave = OsState::Xsave, Lwp = OsState::Lwp, Avx = OsState::Avx,
                  Avx512 = OsState::Avx512, Tile = OsState::Tile, TileAvx512 = OsState::TileAvx512,
                  Apx = OsState::Apx;
constexpr std::uint32_t Ext1 = 0x80000001u, Ext8 = 0x80000008u;
constexpr Emitter Compiler = Emitter::Compiler, Intrinsics = Emitter::Intrinsics;
}  // namespace isa_detail

// Every name that GCC's __builtin_cpu_supports takes (GCC 12 here, and those
// that GCC 13 to 15 added), with the bit that the Intel SDM and ISE or the
// AMD APM define for it. Grouped by state, in the order the quorix program
// shows them; the general sets first those that programs dispatch on most.
// A few names read another name's bit: abm is GCC's name for LZCNT, which
// AMD's ABM also covers; aeskle is the bit that enables Key Locker.
// Instructions that only the kernel may execute (xsaves, pconfig, wbnoinvd,
// hreset, SGX's ENCLS) and those the kernel must set up first (fsgsbase,
// uintr, usermsr) answer what the processor reports, as GCC's do; shstk and
// ibt also need the kernel to run processes with them.
// The instruction sets, each once: its identifier in quorix::isa, its name as
// GCC spells it for __builtin_cpu_supports and -m options, the CPUID bit that
// reports it (field_bit(leaf, sub-leaf, register, bit), or the code:: name
// the library also reads it by), the state it needs and who emits it.
// Grouped by state, in the order the quorix program shows them.
#define QUORIX_ISA_SETS(X) \
    /* No state beyond the general registers, x87, MMX and XMM. */ \
    X(sse, "sse", code::SSE, None, Compiler) \
    X(sse2, "sse2", code::SSE2, None, Compiler) \
    X(sse3, "sse3", code::SSE3, None, Compiler) \
    X(ssse3, "ssse3", code::SSSE3, None, Compiler) \
    X(sse4_1, "sse4.1", code::SSE4_1, None, Compiler) \
    X(sse4_2, "sse4.2", code::SSE4_2, None, Compiler) \
    X(sse4a, "sse4a", code::SSE4A, None, Compiler) \
    X(popcnt, "popcnt", field_bit(0x1, 0, ECX, 23), None, Compiler) \
    X(aes, "aes", code::AES, None, Intrinsics) \
    X(pclmul, "pclmul", code::PCLMULQDQ, None, Compiler) \
    X(sha, "sha", field_bit(0x7, 0, EBX, 29), None, Intrinsics) \
    X(gfni, "gfni", field_bit(0x7, 0, ECX, 8), None, Compiler) \
    X(bmi, "bmi", field_bit(0x7, 0, EBX, 3), None, Compiler) \
    X(bmi2, "bmi2", field_bit(0x7, 0, EBX, 8), None, Compiler) \
    X(lzcnt, "lzcnt", code::LZCNT, None, Compiler) \
    X(movbe, "movbe", field_bit(0x1, 0, ECX, 22), None, Compiler) \
    /* The baseline of 64-bit code and what came with it: 64-bit code always */ \
    /* has the x87 and MMX state (XCR0 bit 0 is always set). */ \
    X(lm, "lm", field_bit(isa_detail::Ext1, 0, EDX, 29), None, Compiler) \
    X(cmov, "cmov", field_bit(0x1, 0, EDX, 15), None, Compiler) \
    X(cmpxchg8b, "cmpxchg8b", field_bit(0x1, 0, EDX, 8), None, Compiler) \
    X(cmpxchg16b, "cmpxchg16b", field_bit(0x1, 0, ECX, 13), None, Compiler) \
    X(lahf_lm, "lahf_lm", field_bit(isa_detail::Ext1, 0, ECX, 0), None, Compiler) \
    X(fxsave, "fxsave", field_bit(0x1, 0, EDX, 24), None, Compiler) \
    X(mmx, "mmx", code::MMX, None, Compiler) \
    X(_3dnow, "3dnow", field_bit(isa_detail::Ext1, 0, EDX, 31), None, Compiler) \
    X(_3dnowp, "3dnowp", field_bit(isa_detail::Ext1, 0, EDX, 30), None, Compiler) \
    X(osxsave, "osxsave", code::OSXSAVE, None, Compiler) \
    /* Bits, numbers and randomness. */ \
    X(abm, "abm", code::LZCNT, None, Compiler) \
    X(tbm, "tbm", field_bit(isa_detail::Ext1, 0, ECX, 21), None, Compiler) \
    X(adx, "adx", field_bit(0x7, 0, EBX, 19), None, Compiler) \
    X(rdrnd, "rdrnd", field_bit(0x1, 0, ECX, 30), None, Intrinsics) \
    X(rdseed, "rdseed", field_bit(0x7, 0, EBX, 18), None, Intrinsics) \
    X(cmpccxadd, "cmpccxadd", field_bit(0x7, 1, EAX, 7), None, Compiler) \
    X(raoint, "raoint", field_bit(0x7, 1, EAX, 3), None, Compiler) \
    /* Caches and memory. */ \
    X(prfchw, "prfchw", field_bit(isa_detail::Ext1, 0, ECX, 8), None, Compiler) \
    X(prefetchwt1, "prefetchwt1", field_bit(0x7, 0, ECX, 0), None, Compiler) \
    X(prefetchi, "prefetchi", field_bit(0x7, 1, EDX, 14), None, Intrinsics) \
    X(clflushopt, "clflushopt", field_bit(0x7, 0, EBX, 23), None, Intrinsics) \
    X(clwb, "clwb", field_bit(0x7, 0, EBX, 24), None, Intrinsics) \
    X(clzero, "clzero", field_bit(isa_detail::Ext8, 0, EBX, 0), None, Intrinsics) \
    X(cldemote, "cldemote", field_bit(0x7, 0, ECX, 25), None, Intrinsics) \
    X(movdiri, "movdiri", field_bit(0x7, 0, ECX, 27), None, Intrinsics) \
    X(movdir64b, "movdir64b", field_bit(0x7, 0, ECX, 28), None, Intrinsics) \
    X(movrs, "movrs", field_bit(0x7, 1, EAX, 31), None, Intrinsics) \
    X(enqcmd, "enqcmd", field_bit(0x7, 0, ECX, 29), None, Intrinsics) \
    X(wbnoinvd, "wbnoinvd", field_bit(isa_detail::Ext8, 0, EBX, 9), None, Intrinsics) \
    /* Transactions. */ \
    X(hle, "hle", field_bit(0x7, 0, EBX, 4), None, Intrinsics) \
    X(rtm, "rtm", field_bit(0x7, 0, EBX, 11), None, Intrinsics) \
    X(tsxldtrk, "tsxldtrk", field_bit(0x7, 0, EDX, 16), None, Intrinsics) \
    /* Threads, timing, tracing and protection. */ \
    X(fsgsbase, "fsgsbase", field_bit(0x7, 0, EBX, 0), None, Intrinsics) \
    X(rdpid, "rdpid", field_bit(0x7, 0, ECX, 22), None, Intrinsics) \
    X(mwaitx, "mwaitx", field_bit(isa_detail::Ext1, 0, ECX, 29), None, Intrinsics) \
    X(waitpkg, "waitpkg", field_bit(0x7, 0, ECX, 5), None, Intrinsics) \
    X(serialize, "serialize", field_bit(0x7, 0, EDX, 14), None, Intrinsics) \
    X(hreset, "hreset", field_bit(0x7, 1, EAX, 22), None, Intrinsics) \
    X(uintr, "uintr", field_bit(0x7, 0, EDX, 5), None, Intrinsics) \
    X(usermsr, "usermsr", field_bit(0x7, 1, EDX, 15), None, Intrinsics) \
    X(ptwrite, "ptwrite", field_bit(0x14, 0, EBX, 4), None, Intrinsics) \
    X(shstk, "shstk", field_bit(0x7, 0, ECX, 7), Shstk, Intrinsics) \
    X(ibt, "ibt", field_bit(0x7, 0, EDX, 20), Ibt, Compiler) \
    X(sgx, "sgx", field_bit(0x7, 0, EBX, 2), None, Intrinsics) \
    X(pconfig, "pconfig", field_bit(0x7, 0, EDX, 18), None, Intrinsics) \
    /* Protection keys: RDPKRU and WRPKRU fault unless CR4.PKE is set. */ \
    X(pku, "pku", field_bit(0x7, 0, ECX, 3), Pkeys, Intrinsics) \
    /* Key Locker: its instructions fault unless CR4.KL enables them. */ \
    X(kl, "kl", field_bit(0x7, 0, ECX, 23), Kl, Intrinsics) \
    X(aeskle, "aeskle", code::AESKLE, Kl, Compiler) \
    X(widekl, "widekl", field_bit(0x19, 0, EBX, 2), Kl, Intrinsics) \
    /* The XSAVE instructions fault unless CR4.OSXSAVE is set. */ \
    X(xsave, "xsave", field_bit(0x1, 0, ECX, 26), Xsave, Intrinsics) \
    X(xsaveopt, "xsaveopt", field_bit(0xD, 1, EAX, 0), Xsave, Intrinsics) \
    X(xsavec, "xsavec", field_bit(0xD, 1, EAX, 1), Xsave, Intrinsics) \
    X(xsaves, "xsaves", field_bit(0xD, 1, EAX, 3), Xsave, Intrinsics) \
    /* Lightweight profiling keeps its state in XCR0 bit 62. */ \
    X(lwp, "lwp", field_bit(isa_detail::Ext1, 0, ECX, 15), Lwp, Intrinsics) \
    /* The AVX state. */ \
    X(avx, "avx", code::AVX, Avx, Compiler) \
    X(avx2, "avx2", code::AVX2, Avx, Compiler) \
    X(fma, "fma", code::FMA, Avx, Compiler) \
    X(f16c, "f16c", code::F16C, Avx, Compiler) \
    X(fma4, "fma4", code::FMA4, Avx, Compiler) \
    X(xop, "xop", code::XOP, Avx, Compiler) \
    X(vaes, "vaes", field_bit(0x7, 0, ECX, 9), Avx, Compiler) \
    X(vpclmulqdq, "vpclmulqdq", field_bit(0x7, 0, ECX, 10), Avx, Compiler) \
    X(avxvnni, "avxvnni", field_bit(0x7, 1, EAX, 4), Avx, Compiler) \
    X(avxifma, "avxifma", field_bit(0x7, 1, EAX, 23), Avx, Compiler) \
    X(avxvnniint8, "avxvnniint8", field_bit(0x7, 1, EDX, 4), Avx, Compiler) \
    X(avxneconvert, "avxneconvert", field_bit(0x7, 1, EDX, 5), Avx, Compiler) \
    X(avxvnniint16, "avxvnniint16", field_bit(0x7, 1, EDX, 10), Avx, Compiler) \
    X(sha512, "sha512", field_bit(0x7, 1, EAX, 0), Avx, Intrinsics) \
    X(sm3, "sm3", field_bit(0x7, 1, EAX, 1), Avx, Intrinsics) \
    X(sm4, "sm4", field_bit(0x7, 1, EAX, 2), Avx, Intrinsics) \
    /* The AVX-512 state. */ \
    X(avx512f, "avx512f", field_bit(0x7, 0, EBX, 16), Avx512, Compiler) \
    X(avx512dq, "avx512dq", field_bit(0x7, 0, EBX, 17), Avx512, Compiler) \
    X(avx512ifma, "avx512ifma", field_bit(0x7, 0, EBX, 21), Avx512, Compiler) \
    X(avx512pf, "avx512pf", field_bit(0x7, 0, EBX, 26), Avx512, Compiler) \
    X(avx512er, "avx512er", field_bit(0x7, 0, EBX, 27), Avx512, Compiler) \
    X(avx512cd, "avx512cd", field_bit(0x7, 0, EBX, 28), Avx512, Compiler) \
    X(avx512bw, "avx512bw", field_bit(0x7, 0, EBX, 30), Avx512, Compiler) \
    X(avx512vl, "avx512vl", field_bit(0x7, 0, EBX, 31), Avx512, Compiler) \
    X(avx512vbmi, "avx512vbmi", field_bit(0x7, 0, ECX, 1), Avx512, Compiler) \
    X(avx512vbmi2, "avx512vbmi2", field_bit(0x7, 0, ECX, 6), Avx512, Compiler) \
    X(avx512vnni, "avx512vnni", field_bit(0x7, 0, ECX, 11), Avx512, Compiler) \
    X(avx512bitalg, "avx512bitalg", field_bit(0x7, 0, ECX, 12), Avx512, Compiler) \
    X(avx512vpopcntdq, "avx512vpopcntdq", field_bit(0x7, 0, ECX, 14), Avx512, Compiler) \
    X(avx5124vnniw, "avx5124vnniw", field_bit(0x7, 0, EDX, 2), Avx512, Compiler) \
    X(avx5124fmaps, "avx5124fmaps", field_bit(0x7, 0, EDX, 3), Avx512, Compiler) \
    X(avx512vp2intersect, "avx512vp2intersect", field_bit(0x7, 0, EDX, 8), Avx512, Intrinsics) \
    X(avx512fp16, "avx512fp16", field_bit(0x7, 0, EDX, 23), Avx512, Compiler) \
    X(avx512bf16, "avx512bf16", field_bit(0x7, 1, EAX, 5), Avx512, Compiler) \
    /* The tile state; leaf 0x1E sub-leaf 1 holds the later AMX sets. */ \
    X(amx_bf16, "amx-bf16", field_bit(0x7, 0, EDX, 22), Tile, Intrinsics) \
    X(amx_tile, "amx-tile", field_bit(0x7, 0, EDX, 24), Tile, Intrinsics) \
    X(amx_int8, "amx-int8", field_bit(0x7, 0, EDX, 25), Tile, Intrinsics) \
    X(amx_fp16, "amx-fp16", field_bit(0x7, 1, EAX, 21), Tile, Intrinsics) \
    X(amx_complex, "amx-complex", field_bit(0x7, 1, EDX, 8), Tile, Intrinsics) \
    X(amx_fp8, "amx-fp8", field_bit(0x1E, 1, EAX, 4), Tile, Intrinsics) \
    X(amx_transpose, "amx-transpose", field_bit(0x1E, 1, EAX, 5), Tile, Intrinsics) \
    X(amx_tf32, "amx-tf32", field_bit(0x1E, 1, EAX, 6), Tile, Intrinsics) \
    X(amx_movrs, "amx-movrs", field_bit(0x1E, 1, EAX, 8), Tile, Intrinsics) \
    X(amx_avx512, "amx-avx512", field_bit(0x1E, 1, EAX, 7), TileAvx512, Intrinsics) \
    /* The APX state. */ \
    X(apxf, "apxf", field_bit(0x7, 1, EDX, 21), Apx, Compiler) \


#define QUORIX_ISA_ROW(id, name, bit, state, emitter) \
    IsaSet{name, bit, isa_detail::state, isa_detail::emitter},
inline constexpr IsaSet IsaSets[] = {QUORIX_ISA_SETS(QUORIX_ISA_ROW)};
#undef QUORIX_ISA_ROW
constexpr int IsaSetCount = static_cast<int>(sizeof IsaSets / sizeof IsaSets[0]);

// Each set by name in code, so that a misspelt set does not compile:
// quorix::isa::avx2, isa::sse4_1, isa::amx_tile, isa::_3dnow (a dot or a
// hyphen of GCC's name is an underscore, and a leading digit gets one).
namespace isa_index {
#define QUORIX_ISA_INDEX(id, ...) id,
enum : int { QUORIX_ISA_SETS(QUORIX_ISA_INDEX) };
#undef QUORIX_ISA_INDEX
}  // namespace isa_index
namespace isa {
#define QUORIX_ISA_CONSTANT(id, ...) inline constexpr const IsaSet& id = IsaSets[isa_index::id];
QUORIX_ISA_SETS(QUORIX_ISA_CONSTANT)
#undef QUORIX_ISA_CONSTANT
}  // namespace isa

namespace isa_detail {
// The index of the set that GCC calls this, or -1.
constexpr int gcc_name_index(const char* name) {
    for (int i = 0; i < IsaSetCount; ++i)
        if (same_name(IsaSets[i].name, name)) return i;
    return -1;
}
}  // namespace isa_detail

// The index of the set of this name in IsaSets, or -1: GCC's name, or the
// flag that /proc/cpuinfo prints for the set where Linux spells it
// otherwise (pni, sse4_2, avx512_vnni).
constexpr int isa_set_index(const char* name) {
    if (const int i = isa_detail::gcc_name_index(name); i >= 0) return i;
    for (const LinuxFlagName& linux_flag : LinuxFlagNames)
        if (isa_detail::same_name(linux_flag.flag, name)) return isa_detail::gcc_name_index(linux_flag.set);
    return -1;
}

// The set of this name, or null.
constexpr const IsaSet* find_isa_set(const char* name) {
    const int i = isa_set_index(name);
    return i < 0 ? nullptr : &IsaSets[i];
}

// A leaf and sub-leaf. The sub-leaves other than 0 that the sets read are
// 0xD sub-leaf 1, a record of every scan, and 7.1 and 0x1E.1, which a
// refresh executes beyond the scan's records where sub-leaf 0 EAX says they
// exist (walk_plan.h).
struct LeafKey {
    std::uint32_t leaf, subleaf;
};

// AVX10: present when leaf 7 sub-leaf 1 EDX bit 19 is set; its version is
// leaf 0x24 EBX bits 7..0, and bits 16 to 18 the vector lengths (128, 256,
// 512) it executes. Usable with the AVX-512 state, whatever the lengths.
namespace code {
constexpr FieldCode AVX10 = field_bit(0x7, 1, EDX, 19);
constexpr FieldCode AVX10Version = field_code(0x24, 0, EBX, 7, 0);
constexpr FieldCode AVX10Vector256 = field_bit(0x24, 0, EBX, 17);
constexpr FieldCode AVX10Vector512 = field_bit(0x24, 0, EBX, 18);
constexpr FieldCode Max07Subleaf = field_code(0x7, 0, EAX, 31, 0);
}  // namespace code
constexpr OsState Avx10State = OsState::Avx512;

// GCC's AVX10 names: a version at least and, for the -256 and -512 names of
// GCC 14, a vector length that the processor reports.
struct Avx10Name {
    const char* name;
    std::int32_t version;
    std::uint32_t vector_bits;  // 0: any
};
inline constexpr Avx10Name Avx10Names[] = {
    {"avx10.1", 1, 0}, {"avx10.1-256", 1, 256}, {"avx10.1-512", 1, 512}, {"avx10.2", 2, 0}};
constexpr int Avx10NameCount = static_cast<int>(sizeof Avx10Names / sizeof Avx10Names[0]);

constexpr FieldCode avx10_vector_code(std::uint32_t bits) {
    return bits == 512 ? code::AVX10Vector512 : code::AVX10Vector256;
}

constexpr const Avx10Name* find_avx10_name(const char* name) {
    for (const Avx10Name& a : Avx10Names)
        if (isa_detail::same_name(a.name, name)) return &a;
    return nullptr;
}

// The x86-64 psABI's microarchitecture levels: 1 is the baseline, 2 to 4
// x86-64-v2 to -v4; 0 is not even the baseline. Each level needs every
// feature of the levels below it.
constexpr int MaxX8664Level = 4;
inline constexpr const char* X8664LevelName[MaxX8664Level + 1] = {"none", "x86-64", "x86-64-v2",
                                                                  "x86-64-v3", "x86-64-v4"};

struct LevelFeature {
    const char* name;
    FieldCode code;
    int level;
};

namespace isa_detail {
// A feature that is also an instruction set takes the set's own bit.
constexpr LevelFeature of_set(const char* name, int level) {
    return {name, IsaSets[isa_set_index(name)].code, level};
}
}  // namespace isa_detail

// Every feature but the FPU is a set of its own.
inline constexpr LevelFeature X8664Features[] = {
    isa_detail::of_set("lm", 1),
    isa_detail::of_set("cmov", 1),
    isa_detail::of_set("cmpxchg8b", 1),
    {"fpu", field_bit(0x1, 0, EDX, 0), 1},
    isa_detail::of_set("fxsave", 1),
    isa_detail::of_set("mmx", 1),
    isa_detail::of_set("sse", 1),
    isa_detail::of_set("sse2", 1),
    isa_detail::of_set("cmpxchg16b", 2),
    isa_detail::of_set("lahf_lm", 2),
    isa_detail::of_set("popcnt", 2),
    isa_detail::of_set("sse3", 2),
    isa_detail::of_set("ssse3", 2),
    isa_detail::of_set("sse4.1", 2),
    isa_detail::of_set("sse4.2", 2),
    isa_detail::of_set("avx", 3),
    isa_detail::of_set("avx2", 3),
    isa_detail::of_set("bmi", 3),
    isa_detail::of_set("bmi2", 3),
    isa_detail::of_set("f16c", 3),
    isa_detail::of_set("fma", 3),
    isa_detail::of_set("lzcnt", 3),
    isa_detail::of_set("movbe", 3),
    isa_detail::of_set("osxsave", 3),
    isa_detail::of_set("avx512f", 4),
    isa_detail::of_set("avx512bw", 4),
    isa_detail::of_set("avx512cd", 4),
    isa_detail::of_set("avx512dq", 4),
    isa_detail::of_set("avx512vl", 4),
};

// The state a level needs so that a program may use it.
constexpr OsState x8664_level_state(int level) {
    return level >= 4 ? OsState::Avx512 : level == 3 ? OsState::Avx : OsState::None;
}

// The level of a name ("x86-64", "x86-64-v2", ...), or -1.
constexpr int x8664_level_of_name(const char* name) {
    for (int n = 1; n <= MaxX8664Level; ++n)
        if (isa_detail::same_name(name, X8664LevelName[n])) return n;
    return -1;
}

// Whether a name is one that the checks answer: a set (or its flag in
// /proc/cpuinfo), a level or an AVX10 name. The C function isa_set_usable
// and the quorix program take the same.
constexpr bool known_check_name(const char* name) {
    return find_isa_set(name) != nullptr || x8664_level_of_name(name) > 0 ||
           find_avx10_name(name) != nullptr;
}
constexpr int CheckNameCount = IsaSetCount + MaxX8664Level + Avx10NameCount;

// What the hardware reports and what a program may use.
struct Support {
    bool hardware;
    bool usable;
};
struct Level {
    std::int32_t hardware;
    std::int32_t usable;
};

namespace isa_detail {
constexpr bool names_unique() {
    for (int i = 0; i < IsaSetCount; ++i) {
        for (int j = i + 1; j < IsaSetCount; ++j)
            if (same_name(IsaSets[i].name, IsaSets[j].name)) return false;
        if (x8664_level_of_name(IsaSets[i].name) > 0 || find_avx10_name(IsaSets[i].name) != nullptr)
            return false;
    }
    for (int i = 0; i < Avx10NameCount; ++i)
        for (int j = i + 1; j < Avx10NameCount; ++j)
            if (same_name(Avx10Names[i].name, Avx10Names[j].name)) return false;
    return true;
}
// The first state of a state's family.
constexpr int family_start(OsState state) {
    int first = static_cast<int>(state);
    while (first > 0 && same_name(StateRules[first - 1].family, StateRules[first].family)) --first;
    return first;
}
// Sets of one family stand together, in the order of the families, and the
// states of one family too. Within a family the states ascend, but for the
// sets that the kernel alone enables (shstk and ibt stand among the general
// sets of protection).
constexpr bool grouped_by_state() {
    int previous = 0;
    for (int i = 0; i < IsaSetCount; ++i) {
        if (i > 0 && family_start(IsaSets[i].state) < family_start(IsaSets[i - 1].state)) return false;
        if (state_rule(IsaSets[i].state).kernel_enables) continue;
        if (static_cast<int>(IsaSets[i].state) < previous) return false;
        previous = static_cast<int>(IsaSets[i].state);
    }
    for (int a = 0; a < StateCount; ++a)
        for (int b = a + 2; b < StateCount; ++b)
            if (same_name(StateRules[a].family, StateRules[b].family) &&
                !same_name(StateRules[a].family, StateRules[a + 1].family))
                return false;
    return true;
}
constexpr bool one_bit_each() {
    for (const IsaSet& s : IsaSets)
        if (field_width(s.code) != 1) return false;
    for (const LevelFeature& f : X8664Features)
        if (field_width(f.code) != 1 || f.level < 1 || f.level > MaxX8664Level) return false;
    return true;
}
// A set of a sub-leaf other than 0 is in 0xD sub-leaf 1, which the scan
// records, or in a sub-leaf that the refresh executes beyond the scan's
// records.
// x86_64_level walks the features once, level by level.
constexpr bool features_ascend() {
    int previous = 0;
    for (const LevelFeature& feature : X8664Features) {
        if (feature.level < previous) return false;
        previous = feature.level;
    }
    return true;
}
constexpr bool subleaves_known() {
    for (const IsaSet& s : IsaSets) {
        const std::uint32_t leaf = field_leaf(s.code), subleaf = field_subleaf(s.code);
        if (subleaf != 0 && !walk::scan_always_records(leaf, subleaf) && !walk::beyond_scan(leaf, subleaf))
            return false;
    }
    return walk::beyond_scan(field_leaf(code::AVX10), field_subleaf(code::AVX10));
}
}  // namespace isa_detail

static_assert(isa_detail::names_unique(), "a set is looked up by its name");
namespace isa_detail {
// Each flag names a set, in the order of the sets, and is no other name
// that the checks take, nor another flag, nor its set's own name.
constexpr bool linux_flags_sound() {
    int previous = -1;
    for (int i = 0; i < LinuxFlagNameCount; ++i) {
        const LinuxFlagName& row = LinuxFlagNames[i];
        const int set = gcc_name_index(row.set);
        if (set < 0 || set < previous || gcc_name_index(row.flag) >= 0 || x8664_level_of_name(row.flag) > 0 ||
            find_avx10_name(row.flag) != nullptr)
            return false;
        for (int j = i + 1; j < LinuxFlagNameCount; ++j)
            if (same_name(row.flag, LinuxFlagNames[j].flag)) return false;
        previous = set;
    }
    return previous >= 0;
}
}  // namespace isa_detail
static_assert(isa_detail::linux_flags_sound(),
              "each Linux flag names one set of the table, in its order, and is no name of its own");
static_assert(find_isa_set("pni") == &isa::sse3 && find_isa_set("sse4_2") == &isa::sse4_2 &&
                  find_isa_set("amx_tile") == &isa::amx_tile,
              "a set by its flag in /proc/cpuinfo");
static_assert(isa_detail::grouped_by_state(), "the program shows the sets by family");
static_assert(isa_detail::one_bit_each(), "one flag per set and per level feature");
static_assert(isa_detail::features_ascend(), "the level features ascend by level");
static_assert(isa_detail::subleaves_known(), "the refresh keeps 7.1 and 0x1E.1 beyond the scan's records");
static_assert(IsaSetCount == 115,
              "the 95 sets that GCC 12's __builtin_cpu_supports takes and the 20 that GCC 13 to 15 added");
static_assert(CheckNameCount == 123, "the sets, four levels and four AVX10 names");
static_assert(find_isa_set("avx512f")->code == 0x00700410u, "leaf 7 EBX bit 16");
static_assert(find_isa_set("abm")->code == find_isa_set("lzcnt")->code, "GCC reads LZCNT for both");
namespace isa_detail {
constexpr bool kernel_rules_alone() {
    for (const StateRule& each : StateRules)
        if (each.kernel_enables && (each.xcr0 != 0 || each.kernel_grants || !same_name(each.family, "general")))
            return false;
    return state_rule(find_isa_set("shstk")->state).kernel_enables &&
           state_rule(find_isa_set("ibt")->state).kernel_enables;
}
}  // namespace isa_detail
static_assert(isa_detail::kernel_rules_alone(), "shstk and ibt: the kernel's answer alone, among the general sets");

}  // namespace quorix

#endif
