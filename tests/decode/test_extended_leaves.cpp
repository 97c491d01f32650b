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

template <int N>
const LeafTable* table_in(const LeafTable (&tables)[N], std::uint32_t leaf, std::uint32_t subleaf, Speaker speaker) {
    for (const LeafTable& t : tables)
        if (t.leaf == leaf && t.speaker == speaker && t.first_subleaf <= subleaf && subleaf <= t.last_subleaf)
            return &t;
    return nullptr;
}

const LeafTable* table_for(std::uint32_t leaf, std::uint32_t subleaf, Speaker speaker) {
    const LeafTable* t = table_in(ExtendedLeafTables, leaf, subleaf, speaker);
    return t != nullptr ? t : table_in(HypervisorLeafTables, leaf, subleaf, speaker);
}

const Field* field_named(const LeafTable& t, const char* name) {
    for (int i = 0; i < t.field_count; ++i)
        if (std::strcmp(t.fields[i].name, name) == 0) return &t.fields[i];
    return nullptr;
}

std::uint32_t value_of(const Field& f, const RegSet& regs) {
    const std::uint32_t width = static_cast<std::uint32_t>(f.high - f.low + 1);
    const std::uint32_t mask = width == 32 ? 0xFFFFFFFFu : (1u << width) - 1u;
    return (regs[f.reg] >> f.low) & mask;
}

// The characters of a Text field, lowest byte first.
std::string text_of(const Field& f, const RegSet& regs) {
    std::string out;
    for (int i = 0; i < 4; ++i) {
        const char c = static_cast<char>((regs[f.reg] >> (8 * i)) & 0xFFu);
        if (c != '\0') out += c;
    }
    return out;
}

RegSet recorded(const char* dump_name, std::uint32_t leaf, std::uint32_t subleaf) {
    static quorix::replay::ProcessorRecording dump;
    static std::string loaded;
    if (loaded != dump_name) {
        const std::string path = std::string(QUORIX_SOURCE_DIR) + "/tests/dumps/" + dump_name + "_CPUID.txt";
        const quorix::replay::ReadResult read = quorix::replay::read_dump_file(path.c_str(), dump);
        EXPECT_EQ(read.status, quorix::replay::ReadStatus::Ok) << path;
        loaded = dump_name;
    }
    const quorix::InfoRecord* r = quorix::replay::find_entry(dump, leaf, subleaf);
    EXPECT_NE(r, nullptr) << dump_name << " has no leaf " << std::hex << leaf << "." << subleaf;
    return r != nullptr ? r->regs : RegSet{};
}

constexpr const char* Turin = "AuthenticAMD0B00F21_K20_Turin_01";
constexpr const char* Genoa = "AuthenticAMD0A10F11_K19_Genoa_01";
constexpr const char* GraniteRidge = "AuthenticAMD0B40F40_K20_GraniteRidge_02";
constexpr const char* Windsor = "AuthenticAMD0040F33_K8_Windsor";
constexpr const char* Isaiah = "CentaurHauls00006F1_CNA_Isaiah";
constexpr const char* Cns = "CentaurHauls0040672_CNS_04";
constexpr const char* SapphireRapids = "GenuineIntel00806F8_SapphireRapids_05";

struct Case {
    const char* dump;
    std::uint32_t leaf;
    std::uint32_t subleaf;
    Speaker speaker;
    const char* field;
    std::uint32_t value;        // the field's bits as recorded
    const char* shown_name;     // Named: the value's name; Text: the characters
};

