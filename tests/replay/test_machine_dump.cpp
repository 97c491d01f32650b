// Every processor of a dump, read by the dump reader, and the dump that
// quorix --dump writes, read back.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dump_reader.h"
#include "machine_dump.h"
#include "machine_dump_writer.h"
#include "platform.h"

namespace {

using quorix::InfoRecord;
using quorix::MachineCapacity;
using quorix::RecordedProcessor;
using quorix::RecordedSystem;
using quorix::RegSet;
using namespace quorix::replay;

MachineRecording machine;  // 3.3 MB: static
MachineRecording again;
ProcessorRecording first;
RecordedProcessor views[MachineCapacity];

ReadResult read(const std::string& text, MachineRecording& out = machine) {
    return read_machine_dump(text.data(), text.size(), out);
}

int records_of(const MachineRecording& dump, int processor) {
    return dump.start[processor + 1] - dump.start[processor];
}

std::uint32_t leaf1_ebx(const MachineRecording& dump, int processor) {
    const InfoRecord* record = quorix::find_record(dump.entries + dump.start[processor],
                                                   records_of(dump, processor), 1, 0);
    return record != nullptr ? record->regs[quorix::EBX] : 0xDEADu;
}

// Leaf 0 of an Intel processor whose largest standard leaf is 1, and leaf 1
// of the processor with this APIC ID.
const char* const InstLatLeaf0 = "CPUID 00000000: 00000001-756E6547-6C65746E-49656E69\n";
std::string instlat_leaf1(unsigned apic) {
    char line[80];
    std::snprintf(line, sizeof line, "CPUID 00000001: 000906A3-%.2X100800-7FFAFBFF-BFEBFBFF\n", apic);
    return line;
}
// A processor of `cpuid -r`: leaf 0 to 1 and the extended leaf 0x80000000.
std::string cpuid_tool_processor(unsigned apic) {
    char text[400];
    std::snprintf(text, sizeof text,
                  "   0x00000000 0x00: eax=0x00000001 ebx=0x756e6547 ecx=0x6c65746e edx=0x49656e69\n"
                  "   0x00000001 0x00: eax=0x000906a3 ebx=0x%.2x100800 ecx=0x7ffafbff edx=0xbfebfbff\n"
                  "   0x80000000 0x00: eax=0x80000000 ebx=0x00000000 ecx=0x00000000 edx=0x00000000\n",
                  apic);
    return text;
}

struct Expected {
    std::uint32_t number;
    int records;
    std::uint32_t apic;
};

struct FormatCase {
    const char* what;
    std::string text;
    DumpFormat format;
    std::vector<Expected> processors;
};

const FormatCase FormatCases[] = {
    {"cpuid -r numbers its blocks",
     "CPU 0:\n" + cpuid_tool_processor(0) + "CPU 5:\n" + cpuid_tool_processor(10),
     DumpFormat::CpuidTool, {{0, 3, 0}, {5, 3, 10}}},
    {"cpuid -1 -r: one block without a number", "CPU:\n" + cpuid_tool_processor(4),
     DumpFormat::CpuidTool, {{0, 3, 4}}},
    {"InstLatx64 sections, text between them, the MSR sections after them",
     "------[ CPUID Registers / Logical CPU #2 ]------\n\nallcpu: Package 0 / Core 0\n" +
         std::string(InstLatLeaf0) + instlat_leaf1(2) + "\nL1 Data Cache: 32 KB\n" +
         "------[ CPUID Registers / Logical CPU #7 ]------\n" + InstLatLeaf0 + instlat_leaf1(7) +
         "------[ MSR Registers / Logical CPU #2 ]------\nMSR 0000001B: 0000-0000-FEE0-0900\n"
         "------[ MSR Registers / Logical CPU #7 ]------\n",
     DumpFormat::InstLat, {{2, 2, 2}, {7, 2, 7}}},
    {"AIDA64 groups: the mask's bit, 64 a group",
     "Group: 0x00 Affinity mask: 0x8000000000000000\n" + std::string(InstLatLeaf0) +
         instlat_leaf1(1) + "Group: 0x01 Affinity mask: 0x0000000000000004\n" + InstLatLeaf0 +
         instlat_leaf1(2),
     DumpFormat::InstLat, {{63, 2, 1}, {66, 2, 2}}},
    {"a section without CPUID records between two processors",
     "CPUID Registers (CPU #1):\n" + std::string(InstLatLeaf0) + instlat_leaf1(0) +
         "CPUID Registers (CPU #2):\nnot online\nCPUID Registers (CPU #3):\n" + InstLatLeaf0 +
         instlat_leaf1(1),
     DumpFormat::InstLat, {{1, 2, 0}, {3, 2, 1}}},
    {"no headers: a second leaf 0 starts the next processor, numbered by its index",
     std::string(InstLatLeaf0) + instlat_leaf1(0) + "\n" + InstLatLeaf0 + instlat_leaf1(1) +
         InstLatLeaf0 + instlat_leaf1(2),
     DumpFormat::InstLat, {{0, 2, 0}, {1, 2, 1}, {2, 2, 2}}},
    {"our report: one processor, numbered 0",
     "QUORIX.InfoCount:\t2\n0x00000000[0]:\t00000001\t756E6547\t6C65746E\t49656E69\n"
     "0x00000001[0]:\t000906A3\t03100800\t7FFAFBFF\tBFEBFBFF\n",
     DumpFormat::ReportRaw, {{0, 2, 3}}},
};

TEST(MachineRecording, EveryProcessorOfEachFormat) {
    for (const FormatCase& c : FormatCases) {
        SCOPED_TRACE(c.what);
        const ReadResult result = read(c.text);
        ASSERT_EQ(result.status, ReadStatus::Ok) << status_text(result.status) << " at " << result.line;
        EXPECT_EQ(machine.format, c.format);
        ASSERT_EQ(machine.processor_count, static_cast<int>(c.processors.size()));
        EXPECT_EQ(machine.processors_in_file, machine.processor_count);
        for (int i = 0; i < machine.processor_count; ++i) {
            EXPECT_EQ(machine.number[i], c.processors[i].number) << i;
            EXPECT_EQ(records_of(machine, i), c.processors[i].records) << i;
            EXPECT_EQ(leaf1_ebx(machine, i) >> 24, c.processors[i].apic) << i;
        }
        // The first processor is the one that read_dump reads, and the one
        // that first_processor copies.
        ASSERT_EQ(read_dump(c.text.data(), c.text.size(), first).status, ReadStatus::Ok);
        ASSERT_EQ(first.count, records_of(machine, 0));
        for (int r = 0; r < first.count; ++r) EXPECT_EQ(first.entries[r].regs, machine.entries[r].regs);
        const RecordedSystem system = recorded_system(first);
        first_processor(machine, first);
        ASSERT_EQ(first.count, records_of(machine, 0));
        for (int r = 0; r < first.count; ++r) EXPECT_EQ(first.entries[r].regs, machine.entries[r].regs);
        EXPECT_EQ(first.format, c.format);
        EXPECT_EQ(recorded_system(first).has_xcr0, system.has_xcr0);
        EXPECT_EQ(recorded_system(first).tile_grantable, system.tile_grantable);
    }
}

TEST(MachineRecording, TheSystemBesideTheRecords) {
    const std::string json =
        "{\n  \"xcr0\": \"0x00000000000602E7\",\n  \"tile_grantable\": false,\n  \"records\": [\n"
        "    {\"leaf\": 0, \"subleaf\": 0, \"eax\": 0, \"ebx\": 1970169159, \"ecx\": 1818588270, "
        "\"edx\": 1231384169}\n  ]\n}\n";
    ASSERT_EQ(read(json).status, ReadStatus::Ok);
    ASSERT_EQ(machine.processor_count, 1);
    EXPECT_TRUE(machine.system[0].has_xcr0);
    EXPECT_EQ(machine.system[0].xcr0, 0x602E7u);
    EXPECT_FALSE(machine.system[0].tile_grantable);
    // Other formats hold neither: XCR0 from leaf 0xD, the tiles grantable.
    ASSERT_EQ(read("CPU 0:\n" + cpuid_tool_processor(0)).status, ReadStatus::Ok);
    EXPECT_FALSE(machine.system[0].has_xcr0);
    EXPECT_TRUE(machine.system[0].tile_grantable);
}

// The operating system's place that an InstLatx64 section states, per
// processor; unknown where its section states none.
TEST(MachineRecording, TheOperatingSystemsPlaceOfEachProcessor) {
    const std::string text =
        "------[ CPUID Registers / Logical CPU #0 ]------\n\n"
        "allcpu: Package 0 / Core 0 / Thread 0: Valid\n\n" +
        std::string(InstLatLeaf0) + instlat_leaf1(0) +
        "------[ CPUID Registers / Logical CPU #1 ]------\n"
        "allcpu: Package 1 / Core 17 / Thread 1: Valid, Virtual, Intel Core\n" +
        InstLatLeaf0 + instlat_leaf1(1) +
        // A section without records: its place is not the next one's.
        "------[ CPUID Registers / Logical CPU #2 ]------\n"
        "allcpu: Package 3 / Core 3 / Thread 3: Valid\n"
        "------[ CPUID Registers / Logical CPU #3 ]------\n"
        "allcpu: Valid\n" +
        InstLatLeaf0 + instlat_leaf1(3) +
        "------[ CPUID Registers / Logical CPU #4 ]------\n"
        "allcpu: Package 0 / Core 2\n" +
        InstLatLeaf0 + instlat_leaf1(4) +
        "------[ CPUID Registers / Logical CPU #5 ]------\n" + InstLatLeaf0 + instlat_leaf1(5);
    struct Place {
        bool known;
        std::uint32_t package, core, thread;
    };
    const Place expected[] = {{true, 0, 0, 0}, {true, 1, 17, 1}, {false, 0, 0, 0},
                              {false, 0, 0, 0}, {false, 0, 0, 0}};
    ASSERT_EQ(read(text).status, ReadStatus::Ok);
    const int count = recorded_processors(machine, views, MachineCapacity);
    ASSERT_EQ(count, 5);
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(views[i].os_place.known, expected[i].known);
        EXPECT_EQ(views[i].os_place.package, expected[i].package);
        EXPECT_EQ(views[i].os_place.core, expected[i].core);
        EXPECT_EQ(views[i].os_place.thread, expected[i].thread);
    }
    // The first processor's reader takes its place too.
    ASSERT_EQ(read_dump(text.data(), text.size(), first).status, ReadStatus::Ok);
    EXPECT_TRUE(first.os_place.known);
    // Other formats state none, even with such a line.
    ASSERT_EQ(read("CPU 0:\nallcpu: Package 0 / Core 1 / Thread 1: Valid\n" + cpuid_tool_processor(0))
                  .status,
              ReadStatus::Ok);
    EXPECT_FALSE(machine.os_place[0].known);
}

