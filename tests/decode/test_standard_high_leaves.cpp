// The tables of leaves 0x10 to 0x24 on the registers of real processors
// (tests/dumps): the fields that each leaf's record decodes to, checked by
// hand against what Intel and AMD document for those processors, and no
// set bit of any recorded leaf left to read as reserved.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "dump_file.h"
#include "leaf_tables.h"
#include "machine_dump.h"

namespace {

using quorix::decode::Field;
using quorix::decode::LeafTable;
using quorix::decode::Show;
using quorix::decode::Speaker;
using quorix::decode::StandardHighLeafTables;

// The table that decodes the leaf and sub-leaf for the recording's vendor
// (leaf 0), as quorix --decode chooses it.
const LeafTable* table_for(const quorix::InfoRecord* records, int count, std::uint32_t leaf, std::uint32_t subleaf) {
    const quorix::InfoRecord* leaf0 = quorix::find_record(records, count, 0, 0);
    const quorix::VendorKind vendor = leaf0 == nullptr ? quorix::VendorKind::Unknown : quorix::vendor_kind(leaf0->regs);
    return quorix::decode::table_for(leaf, subleaf, vendor, Speaker::Any);
}

const Field* field_named(const LeafTable& table, const char* name) {
    for (int i = 0; i < table.field_count; ++i)
        if (std::strcmp(table.fields[i].name, name) == 0) return &table.fields[i];
    return nullptr;
}

std::uint32_t mask_of(const Field& f) {
    const unsigned width = f.high - f.low + 1u;
    return (width == 32 ? 0xFFFFFFFFu : (1u << width) - 1u) << f.low;
}

// The field as the decoded view shows it: a number (+1 where encoded minus
// one), a value's name, or four characters.
std::string shown(const Field& f, const quorix::RegSet& regs) {
    const std::uint32_t raw = (regs[f.reg] & mask_of(f)) >> f.low;
    switch (f.show) {
    case Show::PlusOne:
        return std::to_string(std::uint64_t{raw} + 1);
    case Show::Named:
        if (raw < f.value_count) return f.values[raw];
        return std::to_string(raw);
    case Show::Text: {
        std::string chars;
        for (int i = 0; i < 4; ++i) chars += static_cast<char>(raw >> (8 * i) & 0xFFu);
        return chars;
    }
    default:
        return std::to_string(raw);
    }
}

std::string dump_path(const char* file) { return std::string(QUORIX_FIXTURE_DIR "/") + file; }

quorix::replay::ProcessorRecording recording;

bool read_fixture(const char* file) {
    const quorix::replay::ReadResult read = quorix::replay::read_dump_file(dump_path(file).c_str(), recording);
    return read.status == quorix::replay::ReadStatus::Ok;
}

struct Case {
    const char* file;
    std::uint32_t leaf;
    std::uint32_t subleaf;
    const char* field;
    const char* expected;
};

constexpr const char* SapphireRapids = "GenuineIntel00806F8_SapphireRapids_05_CPUID.txt";
constexpr const char* GraniteRapids = "GenuineIntel00A06D1_GraniteRapids_03_CPUID.txt";
constexpr const char* AlderLake = "GenuineIntel0090672_AlderLake_03_CPUID.txt";
constexpr const char* TigerLake = "GenuineIntel00806C1_TigerLake_01_CPUID.txt";
constexpr const char* MeteorLake = "GenuineIntel00A06A4_MeteorLake_07_CPUID.txt";
constexpr const char* LunarLake = "GenuineIntel00B06D1_LunarLake_04_CPUID.txt";
constexpr const char* PantherLake = "GenuineIntel00C06C3_PantherLakeL_01_CPUID.txt";
constexpr const char* Turin = "AuthenticAMD0B00F21_K20_Turin_01_CPUID.txt";

// Each expected value read by hand from the record against the vendor's
// layout, and against what is known of the part (Sapphire Rapids' 15-way
// L3 mask and 15 classes of service, Granite Rapids' AVX10.1 at every
// vector length, Golden Cove's 8-way 32-set first-level 4K ITLB, ...).
const Case cases[] = {
    // Resource director allocation.
    {SapphireRapids, 0x10, 0, "L3_CAT", "1"},
    {SapphireRapids, 0x10, 0, "L2_CAT", "1"},
    {SapphireRapids, 0x10, 0, "MBA", "1"},
    {SapphireRapids, 0x10, 1, "CBM_LEN", "15"},
    {SapphireRapids, 0x10, 1, "SHARED_UNITS", "24576"},
    {SapphireRapids, 0x10, 1, "CDP", "1"},
    {SapphireRapids, 0x10, 1, "NON_CONTIGUOUS_CBM", "0"},
    {SapphireRapids, 0x10, 1, "COS_MAX", "14"},
    {GraniteRapids, 0x10, 1, "CBM_LEN", "16"},
    {GraniteRapids, 0x10, 1, "L3_NON_CPU_CAT", "1"},
    {GraniteRapids, 0x10, 1, "NON_CONTIGUOUS_CBM", "1"},
    {Turin, 0x10, 0, "L3_CAT", "1"},
    {Turin, 0x10, 1, "CDP", "1"},
    {Turin, 0x10, 1, "CBM_LEN", "16"},
    {Turin, 0x10, 1, "COS_MAX", "15"},
    // SGX, present but off in the firmware of this Sapphire Rapids.
    {SapphireRapids, 0x12, 0, "SGX1", "0"},
    {SapphireRapids, 0x12, 0, "MaxEnclaveSize_64", "0"},
    // Processor trace.
    {TigerLake, 0x14, 0, "MAX_SUBLEAF", "1"},
    {TigerLake, 0x14, 0, "PTWRITE", "0"},
    {TigerLake, 0x14, 0, "PSB_PMI_PRESERVE", "1"},
    {AlderLake, 0x14, 0, "PTWRITE", "1"},
    {TigerLake, 0x14, 0, "SINGLE_RANGE_OUTPUT", "1"},
    {TigerLake, 0x14, 0, "TRACE_TRANSPORT_OUTPUT", "0"},
    {TigerLake, 0x14, 0, "LIP", "0"},
    {TigerLake, 0x14, 1, "ADDR_RANGES", "2"},
    {TigerLake, 0x14, 1, "MTC_PERIODS", "585"},
    {TigerLake, 0x14, 1, "CYC_THRESHOLDS", "8191"},
    {TigerLake, 0x14, 1, "PSB_FREQUENCIES", "63"},
    // The clocks: 38.4 MHz crystal, TSC 126/2 of it; 2.4 GHz base, 4.2 turbo.
    {TigerLake, 0x15, 0, "DENOMINATOR", "2"},
    {TigerLake, 0x15, 0, "NUMERATOR", "126"},
    {TigerLake, 0x15, 0, "CRYSTAL_HZ", "38400000"},
    {TigerLake, 0x16, 0, "BASE_MHZ", "2400"},
    {TigerLake, 0x16, 0, "MAX_MHZ", "4200"},
    {TigerLake, 0x16, 0, "BUS_MHZ", "100"},
    // Translation caches.
    {MeteorLake, 0x18, 0, "MAX_SUBLEAF", "8"},
    {MeteorLake, 0x18, 1, "PAGE_4K", "1"},
    {MeteorLake, 0x18, 1, "WAYS", "8"},
    {MeteorLake, 0x18, 1, "SETS", "32"},
    {MeteorLake, 0x18, 1, "TYPE", "instruction TLB"},
    {MeteorLake, 0x18, 1, "LEVEL", "1"},
    {MeteorLake, 0x18, 1, "MAX_SHARING", "2"},
    {MeteorLake, 0x18, 1, "PARTITIONING", "soft between logical processors"},
    {MeteorLake, 0x18, 3, "TYPE", "store-only TLB"},
    {MeteorLake, 0x18, 3, "FULLY_ASSOCIATIVE", "1"},
    {MeteorLake, 0x18, 3, "PAGE_1G", "1"},
    {MeteorLake, 0x18, 8, "TYPE", "unified TLB"},
    {MeteorLake, 0x18, 8, "LEVEL", "2"},
    {MeteorLake, 0x18, 8, "PAGE_2M", "0"},
    // Key Locker: present, AESKLE not yet enabled by the system.
    {TigerLake, 0x19, 0, "NO_DECRYPT", "1"},
    {TigerLake, 0x19, 0, "AESKLE", "0"},
    {TigerLake, 0x19, 0, "AES_WIDE", "1"},
    {TigerLake, 0x19, 0, "IWKEY_RANDOM", "1"},
    // Hybrid cores: the first processor of each is a performance core.
    {AlderLake, 0x1A, 0, "CORE_TYPE", "Intel Core"},
    {AlderLake, 0x1A, 0, "NATIVE_MODEL_ID", "1"},
    {MeteorLake, 0x1A, 0, "NATIVE_MODEL_ID", "2"},
    {TigerLake, 0x1A, 0, "CORE_TYPE", "none"},
    // PCONFIG: MKTME; Lunar Lake's second target goes unnamed.
    {SapphireRapids, 0x1B, 0, "SUB_LEAF_TYPE", "target identifiers"},
    {SapphireRapids, 0x1B, 0, "TARGET_1", "MKTME"},
    {LunarLake, 0x1B, 0, "TARGET_2", "2"},
    // Architectural LBRs: depths 8, 16 and 32.
    {SapphireRapids, 0x1C, 0, "DEPTH_8", "1"},
    {SapphireRapids, 0x1C, 0, "DEPTH_24", "0"},
    {SapphireRapids, 0x1C, 0, "DEPTH_32", "1"},
    {SapphireRapids, 0x1C, 0, "DEEP_CSTATE_RESET", "1"},
    {SapphireRapids, 0x1C, 0, "IP_CONTAINS_LIP", "0"},
    {SapphireRapids, 0x1C, 0, "CALL_STACK_MODE", "1"},
    {SapphireRapids, 0x1C, 0, "BRANCH_TYPE", "1"},
    // AMX: one palette of 8 tiles of 16 rows of 64 bytes.
    {SapphireRapids, 0x1D, 0, "MAX_PALETTE", "1"},
    {SapphireRapids, 0x1D, 1, "TOTAL_TILE_BYTES", "8192"},
    {SapphireRapids, 0x1D, 1, "BYTES_PER_TILE", "1024"},
    {SapphireRapids, 0x1D, 1, "BYTES_PER_ROW", "64"},
    {SapphireRapids, 0x1D, 1, "MAX_NAMES", "8"},
    {SapphireRapids, 0x1D, 1, "MAX_ROWS", "16"},
    {SapphireRapids, 0x1E, 0, "TMUL_MAXK", "16"},
    {SapphireRapids, 0x1E, 0, "TMUL_MAXN", "64"},
    // Topology: Meteor Lake's module level above its cores.
    {MeteorLake, 0x1F, 0, "LEVEL_TYPE", "SMT"},
    {MeteorLake, 0x1F, 1, "LEVEL_TYPE", "core"},
    {MeteorLake, 0x1F, 1, "SHIFT", "3"},
    {MeteorLake, 0x1F, 2, "LEVEL_TYPE", "module"},
    {MeteorLake, 0x1F, 2, "LEVEL_NUMBER", "2"},
    {MeteorLake, 0x1F, 2, "LOGICAL_PROCESSORS", "18"},
    {MeteorLake, 0x1F, 2, "X2APIC_ID", "32"},
    {GraniteRapids, 0x1F, 1, "LOGICAL_PROCESSORS", "48"},
    // History reset of the Thread Director on the hybrid parts.
    {MeteorLake, 0x20, 0, "HRESET_EHFI", "1"},
    {SapphireRapids, 0x20, 0, "HRESET_EHFI", "0"},
    // Performance monitoring extensions: 8 general, 4 fixed counters.
    {GraniteRapids, 0x23, 0, "VALID_SUBLEAVES", "11"},
    {GraniteRapids, 0x23, 1, "GP_COUNTERS", "255"},
    {GraniteRapids, 0x23, 1, "FIXED_COUNTERS", "15"},
    {GraniteRapids, 0x23, 3, "TOPDOWN_SLOTS", "1"},
    {GraniteRapids, 0x23, 3, "TOPDOWN_BAD_SPECULATION", "0"},
    {GraniteRapids, 0x23, 3, "TOPDOWN_RETIRING", "1"},
    // Panther Lake's PEBS on all 10 general and 4 fixed counters, precise
    // distribution on two of the first and one of the second.
    {PantherLake, 0x23, 5, "PEBS_GP_COUNTERS", "1023"},
    {PantherLake, 0x23, 5, "PDIST_GP_COUNTERS", "3"},
    {PantherLake, 0x23, 5, "PEBS_FIXED_COUNTERS", "15"},
    {PantherLake, 0x23, 5, "PDIST_FIXED_COUNTERS", "1"},
    {PantherLake, 0x1C, 0, "EVENT_LOGGING", "15"},
    // AVX10.1 at 128, 256 and 512 bits.
    {GraniteRapids, 0x24, 0, "AVX10_VERSION", "1"},
    {GraniteRapids, 0x24, 0, "AVX10_128", "1"},
    {GraniteRapids, 0x24, 0, "AVX10_256", "1"},
    {GraniteRapids, 0x24, 0, "AVX10_512", "1"},
};

// The same of a processor beyond the first of a recorded machine
// (tests/dumps/machines): the other core type of a hybrid part.
struct MachineCase {
    const char* file;
    int processor;
    std::uint32_t leaf;
    std::uint32_t subleaf;
    const char* field;
    const char* expected;
};

const MachineCase machine_cases[] = {
    // Meteor Lake's and Lunar Lake's E-cores: Crestmont allocates 6
    // slots a cycle, Skymont 8; the P-cores leave the count to leaf 0xA.
    {MeteorLake, 17, 0x1A, 0, "CORE_TYPE", "Intel Atom"},
    {MeteorLake, 17, 0x23, 0, "TMA_SLOTS", "6"},
    {MeteorLake, 0, 0x23, 0, "TMA_SLOTS", "0"},
    {LunarLake, 4, 0x1A, 0, "CORE_TYPE", "Intel Atom"},
    {LunarLake, 4, 0x23, 0, "TMA_SLOTS", "8"},
    // Skymont's auto counter reload: general counters 2 to 7 and fixed
    // counters 0 and 1, each able both to be reloaded and to cause it.
    {LunarLake, 4, 0x23, 0, "VALID_SUBLEAVES", "15"},
    {LunarLake, 4, 0x23, 2, "ACR_GP_RELOADABLE", "252"},
    {LunarLake, 4, 0x23, 2, "ACR_FIXED_RELOADABLE", "3"},
    {LunarLake, 4, 0x23, 2, "ACR_GP_CAUSES", "252"},
    {LunarLake, 4, 0x23, 2, "ACR_FIXED_CAUSES", "3"},
    // Its 8 general counters and fixed counters 0-2 and 4-6.
    {LunarLake, 4, 0x23, 1, "GP_COUNTERS", "255"},
    {LunarLake, 4, 0x23, 1, "FIXED_COUNTERS", "119"},
};

quorix::replay::MachineRecording machine;

bool read_machine(const char* file) {
    const std::string path = std::string(QUORIX_FIXTURE_DIR "/machines/") + file;
    return quorix::replay::read_machine_dump_file(path.c_str(), machine).status == quorix::replay::ReadStatus::Ok;
}

TEST(StandardHighLeaves, RecordedRegistersDecodeToTheDocumentedValues) {
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " leaf " + std::to_string(c.leaf) + "." + std::to_string(c.subleaf) +
                     " " + c.field);
        ASSERT_TRUE(read_fixture(c.file));
        const quorix::InfoRecord* record =
            quorix::find_record(recording.entries, recording.count, c.leaf, c.subleaf);
        ASSERT_NE(record, nullptr);
        const LeafTable* table = table_for(recording.entries, recording.count, c.leaf, c.subleaf);
        ASSERT_NE(table, nullptr);
        const Field* field = field_named(*table, c.field);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(shown(*field, record->regs), c.expected);
    }
}

