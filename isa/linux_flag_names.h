// The flags of /proc/cpuinfo that name an instruction set of isa_sets.h in
// other words than GCC's: the checks take each as the set it names. Linux
// prints most sets as GCC spells them (lm, lahf_lm, abm, avx2, avx512vbmi,
// movdir64b, ...); a row only where it does not, with the kernel's own
// spelling of the flag. isa_sets.h asserts that each row names one of its
// sets and that no flag here is a name of its own.
#ifndef QUORIX_ISA_LINUX_FLAG_NAMES_H
#define QUORIX_ISA_LINUX_FLAG_NAMES_H

namespace quorix {

struct LinuxFlagName {
    const char* flag;  // as /proc/cpuinfo prints it
    const char* set;   // the set's name in isa_sets.h
};

// In the order of the sets they name.
inline constexpr LinuxFlagName LinuxFlagNames[] = {
    // The names of Intel's and AMD's manuals of their day, kept by Linux.
    {"pni", "sse3"},  // Prescott New Instructions
    {"sse4_1", "sse4.1"},
    {"sse4_2", "sse4.2"},
    {"pclmulqdq", "pclmul"},
    {"sha_ni", "sha"},
    {"bmi1", "bmi"},
    {"cx8", "cmpxchg8b"},
    {"cx16", "cmpxchg16b"},
    {"fxsr", "fxsave"},
    {"3dnowext", "3dnowp"},
    {"rdrand", "rdrnd"},
    {"3dnowprefetch", "prfchw"},  // PREFETCHW's bit, on Intel's processors too
    // The kernel runs processes with shadow stacks: what the set needs
    // beside the processor (Linux prints no flag of the bit itself).
    {"user_shstk", "shstk"},
    // The operating system enabled protection keys (CR4.PKE), which the set
    // needs beside the processor's bit (pku, which Linux prints too).
    {"ospke", "pku"},
    // Linux's underscores in the later names.
    {"avx_vnni", "avxvnni"},
    {"avx_ifma", "avxifma"},
    {"avx512_vbmi2", "avx512vbmi2"},
    {"avx512_vnni", "avx512vnni"},
    {"avx512_bitalg", "avx512bitalg"},
    {"avx512_vpopcntdq", "avx512vpopcntdq"},
    {"avx512_4vnniw", "avx5124vnniw"},
    {"avx512_4fmaps", "avx5124fmaps"},
    {"avx512_vp2intersect", "avx512vp2intersect"},
    {"avx512_fp16", "avx512fp16"},
    {"avx512_bf16", "avx512bf16"},
    {"amx_bf16", "amx-bf16"},
    {"amx_tile", "amx-tile"},
    {"amx_int8", "amx-int8"},
    {"amx_fp16", "amx-fp16"},
};
constexpr int LinuxFlagNameCount = static_cast<int>(sizeof LinuxFlagNames / sizeof LinuxFlagNames[0]);

}  // namespace quorix

#endif