struct RefusalCase {
    const char* what;
    std::string text;
    ReadStatus status;
    int line;
};

const RefusalCase RefusalCases[] = {
    {"the last processor ends before the leaf its leaf 0 announces",
     std::string(InstLatLeaf0) + instlat_leaf1(0) +
         "CPUID 00000000: 00000004-756E6547-6C65746E-49656E69\n" + instlat_leaf1(1),
     ReadStatus::ShortOfLeaf, 4},
    {"a processor in the middle ends early",
     "CPU 0:\n" + cpuid_tool_processor(0) +
         "CPU 1:\n   0x00000000 0x00: eax=0x00000001 ebx=0x756e6547 ecx=0x6c65746e edx=0x49656e69\n"
         "CPU 2:\n" + cpuid_tool_processor(2),
     ReadStatus::ShortOfLeaf, 6},
    {"the dump ends at a processor's header",
     "CPU 0:\n" + cpuid_tool_processor(0) + "CPU 1:\n", ReadStatus::HeaderWithoutRecords, 5},
    {"the dump ends at an InstLatx64 section's header",
     "------[ CPUID Registers / Logical CPU #0 ]------\n" + std::string(InstLatLeaf0) +
         instlat_leaf1(0) + "------[ CPUID Registers / Logical CPU #1 ]------\n\nallcpu: Package 0\n",
     ReadStatus::HeaderWithoutRecords, 4},
    {"a later processor without leaf 0",
     std::string(InstLatLeaf0) + instlat_leaf1(0) + "CPUID Registers (CPU #2):\n" +
         instlat_leaf1(1),
     ReadStatus::NoLeaf0, 4},
    {"a malformed line in a later processor",
     "CPU 0:\n" + cpuid_tool_processor(0) + "CPU 1:\n   0x00000000 0x00: eax=0x0001\n",
     ReadStatus::MalformedLine, 6},
    {"fewer records than the header announces",
     "CPU 0: processors=3 records=3 tile_grantable=true\n" + cpuid_tool_processor(0) +
         "CPU 1: processors=3 records=4 tile_grantable=true\n" + cpuid_tool_processor(1),
     ReadStatus::ShortOfProcessorRecords, 8},
    {"a header that announces records, and none follow",
     "CPU 0: processors=3 records=3 tile_grantable=true\n" + cpuid_tool_processor(0) +
         "CPU 1: processors=3 records=3 tile_grantable=true\n"
         "CPU 2: processors=3 records=3 tile_grantable=true\n" +
         cpuid_tool_processor(2),
     ReadStatus::ShortOfProcessorRecords, 5},
    {"fewer processors than the first header announces",
     "CPU 0: processors=2 records=3 tile_grantable=true\n" + cpuid_tool_processor(0) + "\n",
     ReadStatus::ShortOfProcessors, 5},
};