TEST(StandardHighLeaves, TheOtherCoreTypeDecodesToItsDocumentedValues) {
    for (const MachineCase& c : machine_cases) {
        SCOPED_TRACE(std::string(c.file) + " processor " + std::to_string(c.processor) + " leaf " +
                     std::to_string(c.leaf) + "." + std::to_string(c.subleaf) + " " + c.field);
        ASSERT_TRUE(read_machine(c.file));
        ASSERT_LT(c.processor, machine.processor_count);
        quorix::replay::processor_at(machine, c.processor, recording);
        const quorix::InfoRecord* record =
            quorix::find_record(recording.entries, recording.count, c.leaf, c.subleaf);
        ASSERT_NE(record, nullptr);
        const LeafTable* table = table_for(recording.entries, recording.count, c.leaf, c.subleaf);
        ASSERT_NE(table, nullptr);
        const Field* field = field_named(*table, c.field);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(shown(*field, record->regs), c.expected);
    }
}

// AMD's leaf 0x10 is its own (Hygon's too): none of Intel's L2 or bandwidth
// fields; every other leaf of the range is Intel's, read on any vendor.
TEST(StandardHighLeaves, EachVendorReadsItsOwnLayout) {
    using quorix::VendorKind;
    using quorix::decode::table_for;
    const LeafTable* amd = table_for(0x10, 0, VendorKind::Amd, Speaker::Any);
    const LeafTable* intel = table_for(0x10, 0, VendorKind::Intel, Speaker::Any);
    ASSERT_NE(amd, nullptr);
    ASSERT_NE(intel, nullptr);
    EXPECT_EQ(amd->speaker, Speaker::Amd);
    EXPECT_EQ(table_for(0x10, 1, VendorKind::Hygon, Speaker::Any)->speaker, Speaker::Amd);
    EXPECT_EQ(field_named(*amd, "L2_CAT"), nullptr);
    EXPECT_NE(field_named(*intel, "L2_CAT"), nullptr);
    EXPECT_EQ(table_for(0x10, 1, VendorKind::Zhaoxin, Speaker::Any),
              table_for(0x10, 1, VendorKind::Intel, Speaker::Any));
    EXPECT_EQ(table_for(0x10, 2, VendorKind::Amd, Speaker::Any), table_for(0x10, 2, VendorKind::Intel, Speaker::Any));
    for (const LeafTable& t : StandardHighLeafTables) {
        EXPECT_GE(t.leaf, 0x10u);
        EXPECT_LE(t.leaf, 0x24u);
        EXPECT_TRUE(t.speaker == Speaker::Any || (t.speaker == Speaker::Amd && t.leaf == 0x10)) << t.title;
    }
}

