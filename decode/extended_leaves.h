// The extended range, 0x80000000 to 0x80000028, and Centaur's 0xC0000000
// range. AMD defines most of the extended range; Intel defines a few of its
// leaves with fewer fields, so those leaves have a table of each vendor's.
// Centaur's and Zhaoxin's processors answer 0x80000001, 0x80000005 and
// 0x80000006 in AMD's layout (their 0x80000001 bits that Intel's also has
// stand where Intel's stand), 0x80000007 and 0x80000008 in Intel's. A bit no field covers is reserved:
// fields stand only where the vendor's manual defines them.
#ifndef QUORIX_DECODE_EXTENDED_LEAVES_H
#define QUORIX_DECODE_EXTENDED_LEAVES_H

#include "leaf_table.h"
#include "walk_plan.h"

namespace quorix::decode {

// Leaf n of the extended range, and of Centaur's.
constexpr std::uint32_t extended_leaf(std::uint32_t n) { return walk::ExtendedBase + n; }
// The walk in decode_walk.h takes this base only on processors of Centaur's lineage. Its low 16
// bits must stay zero, because range_announced compares the upper half of the base's EAX with it:
// 0xC0000004 announces the range, while 0x00000004 does not, and then only the base's own record
// is kept.
constexpr std::uint32_t CentaurBase = 0xC0000000u;
// A leaf is the base plus its offset, so centaur_leaf(0x4) is 0xC0000004. An n of 0x10000 or more
// would alter the upper half that marks the range.
constexpr std::uint32_t centaur_leaf(std::uint32_t n) { return CentaurBase + n; }

// AMD's four-bit associativity of the L2/L3 caches and TLBs (0x80000006,
// 0x80000019).
inline constexpr const char* AmdAssociativity[] = {
    "disabled", "direct mapped", "2-way", "3-way", "4 to 5-way", "6 to 7-way", "8 to 15-way", "reserved",
    "16 to 31-way", "see leaf 0x8000001D", "32 to 47-way", "48 to 63-way", "64 to 95-way", "96 to 127-way",
    "128 or more ways", "fully associative",
};
// A name's position is the raw field value, so 6 reads "8 to 15-way" and 8 reads "16 to 31-way".
// The count catches a dropped or added name at compile time but not two swapped ones, so the order
// has to be kept by hand. Most codes from 4 up stand for a span of ways, so they give no exact way
// count.
static_assert(sizeof AmdAssociativity / sizeof AmdAssociativity[0] == 16, "a name for each of the 16 values");

// Intel's four-bit associativity of the L2 cache (0x80000006 ECX).
inline constexpr const char* IntelAssociativity[] = {
    "disabled", "direct mapped", "2-way", "reserved", "4-way", "reserved", "8-way", "see leaf 0x4",
    "16-way", "reserved", "32-way", "48-way", "64-way", "96-way", "128-way", "fully associative",
};
// The position is again the raw value, but the meanings part from AMD's: 3 is "reserved" here and
// "3-way" there, 6 is exactly "8-way" here and "8 to 15-way" there, and 7 sends the reader to leaf
// 0x4. The two lists therefore cannot be merged, and each vendor's table must name its own.
static_assert(sizeof IntelAssociativity / sizeof IntelAssociativity[0] == 16, "a name for each of the 16 values");

namespace fields_80000000 {
// The vendor's characters run EBX, EDX, ECX, as in leaf 0, and not in register order: AMD's
// "AuthenticAMD" is "Auth" in EBX, "enti" in EDX and "cAMD" in ECX. EAX is the value the walk
// bounds itself by: 0x80000008 makes it go from 0x80000001 through 0x80000008. This table is
// listed without a speaker, as its layout is shared.
inline constexpr Field registers[] = {
    bits(EAX, 31, 0, "LARGEST_LEAF", "largest leaf of the extended range", Show::Hex),
    text(EBX, "VENDOR_0", "vendor, characters 0-3 (AMD's; Intel's reads as zero)"),
    text(EDX, "VENDOR_1", "vendor, characters 4-7"),
    text(ECX, "VENDOR_2", "vendor, characters 8-11"),
};
}  // namespace fields_80000000

namespace fields_80000001 {
// EAX is split as leaf 1's signature is, and each piece is given raw. The family and model come
// from adding them up: 0x00A20F10 has stepping 0, base model 1, base family 0xF, extended model 2
// and extended family 0xA, which make family 0xF + 0xA = 0x19 and model 0x21. The extended family
// counts only when the base family is 0xF. ExtendedLeafTables uses this same array for Centaur's
// speaker, so an edit here changes the decoding of both.
inline constexpr Field amd[] = {
    bits(EAX, 3, 0, "STEPPING", "stepping"),
    bits(EAX, 7, 4, "BASE_MODEL", "base model"),
    bits(EAX, 11, 8, "BASE_FAMILY", "base family"),
    bits(EAX, 19, 16, "EXT_MODEL", "extended model"),
    bits(EAX, 27, 20, "EXT_FAMILY", "extended family"),
    bits(EBX, 15, 0, "BRAND_ID", "brand identifier", Show::Hex),
    bits(EBX, 31, 28, "PKG_TYPE", "package type (the family's own encoding)"),
    flag(ECX, 0, "LAHF_LM", "LAHF and SAHF in 64-bit mode"),
    flag(ECX, 1, "CMP_LEGACY", "core multiprocessing legacy mode"),
    flag(ECX, 2, "SVM", "secure virtual machine"),
    flag(ECX, 3, "EXTAPIC", "extended APIC register space"),
    flag(ECX, 4, "CR8_LEGACY", "LOCK MOV CR0 means MOV CR8"),
    flag(ECX, 5, "ABM", "LZCNT (advanced bit manipulation)"),
    flag(ECX, 6, "SSE4A", "EXTRQ, INSERTQ, MOVNTSS, MOVNTSD"),
    flag(ECX, 7, "MISALIGNSSE", "misaligned SSE mode"),
    flag(ECX, 8, "3DNOWPREFETCH", "PREFETCH and PREFETCHW"),
    flag(ECX, 9, "OSVW", "OS-visible workaround MSRs"),
    flag(ECX, 10, "IBS", "instruction-based sampling"),
    flag(ECX, 11, "XOP", "extended operation instructions"),
    flag(ECX, 12, "SKINIT", "SKINIT and STGI"),
    flag(ECX, 13, "WDT", "watchdog timer"),
    flag(ECX, 15, "LWP", "lightweight profiling"),
    flag(ECX, 16, "FMA4", "four-operand fused multiply-add"),
    flag(ECX, 17, "TCE", "translation cache extension"),
    flag(ECX, 19, "NODEID_MSR", "node ID MSR C001_100C"),
    flag(ECX, 21, "TBM", "trailing bit manipulation"),
    flag(ECX, 22, "TOPOEXT", "topology extensions: leaves 0x8000001D and 0x8000001E"),
    flag(ECX, 23, "PERFCTR_CORE", "core performance counter extensions"),
    flag(ECX, 24, "PERFCTR_NB", "northbridge performance counter extensions"),
    flag(ECX, 26, "BPEXT", "data breakpoint extension"),
    flag(ECX, 27, "PTSC", "performance time-stamp counter"),
    flag(ECX, 28, "PERFCTR_LLC", "last-level cache performance counter extensions"),
    flag(ECX, 29, "MWAITX", "MONITORX and MWAITX"),
    flag(ECX, 30, "ADDR_MASK_EXT", "instruction breakpoint address mask extension to 32 bits"),
    flag(EDX, 0, "FPU", "x87 floating-point unit"),
    flag(EDX, 1, "VME", "virtual-mode extensions"),
    flag(EDX, 2, "DE", "debugging extensions"),
    flag(EDX, 3, "PSE", "page-size extensions"),
    flag(EDX, 4, "TSC", "time-stamp counter"),
    flag(EDX, 5, "MSR", "RDMSR and WRMSR"),
    flag(EDX, 6, "PAE", "physical-address extensions"),
    flag(EDX, 7, "MCE", "machine-check exception"),
    flag(EDX, 8, "CX8", "CMPXCHG8B"),
    flag(EDX, 9, "APIC", "on-chip APIC"),
    flag(EDX, 11, "SYSCALL", "SYSCALL and SYSRET"),
    flag(EDX, 12, "MTRR", "memory-type range registers"),
    flag(EDX, 13, "PGE", "page global extension"),
    flag(EDX, 14, "MCA", "machine-check architecture"),
    flag(EDX, 15, "CMOV", "conditional moves"),
    flag(EDX, 16, "PAT", "page attribute table"),
    flag(EDX, 17, "PSE36", "36-bit page-size extension"),
    flag(EDX, 20, "NX", "no-execute page protection"),
    flag(EDX, 22, "MMXEXT", "AMD extensions to MMX"),
    flag(EDX, 23, "MMX", "MMX instructions"),
    flag(EDX, 24, "FXSR", "FXSAVE and FXRSTOR"),
    flag(EDX, 25, "FXSR_OPT", "FXSAVE and FXRSTOR optimisations"),
    flag(EDX, 26, "PDPE1GB", "1 GB pages"),
    flag(EDX, 27, "RDTSCP", "RDTSCP"),
    flag(EDX, 29, "LM", "long mode (64-bit)"),
    flag(EDX, 30, "3DNOWEXT", "AMD extensions to 3DNow!"),
    flag(EDX, 31, "3DNOW", "3DNow! instructions"),
};
// Intel's signature is in leaf 1, so EAX and EBX have no fields here. The bits it does define
// stand where AMD's stand and carry the same names, so NX is EDX bit 20 for both vendors; only the
// wording is narrower, as SYSCALL is reported for 64-bit mode. Keep a shared name and its bit
// alike in both arrays.
inline constexpr Field intel[] = {
    flag(ECX, 0, "LAHF_LM", "LAHF and SAHF in 64-bit mode"),
    flag(ECX, 5, "ABM", "LZCNT"),
    flag(ECX, 8, "3DNOWPREFETCH", "PREFETCHW"),
    flag(EDX, 11, "SYSCALL", "SYSCALL and SYSRET in 64-bit mode"),
    flag(EDX, 20, "NX", "execute-disable bit"),
    flag(EDX, 26, "PDPE1GB", "1 GB pages"),
    flag(EDX, 27, "RDTSCP", "RDTSCP and IA32_TSC_AUX"),
    flag(EDX, 29, "LM", "Intel 64 architecture (long mode)"),
};
}  // namespace fields_80000001

// The brand string: 48 characters over three leaves, NUL-terminated.
namespace fields_80000002 {
// Each register holds four characters, the lowest byte first: EAX 0x20444D41 is the bytes 41 4D 44
// 20, or "AMD " with its trailing space. The registers follow each other as EAX, EBX, ECX, EDX,
// unlike the vendor's EBX, EDX, ECX.
inline constexpr Field registers[] = {
    text(EAX, "BRAND_0", "brand, characters 0-3"),
    text(EBX, "BRAND_1", "brand, characters 4-7"),
    text(ECX, "BRAND_2", "brand, characters 8-11"),
    text(EDX, "BRAND_3", "brand, characters 12-15"),
};
}  // namespace fields_80000002
namespace fields_80000003 {
// The field numbers run on from the leaf before, so joining BRAND_0 to BRAND_11 by number gives
// the whole string. A field's first character is four times its number: BRAND_6 starts at 24.
inline constexpr Field registers[] = {
    text(EAX, "BRAND_4", "brand, characters 16-19"),
    text(EBX, "BRAND_5", "brand, characters 20-23"),
    text(ECX, "BRAND_6", "brand, characters 24-27"),
    text(EDX, "BRAND_7", "brand, characters 28-31"),
};
}  // namespace fields_80000003
namespace fields_80000004 {
// The terminating NUL can come well before the end, and what follows it is not part of the name.
// The longest brand has 47 characters, which leaves the NUL as character 47, in the top byte of
// EDX.
inline constexpr Field registers[] = {
    text(EAX, "BRAND_8", "brand, characters 32-35"),
    text(EBX, "BRAND_9", "brand, characters 36-39"),
    text(ECX, "BRAND_10", "brand, characters 40-43"),
    text(EDX, "BRAND_11", "brand, characters 44-47"),
};
}  // namespace fields_80000004

// L1 caches and TLBs. An associativity reads 1 for direct mapped, n for
// n ways, 0xFF (255) for fully associative.
namespace fields_80000005 {
// Each byte is a plain number, associativities included, so none of them goes through
// AmdAssociativity: an 8 here means 8 ways, while the code 8 of leaf 0x80000006 means 16 to 31.
// For example, ECX 0x20080140 is a 32 KB data cache (0x20), 8-way, with 1 line per tag and 64-byte
// lines (0x40). AMD's and Centaur's entries share the array; Intel's entry for this leaf is a
// reserved one.
inline constexpr Field registers[] = {
    bits(EAX, 7, 0, "L1_ITLB_2M4M_SIZE", "L1 instruction TLB entries for 2 MB pages (half for 4 MB)"),
    bits(EAX, 15, 8, "L1_ITLB_2M4M_ASSOC", "L1 instruction TLB associativity for 2 MB and 4 MB pages"),
    bits(EAX, 23, 16, "L1_DTLB_2M4M_SIZE", "L1 data TLB entries for 2 MB pages (half for 4 MB)"),
    bits(EAX, 31, 24, "L1_DTLB_2M4M_ASSOC", "L1 data TLB associativity for 2 MB and 4 MB pages"),
    bits(EBX, 7, 0, "L1_ITLB_4K_SIZE", "L1 instruction TLB entries for 4 KB pages"),
    bits(EBX, 15, 8, "L1_ITLB_4K_ASSOC", "L1 instruction TLB associativity for 4 KB pages"),
    bits(EBX, 23, 16, "L1_DTLB_4K_SIZE", "L1 data TLB entries for 4 KB pages"),
    bits(EBX, 31, 24, "L1_DTLB_4K_ASSOC", "L1 data TLB associativity for 4 KB pages"),
    bits(ECX, 7, 0, "L1_DC_LINE_SIZE", "L1 data cache line size, bytes"),
    bits(ECX, 15, 8, "L1_DC_LINES_PER_TAG", "L1 data cache lines per tag"),
    bits(ECX, 23, 16, "L1_DC_ASSOC", "L1 data cache associativity"),
    bits(ECX, 31, 24, "L1_DC_SIZE", "L1 data cache size, KB"),
    bits(EDX, 7, 0, "L1_IC_LINE_SIZE", "L1 instruction cache line size, bytes"),
    bits(EDX, 15, 8, "L1_IC_LINES_PER_TAG", "L1 instruction cache lines per tag"),
    bits(EDX, 23, 16, "L1_IC_ASSOC", "L1 instruction cache associativity"),
    bits(EDX, 31, 24, "L1_IC_SIZE", "L1 instruction cache size, KB"),
};
}  // namespace fields_80000005

// L2 and L3 caches and the L2 TLBs.
namespace fields_80000006 {
// EAX and EBX each describe two TLBs, the instruction side in the low half and the data side in
// the high half, with a 12-bit entry count under a 4-bit associativity code. ECX 0x02006140 reads
// as a 512 KB L2 (0x0200), code 6 or "8 to 15-way", 1 line per tag and 64-byte lines. The L3 size
// differs in both place and unit: it starts at bit 18 and counts 512 KB steps, so a raw 64 means
// at least 32 MB.
inline constexpr Field amd[] = {
    bits(EAX, 11, 0, "L2_ITLB_2M4M_SIZE", "L2 instruction TLB entries for 2 MB pages (half for 4 MB)"),
    named(EAX, 15, 12, "L2_ITLB_2M4M_ASSOC", "L2 instruction TLB associativity for 2 MB and 4 MB pages",
          AmdAssociativity),
    bits(EAX, 27, 16, "L2_DTLB_2M4M_SIZE", "L2 data TLB entries for 2 MB pages (half for 4 MB)"),
    named(EAX, 31, 28, "L2_DTLB_2M4M_ASSOC", "L2 data TLB associativity for 2 MB and 4 MB pages",
          AmdAssociativity),
    bits(EBX, 11, 0, "L2_ITLB_4K_SIZE", "L2 instruction TLB entries for 4 KB pages"),
    named(EBX, 15, 12, "L2_ITLB_4K_ASSOC", "L2 instruction TLB associativity for 4 KB pages", AmdAssociativity),
    bits(EBX, 27, 16, "L2_DTLB_4K_SIZE", "L2 data TLB entries for 4 KB pages"),
    named(EBX, 31, 28, "L2_DTLB_4K_ASSOC", "L2 data TLB associativity for 4 KB pages", AmdAssociativity),
    bits(ECX, 7, 0, "L2_LINE_SIZE", "L2 cache line size, bytes"),
    bits(ECX, 11, 8, "L2_LINES_PER_TAG", "L2 cache lines per tag"),
    named(ECX, 15, 12, "L2_ASSOC", "L2 cache associativity", AmdAssociativity),
    bits(ECX, 31, 16, "L2_SIZE", "L2 cache size, KB"),
    bits(EDX, 7, 0, "L3_LINE_SIZE", "L3 cache line size, bytes"),
    bits(EDX, 11, 8, "L3_LINES_PER_TAG", "L3 cache lines per tag"),
    named(EDX, 15, 12, "L3_ASSOC", "L3 cache associativity", AmdAssociativity),
    bits(EDX, 31, 18, "L3_SIZE", "L3 cache size, 512 KB units (at least this much)"),
};
// Only ECX is defined, so TLBs and the L3 have no fields here, nor do bits 11 to 8, which are
// AMD's lines per tag. ECX 0x01006040 reads as a 256 KB L2, code 6 and 64-byte lines. That code
// must be looked up in Intel's list, where it is exactly "8-way".
inline constexpr Field intel[] = {
    bits(ECX, 7, 0, "L2_LINE_SIZE", "L2 cache line size, bytes"),
    named(ECX, 15, 12, "L2_ASSOC", "L2 cache associativity", IntelAssociativity),
    bits(ECX, 31, 16, "L2_SIZE", "L2 cache size, KB"),
};
}  // namespace fields_80000006

// Reliability features and advanced power management.
namespace fields_80000007 {
// Each register has its own subject: EBX the machine-check features, ECX one ratio that fills all
// 32 bits, EDX the power management flags. INVARIANT_TSC is the flag timing code looks for: with
// it set, the time-stamp counter keeps one rate while the core's frequency changes, so its ticks
// can be turned into elapsed time.
inline constexpr Field amd[] = {
    flag(EBX, 0, "MCA_OVERFLOW_RECOV", "MCA overflow recovery"),
    flag(EBX, 1, "SUCCOR", "software uncorrectable error containment and recovery"),
    flag(EBX, 2, "HWA", "hardware assert MSRs"),
    flag(EBX, 3, "SCALABLE_MCA", "scalable machine-check architecture"),
    bits(ECX, 31, 0, "CPU_PWR_SAMPLE_TIME_RATIO", "ratio of the compute unit power accumulator's sample period to the TSC's"),
    flag(EDX, 0, "TS", "temperature sensor"),
    flag(EDX, 1, "FID", "frequency ID control"),
    flag(EDX, 2, "VID", "voltage ID control"),
    flag(EDX, 3, "TTP", "THERMTRIP"),
    flag(EDX, 4, "TM", "hardware thermal control (HTC)"),
    flag(EDX, 5, "STC", "software thermal control (families 0xF to 0x14)"),
    flag(EDX, 6, "100MHZSTEPS", "100 MHz multiplier control"),
    flag(EDX, 7, "HWPSTATE", "hardware P-state control"),
    flag(EDX, 8, "INVARIANT_TSC", "TSC rate invariant across P-, C- and T-states"),
    flag(EDX, 9, "CPB", "core performance boost"),
    flag(EDX, 10, "EFFFREQRO", "read-only effective frequency interface (MPERF, APERF)"),
    flag(EDX, 11, "PROCFEEDBACK", "processor feedback interface"),
    flag(EDX, 12, "PROCPOWERREPORT", "core power reporting interface"),
    flag(EDX, 13, "CONNECTED_STANDBY", "connected standby"),
    flag(EDX, 14, "RAPL", "running average power limit"),
    flag(EDX, 15, "FAST_CPPC", "fast CPPC"),
};
// EDX bit 8 has the same place, name and meaning as in AMD's table. ExtendedLeafTables gives this
// array to Centaur's speaker as well, so a field added for Intel would also appear on Centaur's
// and Zhaoxin's processors.
inline constexpr Field intel[] = {
    flag(EDX, 8, "INVARIANT_TSC", "TSC rate invariant across P-, C- and T-states"),
};
}  // namespace fields_80000007

// Address sizes and further features.
namespace fields_80000008 {
// Indexed by the two bits of ECX 17 to 16, so the four names cover each possible value. They step
// by 8 bits from 40: a raw 2 is 40 + 2 * 8 = 56 bits.
inline constexpr const char* PerfTscSizes[] = {"40 bits", "48 bits", "56 bits", "64 bits"};
// Sizes in EAX are bit counts: 0x00003030 means 48 physical and 48 linear bits, with the guest
// size 0 standing for the physical one. NC holds the count less one and is shown with one added,
// while APIC_ID_SIZE is a width: ECX 0x0000501F gives 32 logical processors and 5 ID bits, enough
// for 32 IDs. Mind the sense of some EBX flags: SSB_NO, BTC_NO and EFER_LMSLE_UNSUPPORTED report
// by a set bit that something is absent.
inline constexpr Field amd[] = {
    bits(EAX, 7, 0, "PHYS_ADDR_SIZE", "physical address bits"),
    bits(EAX, 15, 8, "LIN_ADDR_SIZE", "linear address bits"),
    bits(EAX, 23, 16, "GUEST_PHYS_ADDR_SIZE", "guest physical address bits (0: as PHYS_ADDR_SIZE)"),
    flag(EBX, 0, "CLZERO", "CLZERO"),
    flag(EBX, 1, "INSTRETCNTMSR", "instructions retired count MSR (IRPERF)"),
    flag(EBX, 2, "RSTRFPERRPTRS", "FXSAVE, XSAVE and their restores always save and restore the x87 error pointers"),
    flag(EBX, 3, "INVLPGB", "INVLPGB and TLBSYNC"),
    flag(EBX, 4, "RDPRU", "RDPRU"),
    flag(EBX, 6, "MBE", "memory bandwidth enforcement"),
    flag(EBX, 8, "MCOMMIT", "MCOMMIT"),
    flag(EBX, 9, "WBNOINVD", "WBNOINVD"),
    flag(EBX, 12, "IBPB", "indirect branch prediction barrier"),
    flag(EBX, 13, "INT_WBINVD", "WBINVD and WBNOINVD are interruptible"),
    flag(EBX, 14, "IBRS", "indirect branch restricted speculation"),
    flag(EBX, 15, "STIBP", "single thread indirect branch predictors"),
    flag(EBX, 16, "IBRS_ALWAYS_ON", "IBRS is best left set"),
    flag(EBX, 17, "STIBP_ALWAYS_ON", "STIBP is best left set"),
    flag(EBX, 18, "IBRS_PREFERRED", "IBRS preferred over software mitigations"),
    flag(EBX, 19, "IBRS_SAME_MODE", "IBRS protects within the same privilege mode"),
    flag(EBX, 20, "EFER_LMSLE_UNSUPPORTED", "EFER.LMSLE is not supported"),
    flag(EBX, 21, "INVLPGB_NESTED", "INVLPGB for guest nested translations"),
    flag(EBX, 23, "PPIN", "protected processor inventory number"),
    flag(EBX, 24, "SSBD", "speculative store bypass disable"),
    flag(EBX, 25, "VIRT_SSBD", "VIRT_SPEC_CTL speculative store bypass disable"),
    flag(EBX, 26, "SSB_NO", "not vulnerable to speculative store bypass"),
    flag(EBX, 27, "CPPC", "collaborative processor performance control"),
    flag(EBX, 28, "PSFD", "predictive store forwarding disable"),
    flag(EBX, 29, "BTC_NO", "not vulnerable to branch type confusion"),
    flag(EBX, 30, "IBPB_RET", "IBPB also clears the return address predictor"),
    flag(EBX, 31, "BRANCH_SAMPLE", "branch sampling"),
    bits(ECX, 7, 0, "NC", "logical processors in the package", Show::PlusOne),
    bits(ECX, 15, 12, "APIC_ID_SIZE", "APIC ID bits that number the logical processors of the package"),
    named(ECX, 17, 16, "PERF_TSC_SIZE", "performance time-stamp counter size", PerfTscSizes),
    bits(EDX, 15, 0, "INVLPGB_COUNT_MAX", "largest page count INVLPGB takes"),
    bits(EDX, 23, 16, "RDPRU_MAX", "largest register number RDPRU reads"),
};
// EAX 0x00003027 means 39 physical and 48 linear address bits. The guest size, the processor count
// in ECX and the speculation controls of AMD's EBX have no fields here, as those bits are not
// defined in this layout. Centaur's entry uses this array too.
inline constexpr Field intel[] = {
    bits(EAX, 7, 0, "PHYS_ADDR_SIZE", "physical address bits"),
    bits(EAX, 15, 8, "LIN_ADDR_SIZE", "linear address bits"),
    flag(EBX, 9, "WBNOINVD", "WBNOINVD"),
};
}  // namespace fields_80000008

// Secure virtual machine.
namespace fields_8000000A {
// The leaf has meaning only where 0x80000001 reports SVM in ECX bit 2. NASID is a count and not
// the highest identifier: 0x8000 means 32768 ASIDs, numbered 0 to 32767, of which 0 belongs to the
// host. Bits 8, 9, 11, 14, 22 and 31 of EDX have no field, so the positions of this list cannot be
// counted off; each flag states its own.
inline constexpr Field registers[] = {
    bits(EAX, 7, 0, "SVM_REV", "SVM revision"),
    bits(EBX, 31, 0, "NASID", "address space identifiers (ASIDs)"),
    flag(EDX, 0, "NP", "nested paging"),
    flag(EDX, 1, "LBRV", "LBR virtualisation"),
    flag(EDX, 2, "SVML", "SVM lock"),
    flag(EDX, 3, "NRIPS", "next RIP saved on #VMEXIT"),
    flag(EDX, 4, "TSCRATEMSR", "MSR-based TSC rate control"),
    flag(EDX, 5, "VMCBCLEAN", "VMCB clean bits"),
    flag(EDX, 6, "FLUSHBYASID", "flush by ASID"),
    flag(EDX, 7, "DECODEASSISTS", "decode assists"),
    flag(EDX, 10, "PAUSEFILTER", "PAUSE intercept filter"),
    flag(EDX, 12, "PFTHRESHOLD", "PAUSE filter threshold"),
    flag(EDX, 13, "AVIC", "advanced virtual interrupt controller"),
    flag(EDX, 15, "VMSAVE_VIRT", "virtualised VMSAVE and VMLOAD"),
    flag(EDX, 16, "VGIF", "virtualised global interrupt flag"),
    flag(EDX, 17, "GMET", "guest mode execute trap"),
    flag(EDX, 18, "X2AVIC", "AVIC for x2APIC mode"),
    flag(EDX, 19, "SSSCHECK", "supervisor shadow stack restrictions in nested page tables"),
    flag(EDX, 20, "SPEC_CTRL", "SPEC_CTRL virtualisation"),
    flag(EDX, 21, "ROGPT", "read-only guest page tables"),
    flag(EDX, 23, "HOST_MCE_OVERRIDE", "a guest #MC with CR4.MCE clear exits to the host"),
    flag(EDX, 24, "TLBICTL", "INVLPGB and TLBSYNC hypervisor enable in the VMCB"),
    flag(EDX, 25, "VNMI", "NMI virtualisation"),
    flag(EDX, 26, "IBSVIRT", "IBS virtualisation"),
    flag(EDX, 27, "EXTLVTOFFSETFAULTCHG", "extended LVT AVIC access changes"),
    flag(EDX, 28, "VMCBADDRCHKCHG", "guest VMCB address check changes"),
    flag(EDX, 29, "BUSLOCKTHRESHOLD", "bus lock threshold"),
    flag(EDX, 30, "IDLEHLTINTERCEPT", "idle HLT intercept"),
};
}  // namespace fields_8000000A

// TLBs for 1 GB pages.
namespace fields_80000019 {
// Each 16-bit half is one TLB, laid out as in leaf 0x80000006, with a 12-bit entry count below a
// 4-bit code. EAX 0xF040F040 therefore gives 64 entries (0x040), "fully associative" (0xF), for
// both the instruction and the data side. The code has to go through AmdAssociativity, unlike the
// plain way counts of leaf 0x80000005.
inline constexpr Field registers[] = {
    bits(EAX, 11, 0, "L1_ITLB_1G_SIZE", "L1 instruction TLB entries for 1 GB pages"),
    named(EAX, 15, 12, "L1_ITLB_1G_ASSOC", "L1 instruction TLB associativity for 1 GB pages", AmdAssociativity),
    bits(EAX, 27, 16, "L1_DTLB_1G_SIZE", "L1 data TLB entries for 1 GB pages"),
    named(EAX, 31, 28, "L1_DTLB_1G_ASSOC", "L1 data TLB associativity for 1 GB pages", AmdAssociativity),
    bits(EBX, 11, 0, "L2_ITLB_1G_SIZE", "L2 instruction TLB entries for 1 GB pages"),
    named(EBX, 15, 12, "L2_ITLB_1G_ASSOC", "L2 instruction TLB associativity for 1 GB pages", AmdAssociativity),
    bits(EBX, 27, 16, "L2_DTLB_1G_SIZE", "L2 data TLB entries for 1 GB pages"),
    named(EBX, 31, 28, "L2_DTLB_1G_ASSOC", "L2 data TLB associativity for 1 GB pages", AmdAssociativity),
};
}  // namespace fields_80000019

// Performance optimisation hints.
namespace fields_8000001A {
// These bits speak of speed and not of support. A clear FP256 does not mean that AVX is missing,
// only that its 256-bit operations are not reported to run at full width, so code that picks an
// instruction set must test that set's own feature flag first.
inline constexpr Field registers[] = {
    flag(EAX, 0, "FP128", "128-bit SSE operations run at full width"),
    flag(EAX, 1, "MOVU", "MOVU SSE instructions are faster than MOVL/MOVH pairs"),
    flag(EAX, 2, "FP256", "256-bit AVX operations run at full width"),
    flag(EAX, 3, "FP512", "512-bit AVX-512 operations run at full width"),
};
}  // namespace fields_8000001A

// Instruction-based sampling.
namespace fields_8000001B {
// Bit 0 governs the rest: where IBSFFV is clear, the other bits say nothing about the processor.
// Each bit is listed by itself, so a reader of the decoded fields has to apply that rule. The leaf
// belongs to the IBS flag in ECX bit 10 of 0x80000001.
inline constexpr Field registers[] = {
    flag(EAX, 0, "IBSFFV", "IBS feature flags valid"),
    flag(EAX, 1, "FETCHSAM", "IBS fetch sampling"),
    flag(EAX, 2, "OPSAM", "IBS execution sampling"),
    flag(EAX, 3, "RDWROPCNT", "read and write of the op counter"),
    flag(EAX, 4, "OPCNT", "op counting mode"),
    flag(EAX, 5, "BRNTRGT", "branch target address reporting"),
    flag(EAX, 6, "OPCNTEXT", "op counters extended by 7 bits"),
    flag(EAX, 7, "RIPINVALIDCHK", "invalid RIP indication"),
    flag(EAX, 8, "OPBRNFUSE", "fused branch micro-op indication"),
    flag(EAX, 9, "IBSFETCHCTLEXTD", "IBS fetch control extended MSR"),
    flag(EAX, 10, "IBSOPDATA4", "IBS op data 4 MSR"),
    flag(EAX, 11, "IBSL3MISSFILTERING", "L3 miss filtering"),
};
}  // namespace fields_8000001B

// Lightweight profiling: EAX the features enabled, EDX those supported.
namespace fields_8000001C {
// EAX and EDX are parallel: bits 0 to 6 and 29 to 31 name the same features in both, with _ON
// added in EAX, so a change to one list calls for the same change in the other. A bit set in EDX
// and clear in EAX is a feature that is supported but not turned on. The units vary by field:
// LWPCBSIZE 16 is 16 quadwords or 128 bytes, and LWPMINBUFFERSIZE 4 is 4 * 32 = 128 events.
inline constexpr Field registers[] = {
    flag(EAX, 0, "LWPAVAIL_ON", "LWP enabled"),
    flag(EAX, 1, "LWPVAL_ON", "LWPVAL enabled"),
    flag(EAX, 2, "LWPIRE_ON", "instructions retired event enabled"),
    flag(EAX, 3, "LWPBRE_ON", "branch retired event enabled"),
    flag(EAX, 4, "LWPDME_ON", "DC miss event enabled"),
    flag(EAX, 5, "LWPCNH_ON", "core clocks not halted event enabled"),
    flag(EAX, 6, "LWPRNH_ON", "core reference clocks not halted event enabled"),
    flag(EAX, 29, "LWPCONT_ON", "sampling in continuous mode enabled"),
    flag(EAX, 30, "LWPPTSC_ON", "performance time-stamp counter in event records enabled"),
    flag(EAX, 31, "LWPINT_ON", "interrupt on threshold overflow enabled"),
    bits(EBX, 7, 0, "LWPCBSIZE", "control block size, quadwords"),
    bits(EBX, 15, 8, "LWPEVENTSIZE", "event record size, bytes"),
    bits(EBX, 23, 16, "LWPMAXEVENTS", "largest event ID"),
    bits(EBX, 31, 24, "LWPEVENTOFFSET", "offset of the event interval fields in the control block, bytes"),
    bits(ECX, 4, 0, "LWPLATENCYMAX", "latency counter bits"),
    flag(ECX, 5, "LWPDATAADDRESS", "data cache miss address is valid"),
    bits(ECX, 8, 6, "LWPLATENCYRND", "latency rounding, bits"),
    bits(ECX, 15, 9, "LWPVERSION", "LWP version"),
    bits(ECX, 23, 16, "LWPMINBUFFERSIZE", "smallest ring buffer size, 32-event units"),
    flag(ECX, 28, "LWPBRANCHPREDICTION", "branch prediction filtering"),
    flag(ECX, 29, "LWPIPFILTERING", "IP filtering"),
    flag(ECX, 30, "LWPCACHELEVELS", "cache level filtering"),
    flag(ECX, 31, "LWPCACHELATENCY", "cache latency filtering"),
    flag(EDX, 0, "LWPAVAIL", "LWP"),
    flag(EDX, 1, "LWPVAL", "LWPVAL"),
    flag(EDX, 2, "LWPIRE", "instructions retired event"),
    flag(EDX, 3, "LWPBRE", "branch retired event"),
    flag(EDX, 4, "LWPDME", "DC miss event"),
    flag(EDX, 5, "LWPCNH", "core clocks not halted event"),
    flag(EDX, 6, "LWPRNH", "core reference clocks not halted event"),
    flag(EDX, 29, "LWPCONT", "sampling in continuous mode"),
    flag(EDX, 30, "LWPPTSC", "performance time-stamp counter in event records"),
    flag(EDX, 31, "LWPINT", "interrupt on threshold overflow"),
};
}  // namespace fields_8000001C

// Cache topology, a sub-leaf per cache until the type reads null.
namespace fields_8000001D {
// Indexed by the raw cache type. The field is 5 bits wide, but only 0 to 3 have a name in this
// list. Type 0, "null", describes no cache and marks the end of the sub-leaves.
inline constexpr const char* CacheTypes[] = {"null", "data", "instruction", "unified"};
// The hardware stores these counts less one, hence the added one. The cache's size is the product
// of ways, partitions, line size and sets: EBX 0x01C0003F with ECX 63 gives 8 ways, 1 partition,
// 64-byte lines and 64 sets, or 8 * 1 * 64 * 64 = 32768 bytes, 32 KB. Leaving the one out of any
// factor would give a wrong size. One array serves each sub-leaf, as the layout does not change
// from cache to cache.
inline constexpr Field registers[] = {
    named(EAX, 4, 0, "CACHE_TYPE", "cache type", CacheTypes),
    bits(EAX, 7, 5, "CACHE_LEVEL", "cache level"),
    flag(EAX, 8, "SELF_INITIALIZATION", "self-initialising"),
    flag(EAX, 9, "FULLY_ASSOCIATIVE", "fully associative"),
    bits(EAX, 25, 14, "NUM_SHARING_CACHE", "logical processors sharing the cache", Show::PlusOne),
    bits(EBX, 11, 0, "CACHE_LINE_SIZE", "line size, bytes", Show::PlusOne),
    bits(EBX, 21, 12, "CACHE_PHYS_LINE_PARTITIONS", "physical line partitions", Show::PlusOne),
    bits(EBX, 31, 22, "CACHE_NUM_WAYS", "ways", Show::PlusOne),
    bits(ECX, 31, 0, "CACHE_NUM_SETS", "sets", Show::PlusOne),
    flag(EDX, 0, "WBINVD", "WBINVD may leave lower caches sharing this one unflushed"),
    flag(EDX, 1, "CACHE_INCLUSIVE", "inclusive of the lower levels"),
};
}  // namespace fields_8000001D

// This logical processor's place: its extended APIC ID, core and node.
namespace fields_8000001E {
// The values belong to the logical processor that executed CPUID, so a record taken on one must
// not be used for another. IDs are shown raw and counts with one added: EBX 0x0100 is core 0 with
// 2 threads per core, and a raw 0 in NODES_PER_PROCESSOR is 1 node.
inline constexpr Field registers[] = {
    bits(EAX, 31, 0, "EXTENDED_APIC_ID", "extended APIC ID"),
    bits(EBX, 7, 0, "CORE_ID", "core ID (compute unit ID on family 0x15)"),
    bits(EBX, 15, 8, "THREADS_PER_CORE", "threads per core (per compute unit on family 0x15)", Show::PlusOne),
    bits(ECX, 7, 0, "NODE_ID", "node ID"),
    bits(ECX, 10, 8, "NODES_PER_PROCESSOR", "nodes per processor", Show::PlusOne),
};
}  // namespace fields_8000001E

// Memory encryption: SME, SEV and its extensions.
namespace fields_8000001F {
// EBX packs three numbers: 0x4173 puts the encryption bit at position 51 (0x33), takes away 5
// physical address bits and gives 4 permission levels. The last two registers divide the ASIDs:
// with EDX at 100, plain SEV guests use ASIDs from 100 up, and 1 to 99 are left for guests with
// SEV-ES. ECX is a count of guests, not an ASID.
inline constexpr Field registers[] = {
    flag(EAX, 0, "SME", "secure memory encryption"),
    flag(EAX, 1, "SEV", "secure encrypted virtualisation"),
    flag(EAX, 2, "PAGE_FLUSH_MSR", "page flush MSR"),
    flag(EAX, 3, "SEV_ES", "SEV encrypted state"),
    flag(EAX, 4, "SEV_SNP", "SEV secure nested paging"),
    flag(EAX, 5, "VMPL", "VM permission levels"),
    flag(EAX, 6, "RMPQUERY", "RMPQUERY"),
    flag(EAX, 7, "VMPL_SSS", "VMPL supervisor shadow stack"),
    flag(EAX, 8, "SECURE_TSC", "secure TSC"),
    flag(EAX, 9, "TSC_AUX_VIRT", "TSC_AUX virtualisation"),
    flag(EAX, 10, "HW_ENF_CACHE_COH", "hardware cache coherency across encryption domains"),
    flag(EAX, 11, "HOST_64BIT", "SEV guests only with a 64-bit host"),
    flag(EAX, 12, "RESTRICTED_INJECTION", "restricted injection"),
    flag(EAX, 13, "ALTERNATE_INJECTION", "alternate injection"),
    flag(EAX, 14, "DEBUG_SWAP", "full debug state swap for SEV-ES guests"),
    flag(EAX, 15, "PREVENT_HOST_IBS", "host IBS disallowed for SEV-ES guests"),
    flag(EAX, 16, "VTE", "virtual transparent encryption"),
    flag(EAX, 17, "VMGEXIT_PARAMETER", "VMGEXIT parameter"),
    flag(EAX, 18, "VIRTUAL_TOM_MSR", "virtual TOM MSR"),
    flag(EAX, 19, "IBS_VIRT_GUEST_CTL", "IBS virtualisation for SEV-ES guests"),
    flag(EAX, 21, "RMPREAD", "RMPREAD"),
    flag(EAX, 23, "SEGMENTED_RMP", "segmented RMP table"),
    flag(EAX, 24, "VMSA_REG_PROT", "VMSA register protection"),
    flag(EAX, 25, "SMT_PROTECTION", "SMT protection"),
    flag(EAX, 28, "SVSM_COMM_PAGE_MSR", "SVSM communication page MSR"),
    flag(EAX, 29, "NESTED_VIRT_SNP_MSR", "VIRT_RMPUPDATE and VIRT_PSMASH MSRs"),
    flag(EAX, 30, "HV_IN_USE_WR_ALLOWED", "writes to in-use hypervisor pages allowed"),
    bits(EBX, 5, 0, "CBIT_POSITION", "page table bit that marks encrypted memory"),
    bits(EBX, 11, 6, "PHYS_ADDR_REDUCTION", "physical address bits lost with encryption on"),
    bits(EBX, 15, 12, "NUM_VMPL", "VM permission levels"),
    bits(ECX, 31, 0, "NUM_ENCRYPTED_GUESTS", "encrypted guests at once"),
    bits(EDX, 31, 0, "MIN_SEV_NO_ES_ASID", "lowest ASID of an SEV guest without SEV-ES"),
};
}  // namespace fields_8000001F

// Platform quality of service: sub-leaf 0 the resources, then one each.
namespace fields_80000020 {
// A bit's number is also the number of the sub-leaf that describes the resource, which is why the
// entries for sub-leaves 1, 2, 3 and 5 in ExtendedLeafTables match L3MBE, L3SMBE, BMEC and ABMC.
// EBX 0x2E sets exactly those four bits. Bit 0 has no field, as sub-leaf 0 is this list itself.
inline constexpr Field resources[] = {
    flag(EBX, 1, "L3MBE", "L3 memory bandwidth enforcement"),
    flag(EBX, 2, "L3SMBE", "L3 slow memory bandwidth enforcement"),
    flag(EBX, 3, "BMEC", "bandwidth monitoring event configuration"),
    flag(EBX, 4, "L3RR", "L3 range reservations"),
    flag(EBX, 5, "ABMC", "assignable bandwidth monitoring counters"),
    flag(EBX, 6, "SDCIAE", "smart data cache injection allocation enforcement"),
};
// Sub-leaves 1 and 2 both use this array, because limits on ordinary and on slow memory are
// described alike. COS_MAX is the highest number and not a count: 15 means 16 classes, 0 to 15.
inline constexpr Field bandwidth[] = {
    bits(EAX, 31, 0, "BW_LEN", "bandwidth limit field size, bits"),
    bits(EDX, 31, 0, "COS_MAX", "largest class of service number"),
};
// EVT_NUM says how many events can be configured, and ECX which kinds of traffic they can count.
// Bits 0 to 5 alternate between local and remote memory, so ECX 0x15 (bits 0, 2 and 4) offers the
// local kinds alone, while bit 6 makes no such distinction.
inline constexpr Field events[] = {
    bits(EBX, 7, 0, "EVT_NUM", "configurable bandwidth events"),
    flag(ECX, 0, "L3_LCL_BW_FILL_MON", "reads of local memory into the L3"),
    flag(ECX, 1, "L3_RMT_BW_FILL_MON", "reads of remote memory into the L3"),
    flag(ECX, 2, "L3_LCL_BW_NT_WR_MON", "non-temporal writes to local memory"),
    flag(ECX, 3, "L3_RMT_BW_NT_WR_MON", "non-temporal writes to remote memory"),
    flag(ECX, 4, "L3_LCL_SLOW_BW_FILL_MON", "reads of local slow memory into the L3"),
    flag(ECX, 5, "L3_RMT_SLOW_BW_FILL_MON", "reads of remote slow memory into the L3"),
    flag(ECX, 6, "L3_VIC_BW_MON", "dirty victims from the L3 to memory"),
};
// COUNTER_SIZE is an amount over 24 and is given raw: 20 stands for a counter of 24 + 20 = 44
// bits. Software needs that width to tell a wrapped counter from a smaller reading. MAX_ABMC, in
// contrast, is stored less one and corrected when shown, so a raw 31 appears as 32 counters.
inline constexpr Field counters[] = {
    bits(EAX, 7, 0, "COUNTER_SIZE", "bandwidth counter width beyond 24 bits"),
    flag(EAX, 8, "OVERFLOW_BIT", "counter overflow bit"),
    bits(EBX, 15, 0, "MAX_ABMC", "assignable bandwidth monitoring counters", Show::PlusOne),
    flag(ECX, 0, "SELECT_COS", "counters count by class of service"),
};
}  // namespace fields_80000020

// Extended features 2.
namespace fields_80000021 {
// The flags do not share one sense. Some announce a feature, some a behaviour software may rely
// on, and the NO_ and _NO names an absence: a set SRSO_NO is good news, and a clear one does not
// by itself prove the processor affected. MICROCODE_PATCH_SIZE is raw, in 16-byte units: 0x15C is
// 348 * 16 = 5568 bytes.
inline constexpr Field registers[] = {
    flag(EAX, 0, "NO_NESTED_DATA_BP", "no nested data breakpoints"),
    flag(EAX, 1, "FSGS_NON_SERIALIZING", "writes of FS.base, GS.base and KernelGSbase do not serialise"),
    flag(EAX, 2, "LFENCE_ALWAYS_SERIALIZING", "LFENCE always serialises dispatch"),
    flag(EAX, 3, "SMM_PG_CFG_LOCK", "SMM paging configuration lock"),
    flag(EAX, 5, "VERW_CLEAR", "VERW's memory form clears the buffers transient scheduler attacks sample"),
    flag(EAX, 6, "NULL_SELECTOR_CLEARS_BASE", "loading a null selector clears the segment base"),
    flag(EAX, 7, "UPPER_ADDRESS_IGNORE", "upper address ignore"),
    flag(EAX, 8, "AUTOMATIC_IBRS", "automatic IBRS"),
    flag(EAX, 9, "NO_SMM_CTL_MSR", "no SMM_CTL MSR"),
    flag(EAX, 10, "FSRS", "fast short REP STOSB"),
    flag(EAX, 11, "FSRC", "fast short REP CMPSB"),
    flag(EAX, 13, "PREFETCHCTL", "prefetch control MSR"),
    flag(EAX, 17, "GP_ON_USER_CPUID", "CPUID at CPL 3 can be made to raise #GP"),
    flag(EAX, 18, "EPSF", "enhanced predictive store forwarding"),
    flag(EAX, 20, "PREFETCHI", "PREFETCHIT0 and PREFETCHIT1"),
    flag(EAX, 24, "ERAPS", "enhanced return address predictor security"),
    flag(EAX, 27, "SBPB", "selective branch predictor barrier"),
    flag(EAX, 28, "IBPB_BRTYPE", "IBPB flushes all branch type predictions"),
    flag(EAX, 29, "SRSO_NO", "not vulnerable to speculative return stack overflow"),
    flag(EAX, 30, "SRSO_USER_KERNEL_NO", "no speculative return stack overflow across the user/kernel boundary"),
    flag(EAX, 31, "SRSO_MSR_FIX", "BP_CFG's BpSpecReduce guards guests from SRSO"),
    bits(EBX, 11, 0, "MICROCODE_PATCH_SIZE", "microcode patch size, 16-byte units"),
    flag(ECX, 1, "TSA_SQ_NO", "not vulnerable to transient scheduler attacks on the store queue"),
    flag(ECX, 2, "TSA_L1_NO", "not vulnerable to transient scheduler attacks on the L1 data cache"),
};
}  // namespace fields_80000021

// Performance monitoring version 2.
namespace fields_80000022 {
// The counts in EBX are true counts with nothing to add: 0x4106 is 6 core counters, 16 branch
// record entries, 16 northbridge counters and no memory controller ones. ACTIVEUMCMASK has one bit
// per controller, so 0xFFF marks twelve of them; it is shown in hex because its bits, and not its
// value as a number, carry the meaning.
inline constexpr Field registers[] = {
    flag(EAX, 0, "PERFMONV2", "performance monitoring version 2"),
    flag(EAX, 1, "LBRSTACK", "last branch record stack"),
    flag(EAX, 2, "LBRANDPMCFREEZE", "freeze of the LBR and counters on counter overflow"),
    bits(EBX, 3, 0, "NUMPERFCTRCORE", "core performance counters"),
    bits(EBX, 9, 4, "LBRV2STACKSIZE", "last branch record stack entries"),
    bits(EBX, 15, 10, "NUMPERFCTRNB", "northbridge performance counters"),
    bits(EBX, 21, 16, "NUMPERFCTRUMC", "memory controller (UMC) performance counters"),
    bits(ECX, 31, 0, "ACTIVEUMCMASK", "memory controllers active", Show::Hex),
};
}  // namespace fields_80000022

// Multi-key encrypted memory.
namespace fields_80000023 {
// The key ID is the largest one usable and not a number of keys, so it is shown as it reads: 63
// allows IDs up to and including 63.
inline constexpr Field registers[] = {
    flag(EAX, 0, "MEMHMK", "secure host multi-key memory encryption"),
    bits(EBX, 15, 0, "MAX_MEMHMK_ENCR_KEY_ID", "largest encryption key ID"),
};
}  // namespace fields_80000023

// Extended CPU topology, a sub-leaf per level until the level type reads 0.
namespace fields_80000026 {
// Indexed by the raw level type in ECX 15 to 8. That field could hold up to 255, but only 0 to 4
// have names in this list. The "reserved" of type 0 is what marks the end of the levels.
inline constexpr const char* LevelTypes[] = {"reserved", "core", "complex", "die", "socket"};
// MASK_WIDTH turns an extended APIC ID into the ID of the next level: with a width of 1, ID 0x2B
// becomes 0x2B >> 1 = 0x15, and logical processors that get the same result share that unit. The
// shift applies to the whole ID each time, not to the previous level's result. ECX 0x0201 is level
// number 1 of type 2, "complex"; the number follows the sub-leaf, so only the type tells what kind
// of level it is.
inline constexpr Field registers[] = {
    bits(EAX, 4, 0, "MASK_WIDTH", "APIC ID bits to shift right for the next level's ID"),
    flag(EAX, 29, "EFFICIENCY_RANKING_AVAILABLE", "power efficiency ranking reported"),
    flag(EAX, 30, "HETEROGENEOUS_CORES", "cores of more than one type"),
    flag(EAX, 31, "ASYMMETRIC_TOPOLOGY", "levels of one type unequal in size"),
    bits(EBX, 15, 0, "NUM_LOGICAL_PROCESSORS", "logical processors at this level"),
    bits(EBX, 23, 16, "PWR_EFFICIENCY_RANKING", "power efficiency ranking of this core"),
    bits(EBX, 27, 24, "NATIVE_MODEL_ID", "native model ID of this core"),
    bits(EBX, 31, 28, "CORE_TYPE", "core type (0: performance, 1: efficiency)"),
    bits(ECX, 7, 0, "LEVEL_NUMBER", "level number (the sub-leaf)"),
    named(ECX, 15, 8, "LEVEL_TYPE", "level type", LevelTypes),
    bits(EDX, 31, 0, "EXTENDED_APIC_ID", "extended APIC ID"),
};
}  // namespace fields_80000026

// Centaur's and Zhaoxin's range: its largest leaf, the PadLock units, the
// performance data and the temperature.
namespace fields_C0000000 {
// The value is a full leaf number with the range's base in it, hence the hex: 0xC0000004 means
// offsets up to 4. Unlike the extended range's first leaf, this one has no vendor text to decode.
inline constexpr Field registers[] = {
    bits(EAX, 31, 0, "LARGEST_LEAF", "largest leaf of the Centaur range", Show::Hex),
};
}  // namespace fields_C0000000
namespace fields_C0000001 {
// The bits come in pairs, the even one for a unit that exists and the odd one above it for its
// being enabled. Software may use a unit only when both are set: EDX 0x0C is a random number
// generator ready for use, while 0x04 is one that is present but switched off. Bits 4 and 5 have
// no field.
inline constexpr Field registers[] = {
    flag(EDX, 0, "AIS", "alternate instruction set"),
    flag(EDX, 1, "AIS_EN", "alternate instruction set enabled"),
    flag(EDX, 2, "RNG", "random number generator (XSTORE)"),
    flag(EDX, 3, "RNG_EN", "random number generator enabled"),
    flag(EDX, 6, "ACE", "advanced cryptography engine (XCRYPT)"),
    flag(EDX, 7, "ACE_EN", "advanced cryptography engine enabled"),
    flag(EDX, 8, "ACE2", "advanced cryptography engine 2"),
    flag(EDX, 9, "ACE2_EN", "advanced cryptography engine 2 enabled"),
    flag(EDX, 10, "PHE", "PadLock hash engine"),
    flag(EDX, 11, "PHE_EN", "PadLock hash engine enabled"),
    flag(EDX, 12, "PMM", "PadLock Montgomery multiplier"),
    flag(EDX, 13, "PMM_EN", "PadLock Montgomery multiplier enabled"),
};
}  // namespace fields_C0000001

// The C7's current performance data: each register shown whole, none of
// its fields read apart.
namespace fields_C0000002 {
// One 32-bit field per register keeps the raw value in view without giving its bits a meaning. The
// hex form lets a reader compare the registers bit by bit.
inline constexpr Field registers[] = {
    bits(EAX, 31, 0, "PERF_DATA_EAX", "current performance data, EAX (not decoded further)", Show::Hex),
    bits(EBX, 31, 0, "PERF_DATA_EBX", "current performance data, EBX (not decoded further)", Show::Hex),
    bits(ECX, 31, 0, "PERF_DATA_ECX", "current performance data, ECX (not decoded further)", Show::Hex),
    bits(EDX, 31, 0, "PERF_DATA_EDX", "current performance data, EDX (not decoded further)", Show::Hex),
};
}  // namespace fields_C0000002

// The processor's temperature, and EBX:ECX a mirror of the performance
// status MSR 0x198 as VIA's Enhanced PowerSaver lays it out: the current
// voltage ID and clock ratio with their transition bits below, the highest
// and lowest supported pairs above. A ratio reads in the model's own units
// (the recorded CNS's 44 at 2200 MHz: half multipliers of 100 MHz).
namespace fields_C0000004 {
// Voltage IDs and ratios are codes, shown raw and not as volts or megahertz. A ratio in half
// multipliers of 100 MHz is worth 50 MHz a step, so 44 (0x2C) is 44 * 50 = 2200 MHz, but another
// model may use other units. While either transition flag is set, the current pair may not have
// settled yet. Read the current pair from EBX and the limits from ECX, where the highest pair is
// below the lowest.
inline constexpr Field registers[] = {
    bits(EAX, 31, 0, "TEMPERATURE", "processor temperature, degrees C"),
    bits(EBX, 7, 0, "CUR_VID", "current voltage ID"),
    bits(EBX, 15, 8, "CUR_RATIO", "current clock ratio"),
    flag(EBX, 16, "RATIO_TRANSITION", "clock ratio transition in progress"),
    flag(EBX, 17, "VID_TRANSITION", "voltage transition in progress"),
    bits(ECX, 7, 0, "MAX_VID", "highest supported voltage ID"),
    bits(ECX, 15, 8, "MAX_RATIO", "highest supported clock ratio"),
    bits(ECX, 23, 16, "MIN_VID", "lowest supported voltage ID"),
    bits(ECX, 31, 24, "MIN_RATIO", "lowest supported clock ratio"),
};
}  // namespace fields_C0000004

// An entry is picked out by leaf, sub-leaf and speaker, so a leaf can appear several times so long
// as those differ, and one field array can serve several entries. The entries without a speaker,
// for leaf 0x80000000 and the brand string, hold for each vendor. Most leaves need one layout;
// 0x80000020 changes its layout with the sub-leaf and so has an entry for each one decoded, while
// 0x8000001D and 0x80000026 repeat theirs and take AnySubleaf. Entries stand in rising leaf order,
// which makes a gap or a double easy to spot.
inline constexpr LeafTable ExtendedLeafTables[] = {
    leaf_table(extended_leaf(0x0), "Largest extended leaf and vendor", fields_80000000::registers),
    leaf_table(extended_leaf(0x1), "Extended signature and features", fields_80000001::amd, Speaker::Amd),
    leaf_table(extended_leaf(0x1), "Extended features", fields_80000001::intel, Speaker::Intel),
    leaf_table(extended_leaf(0x1), "Extended signature and features", fields_80000001::amd, Speaker::Centaur),
    leaf_table(extended_leaf(0x2), "Brand string, part 1", fields_80000002::registers),
    leaf_table(extended_leaf(0x3), "Brand string, part 2", fields_80000003::registers),
    leaf_table(extended_leaf(0x4), "Brand string, part 3", fields_80000004::registers),
    leaf_table(extended_leaf(0x5), "L1 caches and TLBs", fields_80000005::registers, Speaker::Amd),
    leaf_table(extended_leaf(0x5), "L1 caches and TLBs", fields_80000005::registers, Speaker::Centaur),
    // Intel reserves the whole leaf (it reads zero there).
    reserved_leaf_table(extended_leaf(0x5), "Reserved on Intel's processors", Speaker::Intel),
    leaf_table(extended_leaf(0x6), "L2 and L3 caches and L2 TLBs", fields_80000006::amd, Speaker::Amd),
    leaf_table(extended_leaf(0x6), "L2 cache", fields_80000006::intel, Speaker::Intel),
    leaf_table(extended_leaf(0x6), "L2 and L3 caches and L2 TLBs", fields_80000006::amd, Speaker::Centaur),
    leaf_table(extended_leaf(0x7), "Reliability and power management", fields_80000007::amd, Speaker::Amd),
    leaf_table(extended_leaf(0x7), "Power management", fields_80000007::intel, Speaker::Intel),
    leaf_table(extended_leaf(0x7), "Power management", fields_80000007::intel, Speaker::Centaur),
    leaf_table(extended_leaf(0x8), "Address sizes and features", fields_80000008::amd, Speaker::Amd),
    leaf_table(extended_leaf(0x8), "Address sizes and features", fields_80000008::intel, Speaker::Intel),
    leaf_table(extended_leaf(0x8), "Address sizes and features", fields_80000008::intel, Speaker::Centaur),
    leaf_table(extended_leaf(0xA), "Secure virtual machine", fields_8000000A::registers, Speaker::Amd),
    leaf_table(extended_leaf(0x19), "TLBs for 1 GB pages", fields_80000019::registers, Speaker::Amd),
    leaf_table(extended_leaf(0x1A), "Performance optimisations", fields_8000001A::registers, Speaker::Amd),
    leaf_table(extended_leaf(0x1B), "Instruction-based sampling", fields_8000001B::registers, Speaker::Amd),
    leaf_table(extended_leaf(0x1C), "Lightweight profiling", fields_8000001C::registers, Speaker::Amd),
    subleaf_table(extended_leaf(0x1D), 0, AnySubleaf, "Cache topology", fields_8000001D::registers, Speaker::Amd),
    leaf_table(extended_leaf(0x1E), "Processor topology", fields_8000001E::registers, Speaker::Amd),
    leaf_table(extended_leaf(0x1F), "Memory encryption", fields_8000001F::registers, Speaker::Amd),
    subleaf_table(extended_leaf(0x20), 0, 0, "Platform QoS resources", fields_80000020::resources, Speaker::Amd),
    subleaf_table(extended_leaf(0x20), 1, 1, "Platform QoS: L3 memory bandwidth enforcement",
                  fields_80000020::bandwidth, Speaker::Amd),
    subleaf_table(extended_leaf(0x20), 2, 2, "Platform QoS: L3 slow memory bandwidth enforcement",
                  fields_80000020::bandwidth, Speaker::Amd),
    subleaf_table(extended_leaf(0x20), 3, 3, "Platform QoS: bandwidth monitoring event configuration",
                  fields_80000020::events, Speaker::Amd),
    subleaf_table(extended_leaf(0x20), 5, 5, "Platform QoS: assignable bandwidth monitoring counters",
                  fields_80000020::counters, Speaker::Amd),
    leaf_table(extended_leaf(0x21), "Extended features 2", fields_80000021::registers, Speaker::Amd),
    leaf_table(extended_leaf(0x22), "Performance monitoring", fields_80000022::registers, Speaker::Amd),
    leaf_table(extended_leaf(0x23), "Multi-key encrypted memory", fields_80000023::registers, Speaker::Amd),
    subleaf_table(extended_leaf(0x26), 0, AnySubleaf, "Extended CPU topology", fields_80000026::registers,
                  Speaker::Amd),
    leaf_table(centaur_leaf(0x0), "Largest Centaur leaf", fields_C0000000::registers, Speaker::Centaur),
    leaf_table(centaur_leaf(0x1), "PadLock units", fields_C0000001::registers, Speaker::Centaur),
    leaf_table(centaur_leaf(0x2), "Current performance data (C7)", fields_C0000002::registers, Speaker::Centaur),
    leaf_table(centaur_leaf(0x4), "Temperature and performance status", fields_C0000004::registers,
               Speaker::Centaur),
};
// The check runs while compiling, so a table that fails it stops the build and never reaches a
// running program. The count is worked out from the array itself, so a new entry is checked
// without any number to update here.
static_assert(check::tables_sound(ExtendedLeafTables, static_cast<int>(sizeof ExtendedLeafTables / sizeof ExtendedLeafTables[0])));

}  // namespace quorix::decode

#endif
