// The field catalogue. Every row states its leaf, sub-leaf, register and bits
// once; its code is composed from them. The checks at the end of the file hold
// the table to its invariants at build time.
#include "field_table.h"

#include <cstddef>

namespace quorix {
namespace {

// A field of bits high..low.
constexpr FieldDescriptor bits(std::uint32_t leaf, std::uint32_t subleaf, Register reg,
                               std::uint32_t high, std::uint32_t low, const char* name,
                               const char* description) {
    // The code is composed from the same arguments that the row states, so position and code
    // cannot drift apart. For BaseModel, bits 7 to 4 give a lowest bit of 4 and a width of 4. The
    // 0 is the reserved word, which reserved_words_zero() requires.
    return {field_code(leaf, subleaf, reg, high, low), 0, name, description};
}

// A one-bit field.
constexpr FieldDescriptor flag(std::uint32_t leaf, std::uint32_t subleaf, Register reg,
                               std::uint32_t bit, const char* name, const char* description) {
    // Takes a single bit number, so a flag row cannot give a high and a low bit that disagree. The
    // resulting row has the same shape as one from bits() and passes through the same checks.
    return {field_bit(leaf, subleaf, reg, bit), 0, name, description};
}

// Leaf 0x4 and leaf 0x8000001D describe a cache the same way.
constexpr const char* CacheTypeText = "Cache Type (0=Null, 1=Data, 2=Instruction, 3=Unified).";
// Both leaves' rows point at this one text. Only descriptions may be shared like this: the names
// must differ even when case is ignored, which is why one leaf has Cache_Level and the other
// CacheLevel.
constexpr const char* CacheLevelText = "Cache Level (Starts at 1).";
// Shared by the rows CACHE_SI and SelfInitialization, so that rewording it changes both.
constexpr const char* SelfInitializingText = "Self Initializing cache level.";
// Shared by the rows CACHE_FA and FullyAssociative.
constexpr const char* FullyAssociativeText = "Fully Associative cache.";

}  // namespace

// Rows must stand in ascending order of leaf, sub-leaf, register and lowest bit, so a new row goes
// in at its sorted place and FieldCount grows with it. Bits without a row are allowed: leaf 0x1
// has none for ECX bits 11, 16 and 31. More rows than FieldCount do not compile, and fewer are
// caught by rows_given(). A row's index is also its index in FieldTextLengths.
constexpr FieldDescriptor FieldTable[FieldCount] = {
    // Leaf 0x0: the largest standard leaf; the vendor registers have no rows.
    bits(0x0, 0, EAX, 31, 0, "LFuncStd", "largest standard function."),

    // Leaf 0x1: version, brand and APIC identification and the feature flags.
    bits(0x1, 0, EAX, 3, 0, "Stepping", "processor stepping."),
    bits(0x1, 0, EAX, 7, 4, "BaseModel", "base processor model."),
    bits(0x1, 0, EAX, 11, 8, "BaseFamily", "base processor family."),
    bits(0x1, 0, EAX, 13, 12, "ProcessorType", "processor type."),
    bits(0x1, 0, EAX, 19, 16, "ExtModel", "processor extended model."),
    bits(0x1, 0, EAX, 27, 20, "ExtFamily", "processor extended family."),
    bits(0x1, 0, EBX, 7, 0, "BrandId8", "Brand index."),
    bits(0x1, 0, EBX, 15, 8, "CLFlush", "CLFLUSH line size. (*8)"),
    bits(0x1, 0, EBX, 23, 16, "MaxApicId",
         "Maximum number of addressable IDs for logical processors in this physical package."),
    bits(0x1, 0, EBX, 31, 24, "ApicId", "Initial local APIC physical ID(8-bit)."),
    flag(0x1, 0, ECX, 0, "SSE3", "Streaming SIMD Extensions 3 (SSE3)."),
    flag(0x1, 0, ECX, 1, "PCLMULQDQ", "PCLMULQDQ carry-less multiplication instruction."),
    flag(0x1, 0, ECX, 2, "DTES64", "64-bit DS Area."),
    flag(0x1, 0, ECX, 3, "MONITOR", "MONITOR/MWAIT instructions."),
    flag(0x1, 0, ECX, 4, "DS_CPL", "CPL Qualified Debug Store."),
    flag(0x1, 0, ECX, 5, "VMX", "Virtual Machine Extensions."),
    flag(0x1, 0, ECX, 6, "SMX", "Safer Mode Extensions."),
    flag(0x1, 0, ECX, 7, "EIST", "Enhanced Intel SpeedStep technology."),
    flag(0x1, 0, ECX, 8, "TM2", "Thermal Monitor 2."),
    flag(0x1, 0, ECX, 9, "SSSE3", "Supplemental Streaming SIMD Extensions 3 (SSSE3)."),
    flag(0x1, 0, ECX, 10, "CNXT_ID", "L1 Context ID."),
    flag(0x1, 0, ECX, 12, "FMA", "Fused multiply-add extensions using YMM state (FMA3)."),
    flag(0x1, 0, ECX, 13, "CX16", "CMPXCHG16B instruction."),
    flag(0x1, 0, ECX, 14, "xTPR", "xTPR Update Control."),
    flag(0x1, 0, ECX, 15, "PDCM", "Perfmon and Debug Capability (IA32_PERF_CAPABILITIES MSR)."),
    flag(0x1, 0, ECX, 17, "PCID", "Process-context identifiers."),
    flag(0x1, 0, ECX, 18, "DCA", "Direct Cache Access: prefetch data from a memory mapped device."),
    flag(0x1, 0, ECX, 19, "SSE41", "Streaming SIMD Extensions 4.1 (SSE4.1)."),
    flag(0x1, 0, ECX, 20, "SSE42", "Streaming SIMD Extensions 4.2 (SSE4.2)."),
    flag(0x1, 0, ECX, 21, "x2APIC", "x2APIC feature."),
    flag(0x1, 0, ECX, 22, "MOVBE", "MOVBE instruction."),
    flag(0x1, 0, ECX, 23, "POPCNT", "POPCNT instruction."),
    flag(0x1, 0, ECX, 24, "TSC_DEADLINE",
         "Local APIC timer supports one-shot operation using a TSC deadline value."),
    flag(0x1, 0, ECX, 25, "AES", "AES instruction set (AESNI)."),
    flag(0x1, 0, ECX, 26, "XSAVE", "XSAVE (and related) instructions are supported by hardware."),
    flag(0x1, 0, ECX, 27, "OSXSAVE", "XSAVE (and related) instructions are enabled."),
    flag(0x1, 0, ECX, 28, "AVX", "Advanced Vector Extensions (AVX)."),
    flag(0x1, 0, ECX, 29, "F16C", "16-bit floating-point conversion instructions (F16C)."),
    flag(0x1, 0, ECX, 30, "RDRAND", "RDRAND instruction."),
    flag(0x1, 0, EDX, 0, "FPU", "Floating Point Unit On-Chip."),
    flag(0x1, 0, EDX, 1, "VME", "Virtual 8086 Mode Enhancements."),
    flag(0x1, 0, EDX, 2, "DE", "Debugging Extensions."),
    flag(0x1, 0, EDX, 3, "PSE", "Page Size Extension."),
    flag(0x1, 0, EDX, 4, "TSC", "Time Stamp Counter."),
    flag(0x1, 0, EDX, 5, "MSR", "Model Specific Registers RDMSR and WRMSR Instructions."),
    flag(0x1, 0, EDX, 6, "PAE", "Physical Address Extension."),
    flag(0x1, 0, EDX, 7, "MCE", "Machine Check Exception."),
    flag(0x1, 0, EDX, 8, "CX8", "CMPXCHG8B Instruction."),
    flag(0x1, 0, EDX, 9, "APIC", "APIC(Advanced Programmable Interrupt Controller) On-Chip."),
    flag(0x1, 0, EDX, 11, "SEP", "SYSENTER and SYSEXIT Instructions."),
    flag(0x1, 0, EDX, 12, "MTRR", "Memory Type Range Registers."),
    flag(0x1, 0, EDX, 13, "PGE", "Page Global Bit."),
    flag(0x1, 0, EDX, 14, "MCA", "Machine Check Architecture."),
    flag(0x1, 0, EDX, 15, "CMOV", "Conditional Move Instructions."),
    flag(0x1, 0, EDX, 16, "PAT", "Page Attribute Table."),
    flag(0x1, 0, EDX, 17, "PSE36", "36-Bit Page Size Extension."),
    flag(0x1, 0, EDX, 18, "PSN", "Processor Serial Number."),
    flag(0x1, 0, EDX, 19, "CLFSH", "CLFLUSH Instruction."),
    flag(0x1, 0, EDX, 21, "DS", "Debug Store."),
    flag(0x1, 0, EDX, 22, "ACPI", "Thermal Monitor and Software Controlled Clock Facilities."),
    flag(0x1, 0, EDX, 23, "MMX", "Intel MMX Technology."),
    flag(0x1, 0, EDX, 24, "FXSR", "FXSAVE and FXRSTOR Instructions."),
    flag(0x1, 0, EDX, 25, "SSE", "Streaming SIMD Extensions (SSE)."),
    flag(0x1, 0, EDX, 26, "SSE2", "Streaming SIMD Extensions 2 (SSE2)."),
    flag(0x1, 0, EDX, 27, "SS", "Self Snoop."),
    flag(0x1, 0, EDX, 28, "HTT", "Max APIC IDs reserved field is Valid."),
    flag(0x1, 0, EDX, 29, "TM", "Thermal Monitor."),
    flag(0x1, 0, EDX, 31, "PBE", "Pending Break Enable."),

    // Leaf 0x4: deterministic cache parameters of the first cache (sub-leaf 0).
    bits(0x4, 0, EAX, 4, 0, "Cache_Type", CacheTypeText),
    bits(0x4, 0, EAX, 7, 5, "Cache_Level", CacheLevelText),
    flag(0x4, 0, EAX, 8, "CACHE_SI", SelfInitializingText),
    flag(0x4, 0, EAX, 9, "CACHE_FA", FullyAssociativeText),
    bits(0x4, 0, EAX, 25, 14, "MaxApicIdShare",
         "Maximum number of addressable IDs for logical processors sharing this cache (plus 1 encoding)."),
    bits(0x4, 0, EAX, 31, 26, "MaxApicIdCore",
         "Maximum number of addressable IDs for processor cores in the physical package (plus 1 encoding)."),
    bits(0x4, 0, EBX, 11, 0, "Cache_LineSize", "System Coherency Line Size (plus 1 encoding)."),
    bits(0x4, 0, EBX, 21, 12, "Cache_Partitions", "Physical Line partitions (plus 1 encoding)."),
    bits(0x4, 0, EBX, 31, 22, "Cache_Ways", "Ways of Associativity (plus 1 encoding)."),
    bits(0x4, 0, ECX, 31, 0, "Cache_Sets", "Number of Sets (plus 1 encoding)."),
    flag(0x4, 0, EDX, 0, "CACHE_INVD",
         "WBINVD/INVD is not guaranteed to act on lower level caches of other threads if 1."),
    flag(0x4, 0, EDX, 1, "CACHE_INCLUSIVENESS", "Cache is inclusive of lower cache levels if 1."),
    flag(0x4, 0, EDX, 2, "CACHE_COMPLEXINDEX",
         "Complex function is used to index the cache if 1 (direct mapped if 0)."),

    // Leaf 0x5: MONITOR/MWAIT.
    bits(0x5, 0, EAX, 15, 0, "MonLineSizeMin", "Smallest monitor-line size in bytes."),
    bits(0x5, 0, EBX, 15, 0, "MonLineSizeMax", "Largest monitor-line size in bytes."),
    flag(0x5, 0, ECX, 0, "EMX", "Enumeration of MONITOR/MWAIT extensions is supported."),
    flag(0x5, 0, ECX, 1, "IBE",
         "Interrupts as break-event for MWAIT, even when interrupts are disabled."),
    bits(0x5, 0, EDX, 3, 0, "MWAIT_Number_C0", "Number of C0 sub C-states supported using MWAIT."),
    bits(0x5, 0, EDX, 7, 4, "MWAIT_Number_C1", "Number of C1 sub C-states supported using MWAIT."),
    bits(0x5, 0, EDX, 11, 8, "MWAIT_Number_C2", "Number of C2 sub C-states supported using MWAIT."),
    bits(0x5, 0, EDX, 15, 12, "MWAIT_Number_C3",
         "Number of C3 sub C-states supported using MWAIT."),
    bits(0x5, 0, EDX, 19, 16, "MWAIT_Number_C4",
         "Number of C4 sub C-states supported using MWAIT."),

    // Leaf 0x6: thermal and power management.
    flag(0x6, 0, EAX, 0, "DTS", "Digital temperature sensor."),
    flag(0x6, 0, EAX, 1, "TURBO_BOOST", "Intel Turbo Boost Technology."),
    flag(0x6, 0, EAX, 2, "ARAT", "APIC timer always running (ARAT), also in deep C-states."),
    flag(0x6, 0, EAX, 4, "PLN", "Power limit notification controls."),
    flag(0x6, 0, EAX, 5, "ECMD", "Clock modulation duty cycle extension."),
    flag(0x6, 0, EAX, 6, "PTM", "Package thermal management."),
    bits(0x6, 0, EBX, 3, 0, "DTS_ITs",
         "Number of interrupt thresholds in the digital thermal sensor."),
    flag(0x6, 0, ECX, 0, "PERF",
         "Hardware coordination feedback capability (IA32_MPERF and IA32_APERF MSRs)."),
    flag(0x6, 0, ECX, 1, "ACNT2", "ACNT2 capability."),
    flag(0x6, 0, ECX, 3, "ENERGY_PERF_BIAS",
         "Performance-energy bias preference (IA32_ENERGY_PERF_BIAS MSR)."),

    // Leaf 0x7: structured extended feature flags.
    bits(0x7, 0, EAX, 31, 0, "Max07Subleaf", "Reports the maximum supported leaf 7 sub-leaf."),
    flag(0x7, 0, EBX, 0, "FSGSBASE", "RDFSBASE/RDGSBASE/WRFSBASE/WRGSBASE instructions."),
    flag(0x7, 0, EBX, 1, "TSC_ADJUST", "IA32_TSC_ADJUST MSR is supported if 1."),
    flag(0x7, 0, EBX, 3, "BMI1", "Bit Manipulation Instruction Set 1 (BMI1)."),
    flag(0x7, 0, EBX, 4, "HLE", "Hardware Lock Elision (HLE)."),
    flag(0x7, 0, EBX, 5, "AVX2", "Advanced Vector Extensions 2 (AVX2)."),
    flag(0x7, 0, EBX, 7, "SMEP", "Supervisor-Mode Execution Prevention."),
    flag(0x7, 0, EBX, 8, "BMI2", "Bit Manipulation Instruction Set 2 (BMI2)."),
    flag(0x7, 0, EBX, 9, "ERMS", "Enhanced REP MOVSB/STOSB."),
    flag(0x7, 0, EBX, 10, "INVPCID", "INVPCID instruction."),
    flag(0x7, 0, EBX, 11, "RTM", "Restricted Transactional Memory (RTM)."),
    flag(0x7, 0, EBX, 18, "RDSEED", "RDSEED instruction."),
    flag(0x7, 0, EBX, 19, "ADX", "ADCX and ADOX instructions."),
    flag(0x7, 0, EBX, 20, "SMAP", "Supervisor-Mode Access Prevention."),

    // Leaf 0x9: direct cache access.
    bits(0x9, 0, EAX, 31, 0, "PLATFORM_DCA_CAP",
         "Value of PLATFORM_DCA_CAP MSR Bits [31:0] (Offset 1F8h)."),

    // Leaf 0xA: architectural performance monitoring.
    bits(0xA, 0, EAX, 7, 0, "APM_Version", "Version ID of architectural performance monitoring."),
    bits(0xA, 0, EAX, 15, 8, "APM_Counters",
         "Number of general-purpose performance monitoring counters per logical processor."),
    bits(0xA, 0, EAX, 23, 16, "APM_Bits",
         "Bit width of general-purpose performance monitoring counters."),
    bits(0xA, 0, EAX, 31, 24, "APM_Length",
         "Length of EBX bit vector to enumerate architectural performance monitoring events."),
    flag(0xA, 0, EBX, 0, "APM_CC", "Core cycle event not available if 1."),
    flag(0xA, 0, EBX, 1, "APM_IR", "Instruction retired event not available if 1."),
    flag(0xA, 0, EBX, 2, "APM_RC", "Reference cycles event not available if 1."),
    flag(0xA, 0, EBX, 3, "APM_LLCR", "Last-level cache reference event not available if 1."),
    flag(0xA, 0, EBX, 4, "APM_LLCM", "Last-level cache misses event not available if 1."),
    flag(0xA, 0, EBX, 5, "APM_BIR", "Branch instruction retired event not available if 1."),
    flag(0xA, 0, EBX, 6, "APM_BMR", "Branch mispredict retired event not available if 1."),
    bits(0xA, 0, EDX, 4, 0, "APM_FC_Number", "Number of fixed-function performance counters."),
    bits(0xA, 0, EDX, 12, 5, "APM_FC_Bits", "Bit width of fixed-function performance counters."),

    // Leaf 0xB: extended topology, first level (sub-leaf 0).
    bits(0xB, 0, EAX, 4, 0, "Topology_Bits",
         "Number of bits to shift right on x2APIC ID to get a unique topology ID of the next level type."),
    bits(0xB, 0, EBX, 15, 0, "Topology_Number",
         "Number of factory-configured logical processors at this level."),
    bits(0xB, 0, ECX, 7, 0, "Topology_Level", "Level number. Same value in ECX input."),
    bits(0xB, 0, ECX, 15, 8, "Topology_Type", "Level Type (0=Invalid, 1=Thread, 2=Core)."),
    bits(0xB, 0, EDX, 31, 0, "X2APICID", "x2APIC ID."),

    // Leaf 0xD: processor extended state; sub-leaf 0 the supported components and sizes,
    // sub-leaf 1 the XSAVE extensions, sub-leaves 2 and 62 the AVX and LWP state.
    bits(0xD, 0, EAX, 31, 0, "XFeatureSupportedMaskLo",
         "The lower 32 bits of XCR0(XFEATURE_ENABLED_MASK register)."),
    bits(0xD, 0, EBX, 31, 0, "XFeatureEnabledSizeMax",
         "Size in bytes of XSAVE/XRSTOR area for the currently enabled features in XCR0."),
    bits(0xD, 0, ECX, 31, 0, "XFeatureSupportedSizeMax",
         "Size in bytes of XSAVE/XRSTOR area for all features that the core supports."),
    bits(0xD, 0, EDX, 31, 0, "XFeatureSupportedMaskHi",
         "The upper 32 bits of XCR0(XFEATURE_ENABLED_MASK register)."),
    flag(0xD, 1, EAX, 0, "XSAVEOPT", "XSAVEOPT is available."),
    bits(0xD, 2, EAX, 31, 0, "YmmSaveStateSize", "YMM save state byte size."),
    bits(0xD, 2, EBX, 31, 0, "YmmSaveStateOffset", "YMM save state byte offset."),
    bits(0xD, 62, EAX, 31, 0, "LwpSaveStateSize", "LWP save state byte size."),
    bits(0xD, 62, EBX, 31, 0, "LwpSaveStateOffset", "LWP save state byte offset."),

    // Leaf 0x80000000: the largest extended leaf.
    bits(0x80000000, 0, EAX, 31, 0, "LFuncExt", "Largest extended function."),

    // Leaf 0x80000001: extended feature flags.
    bits(0x80000001, 0, EBX, 15, 0, "BrandId16", "Brand identifier."),
    bits(0x80000001, 0, EBX, 31, 28, "PkgType", "Package type (Family[7:0] >= 10h)."),
    flag(0x80000001, 0, ECX, 0, "LahfSahf", "LAHF and SAHF instruction support in 64-bit mode."),
    flag(0x80000001, 0, ECX, 1, "CmpLegacy", "Core multi-processing legacy mode."),
    flag(0x80000001, 0, ECX, 2, "SVM", "Secure virtual machine."),
    flag(0x80000001, 0, ECX, 3, "ExtApicSpace", "Extended APIC space."),
    flag(0x80000001, 0, ECX, 4, "AltMovCr8", "LOCK MOV CR0 means MOV CR8."),
    flag(0x80000001, 0, ECX, 5, "ABM", "Advanced bit manipulation (LZCNT instruction)."),
    flag(0x80000001, 0, ECX, 6, "SSE4A",
         "EXTRQ, INSERTQ, MOVNTSS, and MOVNTSD instruction support (SSE4A)."),
    flag(0x80000001, 0, ECX, 7, "MisAlignSse", "Misaligned SSE mode."),
    flag(0x80000001, 0, ECX, 8, "3DNowPrefetch", "PREFETCH and PREFETCHW instruction support."),
    flag(0x80000001, 0, ECX, 9, "OSVW", "OS visible workaround."),
    flag(0x80000001, 0, ECX, 10, "IBS", "Instruction based sampling."),
    flag(0x80000001, 0, ECX, 11, "XOP", "Extended operation support (XOP)."),
    flag(0x80000001, 0, ECX, 12, "SKINIT", "SKINIT and STGI instructions."),
    flag(0x80000001, 0, ECX, 13, "WDT", "Watchdog timer support."),
    flag(0x80000001, 0, ECX, 15, "LWP", "Lightweight profiling support."),
    flag(0x80000001, 0, ECX, 16, "FMA4", "Four-operand FMA instruction support (FMA4)."),
    flag(0x80000001, 0, ECX, 19, "BIT_NODEID",
         "Support for MSRC001_100C[NodeId, NodesPerProcessor]."),
    flag(0x80000001, 0, ECX, 21, "TBM", "Trailing bit manipulation instruction support."),
    flag(0x80000001, 0, ECX, 22, "TopologyExtensions",
         "Topology extensions support (CPUID 8000_001D and 8000_001E)."),
    flag(0x80000001, 0, EDX, 11, "SYSCALL", "SYSCALL and SYSRET instructions."),
    flag(0x80000001, 0, EDX, 20, "XD", "Execute Disable Bit (no-execute page protection)."),
    flag(0x80000001, 0, EDX, 22, "MmxExt", "AMD extensions to MMX instructions."),
    flag(0x80000001, 0, EDX, 25, "FFXSR", "FXSAVE and FXRSTOR instruction optimizations."),
    flag(0x80000001, 0, EDX, 26, "Page1GB", "1-GB large page support."),
    flag(0x80000001, 0, EDX, 27, "RDTSCP", "RDTSCP instruction."),
    flag(0x80000001, 0, EDX, 29, "LM", "64-bit long mode.(x86-64)"),
    flag(0x80000001, 0, EDX, 30, "3DNowExt", "AMD extensions to 3DNow! instructions."),
    flag(0x80000001, 0, EDX, 31, "3DNow", "3DNow! instructions."),

    // Leaf 0x80000005: L1 caches and TLBs.
    bits(0x80000005, 0, EAX, 7, 0, "L1ITlb2and4MSize",
         "Instruction TLB number of entries for 2-MB and 4-MB pages."),
    bits(0x80000005, 0, EAX, 15, 8, "L1ITlb2and4MAssoc",
         "Instruction TLB associativity for 2-MB and 4-MB pages."),
    bits(0x80000005, 0, EAX, 23, 16, "L1DTlb2and4MSize",
         "Data TLB number of entries for 2-MB and 4-MB pages."),
    bits(0x80000005, 0, EAX, 31, 24, "L1DTlb2and4MAssoc",
         "Data TLB associativity for 2-MB and 4-MB pages."),
    bits(0x80000005, 0, EBX, 7, 0, "L1ITlb4KSize",
         "Instruction TLB number of entries for 4 KB pages."),
    bits(0x80000005, 0, EBX, 15, 8, "L1ITlb4KAssoc",
         "Instruction TLB associativity for 4 KB pages."),
    bits(0x80000005, 0, EBX, 23, 16, "L1DTlb4KSize", "Data TLB number of entries for 4 KB pages."),
    bits(0x80000005, 0, EBX, 31, 24, "L1DTlb4KAssoc", "Data TLB associativity for 4 KB pages."),
    bits(0x80000005, 0, ECX, 7, 0, "L1DcLineSize", "L1 data cache line size in bytes."),
    bits(0x80000005, 0, ECX, 15, 8, "L1DcLinesPerTag", "L1 data cache lines per tag."),
    bits(0x80000005, 0, ECX, 23, 16, "L1DcAssoc", "L1 data cache associativity."),
    bits(0x80000005, 0, ECX, 31, 24, "L1DcSize", "L1 data cache size in KB."),
    bits(0x80000005, 0, EDX, 7, 0, "L1IcLineSize", "L1 instruction cache line size in bytes"),
    bits(0x80000005, 0, EDX, 15, 8, "L1IcLinesPerTag", "L1 instruction cache lines per tag."),
    bits(0x80000005, 0, EDX, 23, 16, "L1IcAssoc", "L1 instruction cache associativity."),
    bits(0x80000005, 0, EDX, 31, 24, "L1IcSize", "L1 instruction cache size KB."),

    // Leaf 0x80000006: L2 and L3 caches and L2 TLBs.
    bits(0x80000006, 0, EAX, 11, 0, "L2ITlb2and4MSize",
         "L2 instruction TLB number of entries for 2-MB and 4-MB pages."),
    bits(0x80000006, 0, EAX, 15, 12, "L2ITlb2and4MAssoc",
         "L2 instruction TLB associativity for 2-MB and 4-MB pages."),
    bits(0x80000006, 0, EAX, 27, 16, "L2DTlb2and4MSize",
         "L2 data TLB number of entries for 2-MB and 4-MB pages."),
    bits(0x80000006, 0, EAX, 31, 28, "L2DTlb2and4MAssoc",
         "L2 data TLB associativity for 2-MB and 4-MB pages."),
    bits(0x80000006, 0, EBX, 11, 0, "L2ITlb4KSize",
         "L2 instruction TLB number of entries for 4 KB pages."),
    bits(0x80000006, 0, EBX, 15, 12, "L2ITlb4KAssoc",
         "L2 instruction TLB associativity for 4 KB pages."),
    bits(0x80000006, 0, EBX, 27, 16, "L2DTlb4KSize",
         "L2 data TLB number of entries for 4 KB pages."),
    bits(0x80000006, 0, EBX, 31, 28, "L2DTlb4KAssoc", "L2 data TLB associativity for 4 KB pages."),
    bits(0x80000006, 0, ECX, 7, 0, "L2LineSize", "L2 cache line size in bytes."),
    bits(0x80000006, 0, ECX, 11, 8, "L2LinesPerTag", "L2 cache lines per tag."),
    bits(0x80000006, 0, ECX, 15, 12, "L2Assoc", "L2 cache associativity."),
    bits(0x80000006, 0, ECX, 31, 16, "L2Size", "L2 cache size in KB."),
    bits(0x80000006, 0, EDX, 7, 0, "L3LineSize", "L3 cache line size in bytes."),
    bits(0x80000006, 0, EDX, 11, 8, "L3LinesPerTag", "L3 cache lines per tag."),
    bits(0x80000006, 0, EDX, 15, 12, "L3Assoc", "L3 cache associativity."),
    bits(0x80000006, 0, EDX, 31, 18, "L3Size", "L3 cache size."),

    // Leaf 0x80000007: advanced power management.
    flag(0x80000007, 0, EDX, 0, "TS", "Temperature sensor."),
    flag(0x80000007, 0, EDX, 1, "FID", "Frequency ID control."),
    flag(0x80000007, 0, EDX, 2, "VID", "Voltage ID control."),
    flag(0x80000007, 0, EDX, 3, "TTP", "THERMTRIP."),
    flag(0x80000007, 0, EDX, 4, "HTC", "TM: Hardware thermal control (HTC)."),
    flag(0x80000007, 0, EDX, 6, "100MHzSteps", "100 MHz multiplier control."),
    flag(0x80000007, 0, EDX, 7, "HwPstate", "Hardware P-state control."),
    flag(0x80000007, 0, EDX, 8, "TscInvariant",
         "TSC rate is invariant across all P-states, C-states and stop grant transitions."),
    flag(0x80000007, 0, EDX, 9, "CPB", "Core performance boost."),
    flag(0x80000007, 0, EDX, 10, "EffFreqRO", "Read-only effective frequency interface."),

    // Leaf 0x80000008: address sizes and core count.
    bits(0x80000008, 0, EAX, 7, 0, "PhysAddrSize", "Maximum physical byte address size in bits."),
    bits(0x80000008, 0, EAX, 15, 8, "LinAddrSize", "Maximum linear byte address size in bits."),
    bits(0x80000008, 0, EAX, 23, 16, "GuestPhysAddrSize",
         "Maximum guest physical byte address size in bits (0 means the same as PhysAddrSize)."),
    bits(0x80000008, 0, ECX, 7, 0, "NC", "number of physical cores - 1."),
    bits(0x80000008, 0, ECX, 15, 12, "ApicIdCoreIdSize",
         "APIC ID size. The number of bits in the initial APIC20[ApicId] value that indicate core ID within a processor."),

    // Leaf 0x8000000A: secure virtual machine.
    bits(0x8000000A, 0, EAX, 7, 0, "SvmRev", "SVM revision number."),
    bits(0x8000000A, 0, EBX, 31, 0, "NASID",
         "Number of available address space identifiers (ASID)."),
    flag(0x8000000A, 0, EDX, 0, "NP", "Nested paging."),
    flag(0x8000000A, 0, EDX, 1, "LbrVirt", "LBR virtualization."),
    flag(0x8000000A, 0, EDX, 2, "SVML", "SVM lock."),
    flag(0x8000000A, 0, EDX, 3, "NRIPS",
         "NRIP save: next sequential instruction pointer saved on #VMEXIT."),
    flag(0x8000000A, 0, EDX, 4, "TscRateMsr", "MSR based TSC rate control."),
    flag(0x8000000A, 0, EDX, 5, "VmcbClean", "VMCB clean bits."),
    flag(0x8000000A, 0, EDX, 6, "FlushByAsid", "Flush by ASID."),
    flag(0x8000000A, 0, EDX, 7, "DecodeAssists", "Decode assists."),
    flag(0x8000000A, 0, EDX, 10, "PauseFilter", "Pause intercept filter."),
    flag(0x8000000A, 0, EDX, 12, "PauseFilterThreshold", "PAUSE filter threshold."),

    // Leaf 0x80000019: TLBs for 1 GB pages.
    bits(0x80000019, 0, EAX, 11, 0, "L1ITlb1GSize",
         "L1 instruction TLB number of entries for 1 GB pages."),
    bits(0x80000019, 0, EAX, 15, 12, "L1ITlb1GAssoc",
         "L1 instruction TLB associativity for 1 GB pages."),
    bits(0x80000019, 0, EAX, 27, 16, "L1DTlb1GSize",
         "L1 data TLB number of entries for 1 GB pages."),
    bits(0x80000019, 0, EAX, 31, 28, "L1DTlb1GAssoc", "L1 data TLB associativity for 1 GB pages."),
    bits(0x80000019, 0, EBX, 11, 0, "L2ITlb1GSize",
         "L2 instruction TLB number of entries for 1 GB pages."),
    bits(0x80000019, 0, EBX, 15, 12, "L2ITlb1GAssoc",
         "L2 instruction TLB associativity for 1 GB pages."),
    bits(0x80000019, 0, EBX, 27, 16, "L2DTlb1GSize",
         "L2 data TLB number of entries for 1 GB pages."),
    bits(0x80000019, 0, EBX, 31, 28, "L2DTlb1GAssoc", "L2 data TLB associativity for 1 GB pages."),

    // Leaf 0x8000001A: performance optimisation identifiers.
    flag(0x8000001A, 0, EAX, 0, "FP128",
         "128-bit SSE (multimedia) instructions are executed at full width."),
    flag(0x8000001A, 0, EAX, 1, "MOVU", "MOVU SSE instructions are more efficient than MOVL/MOVH."),

    // Leaf 0x8000001B: instruction based sampling.
    flag(0x8000001B, 0, EAX, 0, "IBSFFV", "IBS feature flags valid."),
    flag(0x8000001B, 0, EAX, 1, "FetchSam", "IBS fetch sampling supported."),
    flag(0x8000001B, 0, EAX, 2, "OpSam", "IBS execution sampling supported."),
    flag(0x8000001B, 0, EAX, 3, "RdWrOpCnt", "Read write of op counter supported."),
    flag(0x8000001B, 0, EAX, 4, "OpCnt", "Op counting mode supported."),
    flag(0x8000001B, 0, EAX, 5, "BrnTrgt", "Branch target address reporting supported."),
    flag(0x8000001B, 0, EAX, 6, "OpCntExt", "IbsOpCurCnt and IbsOpMaxCnt extend by 7 bits."),
    flag(0x8000001B, 0, EAX, 7, "RipInvalidChk", "Invalid RIP indication supported."),

    // Leaf 0x8000001C: lightweight profiling; EAX what is available, EDX what is supported.
    flag(0x8000001C, 0, EAX, 0, "LwpAvail", "LWP available."),
    flag(0x8000001C, 0, EAX, 1, "LwpVAL", "LWPVAL instruction available."),
    flag(0x8000001C, 0, EAX, 2, "LwpIRE", "Instructions retired event available."),
    flag(0x8000001C, 0, EAX, 3, "LwpBRE", "Branch retired event available."),
    flag(0x8000001C, 0, EAX, 4, "LwpDME", "DC miss event available."),
    flag(0x8000001C, 0, EAX, 5, "LwpCNH", "Core clocks not halted event available."),
    flag(0x8000001C, 0, EAX, 6, "LwpRNH", "Core reference clocks not halted event available."),
    flag(0x8000001C, 0, EAX, 31, "LwpInt", "Interrupt on threshold overflow available."),
    bits(0x8000001C, 0, EBX, 7, 0, "LwpCbSize", "Control block size in quadwords."),
    bits(0x8000001C, 0, EBX, 15, 8, "LwpEventSize", "Event record size in bytes."),
    bits(0x8000001C, 0, EBX, 23, 16, "LwpMaxEvents", "Maximum EventId supported."),
    bits(0x8000001C, 0, EBX, 31, 24, "LwpEventOffset",
         "Offset in bytes from the start of the LWPCB to the EventInterval1 field."),
    bits(0x8000001C, 0, ECX, 4, 0, "LwpLatencyMax", "Latency counter bit size."),
    flag(0x8000001C, 0, ECX, 5, "LwpDataAddress", "Data cache miss address valid."),
    bits(0x8000001C, 0, ECX, 8, 6, "LwpLatencyRnd", "Amount by which cache latency is rounded."),
    bits(0x8000001C, 0, ECX, 15, 9, "LwpVersion", "Version of LWP implementation."),
    bits(0x8000001C, 0, ECX, 23, 16, "LwpMinBufferSize",
         "event ring buffer size. Minimum size of the LWP event ring buffer, in units of 32 event records."),
    flag(0x8000001C, 0, ECX, 28, "LwpBranchPrediction", "Branch prediction filtering supported."),
    flag(0x8000001C, 0, ECX, 29, "LwpIpFiltering", "IP filtering supported."),
    flag(0x8000001C, 0, ECX, 30, "LwpCacheLevels", "Cache level filtering supported."),
    flag(0x8000001C, 0, ECX, 31, "LwpCacheLatency", "Cache latency filtering supported."),
    flag(0x8000001C, 0, EDX, 0, "D_LwpAvail", "lightweight profiling supported."),
    flag(0x8000001C, 0, EDX, 1, "D_LwpVAL", "LWPVAL instruction supported."),
    flag(0x8000001C, 0, EDX, 2, "D_LwpIRE", "Instructions retired event supported."),
    flag(0x8000001C, 0, EDX, 3, "D_LwpBRE", "Branch retired event supported."),
    flag(0x8000001C, 0, EDX, 4, "D_LwpDME", "DC miss event supported."),
    flag(0x8000001C, 0, EDX, 5, "D_LwpCNH", "Core clocks not halted event supported."),
    flag(0x8000001C, 0, EDX, 6, "D_LwpRNH", "Core reference clocks not halted event supported."),
    flag(0x8000001C, 0, EDX, 31, "D_LwpInt", "Interrupt on threshold overflow supported."),

    // Leaf 0x8000001D: cache topology of the first cache (sub-leaf 0).
    bits(0x8000001D, 0, EAX, 4, 0, "CacheType", CacheTypeText),
    bits(0x8000001D, 0, EAX, 7, 5, "CacheLevel", CacheLevelText),
    flag(0x8000001D, 0, EAX, 8, "SelfInitialization", SelfInitializingText),
    flag(0x8000001D, 0, EAX, 9, "FullyAssociative", FullyAssociativeText),
    bits(0x8000001D, 0, EAX, 25, 14, "NumSharingCache",
         "Number of cores sharing cache. The number of cores sharing this cache is NumSharingCache+1."),
    bits(0x8000001D, 0, EBX, 11, 0, "CacheLineSize", "Cache line size in bytes (plus 1 encoding)."),
    bits(0x8000001D, 0, EBX, 21, 12, "CachePhysPartitions",
         "Cache physical line partitions (plus 1 encoding)."),
    bits(0x8000001D, 0, EBX, 31, 22, "CacheNumWays", "Cache number of ways (plus 1 encoding)."),
    bits(0x8000001D, 0, ECX, 31, 0, "CacheNumSets", "Cache number of sets (plus 1 encoding)."),
    flag(0x8000001D, 0, EDX, 0, "WBINVD",
         "WBINVD/INVD is not guaranteed to invalidate lower level caches of other cores if 1."),
    flag(0x8000001D, 0, EDX, 1, "CacheInclusive",
         "Cache inclusive: the cache is inclusive of lower cache levels if 1."),

    // Leaf 0x8000001E: extended APIC ID, compute unit and node.
    bits(0x8000001E, 0, EAX, 31, 0, "ExtendedApicId", "Extended APIC ID."),
    bits(0x8000001E, 0, EBX, 7, 0, "ComputeUnitId", "Compute unit ID."),
    bits(0x8000001E, 0, EBX, 9, 8, "CoresPerComputeUnit",
         "cores per compute unit. The number of cores per compute unit is CoresPerComputeUnit+1."),
    bits(0x8000001E, 0, ECX, 7, 0, "NodeId", "Node ID."),
    bits(0x8000001E, 0, ECX, 10, 8, "NodesPerProcessor",
         "Nodes per processor. The number of nodes per processor is NodesPerProcessor+1."),
};

namespace {

// A row left out of the initialiser list would be zero-filled, without texts.
constexpr int rows_given() {
    // Counts the rows whose two text pointers are both set. The array has a fixed size, so one row
    // too few compiles and leaves a last row with null pointers; the count then comes to
    // FieldCount - 1.
    int given = 0;
    for (const FieldDescriptor& row : FieldTable)
        if (row.name != nullptr && row.description != nullptr) ++given;
    return given;
}
// Comes ahead of the other checks because they read through the name and description pointers,
// which cannot be done for a zero-filled row. The number in the message is plain text and has to
// be kept in step with FieldCount by hand.
static_assert(rows_given() == FieldCount, "the catalogue has 296 initialised rows");

// Catalogue order: leaf (unsigned, so standard before extended), sub-leaf,
// register, lowest bit. The code itself does not sort that way, as it holds
// the width above the lowest bit.
constexpr unsigned long long order_key(FieldCode code) {
    // Packs the four sort criteria into one number, the most important highest: the lowest bit
    // takes bits 0 to 4, the register 5 and 6, the sub-leaf 7 to 14, and the leaf starts at 15. A
    // sub-leaf above 255 would run into the leaf. The widening comes before the shift because a
    // leaf such as 0x80000001 needs 47 bits once shifted.
    return (static_cast<unsigned long long>(field_leaf(code)) << 15) |
           (field_subleaf(code) << 7) | (field_register(code) << 5) | field_low_bit(code);
}
// The leaf, sub-leaf and register of a code: rows with equal keys share a register.
constexpr std::uint32_t register_key(FieldCode code) { return code & 0xFFFFFC00u; }
// The first bit above the field, so the end is exclusive: bits 7 to 4 give 4 + 4 = 8. Two fields
// may therefore touch, with the end of one equal to the lowest bit of the next.
constexpr std::uint32_t field_end(FieldCode code) { return field_low_bit(code) + field_width(code); }

// Comparing neighbours is enough, since a list in which each key is below the next is sorted
// throughout. From leaf 0xD, sub-leaf 0, to its sub-leaf 1 the key grows by 128 for the sub-leaf,
// which outweighs any register number, at most 3 * 32 = 96.
constexpr bool rows_in_order() {
    // Equal keys fail as well as falling ones, so two fields of one register cannot begin at the
    // same bit, even with different widths. Starting at 1 gives the first comparison a row before
    // it.
    for (int i = 1; i < FieldCount; ++i)
        if (order_key(FieldTable[i - 1].code) >= order_key(FieldTable[i].code)) return false;
    return true;
}

// Given the order, a field overlaps another of its register exactly when it
// reaches into the next row of that register.
constexpr bool fields_disjoint() {
    // Relies on rows_in_order(): only when the rows of a register stand together and ascend by
    // lowest bit can looking at one neighbour stand for looking at all of them.
    for (int i = 1; i < FieldCount; ++i) {
        // Stepping ends at 4 and BaseModel begins at 4, so 4 > 4 is false and the pair passes; a
        // BaseModel beginning at 3 would fail. A gap passes too, as between L3Assoc, which ends at
        // 16, and L3Size, which begins at 18. Where the register changes the pair is skipped,
        // because a field that ends at 32 followed by one at bit 0 of the next register is no
        // overlap.
        const FieldCode prev = FieldTable[i - 1].code, cur = FieldTable[i].code;
        if (register_key(prev) == register_key(cur) && field_end(prev) > field_low_bit(cur))
            return false;
    }
    return true;
}

// Covers what fields_disjoint() cannot see: the last field of a register has no later neighbour
// there to run into, so its upper end needs a limit of its own.
constexpr bool fields_inside_registers() {
    // An end of exactly 32 is allowed and common: a full register gives 0 + 32 and a flag at bit
    // 31 gives 31 + 1. A field five bits wide starting at bit 28 would give 33 and stop the build.
    for (const FieldDescriptor& row : FieldTable)
        if (field_end(row.code) > 32) return false;
    return true;
}

// Compares whole codes rather than order keys, so the result does not depend on the rows being
// sorted or on how order_key() packs its parts.
constexpr bool codes_unique() {
    // Starting j just after i meets each pair once and never compares a row with itself; for 296
    // rows that is 296 * 295 / 2 = 43660 comparisons.
    for (int i = 0; i < FieldCount; ++i)
        for (int j = i + 1; j < FieldCount; ++j)
            if (FieldTable[i].code == FieldTable[j].code) return false;
    return true;
}

// Written out because std::tolower cannot be used in a constant expression and depends on the
// locale. Only A to Z change: 'X' becomes 'x', while digits and the underscore come back as they
// are. The sum is an int, hence the cast back to char.
constexpr char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Walks both texts while they agree. Testing only a for its end is enough: if b ends first, its
// terminator differs from the current character of a and the loop stops before either pointer
// passes its end.
constexpr bool same_ignoring_case(const char* a, const char* b) {
    while (*a != '\0' && lower(*a) == lower(*b)) ++a, ++b;
    // Equal here only if both texts ended together. For FMA and FMA4 the loop stops at the end of
    // the first, and the terminator against '4' gives false; for SSE41 and SSE42 it stops at '1'
    // against '2'.
    return lower(*a) == lower(*b);
}

// The same walk with case kept, for code_of_row(), where a name has to be spelled exactly as in
// its row.
constexpr bool same_text(const char* a, const char* b) {
    while (*a != '\0' && *a == *b) ++a, ++b;
    // As above, a text that is only the beginning of the other does not count as equal: AVX
    // against AVX2 leaves the terminator facing '2'.
    return *a == *b;
}

// Rows first..last-1 against every later row. The check is split in two
// calls of about the same number of pairs, each well inside the compilers'
// default evaluation limits.
constexpr bool names_unique_ignoring_case(int first, int last) {
    // Only the outer index is limited by last; the inner one always runs to the end of the table.
    // A call for the first rows therefore also compares them with the rows that the other call
    // starts from, and no pair is lost at the split.
    for (int i = first; i < last; ++i)
        for (int j = i + 1; j < FieldCount; ++j)
            if (same_ignoring_case(FieldTable[i].name, FieldTable[j].name)) return false;
    return true;
}
// Early rows have more rows after them, so the even split lies well below the middle. Rows 0 to 89
// make 22545 pairs and rows 90 to 295 make 21115, together the 43660 pairs of the whole table. If
// the table grows much, this number should move with it to keep the halves alike.
constexpr int NameCheckSplit = 90;

// A digit may also come first, as in 3DNow and 100MHzSteps, so a row's name is not always a valid
// C++ identifier. Spaces, hyphens and dots are refused.
constexpr bool is_name_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Reads the names through their pointers, so it needs every row to be initialised, as rows_given()
// establishes.
constexpr bool names_well_formed() {
    for (const FieldDescriptor& row : FieldTable) {
        // Needs its own test, because the loop over the characters finds nothing wrong with an
        // empty name.
        if (row.name[0] == '\0') return false;
        for (const char* c = row.name; *c != '\0'; ++c)
            if (!is_name_char(*c)) return false;
    }
    return true;
}

// One line each, printed as it stands.
constexpr bool descriptions_one_line() {
    // Checks each description for the characters that would break a line or shift a column where
    // it is printed. Other punctuation passes, such as the brackets and colons in the APIC ID
    // texts.
    for (const FieldDescriptor& row : FieldTable) {
        // An empty description has no characters for the loop to object to, so it is refused here.
        // A missing one, with a null pointer, is the business of rows_given().
        if (row.description[0] == '\0') return false;
        for (const char* c = row.description; *c != '\0'; ++c)
            if (*c == '\t' || *c == '\n' || *c == '\r') return false;
    }
    return true;
}

// Both bits() and flag() write 0 here, so this only matters for a row that is written out without
// them.
constexpr bool reserved_words_zero() {
    for (const FieldDescriptor& row : FieldTable)
        if (row.reserved != 0) return false;
    return true;
}

// Returned by code_of_row() when no row has the name, so that a failed lookup is still an ordinary
// value to compare and ends in a failed assertion.
constexpr FieldCode NoSuchRow = 0xFFFFFFFFu;

// Finds a row by its exact name so that the assertions below can compare its code with a named
// constant. It is a plain search from the first row, which costs nothing at run time because those
// assertions are evaluated by the compiler.
constexpr FieldCode code_of_row(const char* name) {
    // The first match is the only one, since names are checked to be unique even when case is
    // ignored.
    for (const FieldDescriptor& row : FieldTable)
        if (same_text(row.name, name)) return row.code;
    // Reached for a misspelt or renamed row: looking up "Avx" would end here, because the search
    // respects case.
    return NoSuchRow;
}

// fields_disjoint() gives a meaningful answer only together with this one. A new row in the wrong
// place fails here, whatever its bits are.
static_assert(rows_in_order(), "rows ascend by leaf, sub-leaf, register and lowest bit");
static_assert(fields_inside_registers(), "every field lies inside its register");
// Together with the order and the limit of 32, this means that each bit of a register belongs to
// at most one row.
static_assert(fields_disjoint(), "fields of one register never overlap");
static_assert(codes_unique(), "no two rows share a code");
// First half of the pairs: each of the rows before the split against everything after it.
static_assert(names_unique_ignoring_case(0, NameCheckSplit), "names are unique ignoring case");
// Second half. Using the same constant as the end of one range and the start of the other leaves
// no row out and checks none twice.
static_assert(names_unique_ignoring_case(NameCheckSplit, FieldCount),
              "names are unique ignoring case");
static_assert(names_well_formed(), "names are letters, digits and underscores");
static_assert(descriptions_one_line(), "descriptions are one line without tabs");
static_assert(reserved_words_zero(), "the reserved word is 0");

// The codes used by value are the rows of the same names.
static_assert(code_of_row("LFuncStd") == code::LFuncStd);
// Each of these lines ties a constant to its row through the name. Moving the row to another bit,
// or renaming it, without doing the same to the constant stops the build here rather than letting
// the two read different bits.
static_assert(code_of_row("LFuncExt") == code::LFuncExt);
static_assert(code_of_row("PCLMULQDQ") == code::PCLMULQDQ);
static_assert(code_of_row("FMA") == code::FMA);
static_assert(code_of_row("AES") == code::AES);
// The name picks one of two neighbouring rows with similar texts: XSAVE is ECX bit 26 and OSXSAVE
// is bit 27 of leaf 0x1, and this line holds the constant to bit 27.
static_assert(code_of_row("OSXSAVE") == code::OSXSAVE);
static_assert(code_of_row("AVX") == code::AVX);
static_assert(code_of_row("F16C") == code::F16C);
// Differs from the AVX line above in leaf and register as well as bit: AVX is leaf 0x1, ECX bit
// 28, and AVX2 is leaf 0x7, EBX bit 5.
static_assert(code_of_row("AVX2") == code::AVX2);
// The only multi-bit field here apart from the two largest-leaf rows, so the width in its code is
// held as well: all 32 bits of EAX in leaf 0xD, sub-leaf 0.
static_assert(code_of_row("XFeatureSupportedMaskLo") == code::XFeatureSupportedMaskLo);
static_assert(code_of_row("SSE4A") == code::SSE4A);
static_assert(code_of_row("XOP") == code::XOP);
// A constant that gains a use by value deserves a line of its own here, since nothing else in
// these checks compares the constants with the table.
static_assert(code_of_row("FMA4") == code::FMA4);

// Stands in for std::strlen, which standard C++ does not allow in a constant expression. The
// terminator is not counted, and the text must not be null, which rows_given() has ruled out for
// the table.
constexpr std::size_t text_length(const char* text) {
    std::size_t n = 0;
    while (text[n] != '\0') ++n;
    return n;
}

// Has to hold before measure_rows() may shorten the lengths to one byte. Without it a description
// of 256 characters would be stored with length 0, and one of 260 with length 4. The limit counts
// characters of storage, so 255 is the longest text that passes.
constexpr bool texts_measurable() {
    for (const FieldDescriptor& row : FieldTable)
        if (text_length(row.name) > 0xFF || text_length(row.description) > 0xFF) return false;
    return true;
}
static_assert(texts_measurable(), "a name's and a description's length fit in a byte");

// Measures each text once in the compiler, so that code needing a length can look it up instead of
// scanning for the terminator.
constexpr std::array<FieldTextLength, FieldCount> measure_rows() {
    std::array<FieldTextLength, FieldCount> lengths{};
    // Entry i describes row i, so inserting or moving a row moves its lengths along with it. The
    // casts are needed because braces refuse to narrow a std::size_t to a byte by themselves. For
    // the first row, LFuncStd, the result is 8 for the name and 26 for the description.
    for (int i = 0; i < FieldCount; ++i)
        lengths[i] = {static_cast<std::uint8_t>(text_length(FieldTable[i].name)),
                      static_cast<std::uint8_t>(text_length(FieldTable[i].description))};
    return lengths;
}

}  // namespace

// Indexed exactly like FieldTable. It is computed from the finished table, so editing a text needs
// no change here, and being constexpr it is complete before any code runs.
constexpr std::array<FieldTextLength, FieldCount> FieldTextLengths = measure_rows();

}  // namespace quorix