// The set bits of recorded leaves that no field covers, for want of a
// documented meaning: they read as reserved.
struct Uncovered {
    std::uint32_t leaf;
    std::uint32_t subleaf;
    quorix::Register reg;
    std::uint32_t bits;
};
constexpr Uncovered uncovered[] = {
    {0x10, 0, quorix::EBX, 1u << 6},   // a resource of Lunar, Arrow and Panther Lake
    {0x23, 3, quorix::EAX, 1u << 12},  // an architectural event of the same
};

std::uint32_t known_uncovered(const quorix::InfoRecord& r, int reg) {
    std::uint32_t bits = 0;
    for (const Uncovered& u : uncovered)
        if (u.leaf == r.leaf && u.subleaf == r.subleaf && static_cast<int>(u.reg) == reg) bits |= u.bits;
    return bits;
}

// Every recorded leaf of the range that a table decodes has no set bit that
// no field covers: a set bit there is a field the table lacks or misplaces.
// The leaves of `recording` it decodes are counted.
int expect_no_reserved_set() {
    int decoded = 0;
    for (int i = 0; i < recording.count; ++i) {
        const quorix::InfoRecord& r = recording.entries[i];
        const LeafTable* table = table_for(recording.entries, recording.count, r.leaf, r.subleaf);
        if (r.leaf < 0x10 || r.leaf > 0x24 || table == nullptr) continue;
        ++decoded;
        std::uint32_t covered[4] = {0, 0, 0, 0};
        for (int f = 0; f < table->field_count; ++f) covered[table->fields[f].reg] |= mask_of(table->fields[f]);
        for (int reg = 0; reg < 4; ++reg)
            EXPECT_EQ(r.regs[reg] & ~covered[reg] & ~known_uncovered(r, reg), 0u)
                << "leaf " << std::hex << r.leaf << "." << r.subleaf << " register " << reg;
    }
    return decoded;
}