TEST(MachineRecording, RefusesADumpThatEndsEarlyAnywhere) {
    for (const RefusalCase& c : RefusalCases) {
        SCOPED_TRACE(c.what);
        const ReadResult result = read(c.text);
        EXPECT_EQ(result.status, c.status) << status_text(result.status);
        EXPECT_EQ(result.line, c.line);
        EXPECT_EQ(machine.processor_count, 0);
        EXPECT_EQ(machine.count, 0);
    }
}

// A dump of more processors than the machine holds: the first ones kept,
// all of them counted; and more records in all than the table holds.
TEST(MachineRecording, BoundsOfProcessorsAndRecords) {
    std::string text;
    constexpr int InFile = MachineCapacity + 6;
    for (int i = 0; i < InFile; ++i) text += "CPU " + std::to_string(i) + ":\n" + cpuid_tool_processor(i & 0xFF);
    ASSERT_EQ(read(text).status, ReadStatus::Ok);
    EXPECT_EQ(machine.processor_count, MachineCapacity);
    EXPECT_EQ(machine.processors_in_file, InFile);
    EXPECT_EQ(machine.number[MachineCapacity - 1], static_cast<std::uint32_t>(MachineCapacity - 1));
    EXPECT_EQ(machine.count, 3 * MachineCapacity);
    EXPECT_EQ(recorded_processors(machine, views, MachineCapacity), MachineCapacity);
    EXPECT_EQ(recorded_processors(machine, views, 10), 10);
    EXPECT_EQ(views[9].number, 9u);
    EXPECT_EQ(views[9].count, 3);
    EXPECT_EQ(views[9].records, machine.entries + 27);
    // The processors past the capacity are checked all the same.
    ASSERT_EQ(read(text + "CPU 9999:\n").status, ReadStatus::HeaderWithoutRecords);

    // Processors of 4000 records each: the 33rd does not fit.
    text.clear();
    constexpr int Records = 4000;
    for (int p = 0; p < 40; ++p) {
        text += "0x00000000[0]:\t00000004\t756E6547\t6C65746E\t49656E69\n";
        for (int i = 1; i < Records; ++i)
            text += "0x00000004[" + std::to_string(i) + "]:\t00000000\t00000000\t00000000\t00000000\n";
    }
    const ReadResult result = read(text);
    EXPECT_EQ(result.status, ReadStatus::TooManyMachineRecords);
    EXPECT_EQ(result.line, (MachineRecordingCapacity / Records) * Records + 1);
    EXPECT_EQ(machine.processor_count, 0);
}