// Each value read by hand from the recorded registers and the vendor's
// layout of the leaf.
const Case Cases[] = {
    // Turin 0x80000008: EAX 00003934, EBX 79BEF25F, ECX 0000703F, EDX 00010007.
    {Turin, 0x80000008, 0, Speaker::Amd, "PHYS_ADDR_SIZE", 52, nullptr},
    {Turin, 0x80000008, 0, Speaker::Amd, "LIN_ADDR_SIZE", 57, nullptr},
    {Turin, 0x80000008, 0, Speaker::Amd, "GUEST_PHYS_ADDR_SIZE", 0, nullptr},
    {Turin, 0x80000008, 0, Speaker::Amd, "CLZERO", 1, nullptr},
    {Turin, 0x80000008, 0, Speaker::Amd, "MCOMMIT", 0, nullptr},
    {Turin, 0x80000008, 0, Speaker::Amd, "WBNOINVD", 1, nullptr},
    {Turin, 0x80000008, 0, Speaker::Amd, "IBPB", 1, nullptr},
    {Turin, 0x80000008, 0, Speaker::Amd, "IBRS_ALWAYS_ON", 0, nullptr},
    {Turin, 0x80000008, 0, Speaker::Amd, "STIBP_ALWAYS_ON", 1, nullptr},
    {Turin, 0x80000008, 0, Speaker::Amd, "SSBD", 1, nullptr},
    {Turin, 0x80000008, 0, Speaker::Amd, "VIRT_SSBD", 0, nullptr},
    {Turin, 0x80000008, 0, Speaker::Amd, "SSB_NO", 0, nullptr},
    {Turin, 0x80000008, 0, Speaker::Amd, "BTC_NO", 1, nullptr},
    {Turin, 0x80000008, 0, Speaker::Amd, "IBPB_RET", 1, nullptr},
    {Turin, 0x80000008, 0, Speaker::Amd, "NC", 63, nullptr},
    {Turin, 0x80000008, 0, Speaker::Amd, "APIC_ID_SIZE", 7, nullptr},
    {Turin, 0x80000008, 0, Speaker::Amd, "PERF_TSC_SIZE", 0, "40 bits"},
    {Turin, 0x80000008, 0, Speaker::Amd, "INVLPGB_COUNT_MAX", 7, nullptr},
    {Turin, 0x80000008, 0, Speaker::Amd, "RDPRU_MAX", 1, nullptr},
    // Genoa 0x80000008 ECX 000080BF: 192 threads, 8 APIC ID bits.
    {Genoa, 0x80000008, 0, Speaker::Amd, "NC", 191, nullptr},
    {Genoa, 0x80000008, 0, Speaker::Amd, "APIC_ID_SIZE", 8, nullptr},
    // Granite Ridge 0x80000008: EAX 00003030, ECX 0000501F.
    {GraniteRidge, 0x80000008, 0, Speaker::Amd, "PHYS_ADDR_SIZE", 48, nullptr},
    {GraniteRidge, 0x80000008, 0, Speaker::Amd, "NC", 31, nullptr},
    {GraniteRidge, 0x80000008, 0, Speaker::Amd, "APIC_ID_SIZE", 5, nullptr},
    // Sapphire Rapids: Intel's 0x80000008 EBX 00000200, 0x80000006 ECX 08007040.
    {SapphireRapids, 0x80000008, 0, Speaker::Intel, "PHYS_ADDR_SIZE", 52, nullptr},
    {SapphireRapids, 0x80000008, 0, Speaker::Intel, "LIN_ADDR_SIZE", 57, nullptr},
    {SapphireRapids, 0x80000008, 0, Speaker::Intel, "WBNOINVD", 1, nullptr},
    {SapphireRapids, 0x80000006, 0, Speaker::Intel, "L2_SIZE", 2048, nullptr},
    {SapphireRapids, 0x80000006, 0, Speaker::Intel, "L2_ASSOC", 7, "see leaf 0x4"},
    {SapphireRapids, 0x80000006, 0, Speaker::Intel, "L2_LINE_SIZE", 64, nullptr},
    // Turin 0x80000006 ECX 04008140, EDX 08009140; 0x80000005 ECX 300C0140.
    {Turin, 0x80000006, 0, Speaker::Amd, "L2_SIZE", 1024, nullptr},
    {Turin, 0x80000006, 0, Speaker::Amd, "L2_ASSOC", 8, "16 to 31-way"},
    {Turin, 0x80000006, 0, Speaker::Amd, "L2_LINES_PER_TAG", 1, nullptr},
    {Turin, 0x80000006, 0, Speaker::Amd, "L3_ASSOC", 9, "see leaf 0x8000001D"},
    {Turin, 0x80000006, 0, Speaker::Amd, "L3_SIZE", 512, nullptr},
    {Turin, 0x80000005, 0, Speaker::Amd, "L1_DC_SIZE", 48, nullptr},
    {Turin, 0x80000005, 0, Speaker::Amd, "L1_DC_ASSOC", 12, nullptr},
    {Turin, 0x80000005, 0, Speaker::Amd, "L1_DC_LINE_SIZE", 64, nullptr},
    // Turin 0x80000007 EDX 00006799.
    {Turin, 0x80000007, 0, Speaker::Amd, "INVARIANT_TSC", 1, nullptr},
    {Turin, 0x80000007, 0, Speaker::Amd, "CPB", 1, nullptr},
    {Turin, 0x80000007, 0, Speaker::Amd, "EFFFREQRO", 1, nullptr},
    {Turin, 0x80000007, 0, Speaker::Amd, "PROCFEEDBACK", 0, nullptr},
    {Turin, 0x80000007, 0, Speaker::Amd, "RAPL", 1, nullptr},
    {Turin, 0x80000007, 0, Speaker::Amd, "SCALABLE_MCA", 1, nullptr},
    // Turin 0x8000001F: EAX CFFFFFFB, EBX 000041B3, ECX 000003EE, EDX 00000001.
    {Turin, 0x8000001F, 0, Speaker::Amd, "SME", 1, nullptr},
    {Turin, 0x8000001F, 0, Speaker::Amd, "PAGE_FLUSH_MSR", 0, nullptr},
    {Turin, 0x8000001F, 0, Speaker::Amd, "SEV_ES", 1, nullptr},
    {Turin, 0x8000001F, 0, Speaker::Amd, "SEV_SNP", 1, nullptr},
    {Turin, 0x8000001F, 0, Speaker::Amd, "CBIT_POSITION", 51, nullptr},
    {Turin, 0x8000001F, 0, Speaker::Amd, "PHYS_ADDR_REDUCTION", 6, nullptr},
    {Turin, 0x8000001F, 0, Speaker::Amd, "NUM_VMPL", 4, nullptr},
    {Turin, 0x8000001F, 0, Speaker::Amd, "NUM_ENCRYPTED_GUESTS", 1006, nullptr},
    {Turin, 0x8000001F, 0, Speaker::Amd, "MIN_SEV_NO_ES_ASID", 1, nullptr},
    // Genoa 0x8000001F EAX 030FFFEB.
    {Genoa, 0x8000001F, 0, Speaker::Amd, "SECURE_TSC", 1, nullptr},
    {Genoa, 0x8000001F, 0, Speaker::Amd, "VMSA_REG_PROT", 1, nullptr},
    {Genoa, 0x8000001F, 0, Speaker::Amd, "SVSM_COMM_PAGE_MSR", 0, nullptr},
    // Turin 0x80000021 EAX D93FFFCF, EBX 00080382.
    {Turin, 0x80000021, 0, Speaker::Amd, "SMM_PG_CFG_LOCK", 1, nullptr},
    {Turin, 0x80000021, 0, Speaker::Amd, "NULL_SELECTOR_CLEARS_BASE", 1, nullptr},
    {Turin, 0x80000021, 0, Speaker::Amd, "AUTOMATIC_IBRS", 1, nullptr},
    {Turin, 0x80000021, 0, Speaker::Amd, "ERAPS", 1, nullptr},
    {Turin, 0x80000021, 0, Speaker::Amd, "SBPB", 1, nullptr},
    {Turin, 0x80000021, 0, Speaker::Amd, "IBPB_BRTYPE", 1, nullptr},
    {Turin, 0x80000021, 0, Speaker::Amd, "SRSO_NO", 0, nullptr},
    {Turin, 0x80000021, 0, Speaker::Amd, "SRSO_USER_KERNEL_NO", 1, nullptr},
    {Turin, 0x80000021, 0, Speaker::Amd, "MICROCODE_PATCH_SIZE", 898, nullptr},
    // Genoa 0x80000021 EAX 00062FCF, EBX 0000015C: before SBPB and SRSO_NO.
    {Genoa, 0x80000021, 0, Speaker::Amd, "FSRC", 1, nullptr},
    {Genoa, 0x80000021, 0, Speaker::Amd, "PREFETCHCTL", 1, nullptr},
    {Genoa, 0x80000021, 0, Speaker::Amd, "GP_ON_USER_CPUID", 1, nullptr},
    {Genoa, 0x80000021, 0, Speaker::Amd, "EPSF", 1, nullptr},
    {Genoa, 0x80000021, 0, Speaker::Amd, "SBPB", 0, nullptr},
    {Genoa, 0x80000021, 0, Speaker::Amd, "MICROCODE_PATCH_SIZE", 348, nullptr},
    // 0x80000026, a level per sub-leaf. Turin 1: 00000004 00000008 00000201;
    // 3: 00000007 00000040 00000403. Genoa 3: 00000008 000000C0 00000403.
    {Turin, 0x80000026, 1, Speaker::Amd, "LEVEL_TYPE", 2, "complex"},
    {Turin, 0x80000026, 1, Speaker::Amd, "NUM_LOGICAL_PROCESSORS", 8, nullptr},
    {Turin, 0x80000026, 3, Speaker::Amd, "LEVEL_TYPE", 4, "socket"},
    {Turin, 0x80000026, 3, Speaker::Amd, "MASK_WIDTH", 7, nullptr},
    {Turin, 0x80000026, 3, Speaker::Amd, "NUM_LOGICAL_PROCESSORS", 64, nullptr},
    {Genoa, 0x80000026, 3, Speaker::Amd, "NUM_LOGICAL_PROCESSORS", 192, nullptr},
    {GraniteRidge, 0x80000026, 0, Speaker::Amd, "LEVEL_TYPE", 1, "core"},
    {GraniteRidge, 0x80000026, 3, Speaker::Amd, "NUM_LOGICAL_PROCESSORS", 32, nullptr},
    // Granite Ridge 0x8000001A EAX 0000000A: full-width AVX-512, not 256.
    {GraniteRidge, 0x8000001A, 0, Speaker::Amd, "FP512", 1, nullptr},
    {GraniteRidge, 0x8000001A, 0, Speaker::Amd, "FP256", 0, nullptr},
    {GraniteRidge, 0x8000001A, 0, Speaker::Amd, "MOVU", 1, nullptr},
    {Genoa, 0x8000001A, 0, Speaker::Amd, "FP256", 1, nullptr},
    // Turin 0x8000001D sub-leaf 3: EAX 0001C163 EBX 03C0003F ECX 00007FFF EDX 00000001.
    {Turin, 0x8000001D, 3, Speaker::Amd, "CACHE_TYPE", 3, "unified"},
    {Turin, 0x8000001D, 3, Speaker::Amd, "CACHE_LEVEL", 3, nullptr},
    {Turin, 0x8000001D, 3, Speaker::Amd, "NUM_SHARING_CACHE", 7, nullptr},
    {Turin, 0x8000001D, 3, Speaker::Amd, "CACHE_NUM_WAYS", 15, nullptr},
    {Turin, 0x8000001D, 3, Speaker::Amd, "CACHE_NUM_SETS", 0x7FFF, nullptr},
    {Turin, 0x8000001D, 3, Speaker::Amd, "CACHE_INCLUSIVE", 0, nullptr},
    {Turin, 0x8000001D, 3, Speaker::Amd, "WBINVD", 1, nullptr},
    {Turin, 0x8000001D, 1, Speaker::Amd, "CACHE_TYPE", 2, "instruction"},
    // Genoa 0x8000001E EBX 00000100: two threads a core.
    {Genoa, 0x8000001E, 0, Speaker::Amd, "THREADS_PER_CORE", 1, nullptr},
    // Turin 0x80000020: sub-leaf 0 EBX 0000007E, 1 EAX 0000000C EDX 0000000F,
    // 3 EBX 00000002 ECX 0000007F, 5 EAX 00000014 EBX 0000001F.
    {Turin, 0x80000020, 0, Speaker::Amd, "L3MBE", 1, nullptr},
    {Turin, 0x80000020, 0, Speaker::Amd, "ABMC", 1, nullptr},
    {Genoa, 0x80000020, 0, Speaker::Amd, "ABMC", 0, nullptr},
    {Turin, 0x80000020, 1, Speaker::Amd, "BW_LEN", 12, nullptr},
    {Turin, 0x80000020, 1, Speaker::Amd, "COS_MAX", 15, nullptr},
    {Turin, 0x80000020, 3, Speaker::Amd, "EVT_NUM", 2, nullptr},
    {Turin, 0x80000020, 3, Speaker::Amd, "L3_VIC_BW_MON", 1, nullptr},
    {Turin, 0x80000020, 5, Speaker::Amd, "COUNTER_SIZE", 20, nullptr},
    {Turin, 0x80000020, 5, Speaker::Amd, "MAX_ABMC", 31, nullptr},
    // Turin 0x80000022 EBX 00304106, ECX 00000FFF.
    {Turin, 0x80000022, 0, Speaker::Amd, "PERFMONV2", 1, nullptr},
    {Turin, 0x80000022, 0, Speaker::Amd, "NUMPERFCTRCORE", 6, nullptr},
    {Turin, 0x80000022, 0, Speaker::Amd, "LBRV2STACKSIZE", 16, nullptr},
    {Turin, 0x80000022, 0, Speaker::Amd, "NUMPERFCTRNB", 16, nullptr},
    {Turin, 0x80000022, 0, Speaker::Amd, "NUMPERFCTRUMC", 48, nullptr},
    {Turin, 0x80000022, 0, Speaker::Amd, "ACTIVEUMCMASK", 0xFFF, nullptr},
    {Turin, 0x80000023, 0, Speaker::Amd, "MAX_MEMHMK_ENCR_KEY_ID", 63, nullptr},
    // Turin 0x8000000A: EBX 00008000 ASIDs, EDX FFBFBDFF.
    {Turin, 0x8000000A, 0, Speaker::Amd, "NASID", 0x8000, nullptr},
    {Turin, 0x8000000A, 0, Speaker::Amd, "NP", 1, nullptr},
    {Turin, 0x8000000A, 0, Speaker::Amd, "AVIC", 1, nullptr},
    {Turin, 0x8000000A, 0, Speaker::Amd, "X2AVIC", 1, nullptr},
    {Turin, 0x8000000A, 0, Speaker::Amd, "HOST_MCE_OVERRIDE", 1, nullptr},
    {Turin, 0x8000000A, 0, Speaker::Amd, "VNMI", 1, nullptr},
    {GraniteRidge, 0x8000000A, 0, Speaker::Amd, "X2AVIC", 0, nullptr},
    {GraniteRidge, 0x8000000A, 0, Speaker::Amd, "TLBICTL", 0, nullptr},
    // Turin 0x80000019 EAX F060F040: 64 L1 data TLB entries, fully associative.
    {Turin, 0x80000019, 0, Speaker::Amd, "L1_DTLB_1G_SIZE", 0x60, nullptr},
    {Turin, 0x80000019, 0, Speaker::Amd, "L1_DTLB_1G_ASSOC", 15, "fully associative"},
    {Turin, 0x80000019, 0, Speaker::Amd, "L2_DTLB_1G_ASSOC", 4, "4 to 5-way"},
    // Turin 0x8000001B EAX 00081BFF.
    {Turin, 0x8000001B, 0, Speaker::Amd, "IBSOPDATA4", 0, nullptr},
    {Turin, 0x8000001B, 0, Speaker::Amd, "IBSL3MISSFILTERING", 1, nullptr},
    {Turin, 0x8000001B, 0, Speaker::Amd, "OPBRNFUSE", 1, nullptr},
    // Turin 0x80000001: EBX 40000000, ECX 75C237FF.
    {Turin, 0x80000001, 0, Speaker::Amd, "PKG_TYPE", 4, nullptr},
    {Turin, 0x80000001, 0, Speaker::Amd, "TOPOEXT", 1, nullptr},
    {Turin, 0x80000001, 0, Speaker::Amd, "MWAITX", 1, nullptr},
    {Turin, 0x80000001, 0, Speaker::Amd, "PTSC", 0, nullptr},
    {Turin, 0x80000001, 0, Speaker::Amd, "XOP", 0, nullptr},
    {Turin, 0x80000001, 0, Speaker::Amd, "SKINIT", 1, nullptr},
    {Turin, 0x80000001, 0, Speaker::Amd, "FMA4", 0, nullptr},
    {Turin, 0x80000001, 0, Speaker::Amd, "3DNOW", 0, nullptr},
    // A K8 (Windsor) 0x80000001: EAX 00040F33, EBX 000009A7, ECX 0000001F, EDX EBD3FBFF.
    {Windsor, 0x80000001, 0, Speaker::Amd, "EXT_MODEL", 4, nullptr},
    {Windsor, 0x80000001, 0, Speaker::Amd, "BASE_FAMILY", 15, nullptr},
    {Windsor, 0x80000001, 0, Speaker::Amd, "BASE_MODEL", 3, nullptr},
    {Windsor, 0x80000001, 0, Speaker::Amd, "BRAND_ID", 0x9A7, nullptr},
    {Windsor, 0x80000001, 0, Speaker::Amd, "CR8_LEGACY", 1, nullptr},
    {Windsor, 0x80000001, 0, Speaker::Amd, "SVM", 1, nullptr},
    {Windsor, 0x80000001, 0, Speaker::Amd, "ABM", 0, nullptr},
    {Windsor, 0x80000001, 0, Speaker::Amd, "3DNOW", 1, nullptr},
    {Windsor, 0x80000001, 0, Speaker::Amd, "3DNOWEXT", 1, nullptr},
    {Windsor, 0x80000001, 0, Speaker::Amd, "LM", 1, nullptr},
    {Windsor, 0x80000001, 0, Speaker::Amd, "RDTSCP", 1, nullptr},
    {Windsor, 0x80000001, 0, Speaker::Amd, "PDPE1GB", 0, nullptr},
    {Windsor, 0x80000001, 0, Speaker::Amd, "FXSR_OPT", 1, nullptr},
    {Windsor, 0x80000001, 0, Speaker::Amd, "MMXEXT", 1, nullptr},
    {Windsor, 0x80000001, 0, Speaker::Amd, "NX", 1, nullptr},
    {Windsor, 0x80000001, 0, Speaker::Amd, "SYSCALL", 1, nullptr},
    {Windsor, 0x80000007, 0, Speaker::Amd, "TM", 1, nullptr},
    {Windsor, 0x80000007, 0, Speaker::Amd, "STC", 1, nullptr},
    {Windsor, 0x80000007, 0, Speaker::Amd, "INVARIANT_TSC", 0, nullptr},
    {Windsor, 0x80000000, 0, Speaker::Any, "LARGEST_LEAF", 0x80000018, nullptr},
    {Windsor, 0x80000000, 0, Speaker::Any, "VENDOR_1", 0x69746E65, "enti"},
    {Windsor, 0x80000002, 0, Speaker::Any, "BRAND_1", 0x6C687441, "Athl"},
    // VIA Nano (Isaiah) 0xC0000001 EDX 00000DCC: RNG, ACE and PHE, each on;
    // ACE2 present but off.
    {Isaiah, 0xC0000000, 0, Speaker::Centaur, "LARGEST_LEAF", 0xC0000002, nullptr},
    {Isaiah, 0xC0000001, 0, Speaker::Centaur, "RNG", 1, nullptr},
    {Isaiah, 0xC0000001, 0, Speaker::Centaur, "RNG_EN", 1, nullptr},
    {Isaiah, 0xC0000001, 0, Speaker::Centaur, "ACE", 1, nullptr},
    {Isaiah, 0xC0000001, 0, Speaker::Centaur, "ACE2", 1, nullptr},
    {Isaiah, 0xC0000001, 0, Speaker::Centaur, "ACE2_EN", 0, nullptr},
    {Isaiah, 0xC0000001, 0, Speaker::Centaur, "PHE_EN", 1, nullptr},
    {Isaiah, 0xC0000001, 0, Speaker::Centaur, "PMM", 0, nullptr},
    {Isaiah, 0x80000001, 0, Speaker::Centaur, "LAHF_LM", 1, nullptr},
    {Isaiah, 0x80000001, 0, Speaker::Centaur, "NX", 1, nullptr},
    {Isaiah, 0x80000001, 0, Speaker::Centaur, "LM", 1, nullptr},
    // VIA C3 (Ezra) 0x80000001 EDX 80803135: AMD's layout, 3DNow! and MMX.
    {"CentaurHauls0000689_C5N_Ezra-T", 0x80000001, 0, Speaker::Centaur, "3DNOW", 1, nullptr},
    {"CentaurHauls0000689_C5N_Ezra-T", 0x80000001, 0, Speaker::Centaur, "MMX", 1, nullptr},
    {"CentaurHauls0000689_C5N_Ezra-T", 0x80000001, 0, Speaker::Centaur, "CX8", 1, nullptr},
    {"CentaurHauls0000689_C5N_Ezra-T", 0x80000001, 0, Speaker::Centaur, "SYSCALL", 0, nullptr},
    {Isaiah, 0x80000005, 0, Speaker::Centaur, "L1_DC_SIZE", 64, nullptr},
    {Isaiah, 0x80000005, 0, Speaker::Centaur, "L1_DC_ASSOC", 16, nullptr},
    {Isaiah, 0x80000006, 0, Speaker::Centaur, "L2_SIZE", 1024, nullptr},
    // Intel's layout of 0x80000007 and 0x80000008: CNS EDX 00000100, Isaiah EAX 00003028.
    {Cns, 0x80000007, 0, Speaker::Centaur, "INVARIANT_TSC", 1, nullptr},
    {Isaiah, 0x80000008, 0, Speaker::Centaur, "PHYS_ADDR_SIZE", 40, nullptr},
    {Isaiah, 0x80000008, 0, Speaker::Centaur, "LIN_ADDR_SIZE", 48, nullptr},
    // CNS 0xC0000001 EDX 1EC03DFC: ACE2 present but off, PMM on.
    {Cns, 0xC0000001, 0, Speaker::Centaur, "ACE2", 1, nullptr},
    {Cns, 0xC0000001, 0, Speaker::Centaur, "ACE2_EN", 0, nullptr},
    {Cns, 0xC0000001, 0, Speaker::Centaur, "PMM_EN", 1, nullptr},
    {Cns, 0xC0000001, 0, Speaker::Centaur, "AIS", 0, nullptr},
    // CNS 0xC0000004: EAX 00000020, EBX 18002CAB, ECX 18792CAB; its brand says
    // 2200 MHz, the ratio 0x2C halves of 100 MHz.
    {Cns, 0xC0000000, 0, Speaker::Centaur, "LARGEST_LEAF", 0xC0000004, nullptr},
    {Cns, 0xC0000004, 0, Speaker::Centaur, "TEMPERATURE", 32, nullptr},
    {Cns, 0xC0000004, 0, Speaker::Centaur, "CUR_VID", 0xAB, nullptr},
    {Cns, 0xC0000004, 0, Speaker::Centaur, "CUR_RATIO", 0x2C, nullptr},
    {Cns, 0xC0000004, 0, Speaker::Centaur, "RATIO_TRANSITION", 0, nullptr},
    {Cns, 0xC0000004, 0, Speaker::Centaur, "VID_TRANSITION", 0, nullptr},
    {Cns, 0xC0000004, 0, Speaker::Centaur, "MAX_VID", 0xAB, nullptr},
    {Cns, 0xC0000004, 0, Speaker::Centaur, "MAX_RATIO", 0x2C, nullptr},
    {Cns, 0xC0000004, 0, Speaker::Centaur, "MIN_VID", 0x79, nullptr},
    {Cns, 0xC0000004, 0, Speaker::Centaur, "MIN_RATIO", 0x18, nullptr},
    {Isaiah, 0xC0000002, 0, Speaker::Centaur, "PERF_DATA_EBX", 0, nullptr},
};

