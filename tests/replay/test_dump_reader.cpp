// The dump readers on small inline samples of each format.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "dump_reader.h"

namespace {

using quorix::RegSet;
using quorix::InfoRecord;
using namespace quorix::replay;

struct Record {
    std::uint32_t leaf;
    std::uint32_t subleaf;
    RegSet regs;
};

Dump dump;  // 96 KiB: static, not on the stack

ReadResult read(const std::string& text) { return read_dump(text.data(), text.size(), dump); }

std::vector<Record> records() {
    std::vector<Record> out;
    for (int i = 0; i < dump.count; ++i) {
        out.push_back({dump.entries[i].leaf, dump.entries[i].subleaf, dump.entries[i].regs});
    }
    return out;
}

void expect_records(const std::string& text, DumpFormat format,
                    const std::vector<Record>& expected) {
    const ReadResult result = read(text);
    ASSERT_EQ(result.status, ReadStatus::Ok) << text;
    EXPECT_EQ(dump.format, format);
    const std::vector<Record> got = records();
    ASSERT_EQ(got.size(), expected.size()) << text;
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].leaf, expected[i].leaf) << "record " << i;
        EXPECT_EQ(got[i].subleaf, expected[i].subleaf) << "record " << i;
        EXPECT_EQ(got[i].regs, expected[i].regs) << "record " << i;
    }
}

const RegSet Leaf0Intel = {0x0000000B, 0x756E6547, 0x6C65746E, 0x49656E69};
const RegSet Leaf0Amd = {0x00000010, 0x68747541, 0x444D4163, 0x69746E65};

TEST(DumpReader, InstLatSubleafTagsAndTrailingText) {
    expect_records(
        "------[ CPU Info ]------\n"
        "CPUID Manufacturer : GenuineIntel\n"
        "CPUID CPU Name     : Intel(R) Core(TM) Ultra 9 288V\n"
        "CPUID Revision     : 000B06D1h\n"
        "------[ CPUID Registers / Logical CPU #0 ]------\n"
        "\n"
        "CPUID 00000000: 0000000B-756E6547-6C65746E-49656E69 [GenuineIntel]\n"
        "CPUID 00000004: FC004121-02C0003F-0000003F-00000000 [SL 00] [L1D: 48+192 KB]\n"
        "CPUID 00000004: FC004122-03C0003F-0000003F-00000000 [SL 01] [L1I: 64 KB]\n"
        "CPUID 0000000D: 00000080-00000000-00000001-00000000 [SL 3E]\n"
        "CPUID 00000015: 00000002-000000AC-0249F000-00000000 [86.00x / 38400000]\n"
        "CPUID 80000002: 20444D41-657A7952-315A206E-20202020 [AMD Ryzen Z1    ]\n",
        DumpFormat::InstLat,
        {{0x0, 0, Leaf0Intel},
         {0x4, 0, {0xFC004121, 0x02C0003F, 0x0000003F, 0}},
         {0x4, 1, {0xFC004122, 0x03C0003F, 0x0000003F, 0}},
         {0xD, 0x3E, {0x80, 0, 1, 0}},
         {0x15, 0, {0x2, 0xAC, 0x0249F000, 0}},
         {0x80000002, 0, {0x20444D41, 0x657A7952, 0x315A206E, 0x20202020}}});
}

TEST(DumpReader, InstLatRepeatedLinesWithoutTagsAreSubleaves) {
    // Older files: no [SL ..] tag, blanks and a tab instead of the colon,
    // trailing blanks, CRLF line ends and no newline at the very end.
    expect_records(
        "CPUID 00000000  \t0000000B-756E6547-6C65746E-49656E69\r\n"
        "CPUID 00000004: 1C004121-01C0003F-0000003F-00000000  \r\n"
        "CPUID 00000004: 1C004122-00C0003F-0000007F-00000000\r\n"
        "CPUID 00000004: 1C004143-01C0003F-000001FF-00000000\r\n"
        "CPUID 00000007: 00000001-00000080-00000000-00000000\t[SMEP]\r\n"
        "CPUID 0000000B: 00000001-00000002-00000100-00000000\r\n"
        "CPUID 0000000B: 00000004-00000008-00000201-00000000 [SL 05]\r\n"
        "CPUID 0000000B: 00000000-00000000-00000002-00000000\r\n"
        "CPUID C0000001: 00000000-00000000-00000000-00000DCC",
        DumpFormat::InstLat,
        {{0x0, 0, Leaf0Intel},
         {0x4, 0, {0x1C004121, 0x01C0003F, 0x3F, 0}},
         {0x4, 1, {0x1C004122, 0x00C0003F, 0x7F, 0}},
         {0x4, 2, {0x1C004143, 0x01C0003F, 0x1FF, 0}},
         {0x7, 0, {1, 0x80, 0, 0}},
         {0xB, 0, {1, 2, 0x100, 0}},
         {0xB, 5, {4, 8, 0x201, 0}},
         {0xB, 6, {0, 0, 2, 0}},
         {0xC0000001, 0, {0, 0, 0, 0xDCC}}});
}