TEST(StandardHighLeaves, NoRecordedBitReadsAsReserved) {
    const char* fixtures[] = {
        "AuthenticAMD0A10F11_K19_Genoa_01_CPUID.txt",      "AuthenticAMD0A70F80_K19_Phoenix2_01_CPUID.txt",
        Turin,                                             "AuthenticAMD0B40F40_K20_GraniteRidge_02_CPUID.txt",
        "GenuineIntel0050654_SkylakeX_CPUID.txt",          "GenuineIntel0050670_KnightsLanding_CPUID.txt",
        "GenuineIntel00606A6_ICX_04_CPUID.txt",            TigerLake,
        SapphireRapids,                                    "GenuineIntel0090672_AlderLake_01_BC_AVX512_CPUID.txt",
        AlderLake,                                         MeteorLake,
        GraniteRapids,                                     LunarLake,
        "GenuineIntel00B06E0_AlderLakeN_02_CPUID.txt",     "GenuineIntel00C0662_ArrowLake_07_CPUID.txt",
        PantherLake,
    };
    int decoded = 0;
    for (const char* file : fixtures) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(read_fixture(file));
        decoded += expect_no_reserved_set();
    }
    EXPECT_GT(decoded, 200);
}

// The same on every processor of the recorded machines, whose other core
// types report leaves and bits that their first processor does not.
TEST(StandardHighLeaves, NoBitOfAnyRecordedProcessorReadsAsReserved) {
    int decoded = 0;
    int machines = 0;
    for (const auto& entry : std::filesystem::directory_iterator(QUORIX_FIXTURE_DIR "/machines")) {
        const std::string file = entry.path().filename().string();
        if (entry.path().extension() != ".txt") continue;
        SCOPED_TRACE(file);
        ASSERT_TRUE(read_machine(file.c_str()));
        ++machines;
        for (int p = 0; p < machine.processor_count; ++p) {
            quorix::replay::processor_at(machine, p, recording);
            decoded += expect_no_reserved_set();
        }
    }
    EXPECT_GT(machines, 20);
    EXPECT_GT(decoded, 5000);
}

}  // namespace