std::string written;
void to_string(void*, const char* bytes, std::size_t size) { written.append(bytes, size); }

std::string write(const RecordedProcessor* processors, int count) {
    written.clear();
    write_machine_dump(quorix::Sink{to_string, nullptr}, processors, count);
    return written;
}

const InfoRecord RecordsA[] = {
    {0, 0, {0x0000000D, 0x756E6547, 0x6C65746E, 0x49656E69}},
    {1, 0, {0x000906A3, 0x00100800, 0x7FFAFBFF, 0xBFEBFBFF}},
    {0xD, 0x100, {1, 2, 3, 4}},  // a sub-leaf of three digits
    {0xD, 0, {0x2E7, 0, 0x2E8, 0}},
    {0x1D, 1, {0x04002000, 0x00080040, 0x00000010, 0}},  // no leaf reaches 0xD's announced end
};
const InfoRecord RecordsB[] = {
    {0, 0, {0x00000010, 0x68747541, 0x444D4163, 0x69746E65}},
    {0x80000000u, 0, {0x80000021u, 0, 0, 0}},
    {0xFFFFFFFFu, 0xFFFFFFFFu, {0xFFFFFFFFu, 0, 0xFFFFFFFFu, 0x80000000u}},
};

TEST(MachineDumpWriter, ReadsBackTheSameProcessors) {
    RecordedSystem with_xcr0;
    with_xcr0.has_xcr0 = true;
    with_xcr0.xcr0 = 0x00000000000602E7u;
    with_xcr0.tile_grantable = false;
    with_xcr0.user_shadow_stacks = false;
    const RecordedProcessor processors[] = {
        {3, RecordsA, 5, with_xcr0},
        {0, RecordsB, 3, RecordedSystem{}},
        {4000000000u, RecordsA, 2, RecordedSystem{true, 0, true}},
    };
    const std::string text = write(processors, 3);
    EXPECT_EQ(text.substr(0, text.find('\n', text.find('\n') + 1) + 1),
              "CPU 3: processors=3 records=5 xcr0=0x602e7 tile_grantable=false shstk=false\n"
              "   0x00000000 0x00: eax=0x0000000d ebx=0x756e6547 ecx=0x6c65746e edx=0x49656e69\n");
    ASSERT_EQ(read(text).status, ReadStatus::Ok);
    ASSERT_EQ(machine.processor_count, 3);
    EXPECT_EQ(machine.format, DumpFormat::CpuidTool);
    const int count = recorded_processors(machine, views, MachineCapacity);
    ASSERT_EQ(count, 3);
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(views[i].number, processors[i].number);
        EXPECT_EQ(views[i].system.has_xcr0, processors[i].system.has_xcr0);
        EXPECT_EQ(views[i].system.xcr0, processors[i].system.xcr0);
        EXPECT_EQ(views[i].system.tile_grantable, processors[i].system.tile_grantable);
        EXPECT_EQ(views[i].system.user_shadow_stacks, processors[i].system.user_shadow_stacks);
        ASSERT_EQ(views[i].count, processors[i].count);
        for (int r = 0; r < views[i].count; ++r) {
            EXPECT_EQ(views[i].records[r].leaf, processors[i].records[r].leaf);
            EXPECT_EQ(views[i].records[r].subleaf, processors[i].records[r].subleaf);
            EXPECT_EQ(views[i].records[r].regs, processors[i].records[r].regs);
        }
    }
    // Written again, the same bytes.
    EXPECT_EQ(write(views, count), text);
    // The first processor's reader takes the same header.
    ASSERT_EQ(read_dump(text.data(), text.size(), first).status, ReadStatus::Ok);
    EXPECT_EQ(first.count, 5);
    EXPECT_TRUE(recorded_system(first).has_xcr0);
    EXPECT_EQ(recorded_system(first).xcr0, 0x602E7u);
    EXPECT_FALSE(recorded_system(first).tile_grantable);
    EXPECT_FALSE(recorded_system(first).user_shadow_stacks);
    first_processor(machine, first);
    EXPECT_FALSE(recorded_system(first).user_shadow_stacks);
}