TEST(DumpReader, CpuidToolFirstProcessorOnly) {
    expect_records(
        "CPU 0:\n"
        "   0x00000000 0x00: eax=0x00000010 ebx=0x68747541 ecx=0x444d4163 edx=0x69746e65\n"
        "   0x0000000d 0x3e: eax=0x00000080 ebx=0x00000340 ecx=0x00000000 edx=0x00000000\n"
        "   0x8000001d 0x01: eax=0x00000122 ebx=0x01C0003F ecx=0x0000003f edx=0x00000000\n"
        "CPU 1:\n"
        "   0x00000000 0x00: eax=0x00000010 ebx=0x68747541 ecx=0x444d4163 edx=0x69746e65\n"
        "   0x00000001 0x00: eax=0x00a00f11 ebx=0x01100800 ecx=0xfffa3203 edx=0x178bfbfd\n",
        DumpFormat::CpuidTool,
        {{0x0, 0, Leaf0Amd},
         {0xD, 0x3E, {0x80, 0x340, 0, 0}},
         {0x8000001D, 1, {0x122, 0x01C0003F, 0x3F, 0}}});
}

TEST(DumpReader, ReportRawLinesAmongTheOtherReportLines) {
    expect_records(
        "testquorix v1.02 (64bit)\n"
        "\n"
        "QUORIX.Vendor:\tAuthenticAMD\n"
        "== fields ==\n"
        "0x00000000[0]:\t00000010\t68747541\t444D4163\t69746E65\n"
        "\tEAX[31: 0]=LFuncStd:\t0x10\t(16)\t// largest standard function.\n"
        "\tVendor:\tAuthenticAMD\n"
        "0x0000000D[11]:\t00000010\t00000000\t00000001\t00000000\n"
        "0x80000004[0]:\t00000000\t00000000\t00000000\t00000000\n"
        "\tBrand:\tAMD EPYC\n"
        "\t0x5A:\tData TLB0: 2-MB or 4 MByte pages, 4-way, 32 entries\n",
        DumpFormat::ReportRaw,
        {{0x0, 0, Leaf0Amd}, {0xD, 11, {0x10, 0, 1, 0}}, {0x80000004, 0, {0, 0, 0, 0}}});
}

// Where the second processor begins, for each way that dumps mark it. Past a
// header the second processor need not start at leaf 0.
TEST(DumpReader, StopsAtTheSecondProcessor) {
    const std::string first = "CPUID 00000000: 00000001-68747541-444D4163-69746E65\n"
                              "CPUID 00000001: 00000F51-00000800-00000000-078BFBFF\n";
    const std::string leaf0 = "CPUID 00000000: 00000001-68747541-444D4163-69746E65\n";
    const std::string rest = "CPUID 80000000: 80000018-68747541-444D4163-69746E65\n"
                             "CPUID 00000001: 00000F51-01000800-00000000-078BFBFF\n";
    const std::string cases[] = {
        first + "\n------[ Logical CPU #1 ]------\n\nallcpu: Valid\n\n" + rest,
        first + "\nCPUID Registers (CPU #2):\n" + rest,
        first + "Group: 0x00 Affinity mask: 0x0000000000000002\n" + rest,
        first + "\n" + leaf0 + rest,  // no header at all: the second leaf 0 tells
    };
    for (const std::string& text : cases) {
        ASSERT_EQ(read(text).status, ReadStatus::Ok) << text;
        ASSERT_EQ(dump.count, 2) << text;
        EXPECT_EQ(dump.entries[1].regs[1], 0x00000800u) << text;
    }
    // The same for `cpuid -r`, whose processors are "CPU 0:", "CPU 1:", ...
    ASSERT_EQ(read("CPU 0:\n"
                   "   0x00000000 0x00: eax=0x00000001 ebx=0x68747541 ecx=0x444d4163 edx=0x69746e65\n"
                   "CPU 1:\n"
                   "   0x00000001 0x00: eax=0x00000f51 ebx=0x01000800 ecx=0x00000000 edx=0x0\n")
                  .status,
              ReadStatus::Ok);
    EXPECT_EQ(dump.count, 1);
}

TEST(DumpReader, FirstLineOfALeafAndSubleafWins) {
    ASSERT_EQ(read("CPUID 00000000: 00000001-68747541-444D4163-69746E65\n"
                   "CPUID 00000007: 00000001-00000002-00000003-00000004 [SL 01]\n"
                   "CPUID 00000007: 0000000A-0000000B-0000000C-0000000D [SL 01]\n")
                  .status,
              ReadStatus::Ok);
    ASSERT_EQ(dump.count, 2);
    const InfoRecord* seven = find_entry(dump, 7, 1);
    ASSERT_NE(seven, nullptr);
    EXPECT_EQ(seven->regs, (RegSet{1, 2, 3, 4}));
}

