/* Direct processor queries: every call executes CPUID afresh and keeps
 * nothing. Usable from C and C++. */
#ifndef QUORIX_DIRECT_QUORIX_DIRECT_H
#define QUORIX_DIRECT_QUORIX_DIRECT_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The value of the field that a 32-bit field code names, read from the
 * processor now. */
uint32_t query_field(uint32_t code);

/* Writes the 12-character vendor string and a NUL into buf (13 bytes or
 * more). Returns 12, or 0 when buf is null. */
int32_t query_vendor(char* buf);

/* Writes the 48-character brand string and a NUL into buf (49 bytes or
 * more). Returns 48, or 0 when buf is null or the processor has no brand
 * string; buf is then untouched. Leading blanks are kept. */
int32_t query_brand(char* buf);

/* Each level function returns the level and writes the hardware level
 * through hw unless hw is null. MMX 0..1 and SSE 0..6 are the hardware
 * levels; the AVX level 0..2 is usable only when the operating system has
 * enabled the AVX register state (by the rule of the sets below: OSXSAVE,
 * leaf 0xD's supported mask and XCR0), else 0. Leaves 7 and 0xD above the
 * largest standard leaf read as zeros. */
int32_t mmx_level(int32_t* hw);
int32_t sse_level(int32_t* hw);
int32_t avx_level(int32_t* hw);

/* The instruction sets and the x86-64 levels. A set that needs register state
 * beyond the general registers, x87 and XMM is usable when the hardware
 * reports it, the operating system has enabled XSAVE (OSXSAVE), leaf 0xD
 * reports every bit of that state as supported and XCR0 enables every bit;
 * the AMX sets on Linux also need the kernel to be able to grant the tile
 * data, which these queries never request; shstk and ibt need the kernel to
 * run processes with shadow stacks, with indirect branch tracking (on Linux
 * user shadow stacks in 64-bit processes of a kernel that has them, and no
 * indirect branch tracking in user space). Protection
 * keys need OSPKE, Key Locker AESKLE, the XSAVE instructions OSXSAVE. A leaf
 * above the largest leaf of its range reads as zeros. Each executes every
 * leaf it needs once. */

/* 1 when a program may use what this name names, 0 when not; writes 1
 * through hw when the hardware reports it, else 0. A name is any that GCC's
 * __builtin_cpu_supports takes: a set ("avx2", "avx512f", "amx-tile", "adx",
 * "xsavec", ...), an x86-64 level ("x86-64" to "x86-64-v4") or an AVX10
 * version ("avx10.1", "avx10.1-256", "avx10.1-512", "avx10.2"); or a set by
 * the flag that /proc/cpuinfo prints for it where Linux spells it otherwise
 * ("pni", "sse4_2", "avx512_vnni", "user_shstk", ...). -1 for any other
 * name, and hw is untouched. */
int32_t isa_set_usable(const char* name, int32_t* hw);

/* Why the operating system does not let a program use what a name needs, by
 * the same rule: QUORIX_GRANTED (0) when it does, else one of the reasons
 * below; -1 for a name that isa_set_usable does not take. For a set, the
 * state of its row; for an x86-64 level, the AVX state (x86-64-v3) or the
 * AVX-512 state (x86-64-v4), nothing for the lower levels; for an AVX10
 * name, the AVX-512 state. Whether the hardware reports the name is
 * isa_set_usable's hw. The values are those of quorix::StateRefusal. */
enum {
    QUORIX_GRANTED = 0,
    QUORIX_NOT_ENABLED = 1,        /* OSXSAVE, OSPKE or AESKLE is 0 */
    QUORIX_NOT_SUPPORTED = 2,      /* leaf 0xD does not report some XCR0 bits of the state */
    QUORIX_XCR0_LACKS = 3,         /* XCR0 lacks some bits of the state */
    QUORIX_NO_TILE_PERMISSION = 4, /* the kernel cannot grant the tile data */
    QUORIX_NO_SHADOW_STACKS = 5,   /* the kernel runs no process with shadow stacks */
    QUORIX_NO_INDIRECT_BRANCH_TRACKING = 6 /* nor with indirect branch tracking */
};
int32_t isa_set_refusal(const char* name);

/* The usable x86-64 microarchitecture level: 0 none, 1 the baseline, 2 to 4
 * x86-64-v2 to -v4; the hardware level through hw. */
int32_t x86_64_level(int32_t* hw);

/* The usable AVX10 version (it needs the AVX-512 state), 0 when absent; the
 * hardware version through hw. */
int32_t avx10_version(int32_t* hw);

/* The hypervisor beneath: 1 when leaf 1 ECX bit 31 says one is present,
 * else 0. With one, writes its name by the signature of leaf 0x40000000
 * ("KVM", "Microsoft Hyper-V", "QEMU (TCG)", ..., or "unknown (\"...\")"
 * with the 12 characters) and a NUL into name[size] (cut to fit), and the
 * largest leaf of its range through largest (0 where EAX is no leaf of
 * the range). Executes leaves 0, 1 and 0x40000000 at most. */
int32_t query_hypervisor(char* name, int32_t size, uint32_t* largest);

/* The core microarchitecture and product line, by vendor, family, model
 * and, where it decides, stepping: "Golden Cove + Gracemont (Alder Lake)"
 * (the performance and the efficiency core of a hybrid part), "Zen 4
 * (Genoa)", or "unknown (family 0x6, model 0xEF)"; into text[size], cut to
 * fit. Returns 1 when the model is known, 0 when not. Executes leaves 0 and
 * 1. */
int32_t query_microarchitecture(char* text, int32_t size);

/* The length of the longest name that query_march writes, without its
 * NUL: a buffer of QUORIX_MARCH_NAME_MAX + 1 bytes holds every one. */
#define QUORIX_MARCH_NAME_MAX 16

/* The -march name ("znver4", "alderlake", "x86-64-v3", ...) that GCC
 * gcc_major (a GCC of the -march table, whose range quorix --help gives;
 * its first release, N.1) may be given here: the microarchitecture's own
 * where that GCC knows it and every set it lets the compiler emit is
 * usable, else the widest such of the vendor's line, else an x86-64 level;
 * never a name that lacks a set of the usable level. Writes it and a NUL
 * into name[size] and returns 1. Where it does not fit (size too
 * small, or name null), writes as much as fits and a NUL (nothing where
 * size is 0) and returns the size it needs, the name's length plus 1, which
 * is more than 1, as snprintf tells a truncation. Returns 0 when not even
 * x86-64 is usable, -1 for a GCC outside the table. Executes each leaf it
 * reads once. */
int32_t query_march(int32_t gcc_major, char* name, int32_t size);

/* The same for a point release of GCC, gcc_major.gcc_minor (12.3, 14.2):
 * query_march(N, ...) answers for N.1, a major's first release. Returns -1
 * for a major outside the table or a minor outside 0 to 99. */
int32_t query_march_release(int32_t gcc_major, int32_t gcc_minor, char* name, int32_t size);

/* Asks the kernel for the tile data (on Linux, arch_prctl
 * ARCH_REQ_XCOMP_PERM): returns 1 when the process may then use AMX, that is
 * the processor has tiles, XCR0 enables them and the request was granted;
 * else 0, and nothing is asked when the processor or XCR0 rules AMX out. */
int32_t request_amx_permission(void);

#ifdef __cplusplus
}
#endif

#endif
