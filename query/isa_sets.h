// The instruction sets that programs dispatch on and the x86-64
// microarchitecture levels: for each set the one bit of CPUID that reports it
// and the register state that the operating system must manage before a
// program may use it. The snapshot, the direct functions and the quorix
// program all read these tables.
#ifndef QUORIX_QUERY_ISA_SETS_H
#define QUORIX_QUERY_ISA_SETS_H

#include <cstdint>

#include "field_code.h"

namespace quorix {

// Register state beyond the general registers, x87 and XMM that a set needs.
// Each is a group of XCR0 bits; the tile state, on Linux, also needs the
// kernel's permission for the process.
enum class OsState : std::uint8_t { None, Avx, Avx512, Tile, Apx };

constexpr std::uint64_t xcr0_bit(unsigned n) { return std::uint64_t{1} << n; }

// The XCR0 bits of a state: AVX is SSE (1) and the upper YMM halves (2);
// AVX-512 adds the opmask (5), the upper ZMM halves (6) and ZMM16-31 (7); the
// tiles are their configuration (17) and data (18); APX its 16 new general
// registers (19).
constexpr std::uint64_t os_state_xcr0(OsState state) {
    switch (state) {
        case OsState::None: return 0;
        case OsState::Avx: return xcr0_bit(1) | xcr0_bit(2);
        case OsState::Avx512: return xcr0_bit(1) | xcr0_bit(2) | xcr0_bit(5) | xcr0_bit(6) | xcr0_bit(7);
        case OsState::Tile: return xcr0_bit(17) | xcr0_bit(18);
        case OsState::Apx: return xcr0_bit(19);
    }
    return 0;
}
static_assert(os_state_xcr0(OsState::Avx) == 6, "SSE and the upper YMM halves");
static_assert(os_state_xcr0(OsState::Avx512) == 0xE6 && os_state_xcr0(OsState::Tile) == 0x60000);

// The name of a state's family of sets, as the quorix program groups them.
constexpr const char* os_state_family(OsState state) {
    switch (state) {
        case OsState::None: return "general";
        case OsState::Avx: return "AVX";
        case OsState::Avx512: return "AVX-512";
        case OsState::Tile: return "AMX";
        case OsState::Apx: return "APX";
    }
    return "";
}

// Why the system does not let a program use a state, or Granted; the rule
// that decides it is isa_rules::refusal.
enum class StateRefusal : std::uint8_t {
    Granted,
    NoOsxsave,         // the operating system has not enabled XSAVE (CR4.OSXSAVE)
    NotSupported,      // leaf 0xD does not report some bits of the state as supported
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
constexpr OsState None = OsState::None, Avx = OsState::Avx, Avx512 = OsState::Avx512,
                  Tile = OsState::Tile, Apx = OsState::Apx;
constexpr std::uint32_t Ext1 = 0x80000001u;
}  // namespace isa_detail

// Grouped by state, in the order the quorix program shows them.
inline constexpr IsaSet IsaSets[] = {
    // No state beyond the general registers and XMM.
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
    // The tile state.
    isa_detail::set("amx-bf16", 0x7, 0, EDX, 22, isa_detail::Tile),
    isa_detail::set("amx-tile", 0x7, 0, EDX, 24, isa_detail::Tile),
    isa_detail::set("amx-int8", 0x7, 0, EDX, 25, isa_detail::Tile),
    isa_detail::set("amx-fp16", 0x7, 1, EAX, 21, isa_detail::Tile),
    isa_detail::set("amx-complex", 0x7, 1, EDX, 8, isa_detail::Tile),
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

// AVX10: present when leaf 7 sub-leaf 1 EDX bit 19 is set; its version is
// leaf 0x24 EBX bits 7..0. Usable with the AVX-512 state.
namespace code {
constexpr FieldCode AMXTile = IsaSets[isa_set_index("amx-tile")].code;
constexpr FieldCode AVX10 = field_bit(0x7, 1, EDX, 19);
constexpr FieldCode AVX10Version = field_code(0x24, 0, EBX, 7, 0);
constexpr FieldCode Max07Subleaf = field_code(0x7, 0, EAX, 31, 0);
}  // namespace code
constexpr OsState Avx10State = OsState::Avx512;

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
constexpr LevelFeature feature(const char* name, std::uint32_t leaf, Register reg, std::uint32_t bit,
                               int level) {
    return {name, field_bit(leaf, 0, reg, bit), level};
}
}  // namespace isa_detail

inline constexpr LevelFeature X8664Features[] = {
    isa_detail::feature("lm", isa_detail::Ext1, EDX, 29, 1),
    isa_detail::feature("cmov", 0x1, EDX, 15, 1),
    isa_detail::feature("cx8", 0x1, EDX, 8, 1),
    isa_detail::feature("fpu", 0x1, EDX, 0, 1),
    isa_detail::feature("fxsr", 0x1, EDX, 24, 1),
    isa_detail::feature("mmx", 0x1, EDX, 23, 1),
    isa_detail::of_set("sse", 1),
    isa_detail::of_set("sse2", 1),
    isa_detail::feature("cx16", 0x1, ECX, 13, 2),
    isa_detail::feature("lahf_lm", isa_detail::Ext1, ECX, 0, 2),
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
    {"osxsave", code::OSXSAVE, 3},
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
    for (int i = 0; i < IsaSetCount; ++i)
        for (int j = i + 1; j < IsaSetCount; ++j)
            if (same_name(IsaSets[i].name, IsaSets[j].name)) return false;
    return true;
}
// Sets of one state stand together, in the order of the states.
constexpr bool grouped_by_state() {
    for (int i = 1; i < IsaSetCount; ++i)
        if (IsaSets[i].state < IsaSets[i - 1].state) return false;
    return true;
}
constexpr bool one_bit_each() {
    for (const IsaSet& s : IsaSets)
        if (field_width(s.code) != 1) return false;
    for (const LevelFeature& f : X8664Features)
        if (field_width(f.code) != 1 || f.level < 1 || f.level > MaxX8664Level) return false;
    return true;
}
// Only leaf 7 has sets in a sub-leaf other than 0, and only in sub-leaf 1:
// the refresh executes that one sub-leaf beside its records.
constexpr bool subleaves_known() {
    for (const IsaSet& s : IsaSets)
        if (field_subleaf(s.code) != 0 && !(field_leaf(s.code) == 7 && field_subleaf(s.code) == 1))
            return false;
    return true;
}
}  // namespace isa_detail

static_assert(isa_detail::names_unique(), "a set is looked up by its name");
static_assert(isa_detail::grouped_by_state(), "the program shows the sets by family");
static_assert(isa_detail::one_bit_each(), "one flag per set and per level feature");
static_assert(isa_detail::subleaves_known(), "the refresh keeps leaf 7 sub-leaf 1 only");
static_assert(IsaSetCount == 53, "the sets of GCC's names that have a CPUID bit of their own");
static_assert(find_isa_set("avx512f")->code == field_bit(0x7, 0, EBX, 16));

}  // namespace quorix

#endif
