// The standard range's leaves 0x10 to 0x24, as Intel and AMD define them.
// Intel defines all of them; AMD only 0x10, with a subset of Intel's fields
// under names of its own. Bits neither vendor documents stay uncovered and
// read as reserved.
#ifndef QUORIX_DECODE_STANDARD_HIGH_LEAVES_H
#define QUORIX_DECODE_STANDARD_HIGH_LEAVES_H

#include "leaf_table.h"
#include "topology.h"

namespace quorix::decode {

namespace high_leaf {
constexpr std::uint32_t ResourceAllocation = 0x10;
constexpr std::uint32_t Sgx = 0x12;
constexpr std::uint32_t ProcessorTrace = 0x14;
constexpr std::uint32_t TscCrystal = 0x15;
constexpr std::uint32_t Frequency = 0x16;
constexpr std::uint32_t SocVendor = 0x17;
constexpr std::uint32_t AddressTranslation = 0x18;
constexpr std::uint32_t KeyLocker = 0x19;
constexpr std::uint32_t Hybrid = 0x1A;
constexpr std::uint32_t Pconfig = 0x1B;
constexpr std::uint32_t Lbr = 0x1C;
constexpr std::uint32_t TilePalette = 0x1D;
constexpr std::uint32_t Tmul = 0x1E;
constexpr std::uint32_t Topology = 0x1F;
constexpr std::uint32_t Hreset = 0x20;
constexpr std::uint32_t Tdx = 0x21;
// The constants skip 0x11, 0x13 and 0x22, and StandardHighLeafTables has no row for those leaves
// either.
constexpr std::uint32_t PerfmonExtension = 0x23;
constexpr std::uint32_t Avx10 = 0x24;

// Leaf 0x10's resource IDs, the sub-leaves that describe each resource.
constexpr std::uint32_t L3Resource = 1;
// Besides selecting the sub-leaf, a resource ID is also the number of that resource's bit in EBX
// of sub-leaf 0: L3 is bit 1, L2 bit 2, memory bandwidth bit 3.
constexpr std::uint32_t L2Resource = 2;
constexpr std::uint32_t MemoryBandwidthResource = 3;

// Leaf 0x12: the sub-leaf of SECS.ATTRIBUTES, and the first EPC section's.
constexpr std::uint32_t SgxAttributes = 1;
// Start of an open range: the table row runs from here to AnySubleaf, so sub-leaf 2 and sub-leaf 9
// are decoded by the same fields.
constexpr std::uint32_t FirstEpcSection = 2;

// Leaf 0x17's brand string sub-leaves.
constexpr std::uint32_t FirstSocBrand = 1;
// Inclusive, as last_subleaf is in place_of. Three sub-leaves of four registers of four bytes make
// the 48 characters.
constexpr std::uint32_t LastSocBrand = 3;

// Leaf 0x1A EAX[31:24]: the two core types Intel names, the machine's.
constexpr std::uint8_t AtomCoreType = machine_detail::IntelAtomCore;
// Also sizes the name array in fields_1a, which has one entry per value up to this one. It must
// therefore stay the larger of the two core types, and the entry count must fit the uint8_t
// value_count.
constexpr std::uint8_t CoreCoreType = machine_detail::IntelCoreCore;

// Leaf 0x23's sub-leaves.
constexpr std::uint32_t PerfmonCounters = 1;
constexpr std::uint32_t PerfmonAutoReload = 2;
constexpr std::uint32_t PerfmonEvents = 3;
// Sub-leaf 4 has neither a constant nor a row here, hence the step from 3 to 5.
constexpr std::uint32_t PerfmonPebsCounters = 5;
}  // namespace high_leaf

// Leaf 0x10, sub-leaf 0: which resources can be allocated.
namespace fields_10_0 {
// A set bit n says that sub-leaf n describes the resource. EBX = 0xA has bits 1 and 3 set, so L3
// allocation and memory bandwidth allocation are there, in sub-leaves 1 and 3, and L2 allocation
// is not. Bit 0 has no field and reads as reserved.
inline constexpr Field registers[] = {
    flag(EBX, 1, "L3_CAT", "L3 cache allocation technology"),
    flag(EBX, 2, "L2_CAT", "L2 cache allocation technology"),
    flag(EBX, 3, "MBA", "memory bandwidth allocation"),
};
}  // namespace fields_10_0

// Leaf 0x10, sub-leaves 1 (L3) and 2 (L2): cache allocation.
namespace fields_10_1 {
// The mask length is encoded minus one: EAX[4:0] = 10 means a mask of 11 bits. COS_MAX is a plain
// Number because it is the highest class and not a count: 15 stands for the classes 0 to 15,
// sixteen in all.
inline constexpr Field registers[] = {
    bits(EAX, 4, 0, "CBM_LEN", "length of the capacity bit mask", Show::PlusOne),
    bits(EBX, 31, 0, "SHARED_UNITS", "allocation units that other entities may also use (bit map)", Show::Hex),
    flag(ECX, 1, "L3_NON_CPU_CAT", "L3 cache allocation for non-CPU agents"),
    flag(ECX, 2, "CDP", "code and data prioritization"),
    flag(ECX, 3, "NON_CONTIGUOUS_CBM", "capacity bit masks need not be contiguous"),
    bits(EDX, 15, 0, "COS_MAX", "highest class of service"),
};
}  // namespace fields_10_1

namespace fields_10_2 {
// The layout of sub-leaf 1 without ECX bit 1, which belongs to the L3 alone. Keeping the arrays
// apart makes that bit show as reserved if it is ever set in the L2 sub-leaf.
inline constexpr Field registers[] = {
    bits(EAX, 4, 0, "CBM_LEN", "length of the capacity bit mask", Show::PlusOne),
    bits(EBX, 31, 0, "SHARED_UNITS", "allocation units that other entities may also use (bit map)", Show::Hex),
    flag(ECX, 2, "CDP", "code and data prioritization"),
    flag(ECX, 3, "NON_CONTIGUOUS_CBM", "capacity bit masks need not be contiguous"),
    bits(EDX, 15, 0, "COS_MAX", "highest class of service"),
};
}  // namespace fields_10_2

// Leaf 0x10, sub-leaf 3: memory bandwidth allocation.
namespace fields_10_3 {
// The maximum delay is encoded minus one, so EAX[11:0] = 89 reads as 90. EBX has no field at all,
// so that any bit set in it shows as reserved.
inline constexpr Field registers[] = {
    bits(EAX, 11, 0, "MBA_MAX_DELAY", "maximum throttling value", Show::PlusOne),
    flag(ECX, 2, "MBA_LINEAR", "the delay values respond linearly"),
    bits(EDX, 15, 0, "COS_MAX", "highest class of service"),
};
}  // namespace fields_10_3

// AMD's leaf 0x10 (platform QoS enforcement): the L3 alone. Its fields
// keep Intel's names where the bits are Intel's, AMD's own in the meaning,
// so that a field reads the same on either vendor.
namespace fields_10_0_amd {
// Bits 2 and 3, which the shared table names, are left out: on a processor that reads AMD's tables
// they show as reserved when set. place_for returns AMD's table instead of the shared one and
// never merges the two.
inline constexpr Field registers[] = {
    flag(EBX, 1, "L3_CAT", "L3 cache allocation enforcement (L3Alloc)"),
};
}  // namespace fields_10_0_amd

namespace fields_10_1_amd {
// ECX bits 1 and 3 of the shared L3 table have no field here. The field names match the shared
// table's character for character, and a rename in one of them has to be made in the other to keep
// them alike.
inline constexpr Field registers[] = {
    bits(EAX, 4, 0, "CBM_LEN", "length of the L3 capacity bit mask", Show::PlusOne),
    bits(EBX, 31, 0, "SHARED_UNITS", "L3 allocation units shared with other agents (L3ShareAllocMask)",
         Show::Hex),
    flag(ECX, 2, "CDP", "code and data prioritization"),
    bits(EDX, 15, 0, "COS_MAX", "highest class of service"),
};
}  // namespace fields_10_1_amd

// Leaf 0x12, sub-leaf 0: SGX's instructions and enclave limits.
namespace fields_12_0 {
// The two enclave sizes are shown as the raw exponent and not as bytes: EDX = 0x241F gives 31
// outside 64-bit mode, which is 2 GiB, and 36 in 64-bit mode, which is 64 GiB.
inline constexpr Field registers[] = {
    flag(EAX, 0, "SGX1", "SGX1 leaf functions"),
    flag(EAX, 1, "SGX2", "SGX2 leaf functions"),
    flag(EAX, 5, "ENCLV", "EINCVIRTCHILD, EDECVIRTCHILD and ESETCONTEXT"),
    flag(EAX, 6, "ENCLS_C", "ETRACKC, ERDINFO, ELDBC and ELDUC"),
    flag(EAX, 7, "EVERIFYREPORT2", "ENCLU EVERIFYREPORT2"),
    flag(EAX, 10, "EUPDATESVN", "ENCLS EUPDATESVN"),
    flag(EAX, 11, "EDECCSSA", "ENCLU EDECCSSA"),
    flag(EBX, 0, "MISCSELECT_EXINFO", "MISCSELECT.EXINFO: #PF and #GP details in the SSA"),
    flag(EBX, 1, "MISCSELECT_CPINFO", "MISCSELECT.CPINFO: #CP details in the SSA"),
    bits(EDX, 7, 0, "MaxEnclaveSize_Not64", "largest enclave outside 64-bit mode, log2 of bytes"),
    bits(EDX, 15, 8, "MaxEnclaveSize_64", "largest enclave in 64-bit mode, log2 of bytes"),
};
}  // namespace fields_12_0

// Leaf 0x12, sub-leaf 1: the SECS.ATTRIBUTES bits ECREATE accepts.
namespace fields_12_1 {
// ATTRIBUTES and XFRM are 64-bit quantities spread over register pairs. A Field covers bits of one
// register only, so each half is a field of its own, with the bit range it holds in its name. EAX
// bits 3, 8 and 9 have no field and read as reserved.
inline constexpr Field registers[] = {
    flag(EAX, 0, "INIT", "enclave initialized by EINIT"),
    flag(EAX, 1, "DEBUG", "debugger access to the enclave"),
    flag(EAX, 2, "MODE64BIT", "64-bit enclave"),
    flag(EAX, 4, "PROVISIONKEY", "provisioning key available"),
    flag(EAX, 5, "EINITTOKEN_KEY", "EINIT token key available"),
    flag(EAX, 6, "CET", "CET attributes"),
    flag(EAX, 7, "KSS", "key separation and sharing"),
    flag(EAX, 10, "AEXNOTIFY", "asynchronous exit notification"),
    bits(EBX, 31, 0, "ATTRIBUTES_63_32", "SECS.ATTRIBUTES bits 63:32", Show::Hex),
    bits(ECX, 31, 0, "XFRM_31_0", "XSAVE features an enclave may request, bits 31:0", Show::Hex),
    bits(EDX, 31, 0, "XFRM_63_32", "XSAVE features an enclave may request, bits 63:32", Show::Hex),
};
}  // namespace fields_12_1

// Leaf 0x12, sub-leaves 2 up: one EPC section each, until an invalid one.
namespace fields_12_2 {
// Two names for a four-bit field: values 2 to 15 are past value_count and are shown as numbers.
inline constexpr const char* sub_leaf_types[] = {"invalid", "EPC section"};
// Indexed by the property's value, so the order of the strings is part of the decoding. A new
// value's name goes at the end, where its index equals the value.
inline constexpr const char* section_properties[] = {"none", "confidentiality, integrity and replay protection",
                                              "confidentiality protection only"};
// Base and size are aligned to 4 KiB and split over two registers, with the type or property in
// the low bits that alignment leaves free. With EAX = 0x70200001 the type is 1, an EPC section,
// and the base field is 0x70200; with EBX = 0 the base is 0x70200000. To put the address together,
// shift the low part left by 12 and the high part by 32.
inline constexpr Field registers[] = {
    named(EAX, 3, 0, "SUB_LEAF_TYPE", "what this sub-leaf describes", sub_leaf_types),
    bits(EAX, 31, 12, "EPC_BASE_31_12", "physical base of the section, bits 31:12", Show::Hex),
    bits(EBX, 19, 0, "EPC_BASE_51_32", "physical base of the section, bits 51:32", Show::Hex),
    named(ECX, 3, 0, "EPC_PROPERTY", "protection of the section", section_properties),
    bits(ECX, 31, 12, "EPC_SIZE_31_12", "size of the section, bits 31:12", Show::Hex),
    bits(EDX, 19, 0, "EPC_SIZE_51_32", "size of the section, bits 51:32", Show::Hex),
};
}  // namespace fields_12_2

// Leaf 0x14, sub-leaf 0: Intel Processor Trace's features.
namespace fields_14_0 {
// Only the bits with a field are named, so ECX bits 4 to 30, between the output features and LIP,
// read as reserved.
inline constexpr Field registers[] = {
    bits(EAX, 31, 0, "MAX_SUBLEAF", "largest sub-leaf"),
    flag(EBX, 0, "CR3_FILTER", "CR3 filtering (IA32_RTIT_CR3_MATCH)"),
    flag(EBX, 1, "PSB_CYC", "configurable PSB frequency and cycle-accurate mode"),
    flag(EBX, 2, "IP_FILTER", "IP filtering, TraceStop, trace MSRs kept over warm reset"),
    flag(EBX, 3, "MTC", "MTC timing packets, COFI-based packets suppressible"),
    flag(EBX, 4, "PTWRITE", "PTWRITE"),
    flag(EBX, 5, "POWER_EVENT_TRACE", "power event trace"),
    flag(EBX, 6, "PSB_PMI_PRESERVE", "PSB and PMI preservation"),
    flag(EBX, 7, "EVENT_TRACE", "event trace (IA32_RTIT_CTL.EventEn)"),
    flag(EBX, 8, "TNT_DISABLE", "TNT packets can be disabled (IA32_RTIT_CTL.DisTNT)"),
    flag(ECX, 0, "TOPA", "ToPA output"),
    flag(ECX, 1, "TOPA_MULTIPLE_ENTRIES", "ToPA tables hold any number of output entries"),
    flag(ECX, 2, "SINGLE_RANGE_OUTPUT", "single-range output"),
    flag(ECX, 3, "TRACE_TRANSPORT_OUTPUT", "output to a trace transport subsystem"),
    flag(ECX, 31, "LIP", "IP payloads are linear addresses (CS base included)"),
};
}  // namespace fields_14_0

// Leaf 0x14, sub-leaf 1: its ranges and encodings.
namespace fields_14_1 {
// In the three bit maps a set bit n means that encoding n is supported, which is why they are
// shown in hexadecimal. EAX = 0x02490002 gives two address ranges and the map 0x249, so MTC period
// encodings 0, 3, 6 and 9.
inline constexpr Field registers[] = {
    bits(EAX, 2, 0, "ADDR_RANGES", "configurable address ranges"),
    bits(EAX, 31, 16, "MTC_PERIODS", "MTC period encodings supported (bit map)", Show::Hex),
    bits(EBX, 15, 0, "CYC_THRESHOLDS", "cycle threshold encodings supported (bit map)", Show::Hex),
    bits(EBX, 31, 16, "PSB_FREQUENCIES", "PSB frequency encodings supported (bit map)", Show::Hex),
};
}  // namespace fields_14_1

// Leaf 0x15: the TSC's ratio to the core crystal clock.
namespace fields_15 {
// The table shows the three raw values and computes nothing from them. The TSC frequency is ECX *
// EBX / EAX: 24000000 Hz with a numerator of 216 and a denominator of 2 makes 2592000000 Hz. Code
// that does this sum must allow for zeros, which a processor reports for values it does not
// enumerate.
inline constexpr Field registers[] = {
    bits(EAX, 31, 0, "DENOMINATOR", "denominator of the TSC / crystal clock ratio"),
    bits(EBX, 31, 0, "NUMERATOR", "numerator of the TSC / crystal clock ratio"),
    bits(ECX, 31, 0, "CRYSTAL_HZ", "nominal core crystal clock, Hz"),
};
}  // namespace fields_15

// Leaf 0x16: the frequencies the processor was made for.
namespace fields_16 {
// The values take the low half of each register, already in MHz; the upper halves have no field
// and read as reserved.
inline constexpr Field registers[] = {
    bits(EAX, 15, 0, "BASE_MHZ", "base frequency, MHz"),
    bits(EBX, 15, 0, "MAX_MHZ", "maximum frequency, MHz"),
    bits(ECX, 15, 0, "BUS_MHZ", "bus (reference) frequency, MHz"),
};
}  // namespace fields_16

// Leaf 0x17, sub-leaf 0: the system-on-chip's vendor.
namespace fields_17_0 {
// The field is one bit wide, so these two names cover all its values and the fallback to a number
// is never used.
inline constexpr const char* vendor_schemes[] = {"assigned by Intel", "industry standard"};
inline constexpr Field registers[] = {
    bits(EAX, 31, 0, "MAX_SOCID_INDEX", "largest sub-leaf"),
    bits(EBX, 15, 0, "SOC_VENDOR_ID", "system-on-chip vendor"),
    named(EBX, 16, 16, "IS_VENDOR_SCHEME", "who numbers the vendor ID", vendor_schemes),
    bits(ECX, 31, 0, "PROJECT_ID", "system-on-chip project", Show::Hex),
    bits(EDX, 31, 0, "STEPPING_ID", "system-on-chip stepping", Show::Hex),
};
}  // namespace fields_17_0

// Leaf 0x17, sub-leaves 1 to 3: the system-on-chip's brand string, 48 characters.
namespace fields_17_1 {
// One array serves all three sub-leaves, so the positions count from the start of the sub-leaf:
// characters 0-3 of sub-leaf 2 are characters 16-19 of the whole string.
inline constexpr Field registers[] = {
    text(EAX, "SOC_BRAND_0", "brand string, characters 0-3 of this sub-leaf"),
    text(EBX, "SOC_BRAND_1", "brand string, characters 4-7 of this sub-leaf"),
    text(ECX, "SOC_BRAND_2", "brand string, characters 8-11 of this sub-leaf"),
    text(EDX, "SOC_BRAND_3", "brand string, characters 12-15 of this sub-leaf"),
};
}  // namespace fields_17_1

// Leaf 0x18: one translation cache (TLB) per sub-leaf; sub-leaf 0 also
// tells the largest sub-leaf.
namespace fields_18 {
// Only value 0 has a name. The field is three bits wide, so values 1 to 7 are shown as numbers.
inline constexpr const char* partitionings[] = {"soft between logical processors"};
// The position in the list is the type's value: 0 is invalid, 3 is a unified TLB. The field has
// five bits, and values from 6 up are shown as numbers.
inline constexpr const char* cache_types[] = {"invalid",       "data TLB",      "instruction TLB",
                                       "unified TLB",   "load-only TLB", "store-only TLB"};
// This and the following fields are named once because both arrays below use them. Each array
// takes a copy, so a change here reaches sub-leaf 0 and all the later ones together.
constexpr Field page_4k = flag(EBX, 0, "PAGE_4K", "4 KiB page entries");
constexpr Field page_2m = flag(EBX, 1, "PAGE_2M", "2 MiB page entries");
constexpr Field page_4m = flag(EBX, 2, "PAGE_4M", "4 MiB page entries");
constexpr Field page_1g = flag(EBX, 3, "PAGE_1G", "1 GiB page entries");
constexpr Field partitioning = named(EBX, 10, 8, "PARTITIONING", "how logical processors share it", partitionings);
constexpr Field ways = bits(EBX, 31, 16, "WAYS", "ways of associativity");
constexpr Field sets = bits(ECX, 31, 0, "SETS", "sets");
constexpr Field type = named(EDX, 4, 0, "TYPE", "translation cache type", cache_types);
constexpr Field level = bits(EDX, 7, 5, "LEVEL", "translation cache level, from 1");
constexpr Field fully_associative = flag(EDX, 8, "FULLY_ASSOCIATIVE", "fully associative");
// Encoded minus one over twelve bits: a raw 0 means one logical processor, a raw 7 means eight,
// and the largest raw value, 4095, means 4096.
constexpr Field max_sharing =
    bits(EDX, 25, 14, "MAX_SHARING", "most logical processors that can share it", Show::PlusOne);

// For sub-leaf 0 alone, the one where EAX carries the largest sub-leaf. The rest of the registers
// describe a translation cache like any other sub-leaf, so the fields are the shared ones.
inline constexpr Field first[] = {
    bits(EAX, 31, 0, "MAX_SUBLEAF", "largest sub-leaf"),
    page_4k, page_2m, page_4m, page_1g, partitioning, ways, sets, type, level, fully_associative, max_sharing,
};
// EAX has no field here, so that a bit set in it from sub-leaf 1 up shows as reserved instead of
// being taken for a sub-leaf count.
inline constexpr Field others[] = {
    page_4k, page_2m, page_4m, page_1g, partitioning, ways, sets, type, level, fully_associative, max_sharing,
};
}  // namespace fields_18

// Leaf 0x19: Key Locker.
namespace fields_19 {
// EBX uses only the even bits 0, 2 and 4; bits 1 and 3 between them have no field and read as
// reserved.
inline constexpr Field registers[] = {
    flag(EAX, 0, "CPL0_ONLY", "handles restricted to CPL 0"),
    flag(EAX, 1, "NO_ENCRYPT", "handles restricted from encryption"),
    flag(EAX, 2, "NO_DECRYPT", "handles restricted from decryption"),
    flag(EBX, 0, "AESKLE", "AES Key Locker instructions enabled"),
    flag(EBX, 2, "AES_WIDE", "AES wide Key Locker instructions"),
    flag(EBX, 4, "KL_MSRS", "Key Locker MSRs and internal wrapping key backups"),
    flag(ECX, 0, "LOADIWKEY_NOBACKUP", "LOADIWKEY's NoBackup parameter"),
    flag(ECX, 1, "IWKEY_RANDOM", "internal wrapping key randomization (KeySource 1)"),
};
}  // namespace fields_19

// Leaf 0x1A: this logical processor's core on a hybrid processor (all
// zero elsewhere). Two of the type field's values have names, the others
// below them are reserved: the names are indexed by value.
namespace fields_1a {
// Wraps the array in a struct because a function cannot return a bare array, and the names are
// filled in by a function.
struct CoreTypeNames {
    // One more than the highest named value, so that CoreCoreType itself is a valid index.
    const char* names[high_leaf::CoreCoreType + 1];
};
// Builds the list by index instead of writing out dozens of "reserved" strings. It runs during
// compilation, where a write outside the array is an error, so a core type too large for the array
// cannot go unnoticed.
constexpr CoreTypeNames core_type_names() {
    // The braces set every pointer to null first. An entry that the lines below failed to fill
    // would stay null, and every_value_named would then stop the build.
    CoreTypeNames n{};
    n.names[0] = "none";
    // Fills everything between 0 and CoreCoreType, the Atom entry included, so it has to come
    // before the two real names. Run after them, it would overwrite "Intel Atom" with "reserved".
    for (int i = 1; i < high_leaf::CoreCoreType; ++i) n.names[i] = "reserved";
    n.names[high_leaf::AtomCoreType] = "Intel Atom";
    n.names[high_leaf::CoreCoreType] = "Intel Core";
    return n;
}
// A named object and not a temporary, because the field below keeps a pointer into its array and
// needs it to last as long as the program.
inline constexpr CoreTypeNames core_types = core_type_names();
// CORE_TYPE is eight bits wide; a value above CoreCoreType has no entry and is shown as a number.
// EAX = 0 reads as native model 0 and core type "none".
inline constexpr Field registers[] = {
    bits(EAX, 23, 0, "NATIVE_MODEL_ID", "native model ID of the core", Show::Hex),
    named(EAX, 31, 24, "CORE_TYPE", "core type", core_types.names),
};
}  // namespace fields_1a

// Leaf 0x1B: PCONFIG's targets, three per sub-leaf.
namespace fields_1b {
inline constexpr const char* sub_leaf_types[] = {"invalid", "target identifiers"};
// The target fields are full 32-bit registers with two names, so an identifier from 2 up is shown
// as a number.
inline constexpr const char* targets[] = {"none", "MKTME"};
// Sub-leaf 0 has the same layout as the later ones, so a single row from 0 to AnySubleaf serves
// them all. An invalid sub-leaf is decoded too, and is recognised by SUB_LEAF_TYPE 0.
inline constexpr Field registers[] = {
    named(EAX, 11, 0, "SUB_LEAF_TYPE", "what this sub-leaf describes", sub_leaf_types),
    named(EBX, 31, 0, "TARGET_1", "first target", targets),
    named(ECX, 31, 0, "TARGET_2", "second target", targets),
    named(EDX, 31, 0, "TARGET_3", "third target", targets),
};
}  // namespace fields_1b

// Leaf 0x1C: architectural last branch records.
namespace fields_1c {
// EAX bit n, for n from 0 to 7, stands for a depth of 8 * (n + 1): bit 3 is depth 32, bit 7 is
// depth 64. Several can be set at once, so they are flags and not one number. EVENT_LOGGING is a
// bit map of four counters, hence hexadecimal.
inline constexpr Field registers[] = {
    flag(EAX, 0, "DEPTH_8", "LBR depth 8"),
    flag(EAX, 1, "DEPTH_16", "LBR depth 16"),
    flag(EAX, 2, "DEPTH_24", "LBR depth 24"),
    flag(EAX, 3, "DEPTH_32", "LBR depth 32"),
    flag(EAX, 4, "DEPTH_40", "LBR depth 40"),
    flag(EAX, 5, "DEPTH_48", "LBR depth 48"),
    flag(EAX, 6, "DEPTH_56", "LBR depth 56"),
    flag(EAX, 7, "DEPTH_64", "LBR depth 64"),
    flag(EAX, 30, "DEEP_CSTATE_RESET", "LBRs may be cleared in deep C-states"),
    flag(EAX, 31, "IP_CONTAINS_LIP", "LBR IPs are linear addresses, not effective ones"),
    flag(EBX, 0, "CPL_FILTERING", "CPL filtering"),
    flag(EBX, 1, "BRANCH_FILTERING", "branch filtering"),
    flag(EBX, 2, "CALL_STACK_MODE", "call-stack mode"),
    flag(ECX, 0, "MISPREDICT_BIT", "mispredict bit"),
    flag(ECX, 1, "TIMED_LBRS", "timed LBRs"),
    flag(ECX, 2, "BRANCH_TYPE", "branch type field"),
    bits(ECX, 19, 16, "EVENT_LOGGING", "counters whose events the LBRs can log (bit map)", Show::Hex),
};
}  // namespace fields_1c

// Leaf 0x1D, sub-leaf 0: AMX's tile palettes; sub-leaves 1 up, one palette each.
namespace fields_1d_0 {
inline constexpr Field registers[] = {
    bits(EAX, 31, 0, "MAX_PALETTE", "highest palette"),
};
}  // namespace fields_1d_0

namespace fields_1d_1 {
// The values depend on one another. With EAX = 0x04002000, EBX = 0x00080040 and ECX = 0x10, a tile
// has 16 rows of 64 bytes, which is 1024 bytes, and 8 tiles make the 8192 bytes of
// TOTAL_TILE_BYTES. None of these is encoded minus one, so they are plain numbers.
inline constexpr Field registers[] = {
    bits(EAX, 15, 0, "TOTAL_TILE_BYTES", "bytes of all tiles"),
    bits(EAX, 31, 16, "BYTES_PER_TILE", "bytes of a tile"),
    bits(EBX, 15, 0, "BYTES_PER_ROW", "bytes of a row"),
    bits(EBX, 31, 16, "MAX_NAMES", "tile registers"),
    bits(ECX, 15, 0, "MAX_ROWS", "rows of a tile"),
};
}  // namespace fields_1d_1

// Leaf 0x1E, sub-leaf 0: the tile matrix multiply unit's shape.
namespace fields_1e_0 {
// TMUL_MAXN starts at bit 8 and runs across the middle of the register: EBX = 0x4010 gives a MAXK
// of 16 and a MAXN of 64.
inline constexpr Field registers[] = {
    bits(EAX, 31, 0, "MAX_SUBLEAF", "largest sub-leaf"),
    bits(EBX, 7, 0, "TMUL_MAXK", "rows or columns"),
    bits(EBX, 23, 8, "TMUL_MAXN", "column bytes"),
};
}  // namespace fields_1e_0

// Leaf 0x1E, sub-leaf 1: the AMX instruction sets.
namespace fields_1e_1 {
inline constexpr Field registers[] = {
    flag(EAX, 0, "AMX_INT8", "8-bit integer tile operations"),
    flag(EAX, 1, "AMX_BF16", "bfloat16 tile operations"),
    flag(EAX, 2, "AMX_COMPLEX", "complex-number tile operations"),
    flag(EAX, 3, "AMX_FP16", "FP16 tile operations"),
    flag(EAX, 4, "AMX_FP8", "FP8 tile operations"),
    flag(EAX, 5, "AMX_TRANSPOSE", "tile transposition"),
    flag(EAX, 6, "AMX_TF32", "TF32 tile operations"),
    flag(EAX, 7, "AMX_AVX512", "moves and conversions between tiles and AVX-512 registers"),
    flag(EAX, 8, "AMX_MOVRS", "tile loads with read-shared hint"),
};
}  // namespace fields_1e_1

// Leaf 0x1F: the topology levels of this logical processor, one per
// sub-leaf, until an invalid one.
namespace fields_1f {
// Indexed by the level type in ECX[15:8]. That is not the level number in ECX[7:0], which only
// repeats the sub-leaf. Types from 7 up are shown as numbers.
inline constexpr const char* level_types[] = {"invalid", "SMT", "core", "module", "tile", "die", "die group"};
// ECX = 0x0201 is level number 1 of type 2, "core". With SHIFT = 1, the x2APIC ID 0x2B gives 0x2B
// >> 1 = 0x15 as the ID at the next level. The row covers all sub-leaves, so the invalid one that
// ends the list is decoded as well.
inline constexpr Field registers[] = {
    bits(EAX, 4, 0, "SHIFT", "x2APIC ID bits to shift right for the next level's ID"),
    bits(EBX, 15, 0, "LOGICAL_PROCESSORS", "logical processors at this level"),
    bits(ECX, 7, 0, "LEVEL_NUMBER", "level number (the sub-leaf)"),
    named(ECX, 15, 8, "LEVEL_TYPE", "level type", level_types),
    bits(EDX, 31, 0, "X2APIC_ID", "x2APIC ID of this logical processor", Show::Hex),
};
}  // namespace fields_1f

// Leaf 0x20: the histories HRESET can reset.
namespace fields_20 {
inline constexpr Field registers[] = {
    bits(EAX, 31, 0, "MAX_SUBLEAF", "largest sub-leaf"),
    flag(EBX, 0, "HRESET_EHFI", "Thread Director (EHFI) history reset"),
};
}  // namespace fields_20

// Leaf 0x21: a trust domain's signature, "IntelTDX    " in EBX, EDX, ECX.
namespace fields_21 {
// The fields follow the order of the signature, EBX, EDX, ECX, and not that of the registers. Text
// takes the lowest byte first, so EBX = 0x65746E49 reads "Inte"; EDX then holds "lTDX" and ECX
// four spaces.
inline constexpr Field registers[] = {
    text(EBX, "TDX_SIGNATURE_0", "signature, characters 0-3"),
    text(EDX, "TDX_SIGNATURE_1", "signature, characters 4-7"),
    text(ECX, "TDX_SIGNATURE_2", "signature, characters 8-11"),
};
}  // namespace fields_21

// Leaf 0x23: architectural performance monitoring extensions.
namespace fields_23_0 {
// Bit n of VALID_SUBLEAVES stands for sub-leaf n. The sub-leaves with tables here, 0 to 3 and 5,
// together make the map 0x2F.
inline constexpr Field registers[] = {
    bits(EAX, 31, 0, "VALID_SUBLEAVES", "sub-leaves reported (bit map)", Show::Hex),
    flag(EBX, 0, "UNITMASK2", "IA32_PERFEVTSELx.UMASK2"),
    flag(EBX, 1, "EQ", "IA32_PERFEVTSELx.EQ"),
    bits(ECX, 7, 0, "TMA_SLOTS", "top-down (TMA) slots per cycle"),
};
}  // namespace fields_23_0

namespace fields_23_1 {
// Bit n stands for counter n, so the number of counters is the number of set bits and not the
// value: 0xFF means eight counters.
inline constexpr Field registers[] = {
    bits(EAX, 31, 0, "GP_COUNTERS", "general-purpose counters (bit map)", Show::Hex),
    bits(EBX, 31, 0, "FIXED_COUNTERS", "fixed-function counters (bit map)", Show::Hex),
};
}  // namespace fields_23_1

// Sub-leaf 2: auto counter reload, the general-purpose counters and the
// fixed-function ones apart.
namespace fields_23_2 {
inline constexpr Field registers[] = {
    bits(EAX, 31, 0, "ACR_GP_RELOADABLE", "general-purpose counters that can be reloaded (bit map)", Show::Hex),
    bits(EBX, 31, 0, "ACR_FIXED_RELOADABLE", "fixed-function counters that can be reloaded (bit map)", Show::Hex),
    bits(ECX, 31, 0, "ACR_GP_CAUSES", "general-purpose counters whose overflow can cause a reload (bit map)",
         Show::Hex),
    bits(EDX, 31, 0, "ACR_FIXED_CAUSES", "fixed-function counters whose overflow can cause a reload (bit map)",
         Show::Hex),
};
}  // namespace fields_23_2

namespace fields_23_3 {
// One bit per architectural event, from 0 to 11 without a gap; EAX from bit 12 up and the other
// three registers read as reserved.
inline constexpr Field registers[] = {
    flag(EAX, 0, "CORE_CYCLES", "core cycles"),
    flag(EAX, 1, "INSTRUCTIONS_RETIRED", "instructions retired"),
    flag(EAX, 2, "REF_CYCLES", "reference cycles"),
    flag(EAX, 3, "LLC_REFERENCES", "last-level cache references"),
    flag(EAX, 4, "LLC_MISSES", "last-level cache misses"),
    flag(EAX, 5, "BRANCHES_RETIRED", "branch instructions retired"),
    flag(EAX, 6, "BRANCH_MISSES_RETIRED", "branch mispredicts retired"),
    flag(EAX, 7, "TOPDOWN_SLOTS", "top-down slots"),
    flag(EAX, 8, "TOPDOWN_BACKEND_BOUND", "top-down backend bound"),
    flag(EAX, 9, "TOPDOWN_BAD_SPECULATION", "top-down bad speculation"),
    flag(EAX, 10, "TOPDOWN_FRONTEND_BOUND", "top-down frontend bound"),
    flag(EAX, 11, "TOPDOWN_RETIRING", "top-down retiring"),
};
}  // namespace fields_23_3

namespace fields_23_5 {
inline constexpr Field registers[] = {
    bits(EAX, 31, 0, "PEBS_GP_COUNTERS", "general-purpose counters that can take PEBS records (bit map)", Show::Hex),
    bits(EBX, 31, 0, "PDIST_GP_COUNTERS", "general-purpose counters with precise distribution (bit map)", Show::Hex),
    bits(ECX, 31, 0, "PEBS_FIXED_COUNTERS", "fixed-function counters that can take PEBS records (bit map)",
         Show::Hex),
    bits(EDX, 31, 0, "PDIST_FIXED_COUNTERS", "fixed-function counters with precise distribution (bit map)",
         Show::Hex),
};
}  // namespace fields_23_5

// Leaf 0x24: the converged vector ISA, AVX10.
namespace fields_24 {
// The version is a number in the low byte, while the vector lengths are separate flags from bit
// 16. EBX = 0x00070001 is version 1 with all three lengths.
inline constexpr Field registers[] = {
    bits(EAX, 31, 0, "MAX_SUBLEAF", "largest sub-leaf"),
    bits(EBX, 7, 0, "AVX10_VERSION", "AVX10 version"),
    flag(EBX, 16, "AVX10_128", "128-bit vectors"),
    flag(EBX, 17, "AVX10_256", "256-bit vectors"),
    flag(EBX, 18, "AVX10_512", "512-bit vectors"),
};
}  // namespace fields_24

// The order of the rows decides nothing, since place_of matches leaf, sub-leaf range and speaker.
// AMD's two rows repeat the leaf and sub-leaves of shared ones, which is allowed because the
// speaker differs; for a sub-leaf without an AMD row, place_for goes on to the shared row. A row
// made by leaf_table answers sub-leaf 0 only. The ranges of one leaf and speaker must not overlap,
// so leaf 0x18 has 0 to 0 and then 1 to AnySubleaf.
inline constexpr LeafTable StandardHighLeafTables[] = {
    subleaf_table(high_leaf::ResourceAllocation, 0, 0, "Resource director technology allocation",
                  fields_10_0::registers),
    subleaf_table(high_leaf::ResourceAllocation, high_leaf::L3Resource, high_leaf::L3Resource,
                  "L3 cache allocation", fields_10_1::registers),
    subleaf_table(high_leaf::ResourceAllocation, high_leaf::L2Resource, high_leaf::L2Resource,
                  "L2 cache allocation", fields_10_2::registers),
    subleaf_table(high_leaf::ResourceAllocation, high_leaf::MemoryBandwidthResource,
                  high_leaf::MemoryBandwidthResource, "Memory bandwidth allocation", fields_10_3::registers),
    subleaf_table(high_leaf::ResourceAllocation, 0, 0, "Platform QoS enforcement", fields_10_0_amd::registers,
                  Speaker::Amd),
    subleaf_table(high_leaf::ResourceAllocation, high_leaf::L3Resource, high_leaf::L3Resource,
                  "L3 cache allocation enforcement", fields_10_1_amd::registers, Speaker::Amd),
    subleaf_table(high_leaf::Sgx, 0, 0, "SGX capabilities", fields_12_0::registers),
    subleaf_table(high_leaf::Sgx, high_leaf::SgxAttributes, high_leaf::SgxAttributes, "SGX enclave attributes",
                  fields_12_1::registers),
    subleaf_table(high_leaf::Sgx, high_leaf::FirstEpcSection, AnySubleaf, "SGX EPC section",
                  fields_12_2::registers),
    subleaf_table(high_leaf::ProcessorTrace, 0, 0, "Processor trace", fields_14_0::registers),
    subleaf_table(high_leaf::ProcessorTrace, 1, 1, "Processor trace ranges and encodings", fields_14_1::registers),
    leaf_table(high_leaf::TscCrystal, "TSC and core crystal clock", fields_15::registers),
    leaf_table(high_leaf::Frequency, "Processor frequencies", fields_16::registers),
    subleaf_table(high_leaf::SocVendor, 0, 0, "System-on-chip vendor", fields_17_0::registers),
    subleaf_table(high_leaf::SocVendor, high_leaf::FirstSocBrand, high_leaf::LastSocBrand,
                  "System-on-chip brand string", fields_17_1::registers),
    subleaf_table(high_leaf::AddressTranslation, 0, 0, "Deterministic address translation", fields_18::first),
    subleaf_table(high_leaf::AddressTranslation, 1, AnySubleaf, "Deterministic address translation",
                  fields_18::others),
    leaf_table(high_leaf::KeyLocker, "Key Locker", fields_19::registers),
    leaf_table(high_leaf::Hybrid, "Hybrid core", fields_1a::registers),
    subleaf_table(high_leaf::Pconfig, 0, AnySubleaf, "PCONFIG targets", fields_1b::registers),
    leaf_table(high_leaf::Lbr, "Architectural last branch records", fields_1c::registers),
    subleaf_table(high_leaf::TilePalette, 0, 0, "Tile palettes", fields_1d_0::registers),
    subleaf_table(high_leaf::TilePalette, 1, AnySubleaf, "Tile palette", fields_1d_1::registers),
    subleaf_table(high_leaf::Tmul, 0, 0, "Tile matrix multiply unit", fields_1e_0::registers),
    subleaf_table(high_leaf::Tmul, 1, 1, "AMX instruction sets", fields_1e_1::registers),
    subleaf_table(high_leaf::Topology, 0, AnySubleaf, "V2 extended topology", fields_1f::registers),
    subleaf_table(high_leaf::Hreset, 0, 0, "History reset", fields_20::registers),
    subleaf_table(high_leaf::Tdx, 0, 0, "Trust domain", fields_21::registers),
    subleaf_table(high_leaf::PerfmonExtension, 0, 0, "Performance monitoring extensions", fields_23_0::registers),
    subleaf_table(high_leaf::PerfmonExtension, high_leaf::PerfmonCounters, high_leaf::PerfmonCounters,
                  "Performance monitoring counters", fields_23_1::registers),
    subleaf_table(high_leaf::PerfmonExtension, high_leaf::PerfmonAutoReload, high_leaf::PerfmonAutoReload,
                  "Performance monitoring auto counter reload", fields_23_2::registers),
    subleaf_table(high_leaf::PerfmonExtension, high_leaf::PerfmonEvents, high_leaf::PerfmonEvents,
                  "Performance monitoring architectural events", fields_23_3::registers),
    subleaf_table(high_leaf::PerfmonExtension, high_leaf::PerfmonPebsCounters, high_leaf::PerfmonPebsCounters,
                  "Performance monitoring PEBS counters", fields_23_5::registers),
    subleaf_table(high_leaf::Avx10, 0, 0, "AVX10 converged vector ISA", fields_24::registers),
};
// Fails the build when a field leaves its register or overlaps another of its table, when a name
// is empty, or when two rows of one speaker share a sub-leaf. Overlaps with the tables of other
// headers are left to sets_disjoint in leaf_tables.h.
static_assert(check::tables_sound(StandardHighLeafTables, static_cast<int>(sizeof StandardHighLeafTables / sizeof StandardHighLeafTables[0])));

namespace high_leaf {
// A name for every value below a Named field's count, reserved ones too:
// the names of leaf 0x1A's core types are filled by index.
constexpr bool every_value_named(const LeafTable* tables, int count) {
    // The innermost loop is bounded by value_count, which is 0 for fields that are not Named.
    // Their null values pointer is therefore never read.
    for (int t = 0; t < count; ++t)
        for (int f = 0; f < tables[t].field_count; ++f)
            for (int v = 0; v < tables[t].fields[f].value_count; ++v)
                if (tables[t].fields[f].values[v] == nullptr) return false;
    // fields_sound looks at the first name of a Field only; getting here means that the later ones
    // are present too.
    return true;
}
}  // namespace high_leaf
// A null name would otherwise be found only when a processor reports that very value. The check
// covers the written-out lists as well as the core types filled by index.
static_assert(high_leaf::every_value_named(
    StandardHighLeafTables, static_cast<int>(sizeof StandardHighLeafTables / sizeof StandardHighLeafTables[0])));

}  // namespace quorix::decode

#endif