TEST(DumpReader, TheFirstRegisterLineDecidesTheFormat) {
    // Lines of another format after the first register line are plain text.
    expect_records("CPUID 00000000: 00000001-68747541-444D4163-69746E65\n"
                   "0x00000001[0]:\t00000F51\t00000800\t00000000\t078BFBFF\n"
                   "   0x00000002 0x00: eax=0x1 ebx=0x2 ecx=0x3 edx=0x4\n"
                   "0x00000003[0]: not even well formed\n",
                   DumpFormat::InstLat, {{0x0, 0, {1, 0x68747541, 0x444D4163, 0x69746E65}}});
}

TEST(DumpReader, MalformedRegisterLineGivesItsNumber) {
    const std::string good = "CPUID 00000000: 00000001-68747541-444D4163-69746E65\n";
    struct Case {
        std::string text;
        int line;
    };
    const Case cases[] = {
        {good + "CPUID 00000001: 00000F51-00000800-0000000G-078BFBFF\n", 2},    // bad digit
        {good + "\n\nCPUID 00000001: 00000F51-00000800-00000000\n", 4},        // 3 registers
        {good + "CPUID 00000001: 00000F51-00000800-00000000-078BFBFF1\n", 2},  // 9 digits
        {good + "CPUID 000000011: 00000F51-00000800-00000000-078BFBFF\n", 2},  // long leaf
        {good + "CPUID 00000004: 1C004121-01C0003F-0000003F-00000000 [SL xx]\n", 2},
        {good + "CPUID 00000004:\n", 2},
        {"CPUID 00000000: 00000001_68747541-444D4163-69746E65\n", 1},  // first line already
        {"0x00000000[0]:\t00000010\t68747541\t444D4163\n", 1},
        {"0x00000000[-1]:\t00000010\t68747541\t444D4163\t69746E65\n", 1},
        {"0x00000000[0]:\t00000010\t68747541\t444D4163\t69746E65 trailing text\n", 1},
        {"0x00000000[4294967296]:\t00000010\t68747541\t444D4163\t69746E65\n", 1},
        {"CPU 0:\n   0x00000000 0x00: eax=0x00000010 ebx=0x68747541 ecx=0x444d4163\n", 2},
        {"   0x00000000 0x00: eax=0x00000010 ebx=0x68747541 ecx=0x444d416z edx=0x0\n", 1},
        {"   0x00000000 0x00: eax=0x00000010 ecx=0x68747541 ebx=0x444d4163 edx=0x0\n", 1},
    };
    for (const Case& c : cases) {
        const ReadResult result = read(c.text);
        EXPECT_EQ(result.status, ReadStatus::MalformedLine) << c.text;
        EXPECT_EQ(result.line, c.line) << c.text;
        EXPECT_EQ(dump.count, 0) << c.text;
    }
}

TEST(DumpReader, NothingRecognisable) {
    const std::string texts[] = {
        "",
        "\n\n\n",
        "hello, world\n",
        std::string("\0\x01\xFF\xFE binary\0\n", 13),
        // Header lines that begin like the formats but are none of their
        // register lines.
        // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one text of two lines
        "CPUID Manufacturer : GenuineIntel\nCPUID CPU Name     : VIA Nehemiah\n"
        "CPUID Revision     : 000106A4h\nCPUID Registers (CPU #1):\nCPU 0:\nCPU:\n",
        "testquorix v1.02 (64bit)\n\nQUORIX.Vendor:\tGenuineIntel\n== fields ==\n",
        "MSR 0000001B: 0000-0000-FEE0-0900\n",
    };
    for (const std::string& text : texts) {
        EXPECT_EQ(read(text).status, ReadStatus::NoRegisterLine) << text;
        EXPECT_EQ(dump.count, 0);
    }
}

TEST(DumpReader, BoundsOfSizeAndRecords) {
    static char bytes[MaxDumpBytes + 1];
    std::fill(bytes, bytes + sizeof bytes, ' ');
    EXPECT_EQ(read_dump(bytes, MaxDumpBytes + 1, dump).status, ReadStatus::TooLarge);
    EXPECT_EQ(read_dump(bytes, MaxDumpBytes, dump).status, ReadStatus::NoRegisterLine);

    // One record more than the table holds: distinct sub-leaves of leaf 4.
    std::string text;
    for (int i = 0; i <= DumpCapacity; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "0x00000004[%d]:\t00000000\t00000000\t00000000\t00000000\n",
                      i);
        text += line;
    }
    ReadResult result = read(text);
    EXPECT_EQ(result.status, ReadStatus::TooManyRecords);
    EXPECT_EQ(result.line, DumpCapacity + 1);
    EXPECT_EQ(dump.count, 0);

    text.erase(text.rfind("0x00000004["));
    result = read(text);
    EXPECT_EQ(result.status, ReadStatus::Ok);
    EXPECT_EQ(dump.count, DumpCapacity);
}

}  // namespace
