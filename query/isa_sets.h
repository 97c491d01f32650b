// The instruction sets that GCC's __builtin_cpu_supports names, its AVX10
// names and the x86-64 microarchitecture levels: for each set the one bit of
// CPUID that reports it and what the operating system must have enabled
// before a program may use it. The snapshot, the direct functions and the
// quorix program all read these tables.
#ifndef QUORIX_QUERY_ISA_SETS_H
#define QUORIX_QUERY_ISA_SETS_H

#include <cstdint>

#include "field_code.h"

namespace quorix {

// What the operating system must have enabled before a program may use a
// set, beyond the general registers, x87, MMX and XMM (which every system
// that runs this code manages). Most are groups of XCR0 bits behind OSXSAVE;
// protection keys and Key Locker are enabled by a control bit of their own
// that CPUID mirrors; the tile data, on Linux, also needs the kernel's
// permission for the process.
enum class OsState : std::uint8_t {
    None,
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
};

namespace isa_detail {
constexpr std::uint64_t XcrAvx = xcr0_bit(1) | xcr0_bit(2);
constexpr std::uint64_t XcrAvx512 = XcrAvx | xcr0_bit(5) | xcr0_bit(6) | xcr0_bit(7);
constexpr std::uint64_t XcrTile = xcr0_bit(17) | xcr0_bit(18);
constexpr StateRule rule(OsState state, FieldCode enabled, const char* enabler, const char* flag,
                         std::uint64_t xcr0, bool kernel_grants, const char* name, const char* family) {
    return {xcr0, enabler, flag, name, family, enabled, state, kernel_grants};
}
constexpr StateRule xcr0_rule(OsState state, std::uint64_t xcr0, bool kernel_grants, const char* name,
                              const char* family) {
    return rule(state, code::OSXSAVE, "XSAVE", "OSXSAVE", xcr0, kernel_grants, name, family);
}
}  // namespace isa_detail

inline constexpr StateRule StateRules[] = {
    isa_detail::rule(OsState::None, 0, "", "", 0, false, "", "general"),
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
};

struct IsaSet {
    const char* name;  // as GCC spells it for __builtin_cpu_supports and -m options
    FieldCode code;    // the one bit that reports it
    OsState state;
};

namespace isa_detail {
constexpr IsaSet set(const char* name, std::uint32_t leaf, std::uint32_t subleaf, Register reg,
                     std::uint32_t bit, OsState state) {
    return {name, field_bit(leaf, subleaf, reg, bit), state};
}
constexpr bool same_name(const char* a, const char* b) {
    while (*a != '\0' && *a == *b) ++a, ++b;
    return *a == *b;
}
constexpr OsState None = OsState::None, Pkeys = OsState::ProtectionKeys, Kl = OsState::KeyLocker,
                  Xsave = OsState::Xsave, Lwp = OsState::Lwp, Avx = OsState::Avx,
                  Avx512 = OsState::Avx512, Tile = OsState::Tile, TileAvx512 = OsState::TileAvx512,
                  Apx = OsState::Apx;
constexpr std::uint32_t Ext1 = 0x80000001u, Ext8 = 0x80000008u;
}  // namespace isa_detail

// Every name that GCC's __builtin_cpu_supports takes (GCC 12 here, and those
// that GCC 13 to 15 added), with the bit that the Intel SDM and ISE or the
// AMD APM define for it. Grouped by state, in the order the quorix program
// shows them; the general sets first those that programs dispatch on most.
// A few names read another name's bit: abm is GCC's name for LZCNT, which
// AMD's ABM also covers; aeskle is the bit that enables Key Locker.
// Instructions that only the kernel may execute (xsaves, pconfig, wbnoinvd,
// hreset, SGX's ENCLS) and those the kernel must set up first (fsgsbase,
// shstk, ibt, uintr, usermsr) answer what the processor reports, as GCC's do.
inline constexpr IsaSet IsaSets[] = {
    // No state beyond the general registers, x87, MMX and XMM.
    isa_detail::set("sse", 0x1, 0, EDX, 25, isa_detail::None),
    isa_detail::set("sse2", 0x1, 0, EDX, 26, isa_detail::None),
    isa_detail::set("sse3", 0x1, 0, ECX, 0, isa_detail::None),
    isa_detail::set("ssse3", 0x1, 0, ECX, 9, isa_detail::None),
    isa_detail::set("sse4.1", 0x1, 0, ECX, 19, isa_detail::None),
    isa_detail::set("sse4.2", 0x1, 0, ECX, 20, isa_detail::None),
    isa_detail::set("sse4a", isa_detail::Ext1, 0, ECX, 6, isa_detail::None),
    isa_detail::set("popcnt", 0x1, 0, ECX, 23, isa_detail::None),
    isa_detail::set("aes", 0x1, 0, ECX, 25, isa_detail::None),
    isa_detail::set("pclmul", 0x1, 0, ECX, 1, isa_detail::None),
    isa_detail::set("sha", 0x7, 0, EBX, 29, isa_detail::None),
    isa_detail::set("gfni", 0x7, 0, ECX, 8, isa_detail::None),
    isa_detail::set("bmi", 0x7, 0, EBX, 3, isa_detail::None),
    isa_detail::set("bmi2", 0x7, 0, EBX, 8, isa_detail::None),
    isa_detail::set("lzcnt", isa_detail::Ext1, 0, ECX, 5, isa_detail::None),
    isa_detail::set("movbe", 0x1, 0, ECX, 22, isa_detail::None),
    // The baseline of 64-bit code and what came with it: 64-bit code always
    // has the x87 and MMX state (XCR0 bit 0 is always set).
    isa_detail::set("lm", isa_detail::Ext1, 0, EDX, 29, isa_detail::None),
    isa_detail::set("cmov", 0x1, 0, EDX, 15, isa_detail::None),
    isa_detail::set("cmpxchg8b", 0x1, 0, EDX, 8, isa_detail::None),
    isa_detail::set("cmpxchg16b", 0x1, 0, ECX, 13, isa_detail::None),
    isa_detail::set("lahf_lm", isa_detail::Ext1, 0, ECX, 0, isa_detail::None),
    isa_detail::set("fxsave", 0x1, 0, EDX, 24, isa_detail::None),
    isa_detail::set("mmx", 0x1, 0, EDX, 23, isa_detail::None),
    isa_detail::set("3dnow", isa_detail::Ext1, 0, EDX, 31, isa_detail::None),
    isa_detail::set("3dnowp", isa_detail::Ext1, 0, EDX, 30, isa_detail::None),
    isa_detail::set("osxsave", 0x1, 0, ECX, 27, isa_detail::None),
    // Bits, numbers and randomness.
    isa_detail::set("abm", isa_detail::Ext1, 0, ECX, 5, isa_detail::None),
    isa_detail::set("tbm", isa_detail::Ext1, 0, ECX, 21, isa_detail::None),
    isa_detail::set("adx", 0x7, 0, EBX, 19, isa_detail::None),
    isa_detail::set("rdrnd", 0x1, 0, ECX, 30, isa_detail::None),
    isa_detail::set("rdseed", 0x7, 0, EBX, 18, isa_detail::None),
    isa_detail::set("cmpccxadd", 0x7, 1, EAX, 7, isa_detail::None),
    isa_detail::set("raoint", 0x7, 1, EAX, 3, isa_detail::None),
    // Caches and memory.
    isa_detail::set("prfchw", isa_detail::Ext1, 0, ECX, 8, isa_detail::None),
    isa_detail::set("prefetchwt1", 0x7, 0, ECX, 0, isa_detail::None),
    isa_detail::set("prefetchi", 0x7, 1, EDX, 14, isa_detail::None),
    isa_detail::set("clflushopt", 0x7, 0, EBX, 23, isa_detail::None),
    isa_detail::set("clwb", 0x7, 0, EBX, 24, isa_detail::None),
    isa_detail::set("clzero", isa_detail::Ext8, 0, EBX, 0, isa_detail::None),
    isa_detail::set("cldemote", 0x7, 0, ECX, 25, isa_detail::None),
    isa_detail::set("movdiri", 0x7, 0, ECX, 27, isa_detail::None),
    isa_detail::set("movdir64b", 0x7, 0, ECX, 28, isa_detail::None),
    isa_detail::set("movrs", 0x7, 1, EAX, 31, isa_detail::None),
    isa_detail::set("enqcmd", 0x7, 0, ECX, 29, isa_detail::None),
    isa_detail::set("wbnoinvd", isa_detail::Ext8, 0, EBX, 9, isa_detail::None),
    // Transactions.
    isa_detail::set("hle", 0x7, 0, EBX, 4, isa_detail::None),
    isa_detail::set("rtm", 0x7, 0, EBX, 11, isa_detail::None),
    isa_detail::set("tsxldtrk", 0x7, 0, EDX, 16, isa_detail::None),
    // Threads, timing, tracing and protection.
    isa_detail::set("fsgsbase", 0x7, 0, EBX, 0, isa_detail::None),
    isa_detail::set("rdpid", 0x7, 0, ECX, 22, isa_detail::None),
    isa_detail::set("mwaitx", isa_detail::Ext1, 0, ECX, 29, isa_detail::None),
    isa_detail::set("waitpkg", 0x7, 0, ECX, 5, isa_detail::None),
    isa_detail::set("serialize", 0x7, 0, EDX, 14, isa_detail::None),
    isa_detail::set("hreset", 0x7, 1, EAX, 22, isa_detail::None),
    isa_detail::set("uintr", 0x7, 0, EDX, 5, isa_detail::None),
    isa_detail::set("usermsr", 0x7, 1, EDX, 15, isa_detail::None),
    isa_detail::set("ptwrite", 0x14, 0, EBX, 4, isa_detail::None),
    isa_detail::set("shstk", 0x7, 0, ECX, 7, isa_detail::None),
    isa_detail::set("ibt", 0x7, 0, EDX, 20, isa_detail::None),
    isa_detail::set("sgx", 0x7, 0, EBX, 2, isa_detail::None),
    isa_detail::set("pconfig", 0x7, 0, EDX, 18, isa_detail::None),
    // Protection keys: RDPKRU and WRPKRU fault unless CR4.PKE is set.
    isa_detail::set("pku", 0x7, 0, ECX, 3, isa_detail::Pkeys),
    // Key Locker: its instructions fault unless CR4.KL enables them.
    isa_detail::set("kl", 0x7, 0, ECX, 23, isa_detail::Kl),
    isa_detail::set("aeskle", 0x19, 0, EBX, 0, isa_detail::Kl),
    isa_detail::set("widekl", 0x19, 0, EBX, 2, isa_detail::Kl),
    // The XSAVE instructions fault unless CR4.OSXSAVE is set.
    isa_detail::set("xsave", 0x1, 0, ECX, 26, isa_detail::Xsave),
    isa_detail::set("xsaveopt", 0xD, 1, EAX, 0, isa_detail::Xsave),
    isa_detail::set("xsavec", 0xD, 1, EAX, 1, isa_detail::Xsave),
    isa_detail::set("xsaves", 0xD, 1, EAX, 3, isa_detail::Xsave),
    // Lightweight profiling keeps its state in XCR0 bit 62.
    isa_detail::set("lwp", isa_detail::Ext1, 0, ECX, 15, isa_detail::Lwp),
    // The AVX state.
    isa_detail::set("avx", 0x1, 0, ECX, 28, isa_detail::Avx),
    isa_detail::set("avx2", 0x7, 0, EBX, 5, isa_detail::Avx),
    isa_detail::set("fma", 0x1, 0, ECX, 12, isa_detail::Avx),
    isa_detail::set("f16c", 0x1, 0, ECX, 29, isa_detail::Avx),
    isa_detail::set("fma4", isa_detail::Ext1, 0, ECX, 16, isa_detail::Avx),
    isa_detail::set("xop", isa_detail::Ext1, 0, ECX, 11, isa_detail::Avx),
    isa_detail::set("vaes", 0x7, 0, ECX, 9, isa_detail::Avx),
    isa_detail::set("vpclmulqdq", 0x7, 0, ECX, 10, isa_detail::Avx),
    isa_detail::set("avxvnni", 0x7, 1, EAX, 4, isa_detail::Avx),
    isa_detail::set("avxifma", 0x7, 1, EAX, 23, isa_detail::Avx),
    isa_detail::set("avxvnniint8", 0x7, 1, EDX, 4, isa_detail::Avx),
    isa_detail::set("avxneconvert", 0x7, 1, EDX, 5, isa_detail::Avx),
    isa_detail::set("avxvnniint16", 0x7, 1, EDX, 10, isa_detail::Avx),
    isa_detail::set("sha512", 0x7, 1, EAX, 0, isa_detail::Avx),
    isa_detail::set("sm3", 0x7, 1, EAX, 1, isa_detail::Avx),
    isa_detail::set("sm4", 0x7, 1, EAX, 2, isa_detail::Avx),
    // The AVX-512 state.
    isa_detail::set("avx512f", 0x7, 0, EBX, 16, isa_detail::Avx512),
    isa_detail::set("avx512dq", 0x7, 0, EBX, 17, isa_detail::Avx512),
    isa_detail::set("avx512ifma", 0x7, 0, EBX, 21, isa_detail::Avx512),
    isa_detail::set("avx512pf", 0x7, 0, EBX, 26, isa_detail::Avx512),
    isa_detail::set("avx512er", 0x7, 0, EBX, 27, isa_detail::Avx512),
    isa_detail::set("avx512cd", 0x7, 0, EBX, 28, isa_detail::Avx512),
    isa_detail::set("avx512bw", 0x7, 0, EBX, 30, isa_detail::Avx512),
    isa_detail::set("avx512vl", 0x7, 0, EBX, 31, isa_detail::Avx512),
    isa_detail::set("avx512vbmi", 0x7, 0, ECX, 1, isa_detail::Avx512),
    isa_detail::set("avx512vbmi2", 0x7, 0, ECX, 6, isa_detail::Avx512),
    isa_detail::set("avx512vnni", 0x7, 0, ECX, 11, isa_detail::Avx512),
    isa_detail::set("avx512bitalg", 0x7, 0, ECX, 12, isa_detail::Avx512),
    isa_detail::set("avx512vpopcntdq", 0x7, 0, ECX, 14, isa_detail::Avx512),
    isa_detail::set("avx5124vnniw", 0x7, 0, EDX, 2, isa_detail::Avx512),
    isa_detail::set("avx5124fmaps", 0x7, 0, EDX, 3, isa_detail::Avx512),
    isa_detail::set("avx512vp2intersect", 0x7, 0, EDX, 8, isa_detail::Avx512),
    isa_detail::set("avx512fp16", 0x7, 0, EDX, 23, isa_detail::Avx512),
    isa_detail::set("avx512bf16", 0x7, 1, EAX, 5, isa_detail::Avx512),
    // The tile state; leaf 0x1E sub-leaf 1 holds the later AMX sets.
    isa_detail::set("amx-bf16", 0x7, 0, EDX, 22, isa_detail::Tile),
    isa_detail::set("amx-tile", 0x7, 0, EDX, 24, isa_detail::Tile),
    isa_detail::set("amx-int8", 0x7, 0, EDX, 25, isa_detail::Tile),
    isa_detail::set("amx-fp16", 0x7, 1, EAX, 21, isa_detail::Tile),
    isa_detail::set("amx-complex", 0x7, 1, EDX, 8, isa_detail::Tile),
    isa_detail::set("amx-fp8", 0x1E, 1, EAX, 4, isa_detail::Tile),
    isa_detail::set("amx-transpose", 0x1E, 1, EAX, 5, isa_detail::Tile),
    isa_detail::set("amx-tf32", 0x1E, 1, EAX, 6, isa_detail::Tile),
    isa_detail::set("amx-movrs", 0x1E, 1, EAX, 8, isa_detail::Tile),
    isa_detail::set("amx-avx512", 0x1E, 1, EAX, 7, isa_detail::TileAvx512),
    // The APX state.
    isa_detail::set("apxf", 0x7, 1, EDX, 21, isa_detail::Apx),
};
constexpr int IsaSetCount = static_cast<int>(sizeof IsaSets / sizeof IsaSets[0]);

// The index of the set of this name in IsaSets, or -1.
constexpr int isa_set_index(const char* name) {
    for (int i = 0; i < IsaSetCount; ++i)
        if (isa_detail::same_name(IsaSets[i].name, name)) return i;
    return -1;
}

// The set of this name, or null.
constexpr const IsaSet* find_isa_set(const char* name) {
    const int i = isa_set_index(name);
    return i < 0 ? nullptr : &IsaSets[i];
}

// Sub-leaves other than 0 that the sets read. Leaf 0xD sub-leaf 1 is a
// record of every scan; 7.1 and 0x1E.1 are not, so a refresh executes them
// beside its records. Leaves 7 and 0x1E report their largest sub-leaf in
// sub-leaf 0 EAX: a sub-leaf above it does not exist and reads as zeros.
struct LeafKey {
    std::uint32_t leaf, subleaf;
};
inline constexpr LeafKey SubleavesBesideRecords[] = {{0x7, 1}, {0x1E, 1}};
constexpr int SubleavesBesideCount =
    static_cast<int>(sizeof SubleavesBesideRecords / sizeof SubleavesBesideRecords[0]);
constexpr bool largest_subleaf_in_eax(std::uint32_t leaf) { return leaf == 0x7 || leaf == 0x1E; }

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

// Whether a name is one that the checks answer: a set, a level or an AVX10
// name. The C function isa_set_usable and the quorix program take the same.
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
// Sets of one state stand together, in the order of the states, and the
// states of one family too.
constexpr bool grouped_by_state() {
    for (int i = 1; i < IsaSetCount; ++i)
        if (IsaSets[i].state < IsaSets[i - 1].state) return false;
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
constexpr bool beside_records(std::uint32_t leaf, std::uint32_t subleaf) {
    for (const LeafKey& key : SubleavesBesideRecords)
        if (key.leaf == leaf && key.subleaf == subleaf) return largest_subleaf_in_eax(leaf);
    return false;
}
// A set of a sub-leaf other than 0 is in 0xD sub-leaf 1, which the scan
// records, or in a sub-leaf that the refresh executes beside the records.
constexpr bool subleaves_known() {
    for (const IsaSet& s : IsaSets) {
        const std::uint32_t leaf = field_leaf(s.code), subleaf = field_subleaf(s.code);
        if (subleaf != 0 && !(leaf == 0xD && subleaf == 1) && !beside_records(leaf, subleaf))
            return false;
    }
    return beside_records(field_leaf(code::AVX10), field_subleaf(code::AVX10));
}
}  // namespace isa_detail

static_assert(isa_detail::names_unique(), "a set is looked up by its name");
static_assert(isa_detail::grouped_by_state(), "the program shows the sets by family");
static_assert(isa_detail::one_bit_each(), "one flag per set and per level feature");
static_assert(isa_detail::subleaves_known(), "the refresh keeps 7.1 and 0x1E.1 beside its records");
static_assert(IsaSetCount == 115,
              "the 95 sets that GCC 12's __builtin_cpu_supports takes and the 20 that GCC 13 to 15 added");
static_assert(CheckNameCount == 123, "the sets, four levels and four AVX10 names");
static_assert(find_isa_set("avx512f")->code == field_bit(0x7, 0, EBX, 16));
static_assert(find_isa_set("abm")->code == find_isa_set("lzcnt")->code, "GCC reads LZCNT for both");

}  // namespace quorix

#endif