// What a header of quorix --dump says of the system beside the records, and
// what a header of an older quorix (XCR0 in sixteen digits, no kernel's
// answer for shadow stacks) counts as. A word whose value does not parse
// makes the line no header, as for tile_grantable.
TEST(MachineDumpWriter, TheHeaderWordsOfTheSystem) {
    struct HeaderCase {
        const char* what;
        const char* words;  // after "CPU 0: processors=2 records=3"
        std::uint64_t xcr0;
        bool header;  // the line is a header: its counts hold
        bool has_xcr0;
        bool tile_grantable;
        bool user_shadow_stacks;
    };
    const HeaderCase cases[] = {
        {"every word", " xcr0=0x602e7 tile_grantable=true shstk=true", 0x602E7u, true, true, true, true},
        {"a kernel without shadow stacks", " xcr0=0x7 tile_grantable=false shstk=false", 0x7u, true, true, false,
         false},
        {"an older quorix's header", " xcr0=0x00000000000602E7 tile_grantable=false", 0x602E7u, true, true,
         false, true},
        {"no XCR0", " tile_grantable=true shstk=false", 0, true, false, true, false},
        {"shstk neither true nor false", " tile_grantable=true shstk=yes", 0, false, false, true, true},
        {"tile_grantable neither true nor false", " tile_grantable=no shstk=false", 0, false, false, true, true},
        {"XCR0 of seventeen digits", " xcr0=0x000000000000602e7 tile_grantable=true", 0, false, false, true, true},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The header announces two processors: where it is one, the dump of
        // one is short of them.
        const std::string text = std::string("CPU 0: processors=2 records=3") + c.words + "\n" +
                                 cpuid_tool_processor(0);
        const ReadResult result = read(text);
        EXPECT_EQ(result.status, c.header ? ReadStatus::ShortOfProcessors : ReadStatus::Ok);
        ASSERT_EQ(read_dump(text.data(), text.size(), first).status, ReadStatus::Ok);
        const RecordedSystem system = recorded_system(first);
        EXPECT_EQ(system.has_xcr0, c.has_xcr0);
        EXPECT_EQ(system.xcr0, c.xcr0);
        EXPECT_EQ(system.tile_grantable, c.tile_grantable);
        EXPECT_EQ(system.user_shadow_stacks, c.user_shadow_stacks);
    }
}

