// The clock speeds that CPUID states, on recorded processors of each kind
// and on register fixtures of the parts no recording here shows: each
// expected figure worked out by hand from the registers, and checked
// against the brand string's "@ x.xxGHz" where the brand states one.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "clock_lines.h"
#include "clock_speeds.h"
#include "dump_file.h"
#include "dump_reader.h"
#include "identity_text.h"
#include "line_block.h"
#include "quorix.h"
#include "snapshot_view.h"

using namespace quorix;

namespace {

// The registers as recorded: zeros for a leaf no record holds.
struct RecordsView {
    const InfoRecord* records;
    int count;
    RegSet regs(std::uint32_t leaf, std::uint32_t subleaf) const {
        const InfoRecord* r = find_record(records, count, leaf, subleaf);
        return r != nullptr ? r->regs : RegSet{};
    }
};

struct Expected {
    std::uint32_t base_mhz, maximum_mhz, bus_mhz;  // leaf 0x16; all 0: no leaf 0x16
    std::uint32_t numerator, denominator;          // leaf 0x15; 0: no ratio
    CrystalRule rule;
    std::uint64_t crystal_hz, tsc_hz;
    const char* brand_speed;  // the brand string's, where it states one
};

struct DumpCase {
    const char* file;
    Expected clocks;
};

// TSC = crystal x EBX / EAX of leaf 0x15.
const DumpCase DumpCases[] = {
    // Both leaves, the crystal enumerated: 38.4 MHz x 126/2 = 2419.2 MHz.
    {"GenuineIntel00806C1_TigerLake_01_CPUID.txt",
     {2400, 4200, 100, 126, 2, CrystalRule::Enumerated, 38400000, 2419200000, "@ 2.40GHz"}},
    // 38.4 MHz x 120/2 = 2304 MHz, the base 2300.
    {"GenuineIntel0090672_AlderLake_03_CPUID.txt",
     {2300, 4800, 100, 120, 2, CrystalRule::Enumerated, 38400000, 2304000000, nullptr}},
    // A server part's 24 MHz crystal: 24 MHz x 216/2 = 2592 MHz.
    {"GenuineIntel00806F8_SapphireRapids_05_CPUID.txt",
     {2600, 4800, 100, 216, 2, CrystalRule::Enumerated, 24000000, 2592000000, nullptr}},
    // 38.4 MHz x 156/2 = 2995.2 MHz.
    {"GenuineIntel00A06A4_MeteorLake_07_CPUID.txt",
     {3000, 4500, 100, 156, 2, CrystalRule::Enumerated, 38400000, 2995200000, nullptr}},
    // ECX 0 and no nominal crystal for model 0x55: the crystal from the
    // base, 3300 MHz x 2/276 = 23.913043 MHz, and the TSC at the base. (A
    // 25 MHz crystal would make it 3450 MHz, against the brand's 3.30GHz.)
    {"GenuineIntel0050654_SkylakeX_CPUID.txt",
     {3300, 4000, 100, 276, 2, CrystalRule::FromBase, 23913043, 3300000000, "@ 3.30GHz"}},
    // The same rule on Ice Lake-SP: 2400 MHz x 2/192 = 25 MHz exactly.
    {"GenuineIntel00606A6_ICX_04_CPUID.txt",
     {2400, 3600, 100, 192, 2, CrystalRule::FromBase, 25000000, 2400000000, "@ 2.40GHz"}},
    // Neither leaf: AMD's Zen (largest basic leaf 0x10), a Pentium 4, a Core 2.
    {"AuthenticAMD0A10F11_K19_Genoa_01_CPUID.txt", {0, 0, 0, 0, 0, CrystalRule::None, 0, 0, nullptr}},
    {"GenuineIntel0000F25_P4_Gallatin_CPUID.txt", {0, 0, 0, 0, 0, CrystalRule::None, 0, 0, nullptr}},
    {"GenuineIntel001067A_Penryn_CPUID.txt", {0, 0, 0, 0, 0, CrystalRule::None, 0, 0, nullptr}},
};

void ExpectClocks(const CpuidClocks& c, const Expected& e, const std::string& where) {
    const bool leaf16 = e.base_mhz != 0 || e.maximum_mhz != 0 || e.bus_mhz != 0;
    EXPECT_EQ(c.frequencies.present, leaf16) << where;
    EXPECT_EQ(c.frequencies.base_mhz, e.base_mhz) << where;
    EXPECT_EQ(c.frequencies.maximum_mhz, e.maximum_mhz) << where;
    EXPECT_EQ(c.frequencies.bus_mhz, e.bus_mhz) << where;
    EXPECT_EQ(c.tsc.present, e.numerator != 0) << where;
    EXPECT_EQ(c.tsc.numerator, e.numerator) << where;
    EXPECT_EQ(c.tsc.denominator, e.denominator) << where;
    EXPECT_EQ(c.tsc.rule, e.rule) << where;
    EXPECT_EQ(c.tsc.crystal_hz, e.crystal_hz) << where;
    EXPECT_EQ(c.tsc.tsc_hz, e.tsc_hz) << where;
}

replay::ProcessorRecording dump;
QUORIX snapshot;

TEST(Clocks, RecordedProcessorsOfEachKind) {
    for (const DumpCase& d : DumpCases) {
        const std::string path = std::string(QUORIX_FIXTURE_DIR "/") + d.file;
        ASSERT_EQ(replay::read_dump_file(path.c_str(), dump).status, replay::ReadStatus::Ok) << d.file;
        RecordsView records{dump.entries, dump.count};
        ExpectClocks(cpuid_clocks(records), d.clocks, d.file);
        // The snapshot filled from the dump answers the same.
        snapshot.RefreshFrom(dump.entries, dump.count);
        SnapshotView view{snapshot};
        const CpuidClocks from_snapshot = cpuid_clocks(view);
        ExpectClocks(from_snapshot, d.clocks, std::string(d.file) + " (snapshot)");
        EXPECT_FALSE(from_snapshot.hypervisor.present) << d.file;
        if (d.clocks.brand_speed != nullptr) {
            const std::string brand = snapshot.BrandTrim();
            EXPECT_NE(brand.find(d.clocks.brand_speed), std::string::npos) << d.file << ": " << brand;
            // "@ 2.40GHz": the leaf 0x16 base, in MHz.
            const std::string ghz = std::string(d.clocks.brand_speed).substr(2, 4);
            EXPECT_EQ(std::to_string(d.clocks.base_mhz), ghz.substr(0, 1) + ghz.substr(2, 2) + "0") << d.file;
        }
    }
}

constexpr std::uint32_t signature(std::uint32_t family, std::uint32_t model) {
    return (family << 8) | ((model & 0xF) << 4) | ((model >> 4) << 16);
}

// Leaves 0 and 1 of an Intel part of display family 6, and the rest given.
std::vector<InfoRecord> intel_part(std::uint32_t largest, std::uint32_t model, std::vector<InfoRecord> more) {
    std::vector<InfoRecord> r = {{0, 0, {largest, 0x756E6547, 0x6C65746E, 0x49656E69}},
                                 {1, 0, {signature(6, model), 0, 0, 0}}};
    r.insert(r.end(), more.begin(), more.end());
    return r;
}

struct FixtureCase {
    const char* name;
    std::vector<InfoRecord> records;
    Expected clocks;
};

// The crystal rules that no recording here shows: the model's nominal
// crystal where ECX is 0 (and it comes before leaf 0x16's base), a leaf
// 0x16 without a ratio, a ratio without any crystal.
TEST(Clocks, CrystalRulesOnRegisterFixtures) {
    const FixtureCase cases[] = {
        // Denverton (model 0x5F) has no leaf 0x16: 25 MHz x 100/1 = 2500 MHz.
        {"Denverton", intel_part(0x15, 0x5F, {{0x15, 0, {1, 100, 0, 0}}}),
         {0, 0, 0, 100, 1, CrystalRule::Nominal, 25000000, 2500000000, nullptr}},
        // Apollo Lake (0x5C): 19.2 MHz x 125/2 = 1200 MHz.
        {"Apollo Lake", intel_part(0x15, 0x5C, {{0x15, 0, {2, 125, 0, 0}}}),
         {0, 0, 0, 125, 2, CrystalRule::Nominal, 19200000, 1200000000, nullptr}},
        // A Kaby Lake client (0x9E, stepping 9), leaf 0x16 too: the nominal
        // 24 MHz rules, 24 MHz x 300/2 = 3600 MHz; leaf 0x16's base beside it.
        {"Kaby Lake", intel_part(0x16, 0x9E, {{0x15, 0, {2, 300, 0, 0}}, {0x16, 0, {3600, 4200, 100, 0}}}),
         {3600, 4200, 100, 300, 2, CrystalRule::Nominal, 24000000, 3600000000, nullptr}},
        // Leaf 0x16 alone (leaf 0x15 all zeros), its maximum not given.
        {"0x16 only", intel_part(0x16, 0x9E, {{0x16, 0, {2000, 0, 100, 0}}}),
         {2000, 0, 100, 0, 0, CrystalRule::None, 0, 0, nullptr}},
        // A ratio, ECX 0, no row, no leaf 0x16: the crystal is unknown.
        {"ratio alone", intel_part(0x15, 0x6A, {{0x15, 0, {2, 192, 0, 0}}}),
         {0, 0, 0, 192, 2, CrystalRule::None, 0, 0, nullptr}},
        // Registers whose crystal from the base would pass 64 bits: none.
        {"a crystal beyond 64 bits", intel_part(0x16, 0x6A, {{0x15, 0, {0xFFFFFFFF, 1, 0, 0}}, {0x16, 0, {0xFFFF, 0, 0, 0}}}),
         {0xFFFF, 0, 0, 1, 0xFFFFFFFF, CrystalRule::None, 0, 0, nullptr}},
        // A leaf 0x16 above the largest basic leaf is not the processor's.
        {"beyond the largest leaf", intel_part(0x14, 0x9E, {{0x15, 0, {2, 300, 0, 0}}, {0x16, 0, {3600, 4200, 100, 0}}}),
         {0, 0, 0, 0, 0, CrystalRule::None, 0, 0, nullptr}},
    };
    for (const FixtureCase& f : cases) {
        RecordsView view{f.records.data(), static_cast<int>(f.records.size())};
        ExpectClocks(cpuid_clocks(view), f.clocks, f.name);
    }
}

// A hypervisor's timing leaf, where 0x40000000's EAX reaches it.
TEST(Clocks, HypervisorTimingLeaf) {
    // VMware's signature; leaf 1 ECX bit 31, the hypervisor present.
    const InfoRecord vmware_base = {HypervisorBase, 0, {0, 0x61774D56, 0x4D566572, 0x65726177}};
    const InfoRecord timing = {clock_codes::TimingLeaf, 0, {2994375, 1000000, 0, 0}};
    struct Case {
        const char* name;
        std::uint32_t largest_leaf;
        bool leaf1_bit;
        bool present;
    };
    const Case cases[] = {
        {"range reaches the leaf", clock_codes::TimingLeaf, true, true},
        {"range ends below it", clock_codes::TimingLeaf - 1, true, false},
        {"no hypervisor bit", clock_codes::TimingLeaf, false, false},
    };
    for (const Case& c : cases) {
        InfoRecord base = vmware_base;
        base.regs[EAX] = c.largest_leaf;
        const std::vector<InfoRecord> records = {{0, 0, {0xD, 0x756E6547, 0x6C65746E, 0x49656E69}},
                                                 {1, 0, {signature(6, 0x55), 0, c.leaf1_bit ? 1u << 31 : 0u, 0}},
                                                 base,
                                                 timing};
        RecordsView view{records.data(), static_cast<int>(records.size())};
        const CpuidClocks clocks = cpuid_clocks(view);
        EXPECT_EQ(clocks.hypervisor.present, c.present) << c.name;
        EXPECT_EQ(clocks.hypervisor.tsc_khz, c.present ? 2994375u : 0u) << c.name;
        EXPECT_EQ(clocks.hypervisor.bus_khz, c.present ? 1000000u : 0u) << c.name;
        // A snapshot keeps no record of the leaf: the context gives it.
        snapshot.RefreshFrom(records.data(), static_cast<int>(records.size()));
        SnapshotView from_snapshot{snapshot};
        const ClockContext context = recorded_clock_context(records.data(), static_cast<int>(records.size()));
        EXPECT_EQ(clocks_for(from_snapshot, Gaps{}, context).value.hypervisor.tsc_khz, clocks.hypervisor.tsc_khz)
            << c.name;
    }
}

std::string summary_clock_lines(const InfoRecord* records, int count, const ClockContext& context) {
    std::string text;
    LineBlock out(Sink{[](void* to, const char* bytes, std::size_t size) {
                           static_cast<std::string*>(to)->append(bytes, size);
                       },
                       &text});
    snapshot.RefreshFrom(records, count);
    SnapshotView view{snapshot};
    WriteClockLines(out, view, Gaps{}, context);
    out.flush();
    return text;
}

// The summary's lines, each figure with its source; the system's figures
// beside CPUID's on a live system, and none from a recording.
TEST(Clocks, SummaryLinesNameTheirSources) {
    const std::string path = QUORIX_FIXTURE_DIR "/GenuineIntel0050654_SkylakeX_CPUID.txt";
    ASSERT_EQ(replay::read_dump_file(path.c_str(), dump).status, replay::ReadStatus::Ok);
    ClockContext live;
    live.system = {true, 1200000, 4500000, 0, "Linux cpufreq"};
    EXPECT_EQ(summary_clock_lines(dump.entries, dump.count, recorded_clock_context(dump.entries, dump.count)),
              "clocks:    base 3300 MHz, maximum 4000 MHz, bus 100 MHz (CPUID 0x16)\n"
              "           TSC 3300 MHz, crystal 23.913 MHz x 276/2 (CPUID 0x15 and 0x16)\n"
              "os clocks: none (a recording holds none)\n"
              "addresses: 46 bits physical, 48 bits linear\n");
    EXPECT_EQ(summary_clock_lines(dump.entries, dump.count, live),
              "clocks:    base 3300 MHz, maximum 4000 MHz, bus 100 MHz (CPUID 0x16)\n"
              "           TSC 3300 MHz, crystal 23.913 MHz x 276/2 (CPUID 0x15 and 0x16)\n"
              "os clocks: minimum 1200 MHz, maximum 4500 MHz (Linux cpufreq)\n"
              "addresses: 46 bits physical, 48 bits linear\n");
    const std::string p4 = QUORIX_FIXTURE_DIR "/GenuineIntel0000F25_P4_Gallatin_CPUID.txt";
    ASSERT_EQ(replay::read_dump_file(p4.c_str(), dump).status, replay::ReadStatus::Ok);
    // A Pentium 4 with PAE and PSE-36 but no leaf 0x80000008: no guess.
    EXPECT_EQ(summary_clock_lines(dump.entries, dump.count, ClockContext{}),
              "clocks:    none in CPUID\n"
              "os clocks: none (the system gives none)\n"
              "addresses: unknown (the processor has no leaf 0x80000008)\n");
}

}  // namespace
