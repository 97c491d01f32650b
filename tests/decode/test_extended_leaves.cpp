// The extended, Centaur and hypervisor leaf tables against real recorded
// registers: each case a field of a leaf of a recorded processor, with the
// value read by hand from the vendor's layout of that leaf. A field at the
// wrong bits, a table of the wrong vendor or a wrong name of a value fails.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "dump_file.h"
#include "extended_leaves.h"
#include "hypervisor_leaves.h"
#include "platform.h"

namespace {

using quorix::RegSet;
using quorix::decode::ExtendedLeafTables;
using quorix::decode::Field;
using quorix::decode::HypervisorLeafTables;
using quorix::decode::LeafTable;
using quorix::decode::Show;
using quorix::decode::Speaker;

// Returns the first table whose leaf, speaker and sub-leaf range match, or null. The speaker must
// be equal, so a table marked Any is not found by asking for Amd. The sub-leaf range includes both
// ends, so one table can answer for a run of sub-leaves.
template <int N>
const LeafTable* table_in(const LeafTable (&tables)[N], std::uint32_t leaf, std::uint32_t subleaf, Speaker speaker) {
    for (const LeafTable& t : tables)
        if (t.leaf == leaf && t.speaker == speaker && t.first_subleaf <= subleaf && subleaf <= t.last_subleaf)
            return &t;
    return nullptr;
}

// Searches ExtendedLeafTables first and HypervisorLeafTables where that has no match. No vendor is
// worked out here: the caller says whose layout it means. Null means that neither array has the
// leaf, and the tests assert on that before they read a field.
const LeafTable* table_for(std::uint32_t leaf, std::uint32_t subleaf, Speaker speaker) {
    const LeafTable* t = table_in(ExtendedLeafTables, leaf, subleaf, speaker);
    return t != nullptr ? t : table_in(HypervisorLeafTables, leaf, subleaf, speaker);
}

// The match is exact and case-sensitive, and the first field of that name is taken. A renamed
// field gives null, which the tests report as a missing name and not as a wrong value.
const Field* field_named(const LeafTable& t, const char* name) {
    for (int i = 0; i < t.field_count; ++i)
        if (std::strcmp(t.fields[i].name, name) == 0) return &t.fields[i];
    return nullptr;
}

std::uint32_t value_of(const Field& f, const RegSet& regs) {
    // Both ends belong to the field, hence the + 1: a flag has high equal to low and width 1, a
    // whole register 31 - 0 + 1 = 32.
    const std::uint32_t width = static_cast<std::uint32_t>(f.high - f.low + 1);
    // Shifting a 32-bit value by 32 is undefined in C++, so a field of a whole register takes its
    // mask as a constant. A narrower one gets as many ones as it is wide: width 8 gives 0xFF.
    const std::uint32_t mask = width == 32 ? 0xFFFFFFFFu : (1u << width) - 1u;
    // Turin's 0x80000008 has EAX 0x3934; LIN_ADDR_SIZE in bits 15..8 gives 0x3934 >> 8 = 0x39, the
    // 57 of its case.
    return (regs[f.reg] >> f.low) & mask;
}

// The characters of a Text field, lowest byte first.
std::string text_of(const Field& f, const RegSet& regs) {
    // Takes the four bytes of the register whatever the field's low and high, so it suits fields
    // that span all 32 bits. 0x69746E65 comes apart as 65 6E 74 69 and gives "enti".
    std::string out;
    for (int i = 0; i < 4; ++i) {
        const char c = static_cast<char>((regs[f.reg] >> (8 * i)) & 0xFFu);
        // Zero bytes are dropped, so a string that ends inside a register compares without
        // padding: 0x0000004D gives the single character "M".
        if (c != '\0') out += c;
    }
    return out;
}

// The registers are returned by value, so they outlast the loading of another dump. Failures are
// recorded with EXPECT because GoogleTest's ASSERT macros need a function that returns void; the
// caller therefore goes on, with zeros where the entry is missing.
RegSet recorded(const char* dump_name, std::uint32_t leaf, std::uint32_t subleaf) {
    static quorix::replay::ProcessorRecording dump;
    static std::string loaded;
    // One dump is held at a time. Neighbouring rows on the same processor read its file once;
    // going to another processor and back reads it again.
    if (loaded != dump_name) {
        const std::string path = std::string(QUORIX_SOURCE_DIR) + "/tests/dumps/" + dump_name + "_CPUID.txt";
        const quorix::replay::ReadResult read = quorix::replay::read_dump_file(path.c_str(), dump);
        EXPECT_EQ(read.status, quorix::replay::ReadStatus::Ok) << path;
        loaded = dump_name;
    }
    const quorix::InfoRecord* r = quorix::replay::find_entry(dump, leaf, subleaf);
    // An entry of zeros is an answer, a missing entry is not. Without this check a row that names
    // a leaf the dump lacks would pass wherever it expects 0.
    EXPECT_NE(r, nullptr) << dump_name << " has no leaf " << std::hex << leaf << "." << subleaf;
    return r != nullptr ? r->regs : RegSet{};
}

// These are file names without the "_CPUID.txt" ending, which recorded() adds. It compares them by
// content, so a row may also spell the name out, as those for Ezra-T do.
constexpr const char* Turin = "AuthenticAMD0B00F21_K20_Turin_01";
constexpr const char* Genoa = "AuthenticAMD0A10F11_K19_Genoa_01";
constexpr const char* GraniteRidge = "AuthenticAMD0B40F40_K20_GraniteRidge_02";
constexpr const char* Windsor = "AuthenticAMD0040F33_K8_Windsor";
constexpr const char* Isaiah = "CentaurHauls00006F1_CNA_Isaiah";
constexpr const char* Cns = "CentaurHauls0040672_CNS_04";
constexpr const char* SapphireRapids = "GenuineIntel00806F8_SapphireRapids_05";

// One field of one recorded leaf: the table is found by leaf, sub-leaf and speaker, the field by
// its name. The rows set the members by position, so a change of order here changes the meaning of
// the rows.
struct Case {
    const char* dump;
    std::uint32_t leaf;
    std::uint32_t subleaf;
    const char* field;
    std::uint32_t value;        // the field's bits as recorded
    // Whose layout the row reads, which need not be the processor's maker: 0x80000000 and
    // 0x80000002 on the AMD dump Windsor go by Any.
    Speaker speaker;
    const char* shown_name;     // Named: the value's name; Text: the characters
};

// Each value read by hand from the recorded registers and the vendor's
// layout of the leaf.
const Case Cases[] = {
    // Turin 0x80000008: EAX 00003934, EBX 79BEF25F, ECX 0000703F, EDX 00010007.
    {Turin, 0x80000008, 0, "PHYS_ADDR_SIZE", 52, Speaker::Amd, nullptr},
    {Turin, 0x80000008, 0, "LIN_ADDR_SIZE", 57, Speaker::Amd, nullptr},
    {Turin, 0x80000008, 0, "GUEST_PHYS_ADDR_SIZE", 0, Speaker::Amd, nullptr},
    {Turin, 0x80000008, 0, "CLZERO", 1, Speaker::Amd, nullptr},
    {Turin, 0x80000008, 0, "MCOMMIT", 0, Speaker::Amd, nullptr},
    {Turin, 0x80000008, 0, "WBNOINVD", 1, Speaker::Amd, nullptr},
    {Turin, 0x80000008, 0, "IBPB", 1, Speaker::Amd, nullptr},
    {Turin, 0x80000008, 0, "IBRS_ALWAYS_ON", 0, Speaker::Amd, nullptr},
    {Turin, 0x80000008, 0, "STIBP_ALWAYS_ON", 1, Speaker::Amd, nullptr},
    {Turin, 0x80000008, 0, "SSBD", 1, Speaker::Amd, nullptr},
    {Turin, 0x80000008, 0, "VIRT_SSBD", 0, Speaker::Amd, nullptr},
    {Turin, 0x80000008, 0, "SSB_NO", 0, Speaker::Amd, nullptr},
    {Turin, 0x80000008, 0, "BTC_NO", 1, Speaker::Amd, nullptr},
    {Turin, 0x80000008, 0, "IBPB_RET", 1, Speaker::Amd, nullptr},
    {Turin, 0x80000008, 0, "NC", 63, Speaker::Amd, nullptr},
    {Turin, 0x80000008, 0, "APIC_ID_SIZE", 7, Speaker::Amd, nullptr},
    {Turin, 0x80000008, 0, "PERF_TSC_SIZE", 0, Speaker::Amd, "40 bits"},
    {Turin, 0x80000008, 0, "INVLPGB_COUNT_MAX", 7, Speaker::Amd, nullptr},
    {Turin, 0x80000008, 0, "RDPRU_MAX", 1, Speaker::Amd, nullptr},
    // Genoa 0x80000008 ECX 000080BF: 192 threads, 8 APIC ID bits.
    {Genoa, 0x80000008, 0, "NC", 191, Speaker::Amd, nullptr},
    {Genoa, 0x80000008, 0, "APIC_ID_SIZE", 8, Speaker::Amd, nullptr},
    // Granite Ridge 0x80000008: EAX 00003030, ECX 0000501F.
    {GraniteRidge, 0x80000008, 0, "PHYS_ADDR_SIZE", 48, Speaker::Amd, nullptr},
    {GraniteRidge, 0x80000008, 0, "NC", 31, Speaker::Amd, nullptr},
    {GraniteRidge, 0x80000008, 0, "APIC_ID_SIZE", 5, Speaker::Amd, nullptr},
    // Sapphire Rapids: Intel's 0x80000008 EBX 00000200, 0x80000006 ECX 08007040.
    {SapphireRapids, 0x80000008, 0, "PHYS_ADDR_SIZE", 52, Speaker::Intel, nullptr},
    {SapphireRapids, 0x80000008, 0, "LIN_ADDR_SIZE", 57, Speaker::Intel, nullptr},
    {SapphireRapids, 0x80000008, 0, "WBNOINVD", 1, Speaker::Intel, nullptr},
    {SapphireRapids, 0x80000006, 0, "L2_SIZE", 2048, Speaker::Intel, nullptr},
    {SapphireRapids, 0x80000006, 0, "L2_ASSOC", 7, Speaker::Intel, "see leaf 0x4"},
    {SapphireRapids, 0x80000006, 0, "L2_LINE_SIZE", 64, Speaker::Intel, nullptr},
    // Turin 0x80000006 ECX 04008140, EDX 08009140; 0x80000005 ECX 300C0140.
    {Turin, 0x80000006, 0, "L2_SIZE", 1024, Speaker::Amd, nullptr},
    {Turin, 0x80000006, 0, "L2_ASSOC", 8, Speaker::Amd, "16 to 31-way"},
    {Turin, 0x80000006, 0, "L2_LINES_PER_TAG", 1, Speaker::Amd, nullptr},
    {Turin, 0x80000006, 0, "L3_ASSOC", 9, Speaker::Amd, "see leaf 0x8000001D"},
    {Turin, 0x80000006, 0, "L3_SIZE", 512, Speaker::Amd, nullptr},
    {Turin, 0x80000005, 0, "L1_DC_SIZE", 48, Speaker::Amd, nullptr},
    {Turin, 0x80000005, 0, "L1_DC_ASSOC", 12, Speaker::Amd, nullptr},
    {Turin, 0x80000005, 0, "L1_DC_LINE_SIZE", 64, Speaker::Amd, nullptr},
    // Turin 0x80000007 EDX 00006799.
    {Turin, 0x80000007, 0, "INVARIANT_TSC", 1, Speaker::Amd, nullptr},
    {Turin, 0x80000007, 0, "CPB", 1, Speaker::Amd, nullptr},
    {Turin, 0x80000007, 0, "EFFFREQRO", 1, Speaker::Amd, nullptr},
    {Turin, 0x80000007, 0, "PROCFEEDBACK", 0, Speaker::Amd, nullptr},
    {Turin, 0x80000007, 0, "RAPL", 1, Speaker::Amd, nullptr},
    {Turin, 0x80000007, 0, "SCALABLE_MCA", 1, Speaker::Amd, nullptr},
    // Turin 0x8000001F: EAX CFFFFFFB, EBX 000041B3, ECX 000003EE, EDX 00000001.
    {Turin, 0x8000001F, 0, "SME", 1, Speaker::Amd, nullptr},
    {Turin, 0x8000001F, 0, "PAGE_FLUSH_MSR", 0, Speaker::Amd, nullptr},
    {Turin, 0x8000001F, 0, "SEV_ES", 1, Speaker::Amd, nullptr},
    {Turin, 0x8000001F, 0, "SEV_SNP", 1, Speaker::Amd, nullptr},
    {Turin, 0x8000001F, 0, "CBIT_POSITION", 51, Speaker::Amd, nullptr},
    {Turin, 0x8000001F, 0, "PHYS_ADDR_REDUCTION", 6, Speaker::Amd, nullptr},
    {Turin, 0x8000001F, 0, "NUM_VMPL", 4, Speaker::Amd, nullptr},
    {Turin, 0x8000001F, 0, "NUM_ENCRYPTED_GUESTS", 1006, Speaker::Amd, nullptr},
    {Turin, 0x8000001F, 0, "MIN_SEV_NO_ES_ASID", 1, Speaker::Amd, nullptr},
    // Genoa 0x8000001F EAX 030FFFEB.
    {Genoa, 0x8000001F, 0, "SECURE_TSC", 1, Speaker::Amd, nullptr},
    {Genoa, 0x8000001F, 0, "VMSA_REG_PROT", 1, Speaker::Amd, nullptr},
    {Genoa, 0x8000001F, 0, "SVSM_COMM_PAGE_MSR", 0, Speaker::Amd, nullptr},
    // Turin 0x80000021 EAX D93FFFCF, EBX 00080382.
    {Turin, 0x80000021, 0, "SMM_PG_CFG_LOCK", 1, Speaker::Amd, nullptr},
    {Turin, 0x80000021, 0, "NULL_SELECTOR_CLEARS_BASE", 1, Speaker::Amd, nullptr},
    {Turin, 0x80000021, 0, "AUTOMATIC_IBRS", 1, Speaker::Amd, nullptr},
    {Turin, 0x80000021, 0, "ERAPS", 1, Speaker::Amd, nullptr},
    {Turin, 0x80000021, 0, "SBPB", 1, Speaker::Amd, nullptr},
    {Turin, 0x80000021, 0, "IBPB_BRTYPE", 1, Speaker::Amd, nullptr},
    {Turin, 0x80000021, 0, "SRSO_NO", 0, Speaker::Amd, nullptr},
    {Turin, 0x80000021, 0, "SRSO_USER_KERNEL_NO", 1, Speaker::Amd, nullptr},
    {Turin, 0x80000021, 0, "MICROCODE_PATCH_SIZE", 898, Speaker::Amd, nullptr},
    // Genoa 0x80000021 EAX 00062FCF, EBX 0000015C: before SBPB and SRSO_NO.
    {Genoa, 0x80000021, 0, "FSRC", 1, Speaker::Amd, nullptr},
    {Genoa, 0x80000021, 0, "PREFETCHCTL", 1, Speaker::Amd, nullptr},
    {Genoa, 0x80000021, 0, "GP_ON_USER_CPUID", 1, Speaker::Amd, nullptr},
    {Genoa, 0x80000021, 0, "EPSF", 1, Speaker::Amd, nullptr},
    {Genoa, 0x80000021, 0, "SBPB", 0, Speaker::Amd, nullptr},
    {Genoa, 0x80000021, 0, "MICROCODE_PATCH_SIZE", 348, Speaker::Amd, nullptr},
    // 0x80000026, a level per sub-leaf. Turin 1: 00000004 00000008 00000201;
    // 3: 00000007 00000040 00000403. Genoa 3: 00000008 000000C0 00000403.
    {Turin, 0x80000026, 1, "LEVEL_TYPE", 2, Speaker::Amd, "complex"},
    {Turin, 0x80000026, 1, "NUM_LOGICAL_PROCESSORS", 8, Speaker::Amd, nullptr},
    {Turin, 0x80000026, 3, "LEVEL_TYPE", 4, Speaker::Amd, "socket"},
    {Turin, 0x80000026, 3, "MASK_WIDTH", 7, Speaker::Amd, nullptr},
    {Turin, 0x80000026, 3, "NUM_LOGICAL_PROCESSORS", 64, Speaker::Amd, nullptr},
    {Genoa, 0x80000026, 3, "NUM_LOGICAL_PROCESSORS", 192, Speaker::Amd, nullptr},
    {GraniteRidge, 0x80000026, 0, "LEVEL_TYPE", 1, Speaker::Amd, "core"},
    {GraniteRidge, 0x80000026, 3, "NUM_LOGICAL_PROCESSORS", 32, Speaker::Amd, nullptr},
    // Granite Ridge 0x8000001A EAX 0000000A: full-width AVX-512, not 256.
    {GraniteRidge, 0x8000001A, 0, "FP512", 1, Speaker::Amd, nullptr},
    {GraniteRidge, 0x8000001A, 0, "FP256", 0, Speaker::Amd, nullptr},
    {GraniteRidge, 0x8000001A, 0, "MOVU", 1, Speaker::Amd, nullptr},
    {Genoa, 0x8000001A, 0, "FP256", 1, Speaker::Amd, nullptr},
    // Turin 0x8000001D sub-leaf 3: EAX 0001C163 EBX 03C0003F ECX 00007FFF EDX 00000001.
    {Turin, 0x8000001D, 3, "CACHE_TYPE", 3, Speaker::Amd, "unified"},
    {Turin, 0x8000001D, 3, "CACHE_LEVEL", 3, Speaker::Amd, nullptr},
    {Turin, 0x8000001D, 3, "NUM_SHARING_CACHE", 7, Speaker::Amd, nullptr},
    {Turin, 0x8000001D, 3, "CACHE_NUM_WAYS", 15, Speaker::Amd, nullptr},
    {Turin, 0x8000001D, 3, "CACHE_NUM_SETS", 0x7FFF, Speaker::Amd, nullptr},
    {Turin, 0x8000001D, 3, "CACHE_INCLUSIVE", 0, Speaker::Amd, nullptr},
    {Turin, 0x8000001D, 3, "WBINVD", 1, Speaker::Amd, nullptr},
    {Turin, 0x8000001D, 1, "CACHE_TYPE", 2, Speaker::Amd, "instruction"},
    // Genoa 0x8000001E EBX 00000100: two threads a core.
    {Genoa, 0x8000001E, 0, "THREADS_PER_CORE", 1, Speaker::Amd, nullptr},
    // Turin 0x80000020: sub-leaf 0 EBX 0000007E, 1 EAX 0000000C EDX 0000000F,
    // 3 EBX 00000002 ECX 0000007F, 5 EAX 00000014 EBX 0000001F.
    {Turin, 0x80000020, 0, "L3MBE", 1, Speaker::Amd, nullptr},
    {Turin, 0x80000020, 0, "ABMC", 1, Speaker::Amd, nullptr},
    {Genoa, 0x80000020, 0, "ABMC", 0, Speaker::Amd, nullptr},
    {Turin, 0x80000020, 1, "BW_LEN", 12, Speaker::Amd, nullptr},
    {Turin, 0x80000020, 1, "COS_MAX", 15, Speaker::Amd, nullptr},
    {Turin, 0x80000020, 3, "EVT_NUM", 2, Speaker::Amd, nullptr},
    {Turin, 0x80000020, 3, "L3_VIC_BW_MON", 1, Speaker::Amd, nullptr},
    {Turin, 0x80000020, 5, "COUNTER_SIZE", 20, Speaker::Amd, nullptr},
    {Turin, 0x80000020, 5, "MAX_ABMC", 31, Speaker::Amd, nullptr},
    // Turin 0x80000022 EBX 00304106, ECX 00000FFF.
    {Turin, 0x80000022, 0, "PERFMONV2", 1, Speaker::Amd, nullptr},
    {Turin, 0x80000022, 0, "NUMPERFCTRCORE", 6, Speaker::Amd, nullptr},
    {Turin, 0x80000022, 0, "LBRV2STACKSIZE", 16, Speaker::Amd, nullptr},
    {Turin, 0x80000022, 0, "NUMPERFCTRNB", 16, Speaker::Amd, nullptr},
    {Turin, 0x80000022, 0, "NUMPERFCTRUMC", 48, Speaker::Amd, nullptr},
    {Turin, 0x80000022, 0, "ACTIVEUMCMASK", 0xFFF, Speaker::Amd, nullptr},
    {Turin, 0x80000023, 0, "MAX_MEMHMK_ENCR_KEY_ID", 63, Speaker::Amd, nullptr},
    // Turin 0x8000000A: EBX 00008000 ASIDs, EDX FFBFBDFF.
    {Turin, 0x8000000A, 0, "NASID", 0x8000, Speaker::Amd, nullptr},
    {Turin, 0x8000000A, 0, "NP", 1, Speaker::Amd, nullptr},
    {Turin, 0x8000000A, 0, "AVIC", 1, Speaker::Amd, nullptr},
    {Turin, 0x8000000A, 0, "X2AVIC", 1, Speaker::Amd, nullptr},
    {Turin, 0x8000000A, 0, "HOST_MCE_OVERRIDE", 1, Speaker::Amd, nullptr},
    {Turin, 0x8000000A, 0, "VNMI", 1, Speaker::Amd, nullptr},
    {GraniteRidge, 0x8000000A, 0, "X2AVIC", 0, Speaker::Amd, nullptr},
    {GraniteRidge, 0x8000000A, 0, "TLBICTL", 0, Speaker::Amd, nullptr},
    // Turin 0x80000019 EAX F060F040: 64 L1 data TLB entries, fully associative.
    {Turin, 0x80000019, 0, "L1_DTLB_1G_SIZE", 0x60, Speaker::Amd, nullptr},
    {Turin, 0x80000019, 0, "L1_DTLB_1G_ASSOC", 15, Speaker::Amd, "fully associative"},
    {Turin, 0x80000019, 0, "L2_DTLB_1G_ASSOC", 4, Speaker::Amd, "4 to 5-way"},
    // Turin 0x8000001B EAX 00081BFF.
    {Turin, 0x8000001B, 0, "IBSOPDATA4", 0, Speaker::Amd, nullptr},
    {Turin, 0x8000001B, 0, "IBSL3MISSFILTERING", 1, Speaker::Amd, nullptr},
    {Turin, 0x8000001B, 0, "OPBRNFUSE", 1, Speaker::Amd, nullptr},
    // Turin 0x80000001: EBX 40000000, ECX 75C237FF.
    {Turin, 0x80000001, 0, "PKG_TYPE", 4, Speaker::Amd, nullptr},
    {Turin, 0x80000001, 0, "TOPOEXT", 1, Speaker::Amd, nullptr},
    {Turin, 0x80000001, 0, "MWAITX", 1, Speaker::Amd, nullptr},
    {Turin, 0x80000001, 0, "PTSC", 0, Speaker::Amd, nullptr},
    {Turin, 0x80000001, 0, "XOP", 0, Speaker::Amd, nullptr},
    {Turin, 0x80000001, 0, "SKINIT", 1, Speaker::Amd, nullptr},
    {Turin, 0x80000001, 0, "FMA4", 0, Speaker::Amd, nullptr},
    {Turin, 0x80000001, 0, "3DNOW", 0, Speaker::Amd, nullptr},
    // A K8 (Windsor) 0x80000001: EAX 00040F33, EBX 000009A7, ECX 0000001F, EDX EBD3FBFF.
    {Windsor, 0x80000001, 0, "EXT_MODEL", 4, Speaker::Amd, nullptr},
    {Windsor, 0x80000001, 0, "BASE_FAMILY", 15, Speaker::Amd, nullptr},
    {Windsor, 0x80000001, 0, "BASE_MODEL", 3, Speaker::Amd, nullptr},
    {Windsor, 0x80000001, 0, "BRAND_ID", 0x9A7, Speaker::Amd, nullptr},
    {Windsor, 0x80000001, 0, "CR8_LEGACY", 1, Speaker::Amd, nullptr},
    {Windsor, 0x80000001, 0, "SVM", 1, Speaker::Amd, nullptr},
    {Windsor, 0x80000001, 0, "ABM", 0, Speaker::Amd, nullptr},
    {Windsor, 0x80000001, 0, "3DNOW", 1, Speaker::Amd, nullptr},
    {Windsor, 0x80000001, 0, "3DNOWEXT", 1, Speaker::Amd, nullptr},
    {Windsor, 0x80000001, 0, "LM", 1, Speaker::Amd, nullptr},
    {Windsor, 0x80000001, 0, "RDTSCP", 1, Speaker::Amd, nullptr},
    {Windsor, 0x80000001, 0, "PDPE1GB", 0, Speaker::Amd, nullptr},
    {Windsor, 0x80000001, 0, "FXSR_OPT", 1, Speaker::Amd, nullptr},
    {Windsor, 0x80000001, 0, "MMXEXT", 1, Speaker::Amd, nullptr},
    {Windsor, 0x80000001, 0, "NX", 1, Speaker::Amd, nullptr},
    {Windsor, 0x80000001, 0, "SYSCALL", 1, Speaker::Amd, nullptr},
    {Windsor, 0x80000007, 0, "TM", 1, Speaker::Amd, nullptr},
    {Windsor, 0x80000007, 0, "STC", 1, Speaker::Amd, nullptr},
    {Windsor, 0x80000007, 0, "INVARIANT_TSC", 0, Speaker::Amd, nullptr},
    {Windsor, 0x80000000, 0, "LARGEST_LEAF", 0x80000018, Speaker::Any, nullptr},
    {Windsor, 0x80000000, 0, "VENDOR_1", 0x69746E65, Speaker::Any, "enti"},
    {Windsor, 0x80000002, 0, "BRAND_1", 0x6C687441, Speaker::Any, "Athl"},
    // VIA Nano (Isaiah) 0xC0000001 EDX 00000DCC: RNG, ACE and PHE, each on;
    // ACE2 present but off.
    {Isaiah, 0xC0000000, 0, "LARGEST_LEAF", 0xC0000002, Speaker::Centaur, nullptr},
    {Isaiah, 0xC0000001, 0, "RNG", 1, Speaker::Centaur, nullptr},
    {Isaiah, 0xC0000001, 0, "RNG_EN", 1, Speaker::Centaur, nullptr},
    {Isaiah, 0xC0000001, 0, "ACE", 1, Speaker::Centaur, nullptr},
    {Isaiah, 0xC0000001, 0, "ACE2", 1, Speaker::Centaur, nullptr},
    {Isaiah, 0xC0000001, 0, "ACE2_EN", 0, Speaker::Centaur, nullptr},
    {Isaiah, 0xC0000001, 0, "PHE_EN", 1, Speaker::Centaur, nullptr},
    {Isaiah, 0xC0000001, 0, "PMM", 0, Speaker::Centaur, nullptr},
    {Isaiah, 0x80000001, 0, "LAHF_LM", 1, Speaker::Centaur, nullptr},
    {Isaiah, 0x80000001, 0, "NX", 1, Speaker::Centaur, nullptr},
    {Isaiah, 0x80000001, 0, "LM", 1, Speaker::Centaur, nullptr},
    // VIA C3 (Ezra) 0x80000001 EDX 80803135: AMD's layout, 3DNow! and MMX.
    {"CentaurHauls0000689_C5N_Ezra-T", 0x80000001, 0, "3DNOW", 1, Speaker::Centaur, nullptr},
    {"CentaurHauls0000689_C5N_Ezra-T", 0x80000001, 0, "MMX", 1, Speaker::Centaur, nullptr},
    {"CentaurHauls0000689_C5N_Ezra-T", 0x80000001, 0, "CX8", 1, Speaker::Centaur, nullptr},
    {"CentaurHauls0000689_C5N_Ezra-T", 0x80000001, 0, "SYSCALL", 0, Speaker::Centaur, nullptr},
    {Isaiah, 0x80000005, 0, "L1_DC_SIZE", 64, Speaker::Centaur, nullptr},
    {Isaiah, 0x80000005, 0, "L1_DC_ASSOC", 16, Speaker::Centaur, nullptr},
    {Isaiah, 0x80000006, 0, "L2_SIZE", 1024, Speaker::Centaur, nullptr},
    // Intel's layout of 0x80000007 and 0x80000008: CNS EDX 00000100, Isaiah EAX 00003028.
    {Cns, 0x80000007, 0, "INVARIANT_TSC", 1, Speaker::Centaur, nullptr},
    {Isaiah, 0x80000008, 0, "PHYS_ADDR_SIZE", 40, Speaker::Centaur, nullptr},
    {Isaiah, 0x80000008, 0, "LIN_ADDR_SIZE", 48, Speaker::Centaur, nullptr},
    // CNS 0xC0000001 EDX 1EC03DFC: ACE2 present but off, PMM on.
    {Cns, 0xC0000001, 0, "ACE2", 1, Speaker::Centaur, nullptr},
    {Cns, 0xC0000001, 0, "ACE2_EN", 0, Speaker::Centaur, nullptr},
    {Cns, 0xC0000001, 0, "PMM_EN", 1, Speaker::Centaur, nullptr},
    {Cns, 0xC0000001, 0, "AIS", 0, Speaker::Centaur, nullptr},
    // CNS 0xC0000004: EAX 00000020, EBX 18002CAB, ECX 18792CAB; its brand says
    // 2200 MHz, the ratio 0x2C halves of 100 MHz.
    {Cns, 0xC0000000, 0, "LARGEST_LEAF", 0xC0000004, Speaker::Centaur, nullptr},
    {Cns, 0xC0000004, 0, "TEMPERATURE", 32, Speaker::Centaur, nullptr},
    {Cns, 0xC0000004, 0, "CUR_VID", 0xAB, Speaker::Centaur, nullptr},
    {Cns, 0xC0000004, 0, "CUR_RATIO", 0x2C, Speaker::Centaur, nullptr},
    {Cns, 0xC0000004, 0, "RATIO_TRANSITION", 0, Speaker::Centaur, nullptr},
    {Cns, 0xC0000004, 0, "VID_TRANSITION", 0, Speaker::Centaur, nullptr},
    {Cns, 0xC0000004, 0, "MAX_VID", 0xAB, Speaker::Centaur, nullptr},
    {Cns, 0xC0000004, 0, "MAX_RATIO", 0x2C, Speaker::Centaur, nullptr},
    {Cns, 0xC0000004, 0, "MIN_VID", 0x79, Speaker::Centaur, nullptr},
    {Cns, 0xC0000004, 0, "MIN_RATIO", 0x18, Speaker::Centaur, nullptr},
    {Isaiah, 0xC0000002, 0, "PERF_DATA_EBX", 0, Speaker::Centaur, nullptr},
};

// Goes from the table to the field to the recorded bits, row by row. Turin's 0x80000008 has ECX
// 0x0000703F: NC in bits 7..0 reads 0x3F = 63, APIC_ID_SIZE in bits 15..12 reads 7, and
// PERF_TSC_SIZE reads 0, whose entry in the field's list of names must be "40 bits".
TEST(ExtendedLeaves, RecordedFieldsReadAsTheVendorLaysThemOut) {
    for (const Case& c : Cases) {
        // Adds the processor and the field to failures inside the loop body, including those
        // raised in recorded(); a bare comparison of two numbers would not say which row it came
        // from.
        SCOPED_TRACE(std::string(c.dump) + " " + c.field);
        const LeafTable* t = table_for(c.leaf, c.subleaf, c.speaker);
        // This must be an ASSERT, since t is dereferenced next. It leaves the whole test, so later
        // rows go unchecked in that run, whereas a wrong value below is an EXPECT and lets them
        // continue.
        ASSERT_NE(t, nullptr) << "no table for leaf " << std::hex << c.leaf << "." << c.subleaf;
        const Field* f = field_named(*t, c.field);
        ASSERT_NE(f, nullptr) << "no field of that name in " << t->title;
        const RegSet regs = recorded(c.dump, c.leaf, c.subleaf);
        EXPECT_EQ(value_of(*f, regs), c.value);
        if (f->show == Show::Named) {
            // A named field in a row that gives no name fails here, so the check of the name
            // cannot be left out by accident.
            ASSERT_NE(c.shown_name, nullptr);
            // Keeps the index on the next line within the list: a recorded value that has no name
            // fails the test and does not read past the end.
            ASSERT_LT(value_of(*f, regs), f->value_count);
            // The value is the index of its name. Turin's 0x80000006 has ECX 0x04008140, whose
            // bits 15..12 are 8, so values[8] must read "16 to 31-way".
            EXPECT_STREQ(f->values[value_of(*f, regs)], c.shown_name);
        } else if (f->show == Show::Text) {
            // The comparison below builds on a valid string: comparing a std::string with a null
            // pointer is undefined.
            ASSERT_NE(c.shown_name, nullptr);
            EXPECT_EQ(text_of(*f, regs), c.shown_name);
        } else {
            // The reverse check: if a field stops being shown by name or as text, its value may
            // still be right, and the name left in the row gives the change away.
            EXPECT_EQ(c.shown_name, nullptr) << "a name given for a field that reads as a number";
        }
    }
}

// The bits these processors set that no field covers, which read as
// reserved: a field moved off its bit, or one left out, changes the list.
// "Left open": bits these processors set whose meaning the tables do not
// claim to know.
struct Uncovered {
    const char* dump;
    std::uint32_t leaf;
    std::uint32_t subleaf;
    Speaker speaker;
    // Bits set in the recording that belong to no field, one mask per register. Zero means that
    // the fields account for what this processor sets, not that they fill the register: an
    // uncovered bit that the recording has clear goes unseen.
    std::uint32_t bits[4];  // EAX, EBX, ECX, EDX
};
// These five serve only the rows of UncoveredBits. They bring in bits that the processors above
// may have clear: Bobcat sets bit 9 of 0x8000000A's EDX, which is 0 in Turin's 0xFFBFBDFF.
constexpr const char* K7 = "AuthenticAMD0000630_K7_Spitfire";
constexpr const char* Regor = "AuthenticAMD0100F62_K10_Regor";
constexpr const char* Bobcat = "AuthenticAMD0500F01_K14_Bobcat";
constexpr const char* StoneyRidge = "AuthenticAMD0670F00_K15_StoneyRidge";
constexpr const char* Phoenix = "AuthenticAMD0A70F80_K19_Phoenix2_01";

// Turin's 0x8000001F has EAX 0xCFFFFFFB, of which its row leaves 0x8C500000: bits 20 and 22 make
// 0x00500000, bits 26 and 27 make 0x0C000000 and bit 31 makes 0x80000000. Giving one of these bits
// a field in the leaf table means clearing it in the rows that list it, or the test fails.
const Uncovered UncoveredBits[] = {
    {K7, 0x80000001, 0, Speaker::Amd, {0, 0, 0, 0x00040000}},  // EDX 18: reserved for AMD
    {Windsor, 0x80000001, 0, Speaker::Amd, {0, 0, 0, 0}},
    {Regor, 0x80000001, 0, Speaker::Amd, {0, 0, 0, 0}},
    {Bobcat, 0x8000000A, 0, Speaker::Amd, {0, 0, 0, 0x00000200}},  // EDX 9: left open
    {StoneyRidge, 0x80000001, 0, Speaker::Amd, {0, 0, 0x02000000, 0}},  // ECX 25: left open
    {StoneyRidge, 0x80000007, 0, Speaker::Amd, {0, 0, 0, 0}},
    {StoneyRidge, 0x8000000A, 0, Speaker::Amd, {0, 0, 0, 0x00000800}},  // EDX 11: left open
    {Genoa, 0x80000001, 0, Speaker::Amd, {0, 0, 0, 0}},
    {Genoa, 0x80000008, 0, Speaker::Amd, {0, 0, 0, 0}},
    {Genoa, 0x8000000A, 0, Speaker::Amd, {0, 0, 0, 0x00000800}},
    {Genoa, 0x8000001B, 0, Speaker::Amd, {0, 0, 0, 0}},
    {Genoa, 0x8000001F, 0, Speaker::Amd, {0, 0, 0, 0}},
    {Genoa, 0x80000021, 0, Speaker::Amd, {0, 0, 0, 0}},
    {Phoenix, 0x80000007, 0, Speaker::Amd, {0, 0x00000030, 0, 0}},  // EBX 4, 5: left open
    {Turin, 0x80000001, 0, Speaker::Amd, {0, 0, 0, 0}},
    {Turin, 0x80000007, 0, Speaker::Amd, {0, 0x00000030, 0, 0}},
    {Turin, 0x80000008, 0, Speaker::Amd, {0, 0, 0, 0}},
    {Turin, 0x8000000A, 0, Speaker::Amd, {0, 0, 0, 0x80000900}},  // EDX 8, 11, 31: left open
    {Turin, 0x8000001B, 0, Speaker::Amd, {0x00081000, 0, 0, 0}},  // EAX 12, 19: left open
    {Turin, 0x8000001F, 0, Speaker::Amd, {0x8C500000, 0, 0, 0}},  // EAX 20, 22, 26, 27, 31: left open
    {Turin, 0x80000021, 0, Speaker::Amd, {0x0029D000, 0x00080000, 0, 0}},  // EAX 12, 14-16, 19, 21; EBX 19
    {GraniteRidge, 0x80000008, 0, Speaker::Amd, {0, 0, 0, 0}},
    {GraniteRidge, 0x8000000A, 0, Speaker::Amd, {0, 0, 0, 0x80000900}},
    {GraniteRidge, 0x80000021, 0, Speaker::Amd, {0x0029D000, 0x00080000, 0, 0}},
    {SapphireRapids, 0x80000001, 0, Speaker::Intel, {0, 0, 0, 0}},
    {SapphireRapids, 0x80000006, 0, Speaker::Intel, {0, 0, 0, 0}},
    {SapphireRapids, 0x80000008, 0, Speaker::Intel, {0, 0, 0, 0}},
    {Isaiah, 0x80000001, 0, Speaker::Centaur, {0, 0, 0, 0}},
    {Isaiah, 0xC0000001, 0, Speaker::Centaur, {0, 0, 0, 0}},
    {Cns, 0xC0000001, 0, Speaker::Centaur, {0x00040672, 0, 0, 0x1EC00030}},  // Zhaoxin's own EAX and EDX bits
    {Cns, 0xC0000004, 0, Speaker::Centaur, {0, 0x18000000, 0, 0}},  // EBX 27, 28: left open
    {Cns, 0xC0000002, 0, Speaker::Centaur, {0, 0, 0, 0}},
    // Intel reserves 0x80000005 whole: a set bit there reads as reserved.
    {SapphireRapids, 0x80000005, 0, Speaker::Intel, {0, 0, 0, 0}},
};

// Where the test above reads chosen fields, this one reads what they leave over: it gathers the
// bits that the table's fields cover, takes them out of the recorded registers and compares the
// rest with the row.
TEST(ExtendedLeaves, RecordedBitsNoFieldCoversAreTheKnownOnes) {
    for (const Uncovered& u : UncoveredBits) {
        // The leaf is printed in decimal here: 0x8000000A appears as 2147483658.
        SCOPED_TRACE(std::string(u.dump) + " leaf " + std::to_string(u.leaf));
        const LeafTable* t = table_for(u.leaf, u.subleaf, u.speaker);
        ASSERT_NE(t, nullptr);
        std::uint32_t covered[4] = {0, 0, 0, 0};
        // A table without fields leaves the masks at zero, so a set bit in its leaf counts as
        // uncovered. The row for Intel's 0x80000005 thus states that the recorded registers are
        // zero.
        for (int i = 0; i < t->field_count; ++i) {
            const Field& f = t->fields[i];
            const std::uint32_t width = static_cast<std::uint32_t>(f.high - f.low + 1);
            // The mask is built as in value_of and moved to the field's place: bits 15..8 give
            // 0xFF << 8 = 0xFF00. Because the masks are joined with OR, a bit that two fields
            // claim counts once and is not reported.
            covered[f.reg] |= (width == 32 ? 0xFFFFFFFFu : (1u << width) - 1u) << f.low;
        }
        const RegSet regs = recorded(u.dump, u.leaf, u.subleaf);
        // An EXPECT per register shows the stray bits of all four in one run, in hex, ready to be
        // set against the row.
        for (int r = 0; r < 4; ++r)
            EXPECT_EQ(regs[r] & ~covered[r], u.bits[r]) << "register " << r << std::hex << ": 0x" << (regs[r] & ~covered[r]);
    }
}

// AMD's 0x80000001 flags of this machine against the kernel's flags in
// /proc/cpuinfo, which take these names in lower case and follow these bits
// (the kernel's own and the leaf 1 copies aside).
constexpr const char* LinuxNamedFlags[] = {
    "LAHF_LM", "CMP_LEGACY", "SVM", "EXTAPIC", "CR8_LEGACY", "ABM", "SSE4A", "MISALIGNSSE", "3DNOWPREFETCH",
    "OSVW", "IBS", "XOP", "SKINIT", "WDT", "LWP", "FMA4", "TCE", "NODEID_MSR", "TBM", "TOPOEXT", "PERFCTR_CORE",
    "PERFCTR_NB", "BPEXT", "PTSC", "PERFCTR_LLC", "MWAITX", "SYSCALL", "NX", "MMXEXT", "FXSR_OPT", "PDPE1GB",
    "RDTSCP", "LM", "3DNOWEXT", "3DNOW",
};

// Executes CPUID on the processor that runs the test, so which bits are really exercised depends
// on the machine. Where there is nothing to compare, it skips and does not pass.
TEST(ExtendedLeaves, AmdFlagsAsLinuxSeesThem) {
    RegSet vendor{};
    quorix::platform::cpuid(vendor, 0x0, 0);
    // The first four letters of "AuthenticAMD", lowest byte first: 41 75 74 68. The table below is
    // AMD's layout, so a difference on another vendor's processor would prove nothing.
    if (vendor[quorix::EBX] != 0x68747541u) GTEST_SKIP() << "not an AMD processor";
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    // The condition does the reading, hence the empty body. It stops at the first line that begins
    // with "flags", so one processor's line is used. Position 0 is valid even in an empty line, so
    // compare does not throw on the blank lines between processors.
    while (std::getline(cpuinfo, line) && line.compare(0, 5, "flags") != 0) {
    }
    // The loop also ends when the file runs out or could not be opened. In both cases line does
    // not begin with "flags", which tells these endings from a match.
    if (line.compare(0, 5, "flags") != 0) GTEST_SKIP() << "no flags in /proc/cpuinfo";
    // The names are searched for with a space on either side, and the last flag of the line may
    // have none after it.
    line += ' ';
    RegSet regs{};
    quorix::platform::cpuid(regs, 0x80000001, 0);
    const LeafTable* t = table_for(0x80000001, 0, Speaker::Amd);
    ASSERT_NE(t, nullptr);
    for (const char* name : LinuxNamedFlags) {
        const Field* f = field_named(*t, name);
        // A name that the table lacks fails and is not passed over, so the list above also fixes
        // how these fields are spelled.
        ASSERT_NE(f, nullptr) << name;
        // Without the spaces around it "lm" would be found inside "lahf_lm", and "3dnow" inside
        // "3dnowext", and the flag would seem present when it is not.
        std::string linux_name = " ";
        // Changes ASCII capitals alone, whatever the locale; digits and underscores pass through,
        // so "3DNOWEXT" becomes "3dnowext".
        for (const char* c = name; *c != '\0'; ++c)
            linux_name += static_cast<char>(*c >= 'A' && *c <= 'Z' ? *c - 'A' + 'a' : *c);
        linux_name += ' ';
        // The two must agree both ways: a listed flag whose bit reads 0 fails, and so does a set
        // bit that the kernel does not list. A field on the wrong bit goes unnoticed where that
        // bit happens to hold the same value.
        EXPECT_EQ(line.find(linux_name) != std::string::npos, value_of(*f, regs) != 0) << name;
    }
}

// The KVM features of this machine against Linux's view of them: the kernel
// offers kvm-clock as a clock source exactly when KVM gives either of its
// clock MSR pairs.
TEST(HypervisorLeaves, KvmClockAsLinuxSeesIt) {
    RegSet leaf1{};
    quorix::platform::cpuid(leaf1, 0x1, 0);
    // Bit 31 of leaf 1's ECX tells software that it runs under a hypervisor. Without it the
    // registers at HypervisorBase need not mean anything, so the test ends before it reads them.
    if ((leaf1[quorix::ECX] >> 31) == 0) GTEST_SKIP() << "no hypervisor";
    RegSet base{};
    quorix::platform::cpuid(base, quorix::HypervisorBase, 0);
    // The signature is read before it is known which hypervisor answers, hence Any. The table for
    // Kvm is used further down, once the signature has matched.
    const LeafTable* signature = table_for(quorix::HypervisorBase, 0, Speaker::Any);
    ASSERT_NE(signature, nullptr);
    std::string text;
    // The order of the names is the order of the characters. KVM answers "KVMK", "VMKV" and "M"
    // with three zero bytes after it; text_of drops the zeros, so the parts join to the nine
    // characters compared below.
    for (const char* name : {"SIGNATURE_0", "SIGNATURE_1", "SIGNATURE_2"}) {
        const Field* f = field_named(*signature, name);
        ASSERT_NE(f, nullptr);
        text += text_of(*f, base);
    }
    // Another hypervisor may give the next leaf a different meaning, so KVM's layout is not
    // applied to it.
    if (text != "KVMKVMKVM") GTEST_SKIP() << "the hypervisor is " << text;
    std::ifstream command_line("/proc/cmdline");
    std::string options;
    // If the file cannot be read, options stays empty and the test goes on as though the clock had
    // not been turned off.
    std::getline(command_line, options);
    // With this option the kernel does not offer the clock although the feature bits may be set,
    // and the comparison at the end would fail with the tables correct. The search takes a
    // substring, so a longer option that contains it skips the test as well.
    if (options.find("no-kvmclock") != std::string::npos) GTEST_SKIP() << "kvm-clock turned off: " << options;
    std::ifstream sources("/sys/devices/system/clocksource/clocksource0/available_clocksource");
    std::string listed;
    // The names of the available sources stand on one line. Without that line there is nothing to
    // compare with; going on would count kvm-clock as absent.
    if (!std::getline(sources, listed)) GTEST_SKIP() << "no clock sources listed";

    RegSet features{};
    // KVM's feature bits are in the leaf after its signature, so the same base serves for both.
    quorix::platform::cpuid(features, quorix::HypervisorBase + 1, 0);
    const LeafTable* kvm = table_for(quorix::HypervisorBase + 1, 0, Speaker::Kvm);
    ASSERT_NE(kvm, nullptr);
    const Field* clock = field_named(*kvm, "CLOCKSOURCE");
    const Field* clock2 = field_named(*kvm, "CLOCKSOURCE2");
    ASSERT_NE(clock, nullptr);
    ASSERT_NE(clock2, nullptr);
    // One pair is enough for the kernel to offer the clock, so testing either field alone could
    // fail on a host that gives just the other.
    const bool offered = value_of(*clock, features) != 0 || value_of(*clock2, features) != 0;
    // Here too both directions count: the clock listed without a feature bit fails, as does a
    // feature bit without the clock. The message prints the list that was read.
    EXPECT_EQ(listed.find("kvm-clock") != std::string::npos, offered) << listed;
}

}  // namespace