TEST(ExtendedLeaves, RecordedFieldsReadAsTheVendorLaysThemOut) {
    for (const Case& c : Cases) {
        SCOPED_TRACE(std::string(c.dump) + " " + c.field);
        const LeafTable* t = table_for(c.leaf, c.subleaf, c.speaker);
        ASSERT_NE(t, nullptr) << "no table for leaf " << std::hex << c.leaf << "." << c.subleaf;
        const Field* f = field_named(*t, c.field);
        ASSERT_NE(f, nullptr) << "no field of that name in " << t->title;
        const RegSet regs = recorded(c.dump, c.leaf, c.subleaf);
        EXPECT_EQ(value_of(*f, regs), c.value);
        if (f->show == Show::Named) {
            ASSERT_NE(c.shown_name, nullptr);
            ASSERT_LT(value_of(*f, regs), f->value_count);
            EXPECT_STREQ(f->values[value_of(*f, regs)], c.shown_name);
        } else if (f->show == Show::Text) {
            ASSERT_NE(c.shown_name, nullptr);
            EXPECT_EQ(text_of(*f, regs), c.shown_name);
        } else {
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
    std::uint32_t bits[4];  // EAX, EBX, ECX, EDX
};
constexpr const char* K7 = "AuthenticAMD0000630_K7_Spitfire";
constexpr const char* Regor = "AuthenticAMD0100F62_K10_Regor";
constexpr const char* Bobcat = "AuthenticAMD0500F01_K14_Bobcat";
constexpr const char* StoneyRidge = "AuthenticAMD0670F00_K15_StoneyRidge";
constexpr const char* Phoenix = "AuthenticAMD0A70F80_K19_Phoenix2_01";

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

TEST(ExtendedLeaves, RecordedBitsNoFieldCoversAreTheKnownOnes) {
    for (const Uncovered& u : UncoveredBits) {
        SCOPED_TRACE(std::string(u.dump) + " leaf " + std::to_string(u.leaf));
        const LeafTable* t = table_for(u.leaf, u.subleaf, u.speaker);
        ASSERT_NE(t, nullptr);
        std::uint32_t covered[4] = {0, 0, 0, 0};
        for (int i = 0; i < t->field_count; ++i) {
            const Field& f = t->fields[i];
            const std::uint32_t width = static_cast<std::uint32_t>(f.high - f.low + 1);
            covered[f.reg] |= (width == 32 ? 0xFFFFFFFFu : (1u << width) - 1u) << f.low;
        }
        const RegSet regs = recorded(u.dump, u.leaf, u.subleaf);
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

TEST(ExtendedLeaves, AmdFlagsAsLinuxSeesThem) {
    RegSet vendor{};
    quorix::platform::cpuid(vendor, 0x0, 0);
    if (vendor[quorix::EBX] != 0x68747541u) GTEST_SKIP() << "not an AMD processor";
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line) && line.compare(0, 5, "flags") != 0) {
    }
    if (line.compare(0, 5, "flags") != 0) GTEST_SKIP() << "no flags in /proc/cpuinfo";
    line += ' ';
    RegSet regs{};
    quorix::platform::cpuid(regs, 0x80000001, 0);
    const LeafTable* t = table_for(0x80000001, 0, Speaker::Amd);
    ASSERT_NE(t, nullptr);
    for (const char* name : LinuxNamedFlags) {
        const Field* f = field_named(*t, name);
        ASSERT_NE(f, nullptr) << name;
        std::string linux_name = " ";
        for (const char* c = name; *c != '\0'; ++c)
            linux_name += static_cast<char>(*c >= 'A' && *c <= 'Z' ? *c - 'A' + 'a' : *c);
        linux_name += ' ';
        EXPECT_EQ(line.find(linux_name) != std::string::npos, value_of(*f, regs) != 0) << name;
    }
}

// The KVM features of this machine against Linux's view of them: the kernel
// offers kvm-clock as a clock source exactly when KVM gives either of its
// clock MSR pairs.
TEST(HypervisorLeaves, KvmClockAsLinuxSeesIt) {
    RegSet leaf1{};
    quorix::platform::cpuid(leaf1, 0x1, 0);
    if ((leaf1[quorix::ECX] >> 31) == 0) GTEST_SKIP() << "no hypervisor";
    RegSet base{};
    quorix::platform::cpuid(base, quorix::HypervisorBase, 0);
    const LeafTable* signature = table_for(quorix::HypervisorBase, 0, Speaker::Any);
    ASSERT_NE(signature, nullptr);
    std::string text;
    for (const char* name : {"SIGNATURE_0", "SIGNATURE_1", "SIGNATURE_2"}) {
        const Field* f = field_named(*signature, name);
        ASSERT_NE(f, nullptr);
        text += text_of(*f, base);
    }
    if (text != "KVMKVMKVM") GTEST_SKIP() << "the hypervisor is " << text;
    std::ifstream command_line("/proc/cmdline");
    std::string options;
    std::getline(command_line, options);
    if (options.find("no-kvmclock") != std::string::npos) GTEST_SKIP() << "kvm-clock turned off: " << options;
    std::ifstream sources("/sys/devices/system/clocksource/clocksource0/available_clocksource");
    std::string listed;
    if (!std::getline(sources, listed)) GTEST_SKIP() << "no clock sources listed";

    RegSet features{};
    quorix::platform::cpuid(features, quorix::HypervisorBase + 1, 0);
    const LeafTable* kvm = table_for(quorix::HypervisorBase + 1, 0, Speaker::Kvm);
    ASSERT_NE(kvm, nullptr);
    const Field* clock = field_named(*kvm, "CLOCKSOURCE");
    const Field* clock2 = field_named(*kvm, "CLOCKSOURCE2");
    ASSERT_NE(clock, nullptr);
    ASSERT_NE(clock2, nullptr);
    const bool offered = value_of(*clock, features) != 0 || value_of(*clock2, features) != 0;
    EXPECT_EQ(listed.find("kvm-clock") != std::string::npos, offered) << listed;
}

}  // namespace
