// The standard range's leaves 0x0 to 0xF, as Intel and AMD define them.
// Names are Intel's mnemonics where it gives one; AMD defines these leaves
// as a subset of Intel's fields at the same bits (what it leaves reserved
// reads 0), so one table serves both.
#ifndef QUORIX_DECODE_STANDARD_LEAVES_H
#define QUORIX_DECODE_STANDARD_LEAVES_H

#include <cstddef>
#include <cstdint>

#include "leaf_table.h"

namespace quorix::decode {

namespace fields_0 {
// The twelve vendor characters run through EBX, EDX and then ECX, so the ECX row stands last on
// purpose: sorting these rows by register would put the third part before the second. The string
// "GenuineIntel" arrives as "Genu" in EBX, "ineI" in EDX and "ntel" in ECX. MaxLeaf bounds the
// leaves that are worth decoding, since the processor defines nothing of its own for a standard
// leaf above it.
inline constexpr Field registers[] = {
    bits(EAX, 31, 0, "MaxLeaf", "largest standard leaf", Show::Hex),
    text(EBX, "Vendor1", "vendor string, characters 1 to 4"),
    text(EDX, "Vendor2", "vendor string, characters 5 to 8"),
    text(ECX, "Vendor3", "vendor string, characters 9 to 12"),
};
}  // namespace fields_0

namespace fields_1 {
// The position in the list is the value of the two-bit field, so the order must stay and four
// texts cover it in full. An EAX of 0x2000 has bits 13 to 12 equal to 2, the third text.
inline constexpr const char* processor_types[] = {"original OEM processor", "OverDrive processor", "dual processor",
                                           "reserved"};
// The signature's parts stay as the raw fields. An EAX of 0x906EA gives stepping 10, model 14,
// family 6 and extended model 9; joining the last into model 0x9E is left to the reader of the
// fields. CLFLUSHLineSize is also raw, so 8 means 64 bytes, and counts only where CLFSH is set, as
// MaxLogicalProcessorIDs does only with HTT. ECX bit 16 and EDX bits 10 and 20 have no row.
// OSXSAVE differs from its neighbours by following a control register that software sets.
inline constexpr Field registers[] = {
    bits(EAX, 3, 0, "Stepping", "stepping ID"),
    bits(EAX, 7, 4, "Model", "model"),
    bits(EAX, 11, 8, "Family", "family ID"),
    named(EAX, 13, 12, "ProcessorType", "processor type", processor_types),
    bits(EAX, 19, 16, "ExtendedModel", "extended model ID"),
    bits(EAX, 27, 20, "ExtendedFamily", "extended family ID"),
    bits(EBX, 7, 0, "BrandIndex", "brand index"),
    bits(EBX, 15, 8, "CLFLUSHLineSize", "CLFLUSH line size, in 8-byte units"),
    bits(EBX, 23, 16, "MaxLogicalProcessorIDs", "addressable IDs for logical processors in the package"),
    bits(EBX, 31, 24, "InitialAPICID", "initial APIC ID", Show::Hex),
    flag(ECX, 0, "SSE3", "SSE3 instructions"),
    flag(ECX, 1, "PCLMULQDQ", "carry-less multiplication"),
    flag(ECX, 2, "DTES64", "64-bit debug store"),
    flag(ECX, 3, "MONITOR", "MONITOR and MWAIT"),
    flag(ECX, 4, "DS-CPL", "CPL-qualified debug store"),
    flag(ECX, 5, "VMX", "virtual machine extensions"),
    flag(ECX, 6, "SMX", "safer mode extensions"),
    flag(ECX, 7, "EIST", "Enhanced Intel SpeedStep technology"),
    flag(ECX, 8, "TM2", "thermal monitor 2"),
    flag(ECX, 9, "SSSE3", "supplemental SSE3 instructions"),
    flag(ECX, 10, "CNXT-ID", "L1 context ID: adaptive or shared mode"),
    flag(ECX, 11, "SDBG", "IA32_DEBUG_INTERFACE MSR"),
    flag(ECX, 12, "FMA", "fused multiply-add on YMM state"),
    flag(ECX, 13, "CMPXCHG16B", "CMPXCHG16B instruction"),
    flag(ECX, 14, "xTPR", "xTPR update control"),
    flag(ECX, 15, "PDCM", "perfmon and debug capability MSR"),
    flag(ECX, 17, "PCID", "process-context identifiers"),
    flag(ECX, 18, "DCA", "direct cache access"),
    flag(ECX, 19, "SSE4_1", "SSE4.1 instructions"),
    flag(ECX, 20, "SSE4_2", "SSE4.2 instructions"),
    flag(ECX, 21, "x2APIC", "x2APIC"),
    flag(ECX, 22, "MOVBE", "MOVBE instruction"),
    flag(ECX, 23, "POPCNT", "POPCNT instruction"),
    flag(ECX, 24, "TSC-Deadline", "APIC timer TSC-deadline mode"),
    flag(ECX, 25, "AESNI", "AES instructions"),
    flag(ECX, 26, "XSAVE", "XSAVE, XRSTOR, XSETBV, XGETBV and XCR0"),
    flag(ECX, 27, "OSXSAVE", "the operating system has set CR4.OSXSAVE"),
    flag(ECX, 28, "AVX", "AVX instructions"),
    flag(ECX, 29, "F16C", "16-bit floating-point conversions"),
    flag(ECX, 30, "RDRAND", "RDRAND instruction"),
    flag(ECX, 31, "HYPERVISOR", "a hypervisor runs this processor (clear on bare metal)"),
    flag(EDX, 0, "FPU", "x87 floating-point unit on chip"),
    flag(EDX, 1, "VME", "virtual-8086 mode enhancements"),
    flag(EDX, 2, "DE", "debugging extensions"),
    flag(EDX, 3, "PSE", "page size extension"),
    flag(EDX, 4, "TSC", "time stamp counter"),
    flag(EDX, 5, "MSR", "RDMSR and WRMSR"),
    flag(EDX, 6, "PAE", "physical address extension"),
    flag(EDX, 7, "MCE", "machine check exception"),
    flag(EDX, 8, "CX8", "CMPXCHG8B instruction"),
    flag(EDX, 9, "APIC", "APIC on chip"),
    flag(EDX, 11, "SEP", "SYSENTER and SYSEXIT"),
    flag(EDX, 12, "MTRR", "memory type range registers"),
    flag(EDX, 13, "PGE", "page global bit"),
    flag(EDX, 14, "MCA", "machine check architecture"),
    flag(EDX, 15, "CMOV", "conditional move instructions"),
    flag(EDX, 16, "PAT", "page attribute table"),
    flag(EDX, 17, "PSE-36", "36-bit page size extension"),
    flag(EDX, 18, "PSN", "processor serial number"),
    flag(EDX, 19, "CLFSH", "CLFLUSH instruction"),
    flag(EDX, 21, "DS", "debug store"),
    flag(EDX, 22, "ACPI", "thermal monitor and software controlled clock"),
    flag(EDX, 23, "MMX", "MMX instructions"),
    flag(EDX, 24, "FXSR", "FXSAVE and FXRSTOR"),
    flag(EDX, 25, "SSE", "SSE instructions"),
    flag(EDX, 26, "SSE2", "SSE2 instructions"),
    flag(EDX, 27, "SS", "self snoop"),
    flag(EDX, 28, "HTT", "more than one logical processor ID in the package"),
    flag(EDX, 29, "TM", "thermal monitor"),
    flag(EDX, 30, "IA64", "an IA-64 processor running x86 code"),
    flag(EDX, 31, "PBE", "pending break enable"),
};
}  // namespace fields_1

// The descriptors' texts follow the registers (catalogue's table).
namespace fields_2 {
// The low byte of EAX is a count and no descriptor, which leaves three descriptor bytes there and
// four in each other register. An EAX of 0x76036301 gives Count 1 and EAXDescriptors 0x760363,
// that is the bytes 0x63, 0x03 and 0x76 from the lowest up. The rows keep bit 31 in their value,
// so whoever splits them into bytes must test it first.
inline constexpr Field registers[] = {
    bits(EAX, 7, 0, "Count", "executions of leaf 2 that report every descriptor (1)"),
    bits(EAX, 31, 8, "EAXDescriptors", "descriptor bytes 1 to 3", Show::Hex),
    bits(EBX, 31, 0, "EBXDescriptors", "descriptor bytes (none where bit 31 is set)", Show::Hex),
    bits(ECX, 31, 0, "ECXDescriptors", "descriptor bytes (none where bit 31 is set)", Show::Hex),
    bits(EDX, 31, 0, "EDXDescriptors", "descriptor bytes (none where bit 31 is set)", Show::Hex),
};
}  // namespace fields_2

namespace fields_3 {
// These are the low 64 bits of a 96-bit number; the top 32 bits are leaf 1's signature in EAX.
// They hold a serial number only where leaf 1 sets PSN.
inline constexpr Field registers[] = {
    bits(ECX, 31, 0, "PSN_0_31", "processor serial number, bits 0 to 31", Show::Hex),
    bits(EDX, 31, 0, "PSN_32_63", "processor serial number, bits 32 to 63", Show::Hex),
};
}  // namespace fields_3

namespace fields_4 {
// The field is five bits wide but only values 0 to 3 have a text, so 4 to 31 have no name here.
// Value 0 is what ends a walk through the sub-leaves.
inline constexpr const char* cache_types[] = {"null: no more caches", "data cache", "instruction cache",
                                       "unified cache"};
// One set of rows serves each sub-leaf, and a sub-leaf describes one cache. Sizes and counts are
// stored less one, hence Show::PlusOne; CacheLevel already counts from 1 and must not get it. With
// EBX 0x01C0003F and ECX 63, the line size is 63 + 1 = 64, partitions 0 + 1 = 1, ways 7 + 1 = 8
// and sets 63 + 1 = 64, and their product is a cache of 32768 bytes.
inline constexpr Field registers[] = {
    named(EAX, 4, 0, "CacheType", "cache type", cache_types),
    bits(EAX, 7, 5, "CacheLevel", "cache level, from 1"),
    flag(EAX, 8, "SelfInitializing", "self-initializing cache level"),
    flag(EAX, 9, "FullyAssociative", "fully associative cache"),
    bits(EAX, 25, 14, "MaxSharingIDs", "addressable IDs for logical processors sharing the cache", Show::PlusOne),
    bits(EAX, 31, 26, "MaxCoreIDs", "addressable IDs for processor cores in the package", Show::PlusOne),
    bits(EBX, 11, 0, "LineSize", "system coherency line size, bytes", Show::PlusOne),
    bits(EBX, 21, 12, "Partitions", "physical line partitions", Show::PlusOne),
    bits(EBX, 31, 22, "Ways", "ways of associativity", Show::PlusOne),
    bits(ECX, 31, 0, "Sets", "number of sets", Show::PlusOne),
    flag(EDX, 0, "WBINVD", "WBINVD/INVD leaves lower levels' lines of other threads uninvalidated"),
    flag(EDX, 1, "Inclusive", "inclusive of lower cache levels"),
    flag(EDX, 2, "ComplexIndexing", "a complex function of the address indexes the cache"),
};
}  // namespace fields_4

namespace fields_5 {
// EDX is eight 4-bit counts, one for each C-state from C0 up. An EDX of 0x1120 means no sub-state
// of C0, two of C1 and one each of C2 and C3. These are MWAIT's own C-states, which need not match
// the ACPI states of the same number.
inline constexpr Field registers[] = {
    bits(EAX, 15, 0, "SmallestMonitorLine", "smallest monitor-line size, bytes"),
    bits(EBX, 15, 0, "LargestMonitorLine", "largest monitor-line size, bytes"),
    flag(ECX, 0, "EMX", "MONITOR/MWAIT extensions enumerated"),
    flag(ECX, 1, "IBE", "interrupts break MWAIT even when disabled"),
    bits(EDX, 3, 0, "C0SubStates", "C0 sub C-states of MWAIT"),
    bits(EDX, 7, 4, "C1SubStates", "C1 sub C-states of MWAIT"),
    bits(EDX, 11, 8, "C2SubStates", "C2 sub C-states of MWAIT"),
    bits(EDX, 15, 12, "C3SubStates", "C3 sub C-states of MWAIT"),
    bits(EDX, 19, 16, "C4SubStates", "C4 sub C-states of MWAIT"),
    bits(EDX, 23, 20, "C5SubStates", "C5 sub C-states of MWAIT"),
    bits(EDX, 27, 24, "C6SubStates", "C6 sub C-states of MWAIT"),
    bits(EDX, 31, 28, "C7SubStates", "C7 sub C-states of MWAIT"),
};
}  // namespace fields_5

namespace fields_6 {
// EAX bits 3, 12 and 21 have no row. The EDX rows describe the hardware feedback structure and so
// matter only where HW_FEEDBACK is set. FeedbackPages is stored less one, so a raw 0 shows as one
// page, while FeedbackRow is an index from 0 and is shown as it stands.
inline constexpr Field registers[] = {
    flag(EAX, 0, "DTS", "digital temperature sensor"),
    flag(EAX, 1, "TurboBoost", "Intel Turbo Boost technology"),
    flag(EAX, 2, "ARAT", "APIC timer always running"),
    flag(EAX, 4, "PLN", "power limit notification"),
    flag(EAX, 5, "ECMD", "clock modulation duty cycle extension"),
    flag(EAX, 6, "PTM", "package thermal management"),
    flag(EAX, 7, "HWP", "hardware-controlled performance states"),
    flag(EAX, 8, "HWP_Notification", "HWP notification interrupt"),
    flag(EAX, 9, "HWP_Activity_Window", "HWP activity window"),
    flag(EAX, 10, "HWP_Energy_Performance_Preference", "HWP energy performance preference"),
    flag(EAX, 11, "HWP_Package_Level_Request", "HWP package level request"),
    flag(EAX, 13, "HDC", "hardware duty cycling"),
    flag(EAX, 14, "TurboBoostMax3", "Intel Turbo Boost Max technology 3.0"),
    flag(EAX, 15, "HWP_Capabilities", "interrupt on a change of IA32_HWP_CAPABILITIES' highest performance"),
    flag(EAX, 16, "HWP_PECI_Override", "HWP PECI override"),
    flag(EAX, 17, "Flexible_HWP", "flexible HWP"),
    flag(EAX, 18, "HWP_Request_Fast_Access", "fast access mode of IA32_HWP_REQUEST"),
    flag(EAX, 19, "HW_FEEDBACK", "hardware feedback MSRs"),
    flag(EAX, 20, "HWP_Ignore_Idle", "ignoring the HWP request of an idle logical processor"),
    flag(EAX, 22, "HWP_CTL", "IA32_HWP_CTL MSR"),
    flag(EAX, 23, "ThreadDirector", "Intel Thread Director"),
    flag(EAX, 24, "THERM_INTERRUPT_Bit25", "IA32_THERM_INTERRUPT MSR bit 25"),
    bits(EBX, 3, 0, "InterruptThresholds", "interrupt thresholds of the digital thermal sensor"),
    flag(ECX, 0, "HardwareCoordinationFeedback", "IA32_MPERF and IA32_APERF"),
    flag(ECX, 1, "ACNT2", "ACNT2 capability"),
    flag(ECX, 3, "EnergyPerfBias", "performance-energy bias preference, IA32_ENERGY_PERF_BIAS"),
    bits(ECX, 15, 8, "ThreadDirectorClasses", "classes of Intel Thread Director feedback"),
    flag(EDX, 0, "PerformanceReporting", "hardware feedback: performance capability"),
    flag(EDX, 1, "EfficiencyReporting", "hardware feedback: energy efficiency capability"),
    bits(EDX, 11, 8, "FeedbackPages", "hardware feedback structure, 4 KB pages", Show::PlusOne),
    bits(EDX, 31, 16, "FeedbackRow", "this logical processor's row in the hardware feedback structure"),
};
}  // namespace fields_6

namespace fields_7_0 {
// MaxSubleaf tells whether the tables for sub-leaves 1 and 2 apply to a processor. MAWAU is a
// five-bit number in the midst of ECX's flags, so bits 17 to 21 must not get flag rows. A set bit
// is not always an added feature: FDP_EXCPTN_ONLY, FPU_CS_DS_Deprecated and RTM_ALWAYS_ABORT
// report behaviour that is narrowed or gone. OSPKE, like OSXSAVE in leaf 1, follows what the
// operating system has set.
inline constexpr Field registers[] = {
    bits(EAX, 31, 0, "MaxSubleaf", "largest sub-leaf of leaf 7"),
    flag(EBX, 0, "FSGSBASE", "RDFSBASE, RDGSBASE, WRFSBASE and WRGSBASE"),
    flag(EBX, 1, "TSC_ADJUST", "IA32_TSC_ADJUST MSR"),
    flag(EBX, 2, "SGX", "software guard extensions"),
    flag(EBX, 3, "BMI1", "bit manipulation instructions 1"),
    flag(EBX, 4, "HLE", "hardware lock elision"),
    flag(EBX, 5, "AVX2", "AVX2 instructions"),
    flag(EBX, 6, "FDP_EXCPTN_ONLY", "x87 FDP updated on exceptions only"),
    flag(EBX, 7, "SMEP", "supervisor-mode execution prevention"),
    flag(EBX, 8, "BMI2", "bit manipulation instructions 2"),
    flag(EBX, 9, "ERMS", "enhanced REP MOVSB and STOSB"),
    flag(EBX, 10, "INVPCID", "INVPCID instruction"),
    flag(EBX, 11, "RTM", "restricted transactional memory"),
    flag(EBX, 12, "RDT-M", "resource director technology monitoring"),
    flag(EBX, 13, "FPU_CS_DS_Deprecated", "x87 FCS and FDS deprecated"),
    flag(EBX, 14, "MPX", "memory protection extensions"),
    flag(EBX, 15, "RDT-A", "resource director technology allocation"),
    flag(EBX, 16, "AVX512F", "AVX-512 foundation"),
    flag(EBX, 17, "AVX512DQ", "AVX-512 doubleword and quadword instructions"),
    flag(EBX, 18, "RDSEED", "RDSEED instruction"),
    flag(EBX, 19, "ADX", "ADCX and ADOX"),
    flag(EBX, 20, "SMAP", "supervisor-mode access prevention"),
    flag(EBX, 21, "AVX512_IFMA", "AVX-512 integer fused multiply-add"),
    flag(EBX, 22, "PCOMMIT", "PCOMMIT instruction (withdrawn)"),
    flag(EBX, 23, "CLFLUSHOPT", "CLFLUSHOPT instruction"),
    flag(EBX, 24, "CLWB", "CLWB instruction"),
    flag(EBX, 25, "PT", "Intel processor trace"),
    flag(EBX, 26, "AVX512PF", "AVX-512 prefetch instructions"),
    flag(EBX, 27, "AVX512ER", "AVX-512 exponential and reciprocal instructions"),
    flag(EBX, 28, "AVX512CD", "AVX-512 conflict detection"),
    flag(EBX, 29, "SHA", "SHA extensions"),
    flag(EBX, 30, "AVX512BW", "AVX-512 byte and word instructions"),
    flag(EBX, 31, "AVX512VL", "AVX-512 vector length extensions"),
    flag(ECX, 0, "PREFETCHWT1", "PREFETCHWT1 instruction"),
    flag(ECX, 1, "AVX512_VBMI", "AVX-512 vector byte manipulation"),
    flag(ECX, 2, "UMIP", "user-mode instruction prevention"),
    flag(ECX, 3, "PKU", "protection keys for user-mode pages"),
    flag(ECX, 4, "OSPKE", "the operating system has set CR4.PKE"),
    flag(ECX, 5, "WAITPKG", "TPAUSE, UMONITOR and UMWAIT"),
    flag(ECX, 6, "AVX512_VBMI2", "AVX-512 vector byte manipulation 2"),
    flag(ECX, 7, "CET_SS", "CET shadow stacks"),
    flag(ECX, 8, "GFNI", "Galois field instructions"),
    flag(ECX, 9, "VAES", "vector AES instructions"),
    flag(ECX, 10, "VPCLMULQDQ", "vector carry-less multiplication"),
    flag(ECX, 11, "AVX512_VNNI", "AVX-512 vector neural network instructions"),
    flag(ECX, 12, "AVX512_BITALG", "AVX-512 bit algorithms"),
    flag(ECX, 13, "TME_EN", "total memory encryption MSRs"),
    flag(ECX, 14, "AVX512_VPOPCNTDQ", "AVX-512 VPOPCNTD and VPOPCNTQ"),
    flag(ECX, 16, "LA57", "57-bit linear addresses, 5-level paging"),
    bits(ECX, 21, 17, "MAWAU", "MPX address-width adjust of BNDLDX and BNDSTX in 64-bit mode"),
    flag(ECX, 22, "RDPID", "RDPID instruction"),
    flag(ECX, 23, "KL", "key locker"),
    flag(ECX, 24, "BUS_LOCK_DETECT", "OS bus-lock detection"),
    flag(ECX, 25, "CLDEMOTE", "cache line demote"),
    flag(ECX, 27, "MOVDIRI", "MOVDIRI instruction"),
    flag(ECX, 28, "MOVDIR64B", "MOVDIR64B instruction"),
    flag(ECX, 29, "ENQCMD", "enqueue stores"),
    flag(ECX, 30, "SGX_LC", "SGX launch configuration"),
    flag(ECX, 31, "PKS", "protection keys for supervisor-mode pages"),
    flag(EDX, 1, "SGX-KEYS", "SGX attestation services"),
    flag(EDX, 2, "AVX512_4VNNIW", "AVX-512 4-iteration vector neural network instructions"),
    flag(EDX, 3, "AVX512_4FMAPS", "AVX-512 4-iteration multiply-accumulate, single precision"),
    flag(EDX, 4, "FSRM", "fast short REP MOV"),
    flag(EDX, 5, "UINTR", "user interrupts"),
    flag(EDX, 8, "AVX512_VP2INTERSECT", "AVX-512 VP2INTERSECTD and VP2INTERSECTQ"),
    flag(EDX, 9, "SRBDS_CTRL", "IA32_MCU_OPT_CTRL: SRBDS mitigation"),
    flag(EDX, 10, "MD_CLEAR", "VERW clears CPU buffers"),
    flag(EDX, 11, "RTM_ALWAYS_ABORT", "every RTM transaction aborts"),
    flag(EDX, 13, "RTM_FORCE_ABORT", "IA32_TSX_FORCE_ABORT MSR"),
    flag(EDX, 14, "SERIALIZE", "SERIALIZE instruction"),
    flag(EDX, 15, "Hybrid", "hybrid part: more than one core type"),
    flag(EDX, 16, "TSXLDTRK", "TSX suspend load address tracking"),
    flag(EDX, 18, "PCONFIG", "PCONFIG instruction"),
    flag(EDX, 19, "ArchLBR", "architectural last branch records"),
    flag(EDX, 20, "CET_IBT", "CET indirect branch tracking"),
    flag(EDX, 22, "AMX-BF16", "tile computations on bfloat16"),
    flag(EDX, 23, "AVX512_FP16", "AVX-512 half precision"),
    flag(EDX, 24, "AMX-TILE", "tile architecture"),
    flag(EDX, 25, "AMX-INT8", "tile computations on 8-bit integers"),
    flag(EDX, 26, "IBRS_IBPB", "IA32_SPEC_CTRL.IBRS and IA32_PRED_CMD.IBPB (SPEC_CTRL)"),
    flag(EDX, 27, "STIBP", "single thread indirect branch predictors"),
    flag(EDX, 28, "L1D_FLUSH", "IA32_FLUSH_CMD MSR"),
    flag(EDX, 29, "ARCH_CAPABILITIES", "IA32_ARCH_CAPABILITIES MSR"),
    flag(EDX, 30, "CORE_CAPABILITIES", "IA32_CORE_CAPABILITIES MSR"),
    flag(EDX, 31, "SSBD", "speculative store bypass disable"),
};
}  // namespace fields_7_0

namespace fields_7_1 {
// ArchPerfmonExt and AVX10 only announce leaves 0x23 and 0x24, which lie beyond this header's
// range and are described there. LEGACY_REDUCED_ISA is another flag whose set bit means that
// something is absent.
inline constexpr Field registers[] = {
    flag(EAX, 0, "SHA512", "SHA512 instructions"),
    flag(EAX, 1, "SM3", "SM3 instructions"),
    flag(EAX, 2, "SM4", "SM4 instructions"),
    flag(EAX, 3, "RAO-INT", "remote atomic operations on integers"),
    flag(EAX, 4, "AVX-VNNI", "AVX vector neural network instructions"),
    flag(EAX, 5, "AVX512_BF16", "AVX-512 bfloat16 instructions"),
    flag(EAX, 6, "LASS", "linear address space separation"),
    flag(EAX, 7, "CMPCCXADD", "CMPccXADD instructions"),
    flag(EAX, 8, "ArchPerfmonExt", "architectural performance monitoring extended leaf 0x23"),
    flag(EAX, 10, "FZLRM", "fast zero-length REP MOVSB"),
    flag(EAX, 11, "FSRS", "fast short REP STOSB"),
    flag(EAX, 12, "FSRCS", "fast short REP CMPSB and SCASB"),
    flag(EAX, 17, "FRED", "flexible return and event delivery"),
    flag(EAX, 18, "LKGS", "LKGS instruction"),
    flag(EAX, 19, "WRMSRNS", "WRMSRNS instruction"),
    flag(EAX, 20, "NMI_SRC", "NMI source reporting"),
    flag(EAX, 21, "AMX-FP16", "tile computations on FP16"),
    flag(EAX, 22, "HRESET", "HRESET instruction and IA32_HRESET_ENABLE"),
    flag(EAX, 23, "AVX-IFMA", "AVX integer fused multiply-add"),
    flag(EAX, 26, "LAM", "linear address masking"),
    flag(EAX, 27, "MSRLIST", "RDMSRLIST and WRMSRLIST"),
    flag(EAX, 30, "INVD_DISABLE_POST_BIOS_DONE", "INVD disabled after BIOS done"),
    flag(EAX, 31, "MOVRS", "MOVRS and PREFETCHRST2"),
    flag(EBX, 0, "PPIN", "IA32_PPIN and IA32_PPIN_CTL MSRs"),
    flag(EBX, 1, "PBNDKB", "PBNDKB instruction"),
    flag(ECX, 2, "LEGACY_REDUCED_ISA", "legacy-reduced instruction set"),
    flag(ECX, 4, "SIPI64", "64-bit SIPI"),
    flag(EDX, 4, "AVX-VNNI-INT8", "AVX vector neural network instructions on 8-bit integers"),
    flag(EDX, 5, "AVX-NE-CONVERT", "AVX no-exception floating-point conversions"),
    flag(EDX, 8, "AMX-COMPLEX", "tile computations on complex numbers"),
    flag(EDX, 10, "AVX-VNNI-INT16", "AVX vector neural network instructions on 16-bit integers"),
    flag(EDX, 13, "UTMR", "user timer events"),
    flag(EDX, 14, "PREFETCHI", "PREFETCHIT0 and PREFETCHIT1"),
    flag(EDX, 15, "USER_MSR", "URDMSR and UWRMSR"),
    flag(EDX, 17, "UIRET_UIF", "UIRET sets UIF from the saved RFLAGS"),
    flag(EDX, 18, "CET_SSS", "supervisor shadow stacks safe to use"),
    flag(EDX, 19, "AVX10", "AVX10 converged vector instructions (leaf 0x24)"),
    flag(EDX, 21, "APX_F", "advanced performance extensions, foundation"),
    flag(EDX, 23, "MWAIT", "MONITOR and MWAIT (leaf 1's bit may be clear)"),
};
}  // namespace fields_7_1

namespace fields_7_2 {
// The flags that name IA32_SPEC_CTRL say that the control bit exists and not that it is switched
// on. The two ending in _NO read the other way round from a feature: set means that the processor
// does not have the problem.
inline constexpr Field registers[] = {
    flag(EDX, 0, "PSFD", "IA32_SPEC_CTRL.PSFD: fast store forwarding predictor disable"),
    flag(EDX, 1, "IPRED_CTRL", "IA32_SPEC_CTRL.IPRED_DIS"),
    flag(EDX, 2, "RRSBA_CTRL", "IA32_SPEC_CTRL.RRSBA_DIS"),
    flag(EDX, 3, "DDPD_U", "IA32_SPEC_CTRL.DDPD_U: data dependent prefetcher disable"),
    flag(EDX, 4, "BHI_CTRL", "IA32_SPEC_CTRL.BHI_DIS_S"),
    flag(EDX, 5, "MCDT_NO", "no MXCSR configuration dependent timing"),
    flag(EDX, 6, "UC_LOCK_DISABLE", "UC-lock disable"),
    flag(EDX, 7, "MONITOR_MITG_NO", "MONITOR/UMONITOR need no power-side-channel mitigation"),
};
}  // namespace fields_7_2

namespace fields_9 {
// The leaf repeats an MSR's value, so the register is kept whole and in hexadecimal, with no split
// into fields. It has a meaning where leaf 1 sets DCA.
inline constexpr Field registers[] = {
    bits(EAX, 31, 0, "PLATFORM_DCA_CAP", "IA32_PLATFORM_DCA_CAP MSR", Show::Hex),
};
}  // namespace fields_9

namespace fields_a {
// EBX's flags are inverted, a set bit meaning that the event is missing, and a clear bit proves
// nothing at or beyond EventVectorLength. An EAX of 0x07300404 gives version 4, four counters of
// 48 bits and a vector length of 7, so only EBX bits 0 to 6 tell anything and the top-down and LBR
// events count as unavailable. A fixed counter is present if its FixedCounterMask bit is set or
// its index is below FixedCounters.
inline constexpr Field registers[] = {
    bits(EAX, 7, 0, "Version", "architectural performance monitoring version"),
    bits(EAX, 15, 8, "GPCounters", "general-purpose counters per logical processor"),
    bits(EAX, 23, 16, "GPCounterWidth", "bit width of the general-purpose counters"),
    bits(EAX, 31, 24, "EventVectorLength", "length of EBX's vector of events"),
    flag(EBX, 0, "CoreCyclesUnavailable", "core cycle event not available"),
    flag(EBX, 1, "InstructionsRetiredUnavailable", "instruction retired event not available"),
    flag(EBX, 2, "ReferenceCyclesUnavailable", "reference cycles event not available"),
    flag(EBX, 3, "LLCReferenceUnavailable", "last-level cache reference event not available"),
    flag(EBX, 4, "LLCMissUnavailable", "last-level cache miss event not available"),
    flag(EBX, 5, "BranchRetiredUnavailable", "branch instruction retired event not available"),
    flag(EBX, 6, "BranchMispredictUnavailable", "branch mispredict retired event not available"),
    flag(EBX, 7, "TopdownSlotsUnavailable", "top-down slots event not available"),
    flag(EBX, 8, "TopdownBackendBoundUnavailable", "top-down backend bound event not available"),
    flag(EBX, 9, "TopdownBadSpeculationUnavailable", "top-down bad speculation event not available"),
    flag(EBX, 10, "TopdownFrontendBoundUnavailable", "top-down frontend bound event not available"),
    flag(EBX, 11, "TopdownRetiringUnavailable", "top-down retiring event not available"),
    flag(EBX, 12, "LBRInsertsUnavailable", "LBR inserts event not available"),
    bits(ECX, 31, 0, "FixedCounterMask", "fixed counters supported, a bit each", Show::Hex),
    bits(EDX, 4, 0, "FixedCounters", "contiguous fixed-function counters"),
    bits(EDX, 12, 5, "FixedCounterWidth", "bit width of the fixed-function counters"),
    flag(EDX, 15, "AnyThreadDeprecation", "AnyThread deprecated"),
};
}  // namespace fields_a

namespace fields_b {
// The list covers values 0 to 2 of an eight-bit field; higher values have no text here. Value 0
// marks the sub-leaf after the last level.
inline constexpr const char* level_types[] = {"invalid", "SMT", "core"};
// Shift belongs to the level being read and yields the ID of the one above. With a Shift of 1 at
// the SMT level, x2APIC ID 5 is on core 5 >> 1 = 2; with 4 at the core level, ID 0x13 is in
// package 1. The ID in EDX is that of the processor that ran the instruction and is the same at
// each level.
inline constexpr Field registers[] = {
    bits(EAX, 4, 0, "Shift", "bits to shift the x2APIC ID right to reach the next level's ID"),
    bits(EBX, 15, 0, "LogicalProcessors", "logical processors at this level"),
    bits(ECX, 7, 0, "LevelNumber", "level number"),
    named(ECX, 15, 8, "LevelType", "level type", level_types),
    bits(EDX, 31, 0, "x2APICID", "x2APIC ID of this logical processor", Show::Hex),
};
}  // namespace fields_b

// Leaf 0xD: the state components, one bit each in XCR0 (sub-leaf 0, EDX:EAX)
// or IA32_XSS (sub-leaf 1, EDX:ECX), and one sub-leaf each from 2 up. One
// row each: its flag in sub-leaf 0 or 1 and its own sub-leaf's title.
struct StateComponent {
    // The one number serves as the bit in XCR0 or IA32_XSS and as the component's sub-leaf of leaf
    // 0xD. The two registers share the numbering, so a number may stand in one row only. It must
    // lie within 0 to 63.
    std::uint8_t number;
    // Decides which sub-leaf shows the flag: component_fields puts false rows in sub-leaf 0 and
    // true rows in sub-leaf 1, and no row goes in both.
    bool supervisor;    // an IA32_XSS state, else an XCR0 one
    const char* name;   // the flag's
    // The static_assert at the end compares this text with the title of the component's own table,
    // so both must come from here.
    const char* title;  // what the state holds: the flag's meaning and the sub-leaf's title
};
// A new row with a number from 2 up also needs its state_component_table entry in
// StandardLeafTables, or the build stops at components_tabled. The number must then leave the
// untitled range too, which now spans 20 to 61, or two tables would cover one sub-leaf. Components
// 0 and 1 get flags only, because sub-leaves 0 and 1 are used for the general data.
inline constexpr StateComponent StateComponents[] = {
    {0, false, "X87", "x87 state"},
    {1, false, "SSE", "SSE state: XMM registers and MXCSR"},
    {2, false, "AVX", "AVX state: the upper halves of YMM0 to YMM15"},
    {3, false, "BNDREGS", "MPX bound registers"},
    {4, false, "BNDCSR", "MPX BNDCFGU and BNDSTATUS"},
    {5, false, "Opmask", "AVX-512 opmask registers k0 to k7"},
    {6, false, "ZMM_Hi256", "AVX-512 upper halves of ZMM0 to ZMM15"},
    {7, false, "Hi16_ZMM", "AVX-512 ZMM16 to ZMM31"},
    {8, true, "PT", "processor trace state"},
    {9, false, "PKRU", "PKRU state"},
    {10, true, "PASID", "PASID state"},
    {11, true, "CET_U", "CET user state"},
    {12, true, "CET_S", "CET supervisor state"},
    {13, true, "HDC", "hardware duty cycling state"},
    {14, true, "UINTR", "user interrupt state"},
    {15, true, "LBR", "last branch record state"},
    {16, true, "HWP", "hardware P-state state"},
    {17, false, "XTILECFG", "AMX tile configuration"},
    {18, false, "XTILEDATA", "AMX tile data"},
    {19, false, "APX", "APX extended general-purpose registers"},
    {62, false, "LWP", "AMD lightweight profiling state"},
};
// Whether two texts are the same (strcmp is no constant expression).
constexpr bool same_text(const char* a, const char* b) {
    // Walks both texts together and stops at the first difference or at the end of the first text.
    // Both pointers must be valid, so a caller has to rule out null beforehand.
    for (; *a != '\0' && *a == *b; ++a, ++b) {
    }
    // The texts are equal only if both stopped at their terminators. For "AB" and "ABC" the loop
    // stops at the terminator against 'C', which gives false.
    return *a == *b;
}
// Twenty-one rows at present. It is the upper limit for the flags of either kind and so sets the
// array size in ComponentFields.
constexpr int StateComponentCount = static_cast<int>(sizeof StateComponents / sizeof StateComponents[0]);

// Counts the rows of one kind with a pass over the whole table: 8 for supervisor states and 13 for
// the others.
constexpr int components_of(bool supervisor) {
    int n = 0;
    for (const StateComponent& c : StateComponents) n += c.supervisor == supervisor ? 1 : 0;
    return n;
}
// A sub-leaf's fields: the flags of its kind's components (bits 0 to 31 in
// the low register, 32 up in EDX) and the sub-leaf's other fields, in the
// order of the registers.
template <std::size_t Extra>
struct ComponentFields {
    // Sized as if each component were of the one kind wanted, plus the extra fields, so filling it
    // cannot run past the end. Sub-leaf 0 has room for 21 + 2 = 23 and uses 15; sub-leaf 1 has
    // room for 21 + 6 = 27 and uses 14.
    Field fields[StateComponentCount + Extra];
    // How many entries from the front are in use. The tail beyond it holds empty entries that
    // describe no field, so readers must go by this and not by the array's length.
    int count;
};
// Builds the field list at compile time in three steps: the flags of the chosen kind, then the
// extra fields, then a sort that merges the two. Extra is deduced from the array passed in. The
// caller names the register for bits 0 to 31, EAX in sub-leaf 0 and ECX in sub-leaf 1; bits 32 up
// go to EDX in both.
template <std::size_t Extra>
constexpr ComponentFields<Extra> component_fields(bool supervisor, Register low, const Field (&extra)[Extra]) {
    // The empty braces initialise the whole array, which a constant expression needs since the
    // unused tail becomes part of the constant.
    ComponentFields<Extra> out{{}, 0};
    for (const StateComponent& c : StateComponents) {
        if (c.supervisor != supervisor) continue;
        // Components from 32 up lose 32 to become a bit of EDX: 62 becomes EDX bit 30, while 9
        // stays bit 9 of the low register. The cast is needed because the subtraction yields an
        // int.
        out.fields[out.count++] = c.number < 32 ? flag(low, c.number, c.name, c.title)
                                                : flag(EDX, static_cast<std::uint8_t>(c.number - 32), c.name, c.title);
    }
    // Appended behind the flags whatever their register, so the list is out of order until the
    // sort below has run.
    for (const Field& f : extra) out.fields[out.count++] = f;
    // In the order of the registers and their bits, as the other tables.
    for (int i = 1; i < out.count; ++i)
        for (int j = i; j > 0 && (out.fields[j].reg < out.fields[j - 1].reg ||
                                  (out.fields[j].reg == out.fields[j - 1].reg &&
                                   out.fields[j].low < out.fields[j - 1].low));
             --j) {
            // One step of an insertion sort: the new entry moves forward past each entry with a
            // higher register, or the same register and a higher bit. In sub-leaf 0 the EBX and
            // ECX sizes each pass the EDX flag of component 62 and stop behind the EAX flags.
            // Entries that compare equal keep their order. The swap is written out because
            // std::swap is not constexpr before C++20.
            const Field f = out.fields[j];
            out.fields[j] = out.fields[j - 1];
            out.fields[j - 1] = f;
        }
    return out;
}

namespace fields_d_0 {
// EnabledSize follows the current XCR0 and so changes when the operating system enables or
// disables states; SupportedSize is fixed for the processor. A buffer of SupportedSize is enough
// for any setting of XCR0 in the standard format.
inline constexpr Field sizes[] = {
    bits(EBX, 31, 0, "EnabledSize", "XSAVE area size for the states XCR0 enables, bytes"),
    bits(ECX, 31, 0, "SupportedSize", "XSAVE area size for every state XCR0 supports, bytes"),
};
// Yields thirteen flags, twelve in EAX and one in EDX, with the two sizes sorted in between. It
// has to be a constant with static storage, because components_table passes on a pointer to its
// array.
inline constexpr auto registers = component_fields(false, EAX, sizes);
}  // namespace fields_d_0

namespace fields_d_1 {
// XSAVES is the flag on which the supervisor states listed beside it depend, since IA32_XSS exists
// only with it. XSAVESSize covers the states of both registers, unlike the sizes in sub-leaf 0,
// which leave the supervisor states out.
inline constexpr Field extensions[] = {
    flag(EAX, 0, "XSAVEOPT", "XSAVEOPT instruction"),
    flag(EAX, 1, "XSAVEC", "XSAVEC and the compacted form of XRSTOR"),
    flag(EAX, 2, "XGETBV_ECX1", "XGETBV with ECX 1: XINUSE"),
    flag(EAX, 3, "XSAVES", "XSAVES, XRSTORS and IA32_XSS"),
    flag(EAX, 4, "XFD", "extended feature disable"),
    bits(EBX, 31, 0, "XSAVESSize", "XSAVE area size for the states XCR0 and IA32_XSS enable, bytes"),
};
// The eight supervisor flags go to ECX, and the sort moves the EAX and EBX fields ahead of them.
// No supervisor component has a number above 31 now, so EDX gets no field.
inline constexpr auto registers = component_fields(true, ECX, extensions);
}  // namespace fields_d_1

namespace fields_d_component {
// Shared by each sub-leaf from 2 up, named or not. For the AVX state, Size is 256, sixteen upper
// halves of 16 bytes, and Offset is 576, just behind the 512-byte legacy area and the 64-byte
// header. A component that the processor lacks reads as zeros, so a Size of 0 means absent. Offset
// holds for the standard format only; in the compacted one, positions depend on which components
// are saved and on Aligned.
inline constexpr Field registers[] = {
    bits(EAX, 31, 0, "Size", "size of the state component, bytes"),
    bits(EBX, 31, 0, "Offset", "offset in the standard XSAVE area, bytes (0 for a supervisor state)"),
    flag(ECX, 0, "Supervisor", "an IA32_XSS state (else an XCR0 state)"),
    flag(ECX, 1, "Aligned", "64-byte aligned in the compacted format"),
    flag(ECX, 2, "XFD", "extended feature disable applies"),
};
}  // namespace fields_d_component

namespace fields_f_0 {
// The L3 flag is bit 1 because L3 is resource 1, and that number is also the sub-leaf with its
// details. RMIDs start from 0, so there is one more of them than MaxRMID says.
inline constexpr Field registers[] = {
    bits(EBX, 31, 0, "MaxRMID", "largest RMID of any resource type"),
    flag(EDX, 1, "L3", "L3 cache monitoring"),
};
}  // namespace fields_f_0

namespace fields_f_1 {
// CounterWidthOffset is shown without the 24 added, so 0 means a 24-bit counter and 8 a 32-bit
// one. A count times UpscalingFactor gives bytes. MaxRMID here is the limit for L3 alone and may
// differ from sub-leaf 0's field of the same name.
inline constexpr Field registers[] = {
    bits(EAX, 7, 0, "CounterWidthOffset", "monitoring counter width minus 24"),
    flag(EAX, 8, "OverflowBit", "IA32_QM_CTR bit 61 is the overflow bit"),
    flag(EAX, 9, "NonCPUAgentCMT", "non-CPU agent cache occupancy monitoring"),
    flag(EAX, 10, "NonCPUAgentMBM", "non-CPU agent memory bandwidth monitoring"),
    bits(EBX, 31, 0, "UpscalingFactor", "factor from IA32_QM_CTR to bytes"),
    bits(ECX, 31, 0, "MaxRMID", "largest RMID of L3 monitoring"),
    flag(EDX, 0, "L3Occupancy", "L3 occupancy monitoring"),
    flag(EDX, 1, "L3TotalBandwidth", "L3 total bandwidth monitoring"),
    flag(EDX, 2, "L3LocalBandwidth", "L3 local bandwidth monitoring"),
};
}  // namespace fields_f_1

// Leaf 0xD's sub-leaves 0 and 1, of the state components' flags.
template <std::size_t Extra>
constexpr LeafTable components_table(std::uint32_t subleaf, const char* title, const ComponentFields<Extra>& f) {
    // Fills the entry in directly, since the number of fields is f.count and not the array's
    // length, which includes the empty tail. The entry points into f, so f must outlive it: the
    // callers pass namespace-scope constants, and a temporary would leave the pointer dangling.
    // The sub-leaf is given twice because the range starts and ends there.
    return {0xD, subleaf, subleaf, Speaker::Any, title, f.fields, f.count};
}
// The sub-leaf of state component n, titled by its row.
constexpr LeafTable state_component_table(std::uint8_t n) {
    // Stays null if no row has the number, so call this only for components listed in
    // StateComponents.
    const char* title = nullptr;
    for (const StateComponent& c : StateComponents)
        if (c.number == n) title = c.title;
    // The range is the single sub-leaf n, which components_tabled requires of a titled table. The
    // fields are the same for each component; only number and title vary.
    return subleaf_table(0xD, n, n, title, fields_d_component::registers);
}

// Ties each group of fields above to its leaf, its range of sub-leaves and a title. AnySubleaf
// marks leaves 0x4 and 0xB, where each sub-leaf has the same layout and software walks them until
// a type of 0. Leaves 0x8, 0xC and 0xE have no entry. Leaf 0xD is covered for 0 to 63 without a
// gap: two general sub-leaves, one titled entry for each known component, and two entries with a
// plain title for 20 to 61 and for 63.
inline constexpr LeafTable StandardLeafTables[] = {
    leaf_table(0x0, "Largest standard leaf and vendor", fields_0::registers),
    leaf_table(0x1, "Signature and features", fields_1::registers),
    leaf_table(0x2, "Cache and TLB descriptors", fields_2::registers),
    leaf_table(0x3, "Processor serial number", fields_3::registers),
    subleaf_table(0x4, 0, AnySubleaf, "Deterministic cache parameters", fields_4::registers),
    leaf_table(0x5, "MONITOR and MWAIT", fields_5::registers),
    leaf_table(0x6, "Thermal and power management", fields_6::registers),
    subleaf_table(0x7, 0, 0, "Structured extended features", fields_7_0::registers),
    subleaf_table(0x7, 1, 1, "Structured extended features, sub-leaf 1", fields_7_1::registers),
    subleaf_table(0x7, 2, 2, "Structured extended features, sub-leaf 2", fields_7_2::registers),
    leaf_table(0x9, "Direct cache access", fields_9::registers),
    leaf_table(0xA, "Architectural performance monitoring", fields_a::registers),
    subleaf_table(0xB, 0, AnySubleaf, "Extended topology", fields_b::registers),
    components_table(0x0, "XSAVE state components of XCR0", fields_d_0::registers),
    components_table(0x1, "XSAVE extensions and IA32_XSS state components", fields_d_1::registers),
    state_component_table(2),
    state_component_table(3),
    state_component_table(4),
    state_component_table(5),
    state_component_table(6),
    state_component_table(7),
    state_component_table(8),
    state_component_table(9),
    state_component_table(10),
    state_component_table(11),
    state_component_table(12),
    state_component_table(13),
    state_component_table(14),
    state_component_table(15),
    state_component_table(16),
    state_component_table(17),
    state_component_table(18),
    state_component_table(19),
    state_component_table(62),
    subleaf_table(0xD, 20, 61, "XSAVE state component", fields_d_component::registers),
    subleaf_table(0xD, 63, 63, "XSAVE state component", fields_d_component::registers),
    subleaf_table(0xF, 0, 0, "Resource director technology monitoring", fields_f_0::registers),
    subleaf_table(0xF, 1, 1, "L3 cache monitoring", fields_f_1::registers),
};
// Evaluated by the compiler over the whole list, so an entry that breaks the rules of tables_sound
// stops the build wherever this header is included. The length is passed because the array reaches
// the function as a pointer or reference without a count of its own.
static_assert(check::tables_sound(StandardLeafTables, static_cast<int>(sizeof StandardLeafTables / sizeof StandardLeafTables[0])));

namespace check {
// Every state component from 2 up has its titled sub-leaf, and every
// sub-leaf of leaf 0xD a table.
constexpr bool components_tabled() {
    // First pass: each of the 64 possible component numbers, one for each bit of XCR0 and
    // IA32_XSS, must fall in the range of some table for leaf 0xD. Two tables covering the same
    // number would still pass here.
    for (int s = 0; s < 64; ++s) {
        bool found = false;
        // Both ends of the range are included, so the entry from 20 to 61 answers for 20 and for
        // 61. The casts avoid comparing a signed with an unsigned number.
        for (const LeafTable& t : StandardLeafTables)
            found = found || (t.leaf == 0xD && t.first_subleaf <= static_cast<std::uint32_t>(s) &&
                              static_cast<std::uint32_t>(s) <= t.last_subleaf);
        if (!found) return false;
    }
    // Second pass: being covered is not enough for a known component, because an entry with the
    // plain title would satisfy the first pass.
    for (const StateComponent& c : StateComponents) {
        // Sub-leaves 0 and 1 describe the XSAVE feature as a whole, so these two components have
        // no sub-leaf of their own to check.
        if (c.number < 2) continue;
        bool titled = false;
        // The table must cover exactly this one sub-leaf and carry the row's title. The null test
        // comes before same_text, which would read through the pointer. The texts are compared by
        // content because equal literals need not share an address.
        for (const LeafTable& t : StandardLeafTables)
            titled = titled || (t.leaf == 0xD && t.first_subleaf == c.number && t.last_subleaf == c.number &&
                                t.title != nullptr && same_text(t.title, c.title));
        if (!titled) return false;
    }
    return true;
}
// Placed after StandardLeafTables since the check needs the finished list. Deleting the entry for
// component 62, for instance, fails the first pass, as neither 20 to 61 nor 63 covers it.
static_assert(components_tabled(), "each state component's sub-leaf titled by its row, every sub-leaf of 0xD a table");
}  // namespace check

}  // namespace quorix::decode

#endif