// `cpuid -f` reads each header whole, also the longest of a machine that
// the dump can hold: a processor numbered in four digits of 1024, a record
// count of three digits and XCR0 of six, beyond every state up to APX.
TEST(MachineDumpWriter, ItsHeadersFitTheLinesThatCpuidReads) {
    RecordedSystem system;
    system.has_xcr0 = true;
    system.xcr0 = 0x0000000000FE02FFu;
    system.tile_grantable = false;
    system.user_shadow_stacks = false;
    std::vector<InfoRecord> records(999, InfoRecord{});
    const RecordedProcessor last{quorix::platform::MaxProcessorNumbers - 1, records.data(), 999, system};
    written.clear();
    write_dump_processor(quorix::Sink{to_string, nullptr}, last, MachineCapacity);
    const std::string header = written.substr(0, written.find('\n'));
    EXPECT_EQ(header,
              "CPU 8191: processors=1024 records=999 xcr0=0xfe02ff tile_grantable=false shstk=false");
    EXPECT_LE(header.size(), CpuidToolLineRoom);
}

// The written dump ends after the processors and records that its first
// header announces: what follows is not read, however long, and whatever
// it looks like.
TEST(MachineDumpWriter, ItsDumpEndsWhereItsHeaderSays) {
    const RecordedProcessor processors[] = {
        {0, RecordsA, 5, RecordedSystem{}},
        {1, RecordsB, 3, RecordedSystem{}},
    };
    const std::string text = write(processors, 2);
    const std::string after[] = {
        "some notes on the machine\n",
        std::string(MaxMachineDumpBytes, '\n'),
        "CPU 2:\n",
        "   0x00000001 0x00: eax=0x1\n",
        "CPUID 00000000: 00000001-756E6547-6C65746E-49656E69\n",
        text,
    };
    for (const std::string& rest : after) {
        SCOPED_TRACE(rest.substr(0, 40));
        ASSERT_EQ(read(text + rest).status, ReadStatus::Ok);
        EXPECT_EQ(machine.processor_count, 2);
        EXPECT_EQ(machine.count, 8);
        ASSERT_EQ(read_dump((text + rest).data(), text.size() + rest.size(), first).status, ReadStatus::Ok);
        EXPECT_EQ(first.count, 5);
    }
    first_processor(machine, first);
    EXPECT_EQ(first.count, 5);
    EXPECT_EQ(first.format, DumpFormat::CpuidTool);
    EXPECT_EQ(first.entries[4].subleaf, 1u);
}

// Cut anywhere, the written dump is refused, never read as fewer processors
// or records.
TEST(MachineDumpWriter, ACutDumpIsRefused) {
    const RecordedProcessor processors[] = {
        {0, RecordsA, 5, RecordedSystem{}},
        {1, RecordsB, 3, RecordedSystem{}},
    };
    const std::string text = write(processors, 2);
    for (std::size_t size = 0; size < text.size(); ++size) {
        const ReadResult result = read_machine_dump(text.data(), size, machine);
        // The very last line end alone may go.
        if (size == text.size() - 1) {
            EXPECT_EQ(result.status, ReadStatus::Ok);
            continue;
        }
        EXPECT_NE(result.status, ReadStatus::Ok) << "cut after " << size << " bytes";
    }
}

}  // namespace
