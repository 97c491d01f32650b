// Which leaves a dump cannot tell: one that its processor has (in the
// announced range, a sub-leaf that exists) and that the dump lacks where
// its format would have written it.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "dump_reader.h"

namespace {

using quorix::InfoRecord;
using namespace quorix::replay;

ProcessorRecording dump;  // 96 KiB: static, not on the stack

struct Key {
    std::uint32_t leaf, subleaf;
};

// A Zen 3 under a hypervisor, as far as the rule reads it: standard leaves
// to 0xD, leaf 7 with one further sub-leaf, extended leaves to 0x80000008.
std::vector<InfoRecord> processor(std::uint32_t leaf7_eax, bool hypervisor_bit) {
    std::vector<InfoRecord> records = {
        {0x0, 0, {0xD, 0x68747541, 0x444D4163, 0x69746E65}},
        {0x1, 0, {0x00A00F11, 0x00100800, 0x7FFA3203u | (hypervisor_bit ? 0x80000000u : 0), 0x178BFBFF}},
        {0x7, 0, {leaf7_eax, 0x219C07AB, 0x0040069C, 0x88000010}},
        {0xD, 0, {0x7, 0x340, 0x340, 0}},
        {0xD, 1, {0xF, 0x340, 0, 0}},
        {0x80000000u, 0, {0x80000008u, 0, 0, 0}},
        {0x80000001u, 0, {0x00A00F11, 0x40000000, 0x004003F3, 0x2FD3FBFF}},
        {0x80000008u, 0, {0x3030, 0, 0, 0}},
    };
    if (leaf7_eax >= 1) records.push_back({0x7, 1, {0, 0, 0, 0}});
    return records;
}

void fill(DumpFormat format, const std::vector<InfoRecord>& records, const std::vector<Key>& left_out) {
    dump.count = 0;
    dump.format = format;
    for (const InfoRecord& r : records) {
        bool out = false;
        for (const Key& key : left_out) out = out || (key.leaf == r.leaf && key.subleaf == r.subleaf);
        if (!out) dump.entries[dump.count++] = r;
    }
}

struct Case {
    const char* what;
    DumpFormat format;
    std::vector<Key> left_out;
    Key asked;
    bool unknown;
    std::uint32_t leaf7_eax = 1;
    bool hypervisor_bit = true;
};

const DumpFormat CpuidTool = DumpFormat::CpuidTool, Json = DumpFormat::QuorixJson, Raw = DumpFormat::ReportRaw,
                 InstLat = DumpFormat::InstLat;

TEST(DumpGaps, TheFormatsConventions) {
    const std::vector<Case> cases = {
        {"held", CpuidTool, {}, {0x1, 0}, false},
        {"cpuid -r without leaf 1", CpuidTool, {{0x1, 0}}, {0x1, 0}, true},
        {"JSON without leaf 1", Json, {{0x1, 0}}, {0x1, 0}, true},
        {"raw lines without leaf 1: its family is never 0", Raw, {{0x1, 0}}, {0x1, 0}, true},
        {"InstLatx64 without leaf 1", InstLat, {{0x1, 0}}, {0x1, 0}, true},
        {"cpuid -r without leaf 7", CpuidTool, {{0x7, 0}}, {0x7, 0}, true},
        {"JSON without leaf 7", Json, {{0x7, 0}}, {0x7, 0}, true},
        {"raw lines leave zeros out", Raw, {{0x7, 0}}, {0x7, 0}, false},
        {"InstLatx64 leaves zeros out", InstLat, {{0x7, 0}}, {0x7, 0}, false},
        {"cpuid -r without 0xD sub-leaf 1", CpuidTool, {{0xD, 1}}, {0xD, 1}, true},
        {"cpuid -r without 0x80000001", CpuidTool, {{0x80000001u, 0}}, {0x80000001u, 0}, true},
        // Above the largest leaf, or a sub-leaf that the answers do not read:
        // the processor has none to tell.
        {"a standard leaf above the range", CpuidTool, {}, {0x24, 0}, false},
        {"an extended leaf above the range", CpuidTool, {}, {0x80000021u, 0}, false},
        {"a sub-leaf that no answer reads", CpuidTool, {}, {0xD, 2}, false},
        // Leaf 7 sub-leaf 1 exists where sub-leaf 0 EAX reaches it.
        {"cpuid -r without 7.1", CpuidTool, {{0x7, 1}}, {0x7, 1}, true},
        {"a report keeps 7.1 beside its records", Raw, {{0x7, 1}}, {0x7, 1}, true},
        {"InstLatx64 leaves a 7.1 of zeros out", InstLat, {{0x7, 1}}, {0x7, 1}, false},
        {"no 7.1 where 7.0 EAX is 0", CpuidTool, {}, {0x7, 1}, false, 0},
        {"no 7.1 in a report where 7.0 EAX is 0", Raw, {}, {0x7, 1}, false, 0},
        {"cpuid -r without leaf 7 at all", CpuidTool, {{0x7, 0}, {0x7, 1}}, {0x7, 1}, true},
        // 7.2 (the speculation controls) exists where 7.0 EAX reaches 2; a
        // report never prints it, InstLatx64 leaves its zeros out.
        {"cpuid -r without 7.2", CpuidTool, {}, {0x7, 2}, true, 2},
        {"a report never holds 7.2", Raw, {}, {0x7, 2}, true, 2},
        {"JSON of the snapshot without 7.2", Json, {}, {0x7, 2}, true, 2},
        {"InstLatx64 leaves a 7.2 of zeros out", InstLat, {}, {0x7, 2}, false, 2},
        {"no 7.2 where 7.0 EAX is 1", CpuidTool, {}, {0x7, 2}, false, 1},
        {"no 7.3: the visit reads none", CpuidTool, {}, {0x7, 3}, false, 3},
        // Without leaf 0x80000000: a processor from before the extended range
        // in an InstLatx64 file; a range of any size in cpuid -r.
        {"InstLatx64 before the extended range", InstLat, {{0x80000000u, 0}, {0x80000001u, 0}}, {0x80000001u, 0},
         false},
        {"cpuid -r without the extended range's base", CpuidTool, {{0x80000000u, 0}, {0x80000001u, 0}},
         {0x80000001u, 0}, true},
        // The hypervisor's leaf, where leaf 1 sets the hypervisor bit.
        {"cpuid -r with the hypervisor's leaf", CpuidTool, {}, {0x40000000u, 0}, true},
        {"a report never holds the hypervisor's leaf", Raw, {}, {0x40000000u, 0}, true},
        {"InstLatx64 without the hypervisor's leaf", InstLat, {}, {0x40000000u, 0}, true},
        {"no hypervisor", CpuidTool, {}, {0x40000000u, 0}, false, 1, false},
        {"the hypervisor bit in a leaf 1 the dump lacks", CpuidTool, {{0x1, 0}}, {0x40000000u, 0}, false},
        {"a leaf of the hypervisor's range but its first", CpuidTool, {}, {0x40000001u, 0}, false},
    };
    for (const Case& c : cases) {
        fill(c.format, processor(c.leaf7_eax, c.hypervisor_bit), c.left_out);
        EXPECT_EQ(undecidable(dump, c.asked.leaf, c.asked.subleaf), c.unknown) << c.what;
    }
}

TEST(DumpGaps, AHeldHypervisorLeafIsTold) {
    std::vector<InfoRecord> records = processor(1, true);
    records.push_back({0x40000000u, 0, {0x40000001u, 0x4B4D564B, 0x564B4D56, 0x4D}});
    for (const DumpFormat format : {CpuidTool, Json, Raw, InstLat}) {
        fill(format, records, {});
        EXPECT_FALSE(undecidable(dump, 0x40000000u, 0));
    }
}

}  // namespace
