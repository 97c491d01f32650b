// The dump readers on small inline samples of each format.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "dump_reader.h"
#include "json_document.h"
#include "machine_dump.h"

namespace {

using quorix::RegSet;
using namespace quorix::replay;

// A caller-owned copy of one entry of dump. The next read overwrites dump, so expected tables and
// results that must outlive a read are kept in this form. It stays an aggregate so that the tables
// can write {0x4, 1, {...}} directly.
struct Record {
    std::uint32_t leaf;
    std::uint32_t subleaf;
    // The order is EAX, EBX, ECX, EDX, whichever way the text spells or orders them; the expected
    // values in the tables below rely on it.
    RegSet regs;
};

// The helpers and the tests below fill this one recording again and again. Whatever a read left
// here has to be checked, or copied with records(), before the next read starts.
ProcessorRecording dump;  // 96 KiB: static, not on the stack

// The length goes along with the pointer, so a text may hold NUL bytes in its middle; several
// cases below depend on that. The result carries the status and place of a fault, while the
// records are left in dump.
ReadResult read(const std::string& text) { return read_dump(text.data(), text.size(), dump); }

// Copies the first dump.count entries in the order the reader stored them. Entries past the count
// are not looked at, since they may be left from an earlier read.
std::vector<Record> records() {
    std::vector<Record> out;
    for (int i = 0; i < dump.count; ++i) {
        out.push_back({dump.entries[i].leaf, dump.entries[i].subleaf, dump.entries[i].regs});
    }
    return out;
}

// Reads text as one block and compares status, detected format and each record in order. The
// ASSERT macros return from the function they stand in, so this one has to be void, and a failure
// here ends the comparison but not the calling test.
void expect_records(const std::string& text, DumpFormat format,
                    const std::vector<Record>& expected) {
    const ReadResult result = read(text);
    // Fatal, because after a refused read neither the format nor the records mean anything to
    // compare.
    ASSERT_EQ(result.status, ReadStatus::Ok) << text;
    EXPECT_EQ(dump.format, format);
    const std::vector<Record> got = records();
    // The loop below indexes both vectors with one counter, so a difference in length has to stop
    // here and not run past the shorter one.
    ASSERT_EQ(got.size(), expected.size()) << text;
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].leaf, expected[i].leaf) << "record " << i;
        EXPECT_EQ(got[i].subleaf, expected[i].subleaf) << "record " << i;
        EXPECT_EQ(got[i].regs, expected[i].regs) << "record " << i;
    }
}

// CPUID leaf 0 holds the largest standard leaf in EAX, here 0xB, and the vendor text in EBX, EDX,
// ECX, low byte first: 0x756E6547 is "Genu", 0x49656E69 "ineI" and 0x6C65746E "ntel". The array is
// in EAX, EBX, ECX, EDX order, so the last two parts stand swapped. The value in EAX matters, as
// the reader checks that a dump reaches the leaf it announces.
const RegSet Leaf0Intel = {0x0000000B, 0x756E6547, 0x6C65746E, 0x49656E69};
// Leaf 0 of a processor whose largest standard leaf is 1.
const RegSet Leaf0To1 = {0x00000001, 0x756E6547, 0x6C65746E, 0x49656E69};
// Its EAX announces leaf 0x10, yet the samples that use it stop at leaf 0xD. They are still
// complete, because extended leaves follow and show that the standard range was passed.
const RegSet Leaf0Amd = {0x00000010, 0x68747541, 0x444D4163, 0x69746E65};

// The number in an [SL ..] tag is hexadecimal, so [SL 3E] is sub-leaf 0x3E, that is 62. Other
// bracketed text is ignored, and a line without a tag is sub-leaf 0 when its leaf has not just
// been seen. The lines "CPUID Manufacturer", "CPUID CPU Name" and "CPUID Revision" share the first
// word of a register line and still have to pass as text.
TEST(DumpReader, InstLatSubleafTagsAndTrailingText) {
    // Leaf 0x80000002 comes without a leaf 0x80000000 before it. In this format that is accepted:
    // nothing announced an extended range, so there is no end that the dump could fall short of.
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

// An untagged line that repeats the leaf of the line before it takes that line's sub-leaf plus
// one, and a new leaf starts again at 0. The three lines of leaf 4 become 0, 1 and 2. For leaf 0xB
// the first line is 0, the tag sets 5, and the untagged line after it becomes 6, not 1 or 2.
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

// Leaf 1 stands only under "CPU 1:", so a record of it in the result would mean that the reader
// went past the first processor. The first processor is complete because its last line is leaf
// 0x8000001D, the one that leaf 0x80000000 announces. The hexadecimal digits may be of either
// case, as in ebx=0x01C0003F.
TEST(DumpReader, CpuidToolFirstProcessorOnly) {
    expect_records(
        "CPU 0:\n"
        "   0x00000000 0x00: eax=0x00000010 ebx=0x68747541 ecx=0x444d4163 edx=0x69746e65\n"
        "   0x0000000d 0x3e: eax=0x00000080 ebx=0x00000340 ecx=0x00000000 edx=0x00000000\n"
        "   0x80000000 0x00: eax=0x8000001d ebx=0x68747541 ecx=0x444d4163 edx=0x69746e65\n"
        "   0x8000001d 0x01: eax=0x00000122 ebx=0x01C0003F ecx=0x0000003f edx=0x00000000\n"
        "CPU 1:\n"
        "   0x00000000 0x00: eax=0x00000010 ebx=0x68747541 ecx=0x444d4163 edx=0x69746e65\n"
        "   0x00000001 0x00: eax=0x00a00f11 ebx=0x01100800 ecx=0xfffa3203 edx=0x178bfbfd\n",
        DumpFormat::CpuidTool,
        {{0x0, 0, Leaf0Amd},
         {0xD, 0x3E, {0x80, 0x340, 0, 0}},
         {0x80000000, 0, {0x8000001D, 0x68747541, 0x444D4163, 0x69746E65}},
         {0x8000001D, 1, {0x122, 0x01C0003F, 0x3F, 0}}});
}

// The sub-leaf in the brackets of a raw line is decimal, unlike the InstLatx64 tag: [11] is
// sub-leaf 11. The decoded lines between the raw ones are indented by a tab, and "\t0x5A:" shows
// that such a line stays text even when it begins with a hexadecimal number.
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
    // A complete first processor: leaf 0 announces leaf 1, and leaf 1 is there. Its leaf 1 has EBX
    // 0x00000800, while the second processor's has 0x01000800, which is how the loop below tells
    // whose record it got.
    const std::string first = "CPUID 00000000: 00000001-68747541-444D4163-69746E65\n"
                              "CPUID 00000001: 00000F51-00000800-00000000-078BFBFF\n";
    // Goes into the last case alone. There the repeated leaf 0 has to be taken as the start of
    // another processor, neither as sub-leaf 1 of leaf 0 nor as a duplicate record.
    const std::string leaf0 = "CPUID 00000000: 00000001-68747541-444D4163-69746E65\n";
    // Begins with leaf 0x80000000, which would pass as a plain continuation of the first
    // processor. If the reader overlooked the header before it, the count would not stay at two.
    const std::string rest = "CPUID 80000000: 80000018-68747541-444D4163-69746E65\n"
                             "CPUID 00000001: 00000F51-01000800-00000000-078BFBFF\n";
    // In order: a bracketed section title, a "CPUID Registers" title, an affinity line, and no
    // title at all. Each of them has to end the first processor without any help from the leaf
    // that comes next.
    const std::string cases[] = {
        first + "\n------[ Logical CPU #1 ]------\n\nallcpu: Valid\n\n" + rest,
        first + "\nCPUID Registers (CPU #2):\n" + rest,
        first + "Group: 0x00 Affinity mask: 0x0000000000000002\n" + rest,
        first + "\n" + leaf0 + rest,  // no header at all: the second leaf 0 tells
    };
    // The same two records are expected whichever mark ended the first processor.
    for (const std::string& text : cases) {
        ASSERT_EQ(read(text).status, ReadStatus::Ok) << text;
        // Fatal, because the next line reads entries[1], which belongs to this read only if two
        // records were stored.
        ASSERT_EQ(dump.count, 2) << text;
        EXPECT_EQ(dump.entries[1].regs[1], 0x00000800u) << text;
    }
    // The same for `cpuid -r`, whose processors are "CPU 0:", "CPU 1:", ...
    ASSERT_EQ(read("CPU 0:\n"
                   "   0x00000000 0x00: eax=0x00000000 ebx=0x68747541 ecx=0x444d4163 edx=0x69746e65\n"
                   "   0x80000000 0x00: eax=0x80000000 ebx=0x68747541 ecx=0x444d4163 edx=0x69746e65\n"
                   "CPU 1:\n"
                   "   0x00000001 0x00: eax=0x00000f51 ebx=0x01000800 ecx=0x00000000 edx=0x0\n")
                  .status,
              ReadStatus::Ok);
    // The last line above has edx=0x0, too few digits for a register of this format. Status Ok and
    // a count of two therefore show together that the reader stopped at "CPU 1:" and did not even
    // parse what follows it.
    EXPECT_EQ(dump.count, 2);
}

// A leaf and sub-leaf that a processor's records name twice: refused at the
// second line, in every format, whatever the registers.
TEST(DumpReader, ALeafAndSubleafTwiceIsRefused) {
    // One text with the place and the key of the repeated record that its refusal has to report.
    struct Case {
        const char* what;
        std::string text;
        int line;
        std::uint32_t leaf, subleaf;
    };
    const Case cases[] = {
        {"InstLatx64, two tags of one sub-leaf",
         "CPUID 00000000: 00000007-68747541-444D4163-69746E65\n"
         "CPUID 00000007: 00000001-00000002-00000003-00000004 [SL 01]\n"
         "CPUID 00000007: 0000000A-0000000B-0000000C-0000000D [SL 01]\n",
         3, 7, 1},
        {"InstLatx64, an untagged line after a tag of its sub-leaf",
         "CPUID 00000000: 00000007-68747541-444D4163-69746E65\n"
         "CPUID 00000004: 00000001-00000002-00000003-00000004 [SL 01]\n"
         "CPUID 00000004: 00000001-00000002-00000003-00000004\n"
         "CPUID 00000004: 00000001-00000002-00000003-00000004 [SL 02]\n"
         "CPUID 00000007: 00000000-00000000-00000000-00000000\n",
         4, 4, 2},
        {"cpuid -r, the same line twice",
         "CPU 0:\n"
         "   0x00000000 0x00: eax=0x00000001 ebx=0x68747541 ecx=0x444d4163 edx=0x69746e65\n"
         "   0x00000001 0x00: eax=0x00830f10 ebx=0x04100800 ecx=0xfff83203 edx=0x178bfbfd\n"
         "   0x00000001 0x00: eax=0x00830f10 ebx=0x04100800 ecx=0xfff83203 edx=0x178bfbfd\n"
         "   0x80000000 0x00: eax=0x80000000 ebx=0x68747541 ecx=0x444d4163 edx=0x69746e65\n",
         4, 1, 0},
        {"a report's raw lines",
         "0x00000000[0]:\t00000001\t756E6547\t6C65746E\t49656E69\n"
         "0x00000001[0]:\t000106A4\t00100800\t0098E3BD\tBFEBFBFF\n"
         "0x00000001[0]:\t000106A5\t00100800\t0098E3BD\tBFEBFBFF\n",
         3, 1, 0},
        {"quorix --json",
         "  \"records\": [\n"
         "    {\"leaf\": 0, \"subleaf\": 0, \"eax\": 13, \"ebx\": 0, \"ecx\": 0, \"edx\": 0},\n"
         "    {\"leaf\": 13, \"subleaf\": 1, \"eax\": 1, \"ebx\": 0, \"ecx\": 0, \"edx\": 0},\n"
         "    {\"leaf\": 13, \"subleaf\": 1, \"eax\": 15, \"ebx\": 0, \"ecx\": 0, \"edx\": 0}\n",
         4, 13, 1},
    };
    // The checks in the loop are non-fatal, so one failing format does not hide the others.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ReadResult result = read(c.text);
        EXPECT_EQ(result.status, ReadStatus::DuplicateRecord) << status_text(result.status);
        EXPECT_EQ(result.line, c.line);
        EXPECT_EQ(result.leaf, c.leaf);
        EXPECT_EQ(result.subleaf, c.subleaf);
        // A refused read leaves no records at all, not even the good ones before the fault, so a
        // caller that misses the status cannot work on half a processor.
        EXPECT_EQ(dump.count, 0);
    }
}

// The first register line decides the format; a register line of another
// format after it is refused at its line, not read as text: the dump would
// lose the other format's processors, or the first format's.
TEST(DumpReader, ARegisterLineOfAnotherFormatIsRefused) {
    // Announces 0 as its largest standard leaf, so this one line is already a complete processor.
    // The refusals below thus come from the foreign line and not from an early end.
    const std::string instlat0 = "CPUID 00000000: 00000000-68747541-444D4163-69746E65\n";
    const std::string cpuid0 =
        "   0x00000000 0x00: eax=0x00000000 ebx=0x68747541 ecx=0x444d4163 edx=0x69746e65\n"
        "   0x80000000 0x00: eax=0x80000000 ebx=0x00000000 ecx=0x00000000 edx=0x00000000\n";
    // Leaf 1, and not a second leaf 0, so that the line cannot be mistaken for the start of the
    // next processor.
    const std::string raw1 = "0x00000001[0]:\t00000F51\t00000800\t00000000\t078BFBFF\n";
    // One record line on its own, with no document around it; it has to be recognised as JSON by
    // its shape alone.
    const std::string json1 =
        "    {\"leaf\": 1, \"subleaf\": 0, \"eax\": 1, \"ebx\": 2, \"ecx\": 3, \"edx\": 4},\n";
    // The line is that of the first register line in the foreign format, not of the header that
    // introduces it.
    struct Case {
        const char* what;
        std::string text;
        int line;
    };
    const Case cases[] = {
        {"a report's raw line in an InstLatx64 dump", instlat0 + raw1, 2},
        {"cpuid -r lines after InstLatx64 sections",
         "------[ CPUID Registers / Logical CPU #0 ]------\n" + instlat0 + "CPU 1:\n" + cpuid0, 4},
        {"InstLatx64 sections after cpuid -r",
         "CPU 0:\n" + cpuid0 + "------[ CPUID Registers / Logical CPU #0 ]------\n" + instlat0, 5},
        {"a JSON record in cpuid -r output", "CPU 0:\n" + cpuid0 + json1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ReadResult result = read(c.text);
        EXPECT_EQ(result.status, ReadStatus::MixedFormats) << status_text(result.status);
        EXPECT_EQ(result.line, c.line);
        // The records of the first format, though sound in themselves, are dropped as well.
        EXPECT_EQ(dump.count, 0);
    }
}

// Every spelling of a register line, and every way a text fails to be a
// dump, as one table. Each case is read at once and again in small pieces,
// as a file or a pipe hands them over: a line cut anywhere reads the same.
struct ReaderCase {
    // Shown through SCOPED_TRACE when a check fails, so it should tell the cases apart without
    // their text.
    const char* what;
    std::string text;
    ReadStatus status;
    // Zero for a read that succeeds; otherwise the line of the fault, counted from 1 with blank
    // lines and headers included.
    int line;                     // of the result
    std::vector<Record> records;  // when Ok
};

// Announces leaf 1 as the largest standard leaf, so Leaf0 + Leaf1 is the smallest complete dump
// that the table uses. Changing its first register to a larger leaf would turn many Ok cases into
// early ends. It has to stand above ReaderCases: objects at namespace scope are initialised in the
// order of their definitions, and the table joins these strings while it is built.
const std::string Leaf0 = "CPUID 00000000: 00000001-756E6547-6C65746E-49656E69\n";
const std::string Leaf1 = "CPUID 00000001: 000106A4-00100800-0098E3BD-BFEBFBFF\n";
// The registers of the Leaf1 text. The JSON cases give the same values in decimal: 67236 is
// 0x000106A4, 1050624 is 0x00100800, 10019773 is 0x0098E3BD and 3219913727 is 0xBFEBFBFF.
const RegSet Leaf1Regs = {0x000106A4, 0x00100800, 0x0098E3BD, 0xBFEBFBFF};
// The outcome that most spellings share: whatever the blanks, colons, letter case or format, the
// two records have to come out the same.
const std::vector<Record> Leaves01 = {{0x0, 0, Leaf0To1}, {0x1, 0, Leaf1Regs}};
// Exactly as long as a line may be, without a line end. Neither LF nor a CR before it counts
// towards the length, so this text plus "\r\n" is still accepted, while one more x is LineTooLong.
const std::string LongLine(MaxLineBytes, 'x');

const ReaderCase ReaderCases[] = {
    // The InstLatx64 / AIDA64 register line as its files spell it.
    {"hyphens, colon right after the leaf", Leaf0 + Leaf1, ReadStatus::Ok, 0, Leaves01},
    {"no blank at the colon",
     "CPUID 00000000:00000001-756E6547-6C65746E-49656E69\n"
     "CPUID 00000001:000106A4-00100800-0098E3BD-BFEBFBFF\n",
     ReadStatus::Ok, 0, Leaves01},
    {"blank before the colon",
     "CPUID 00000000 :00000001-756E6547-6C65746E-49656E69\n"
     "CPUID 00000001 :000106A4-00100800-0098E3BD-BFEBFBFF\n",
     ReadStatus::Ok, 0, Leaves01},
    {"blanks on both sides of the colon",
     "CPUID 00000000 : 00000001-756E6547-6C65746E-49656E69\n"
     "CPUID 00000001\t:\t000106A4-00100800-0098E3BD-BFEBFBFF\n",
     ReadStatus::Ok, 0, Leaves01},
    {"blanks instead of the colon",
     "CPUID 00000000  \t00000001-756E6547-6C65746E-49656E69\n"
     "CPUID 00000001 000106A4-00100800-0098E3BD-BFEBFBFF\n",
     ReadStatus::Ok, 0, Leaves01},
    {"registers joined by blanks",
     "CPUID 00000000: 00000001 756E6547 6C65746E 49656E69\n"
     "CPUID 00000001: 000106A4\t00100800  0098E3BD BFEBFBFF\n",
     ReadStatus::Ok, 0, Leaves01},
    {"registers joined by blanks, blanks around the colon or instead of it",
     "CPUID 00000000 : 00000001 756E6547 6C65746E 49656E69\n"
     "CPUID 00000001 000106A4 00100800 0098E3BD BFEBFBFF\n",
     ReadStatus::Ok, 0, Leaves01},
    {"registers joined by blanks, then tags and trailing blanks",
     "CPUID 00000000: 00000001 756E6547 6C65746E 49656E69 [GenuineIntel]  \n"
     "CPUID 00000004: 1C004122 00C0003F 0000007F 00000000 [SL 01] [L1I: 32 KB]\n",
     ReadStatus::Ok, 0, {{0x0, 0, Leaf0To1}, {0x4, 1, {0x1C004122, 0x00C0003F, 0x7F, 0}}}},
    {"every spelling mixed in one file",
     "CPUID 00000000 :00000001 756E6547-6C65746E 49656E69\n"
     "CPUID 00000001:000106A4-00100800-0098E3BD-BFEBFBFF\n"
     "CPUID 00000004  1C004121 01C0003F 0000003F 00000000\n"
     "CPUID 00000004 : 1C004122-00C0003F-0000007F-00000000\n"
     "CPUID 0000000B: 00000001 00000002 00000100 00000000 [SL 05]\n",
     ReadStatus::Ok, 0,
     {{0x0, 0, Leaf0To1},
      {0x1, 0, Leaf1Regs},
      {0x4, 0, {0x1C004121, 0x01C0003F, 0x3F, 0}},
      {0x4, 1, {0x1C004122, 0x00C0003F, 0x7F, 0}},
      {0xB, 5, {1, 2, 0x100, 0}}}},
    {"a header line before the first register line, another one after it",
     "CPUID Registers (CPU #1):\n" + Leaf0 + Leaf1 + "\nCPUID Registers (CPU #2):\n" +
         "CPUID 00000002: 55035A01-00F0B2E4-00000000-09CA212C\n",
     ReadStatus::Ok, 0, Leaves01},
    {"section headers before and after the first processor",
     "------[ CPUID Registers / Logical CPU #0 ]------\n\nallcpu: Valid\n\n" + Leaf0 + Leaf1 +
         "\n------[ CPUID Registers / Logical CPU #1 ]------\n\n" +
         "CPUID 00000002: 55035A01-00F0B2E4-00000000-09CA212C\n",
     ReadStatus::Ok, 0, Leaves01},

    // CR LF line ends, in every format, with and without a last line end.
    {"CR LF, InstLatx64",
     "------[ Logical CPU #0 ]------\r\n"
     "CPUID 00000000: 00000001 756E6547 6C65746E 49656E69 \r\n"
     "CPUID 00000001 : 000106A4-00100800-0098E3BD-BFEBFBFF\r\n"
     "------[ Logical CPU #1 ]------\r\n"
     "CPUID 00000002: 55035A01-00F0B2E4-00000000-09CA212C\r\n",
     ReadStatus::Ok, 0, Leaves01},
    {"CR LF, cpuid -r",
     "CPU 0:\r\n"
     "   0x00000000 0x00: eax=0x00000001 ebx=0x756e6547 ecx=0x6c65746e edx=0x49656e69\r\n"
     "   0x00000001 0x00: eax=0x000106a4 ebx=0x00100800 ecx=0x0098e3bd edx=0xbfebfbff\r\n"
     "   0x80000000 0x00: eax=0x80000000 ebx=0x00000000 ecx=0x00000000 edx=0x00000000\r\n"
     "CPU 1:\r\n"
     "   0x00000002 0x00: eax=0x55035a01 ebx=0x00f0b2e4 ecx=0x00000000 edx=0x09ca212c\r\n",
     ReadStatus::Ok, 0, {{0x0, 0, Leaf0To1}, {0x1, 0, Leaf1Regs}, {0x80000000, 0, {0x80000000, 0, 0, 0}}}},
    {"CR LF, the report's raw lines",
     "testquorix v1.02 (32bit)\r\n\r\n"
     "0x00000000[0]:\t00000001\t756E6547\t6C65746E\t49656E69\r\n"
     "\tVendor:\tGenuineIntel\r\n"
     "0x00000001[0]:\t000106A4\t00100800\t0098E3BD\tBFEBFBFF",
     ReadStatus::Ok, 0, Leaves01},

    // Lines as long as a line may be, and longer.
    {"a line of the longest length, and one with its CR", Leaf0 + LongLine + "\n" + LongLine +
         "\r\n" + Leaf1, ReadStatus::Ok, 0, Leaves01},
    {"a line one byte too long", Leaf0 + Leaf1 + LongLine + "x\n", ReadStatus::LineTooLong, 3, {}},
    {"a last line one byte too long, without a line end", Leaf0 + LongLine + "x",
     ReadStatus::LineTooLong, 2, {}},
    {"an endless line", Leaf0 + std::string(3 * MaxLineBytes, ' '), ReadStatus::LineTooLong, 2, {}},
    {"nothing after the first processor is read",
     Leaf0 + Leaf1 + "CPUID Registers (CPU #2):\n" + LongLine + LongLine +
         "\nCPUID 00000001: 1-2-3\n",
     ReadStatus::Ok, 0, Leaves01},

    // What is no dump, with the line that shows it.
    {"three registers", Leaf0 + "\n\nCPUID 00000001: 000106A4-00100800-0098E3BD\n",
     ReadStatus::MalformedLine, 4, {}},
    {"three registers joined by blanks", Leaf0 + "CPUID 00000001: 000106A4 00100800 0098E3BD\n",
     ReadStatus::MalformedLine, 2, {}},
    {"three registers and a tag", Leaf0 + "CPUID 00000001: 000106A4 00100800 0098E3BD [SL 00]\n",
     ReadStatus::MalformedLine, 2, {}},
    {"five registers joined by blanks",
     Leaf0 + "CPUID 00000001: 000106A4 00100800 0098E3BD BFEBFBFF 00000000\n",
     ReadStatus::MalformedLine, 2, {}},
    {"a register of seven digits", Leaf0 + "CPUID 00000001: 000106A4-0100800-0098E3BD-BFEBFBFF\n",
     ReadStatus::MalformedLine, 2, {}},
    {"a register of seven digits among blanks",
     Leaf0 + Leaf1 + "CPUID 00000002: 55035A01 00F0B2E4 00000000 9CA212C\n",
     ReadStatus::MalformedLine, 3, {}},
    {"a register of nine digits", Leaf0 + "CPUID 00000001: 00000F51-00000800-00000000-078BFBFF1\n",
     ReadStatus::MalformedLine, 2, {}},
    {"a leaf without registers", Leaf0 + "CPUID 00000004:\n", ReadStatus::MalformedLine, 2, {}},
    {"a leaf without registers, blanks around the colon", Leaf0 + "CPUID 00000004 : \r\n",
     ReadStatus::MalformedLine, 2, {}},
    {"a leaf alone", Leaf0 + "CPUID 00000004\n", ReadStatus::MalformedLine, 2, {}},
    {"a leaf of nine digits", Leaf0 + "CPUID 000000011: 00000F51-00000800-00000000-078BFBFF\n",
     ReadStatus::MalformedLine, 2, {}},
    {"a bad digit", Leaf0 + "CPUID 00000001: 00000F51-00000800-0000000G-078BFBFF\n",
     ReadStatus::MalformedLine, 2, {}},
    {"hyphen with blanks around it", Leaf0 + "CPUID 00000001: 000106A4 - 00100800-0098E3BD-BFEBFBFF\n",
     ReadStatus::MalformedLine, 2, {}},
    {"a bad sub-leaf tag", Leaf0 + "CPUID 00000004: 1C004121-01C0003F-0000003F-00000000 [SL xx]\n",
     ReadStatus::MalformedLine, 2, {}},
    {"a bad first register line", "CPUID 00000000: 00000001_68747541-444D4163-69746E65\n",
     ReadStatus::MalformedLine, 1, {}},
    {"a raw line of three registers", "0x00000000[0]:\t00000010\t68747541\t444D4163\n",
     ReadStatus::MalformedLine, 1, {}},
    {"a raw line of a negative sub-leaf", "0x00000000[-1]:\t00000010\t68747541\t444D4163\t69746E65\n",
     ReadStatus::MalformedLine, 1, {}},
    {"a raw line with trailing text",
     "0x00000000[0]:\t00000010\t68747541\t444D4163\t69746E65 trailing text\n",
     ReadStatus::MalformedLine, 1, {}},
    {"a raw line of a sub-leaf past 32 bits",
     "0x00000000[4294967296]:\t00000010\t68747541\t444D4163\t69746E65\n",
     ReadStatus::MalformedLine, 1, {}},
    {"a cpuid -r line of three registers",
     "CPU 0:\n   0x00000000 0x00: eax=0x00000010 ebx=0x68747541 ecx=0x444d4163\n",
     ReadStatus::MalformedLine, 2, {}},
    {"a cpuid -r line with a bad digit",
     "   0x00000000 0x00: eax=0x00000010 ebx=0x68747541 ecx=0x444d416z edx=0x0\n",
     ReadStatus::MalformedLine, 1, {}},
    {"a cpuid -r line of registers out of order",
     "   0x00000000 0x00: eax=0x00000010 ecx=0x68747541 ebx=0x444d4163 edx=0x00000000\n",
     ReadStatus::MalformedLine, 1, {}},
    // The tool writes eight digits: a register of fewer is a cut or an edit.
    {"a cpuid -r register of seven digits",
     "CPU 0:\n   0x00000000 0x00: eax=0x00000010 ebx=0x68747541 ecx=0x444d4163 edx=0x69746e6\n",
     ReadStatus::MalformedLine, 2, {}},
    {"a cpuid -r register of two digits, after a good line",
     "   0x00000000 0x00: eax=0x00000001 ebx=0x68747541 ecx=0x444d4163 edx=0x69746e65\n"
     "   0x00000001 0x00: eax=0x1c ebx=0x00000800 ecx=0x00000000 edx=0x078bfbff\n",
     ReadStatus::MalformedLine, 2, {}},
    {"a cpuid -r register of nine digits",
     "   0x00000000 0x00: eax=0x000000010 ebx=0x68747541 ecx=0x444d4163 edx=0x69746e65\n",
     ReadStatus::MalformedLine, 1, {}},
    {"no leaf 0",
     "CPUID Registers (CPU #1):\n" + Leaf1 + "CPUID 00000002: 55035A01-00F0B2E4-00000000-09CA212C\n",
     ReadStatus::NoLeaf0, 2, {}},
    {"no leaf 0 in the first processor",
     "\nCPUID Registers (CPU #1):\n" + Leaf1 + "\nCPUID Registers (CPU #2):\n" + Leaf0 + Leaf1,
     ReadStatus::NoLeaf0, 3, {}},
    {"no leaf 0 in the first processor of cpuid -r",
     "CPU 0:\n"
     "   0x00000001 0x00: eax=0x000106a4 ebx=0x00100800 ecx=0x0098e3bd edx=0xbfebfbff\n"
     "CPU 1:\n"
     "   0x00000000 0x00: eax=0x00000001 ebx=0x756e6547 ecx=0x6c65746e edx=0x49656e69\n",
     ReadStatus::NoLeaf0, 2, {}},
    {"no leaf 0 in the raw lines", "\n0x00000001[0]:\t000106A4\t00100800\t0098E3BD\tBFEBFBFF\n",
     ReadStatus::NoLeaf0, 2, {}},

    // A line a little off: read where its meaning is plain (blanks are
    // blanks, letters of either case, JSON in any spacing and member order),
    // refused at its line where it is not (a leaf of other digits, a sign,
    // a byte before it), never taken for text.
    {"cpuid -r: a tab between leaf and sub-leaf, 0X, upper-case names",
     "   0x00000000\t0x00: eax=0x00000001 ebx=0x756e6547 ecx=0x6c65746e edx=0x49656e69\n"
     "   0X00000001 0X00: EAX=0X000106a4 EBX=0x00100800 ecx=0x0098e3bd edx=0xbfebfbff\n"
     "   0x80000000 0x00: eax=0x80000000 ebx=0x00000000 ecx=0x00000000 edx=0x00000000\n",
     ReadStatus::Ok, 0, {{0x0, 0, Leaf0To1}, {0x1, 0, Leaf1Regs}, {0x80000000, 0, {0x80000000, 0, 0, 0}}}},
    {"cpuid -r: a leaf of nine digits",
     "   0x00000000 0x00: eax=0x00000007 ebx=0x756e6547 ecx=0x6c65746e edx=0x49656e69\n"
     "   0x000000007 0x00: eax=0x00000000 ebx=0x00000000 ecx=0x00000000 edx=0x00000000\n",
     ReadStatus::MalformedLine, 2, {}},
    {"cpuid -r: a negative leaf",
     "   0x00000000 0x00: eax=0x00000007 ebx=0x756e6547 ecx=0x6c65746e edx=0x49656e69\n"
     "   -0x00000007 0x00: eax=0x00000000 ebx=0x00000000 ecx=0x00000000 edx=0x00000000\n",
     ReadStatus::MalformedLine, 2, {}},
    {"InstLatx64: lower case and indented",
     "cpuid 00000000: 00000001-756E6547-6C65746E-49656E69\n"
     "  Cpuid 00000001: 000106a4-00100800-0098e3bd-bfebfbff [sl 00]\n",
     ReadStatus::Ok, 0, Leaves01},
    {"InstLatx64: a leaf of seven digits", Leaf0 + "CPUID 0000001: 000106A4-00100800-0098E3BD-BFEBFBFF\n",
     ReadStatus::MalformedLine, 2, {}},
    {"InstLatx64: a leaf of seven digits without a colon",
     Leaf0 + "CPUID 0000001 000106A4-00100800-0098E3BD-BFEBFBFF\n", ReadStatus::MalformedLine, 2, {}},
    {"InstLatx64: a negative leaf", Leaf0 + "CPUID -00000001: 000106A4-00100800-0098E3BD-BFEBFBFF\n",
     ReadStatus::MalformedLine, 2, {}},
    {"InstLatx64: a NUL before the line", Leaf0 + std::string("\0", 1) + Leaf1, ReadStatus::MalformedLine, 2, {}},
    {"a report's raw line: a NUL before it",
     "0x00000000[0]:\t00000001\t756E6547\t6C65746E\t49656E69\n" + std::string("\0", 1) +
         "0x00000001[0]:\t000106A4\t00100800\t0098E3BD\tBFEBFBFF\n",
     ReadStatus::MalformedLine, 2, {}},
    {"a report's raw line: a leaf of seven digits",
     "0x00000000[0]:\t00000001\t756E6547\t6C65746E\t49656E69\n"
     "0x0000001[0]:\t000106A4\t00100800\t0098E3BD\tBFEBFBFF\n",
     ReadStatus::MalformedLine, 2, {}},
    {"JSON: compact records, members in another order",
     "{\"xcr0\":\"0x00000000000002E7\",\"tile_grantable\":false,\n\"records\":[\n"
     "{\"leaf\":0,\"subleaf\":0,\"eax\":1,\"ebx\":1970169159,\"ecx\":1818588270,\"edx\":1231384169},\n"
     "{ \"subleaf\" : 0 , \"leaf\" : 1 , \"edx\":3219913727,\"ecx\":10019773,\"ebx\":1050624,\"eax\":67236}\n"
     "]}\n",
     ReadStatus::Ok, 0, Leaves01},
    {"JSON: the leaves that differ between processors are no records",
     "{\"records\": [\n"
     "    {\"leaf\": 0, \"subleaf\": 0, \"eax\": 1, \"ebx\": 1970169159, \"ecx\": 1818588270, "
     "\"edx\": 1231384169},\n"
     "    {\"leaf\": 1, \"subleaf\": 0, \"eax\": 67236, \"ebx\": 1050624, \"ecx\": 10019773, "
     "\"edx\": 3219913727}],\n"
     " \"topology\": {\"differences\": [\n"
     "      {\"leaf\": 4, \"subleaf\": 0, \"register\": \"ebx\", \"bits\": \"0x03000000\", "
     "\"normal\": true, \"processors\": 8}]}}\n",
     ReadStatus::Ok, 0, Leaves01},
    {"JSON: a negative leaf",
     "{\"records\": [{\"leaf\": 0, \"subleaf\": 0, \"eax\": 0, \"ebx\": 0, \"ecx\": 0, \"edx\": 0},\n"
     "{\"leaf\": -7, \"subleaf\": 0, \"eax\": 0, \"ebx\": 0, \"ecx\": 0, \"edx\": 0}]}\n",
     ReadStatus::MalformedLine, 2, {}},
    {"JSON: a register missing",
     "{\"records\": [{\"leaf\": 0, \"subleaf\": 0, \"eax\": 0, \"ebx\": 0, \"ecx\": 0, \"edx\": 0},\n"
     "{\"leaf\": 7, \"subleaf\": 0, \"eax\": 0, \"ebx\": 0, \"ecx\": 0}]}\n",
     ReadStatus::MalformedLine, 2, {}},
    {"JSON: a member twice",
     "{\"records\": [{\"leaf\": 0, \"subleaf\": 0, \"eax\": 0, \"eax\": 1, \"ebx\": 0, \"ecx\": 0, \"edx\": 0}]}\n",
     ReadStatus::MalformedLine, 1, {}},
    {"JSON: a leading zero", "{\"records\": [{\"leaf\": 0, \"subleaf\": 0, \"eax\": 07, \"ebx\": 0, \"ecx\": 0}]}\n",
     ReadStatus::InvalidJson, 1, {}},
    {"JSON: a fraction",
     "{\"records\": [{\"leaf\": 0, \"subleaf\": 0, \"eax\": 0, \"ebx\": 0, \"ecx\": 0,\n\"edx\": 0.5}]}\n",
     ReadStatus::MalformedLine, 2, {}},
    {"JSON: records over several lines, as a pretty-printer writes them",
     "\n\n  {\n  \"records\": [\n    {\n      \"leaf\": 0,\n      \"subleaf\": 0,\n      \"eax\": 1,\n"
     "      \"ebx\": 1970169159,\n      \"ecx\": 1818588270,\n      \"edx\": 1231384169\n    },\n"
     "    {\n      \"edx\": 3219913727,\n      \"ecx\": 10019773,\n      \"ebx\": 1050624,\n"
     "      \"eax\": 67236,\n      \"subleaf\": 0,\n      \"leaf\": 1\n    }\n  ]\n}\n\n",
     ReadStatus::Ok, 0, Leaves01},
    {"JSON after a UTF-8 byte order mark, as Windows writers put one",
     "\xEF\xBB\xBF{\"records\": [{\"leaf\": 0, \"subleaf\": 0, \"eax\": 1, \"ebx\": 1970169159, \"ecx\": 1818588270, "
     "\"edx\": 1231384169},\n"
     "{\"leaf\": 1, \"subleaf\": 0, \"eax\": 67236, \"ebx\": 1050624, \"ecx\": 10019773, \"edx\": 3219913727}]}\r\n",
     ReadStatus::Ok, 0, Leaves01},
    {"JSON after a part of a byte order mark is no JSON",
     "\xEF\xBB{\"records\": [{\"leaf\": 0, \"subleaf\": 0, \"eax\": 0, \"ebx\": 0, \"ecx\": 0, \"edx\": 0}]}\n",
     ReadStatus::MalformedLine, 1, {}},
    {"JSON after blank lines: its lines counted from the file's first",
     "\r\n\n   {\"records\": [{\"leaf\": 0, \"subleaf\": 0, \"eax\": 0, \"ebx\": 0, \"ecx\": 0, \"edx\": 0},\n"
     "{\"leaf\": 7, \"subleaf\": 0, \"eax\": 0, \"ebx\": 0, \"ecx\": 0, \"edx\": 4294967296}]}\n",
     ReadStatus::MalformedLine, 4, {}},
    {"JSON: xcr0 of another shape",
     "{\n  \"xcr0\": \"zz\",\n  \"records\": [\n"
     "    {\"leaf\": 0, \"subleaf\": 0, \"eax\": 0, \"ebx\": 0, \"ecx\": 0, \"edx\": 0}\n",
     ReadStatus::MalformedLine, 2, {}},
    {"JSON: xcr0 as a number",
     "  \"xcr0\": 743,\n    {\"leaf\": 0, \"subleaf\": 0, \"eax\": 0, \"ebx\": 0, \"ecx\": 0, \"edx\": 0}\n",
     ReadStatus::MalformedLine, 1, {}},
    {"JSON: tile_grantable neither true nor false",
     "  \"tile_grantable\": yes,\n    {\"leaf\": 0, \"subleaf\": 0, \"eax\": 0, \"ebx\": 0, \"ecx\": 0, \"edx\": 0}\n",
     ReadStatus::MalformedLine, 1, {}},
    {"JSON: user_shadow_stacks neither true nor false",
     "  \"tile_grantable\": true,\n  \"user_shadow_stacks\": 1,\n"
     "    {\"leaf\": 0, \"subleaf\": 0, \"eax\": 0, \"ebx\": 0, \"ecx\": 0, \"edx\": 0}\n",
     ReadStatus::MalformedLine, 2, {}},
};

// Pairs a result with what its read left in dump, so it has to be called before the next read. A
// refused read yields an empty list, the same as the {} that the refused cases have in the table.
std::vector<Record> records_of(const ReadResult& result) {
    return result.status == ReadStatus::Ok ? records() : std::vector<Record>{};
}

// Each text is first read in one call and checked against the table; then it is streamed in three
// piece sizes and checked against that first read. A difference in the second part alone points at
// state that the reader fails to carry from one piece to the next.
TEST(DumpReader, EverySpellingAndEveryReject) {
    for (const ReaderCase& c : ReaderCases) {
        SCOPED_TRACE(c.what);
        // The reference for the piecewise reads below, which is why the result is kept by value.
        const ReadResult whole = read(c.text);
        EXPECT_EQ(whole.status, c.status) << status_text(whole.status);
        EXPECT_EQ(whole.line, c.line);
        if (whole.status != ReadStatus::Ok) {
            // The table has no records for a refused text, and records_of() would hide any that
            // were left behind, so the count is checked directly.
            EXPECT_EQ(dump.count, 0);
        }
        // Copied out now, because the streams below write into the same dump.
        const std::vector<Record> got = records_of(whole);
        // For refused cases both sides are empty, so the loop below does nothing.
        ASSERT_EQ(got.size(), c.records.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].leaf, c.records[i].leaf) << "record " << i;
            EXPECT_EQ(got[i].subleaf, c.records[i].subleaf) << "record " << i;
            EXPECT_EQ(got[i].regs, c.records[i].regs) << "record " << i;
        }

        // Pieces of 1 byte cut at each possible place, between CR and LF or inside a byte order
        // mark too. Pieces of 3 and 61 bytes leave some tokens whole and split others, and the
        // cuts move along the lines from one piece to the next.
        for (std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{61}}) {
            SCOPED_TRACE(piece);
            // A fresh stream for each piece size, so that no line count or half-read line is
            // carried over. It fills dump, replacing the records of the read before.
            DumpStream stream(dump);
            // The last piece is usually shorter than the rest: a text of 100 bytes in pieces of 61
            // is fed as 61 and then 39.
            for (std::size_t at = 0; at < c.text.size(); at += piece) {
                // A false return means that the stream wants no more bytes, so the loop stops
                // feeding. The outcome is not known from it and has to be asked of finish().
                if (!stream.feed(c.text.data() + at, std::min(piece, c.text.size() - at))) break;
            }
            // Needed on both ways out of the loop. A last line without a line end, or a dump that
            // stops too early, can be judged only once the stream is told that no bytes follow.
            const ReadResult pieces = stream.finish();
            EXPECT_EQ(pieces.status, whole.status);
            EXPECT_EQ(pieces.line, whole.line);
            const std::vector<Record> again = records_of(pieces);
            // Fatal for the sake of the loop below, which indexes again by the length of got.
            ASSERT_EQ(again.size(), got.size());
            for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(again[i].regs, got[i].regs);
        }
    }
}

// A JSON document's fault at its line and column, from the file's first
// byte: the blanks before the document count, on its first line too.
TEST(DumpReader, JsonFaultsAtTheirLineAndColumn) {
    // Unlike the tables above, this one gives a column too. Both numbers count from 1.
    struct Case {
        const char* what;
        std::string text;
        ReadStatus status;
        int line;
        // Points at the byte where the fault shows. In "  {\"records\": 7}" the brace is column 3
        // and the 7 is column 15. With a byte order mark and one blank in front, the mark counts
        // for nothing and the 7 is column 14.
        int column;
    };
    // A fault of a whole record is placed at its opening brace, since no single member is to
    // blame. A document cut after a line end is placed one past the last byte of the last line,
    // here column 14 of a line of 13 bytes, and not on an empty third line. In the deep case the
    // brace is level 1 and the first bracket, column 6, level 2, so column 37 is level 33, the
    // first one refused. The NUL case gives its length of 5, or the text would end after "{}".
    const Case cases[] = {
        {"a value of another shape, after blanks on its line", "  {\"records\": 7}", ReadStatus::MalformedLine, 1, 15},
        {"after a byte order mark, which takes no column", "\xEF\xBB\xBF {\"records\": 7}", ReadStatus::MalformedLine, 1, 14},
        {"a trailing comma on the second line", "\n {\"a\": [1,]}", ReadStatus::InvalidJson, 2, 11},
        {"a record twice, at its brace",
         "{\"records\": [{\"leaf\": 0, \"subleaf\": 0, \"eax\": 0, \"ebx\": 0, \"ecx\": 0, \"edx\": 0},\n"
         "   {\"edx\": 0, \"ecx\": 0, \"ebx\": 0, \"eax\": 0, \"subleaf\": 0, \"leaf\": 0}]}",
         ReadStatus::DuplicateRecord, 2, 4},
        {"a record that lacks a register, at its brace", "{\"records\": [{\"leaf\": 0, \"subleaf\": 0}]}",
         ReadStatus::MalformedLine, 1, 14},
        {"a control byte in a string", "{\"brand\": \"a\tb\"}", ReadStatus::InvalidJson, 1, 13},
        {"a NUL after the document", std::string("{}\0{}", 5), ReadStatus::InvalidJson, 1, 3},
        {"cut after a line end: at the end of the last line",
         "{\"records\": [\n  {\"leaf\": 0,\n", ReadStatus::InvalidJson, 2, 14},
        {"nested too deeply", "{\"a\":" + std::string(40, '['), ReadStatus::JsonTooDeep, 1, 37},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ReadResult result = read(c.text);
        EXPECT_EQ(result.status, c.status) << status_text(result.status);
        EXPECT_EQ(result.line, c.line);
        EXPECT_EQ(result.column, c.column);
        // Holds for faults late in the document as well: in the repeated-record case a good record
        // was read before the fault.
        EXPECT_EQ(dump.count, 0);
    }
}

// Dumps that end before what they announce, and what real dumps leave out
// without ending early. Each case is read at once and in pieces.
struct EndCase {
    // The cases are run in three piece sizes, so a failure shows this text together with the size.
    const char* what;
    std::string text;
    ReadStatus status;
    // Zero when the dump is complete. Otherwise it is the last register line of the first
    // processor, not the line where the text stops or where the next processor begins.
    int line;                // where the first processor's records end
    // Zero for the other statuses, and checked in those cases too, so a reader that fills it in
    // without need fails here.
    std::uint32_t leaf;      // ShortOfLeaf: the leaf not reached
    std::uint32_t announced; // ShortOfRecords: the report's count
    // Fewer than announced: a report that says 3 and is cut before its last raw line gives 3 and
    // 2.
    int found;               // ShortOfRecords: its records
};

// An AIDA64 dump as far as leaf 0x1A, with leaf 0x1B left out (Tiger Lake
// reports it all zero), whose leaf 0 announces 0x1B; then the extended
// leaves that leaf 0x80000000 announces, without 0x80000005.
const std::string Aida0 = "CPUID 00000000: 0000001B-756E6547-6C65746E-49656E69 [GenuineIntel]\n";
const std::string AidaStandard = Aida0 +
                                 "CPUID 00000001: 000806C1-00100800-7FFAFBBF-BFEBFBFF\n"
                                 "CPUID 00000004: 1C004121-02C0003F-0000003F-00000000 [SL 00]\n"
                                 "CPUID 00000004: 1C004122-01C0003F-0000003F-00000000 [SL 01]\n"
                                 "CPUID 0000001A: 00000000-00000000-00000000-00000000\n";
// Leaf 0x80000000 announces 0x80000008 and the last line is that leaf, so the range is complete
// although leaves inside it are left out. Only the end of a range is held against a dump, not its
// gaps.
const std::string AidaExtended = "CPUID 80000000: 80000008-00000000-00000000-00000000\n"
                                 "CPUID 80000001: 00000000-00000000-00000121-2C100000\n"
                                 "CPUID 80000008: 00003027-00000000-00000000-00000000\n";
// A header and then leaf 0 of the next processor. It begins with a newline, so it can also follow
// a text whose last line has no line end.
const std::string AidaNext = "\n------[ CPUID Registers / Logical CPU #1 ]------\n\n" + Aida0;

// `cpuid -r` of a processor with leaves 0 to 2 and 0x80000000 to 0x80000001.
const std::string CpuidStandard =
    "CPU 0:\n"
    "   0x00000000 0x00: eax=0x00000002 ebx=0x68747541 ecx=0x444d4163 edx=0x69746e65\n"
    "   0x00000001 0x00: eax=0x00830f10 ebx=0x04100800 ecx=0xfff83203 edx=0x178bfbfd\n"
    "   0x00000002 0x00: eax=0x00000000 ebx=0x00000000 ecx=0x00000000 edx=0x00000000\n";
// This range announces 0x40000001, which the sample does not contain, and the whole dump is still
// Ok: the end of this range is not checked. Nor does it stand in for the extended leaves, so a
// dump that stops after it is short of leaf 0x80000000.
const std::string CpuidHypervisor =
    "   0x40000000 0x00: eax=0x40000001 ebx=0x4b4d564b ecx=0x564b4d56 edx=0x0000004d\n";
// The first line alone is used for a dump cut inside this range. It is taken with substr up to and
// including the first newline, and leaves the dump short of 0x80000001.
const std::string CpuidExtended =
    "   0x80000000 0x00: eax=0x80000001 ebx=0x68747541 ecx=0x444d4163 edx=0x69746e65\n"
    "   0x80000001 0x00: eax=0x00830f10 ebx=0x40000000 ecx=0x004003f3 edx=0x2fd3fbfd\n";

// A report of ours: its summary's count, then its records.
const std::string ReportCount3 = "testquorix v1.02 (64bit)\n\nQUORIX.Vendor:\tGenuineIntel\n"
                                 "QUORIX.InfoCount:\t3\nQUORIX.LFuncStd:\t00000001h\n";
const std::string ReportRecords =
    "== fields ==\n"
    "0x00000000[0]:\t00000001\t756E6547\t6C65746E\t49656E69\n"
    "\tEAX[31: 0]=LFuncStd:\t0x1\t(1)\t// largest standard function.\n"
    "0x00000001[0]:\t000106A4\t00100800\t0098E3BD\tBFEBFBFF\n"
    "0x80000000[0]:\t80000000\t00000000\t00000000\t00000000\n";

// How strict the end check is depends on the format: cpuid -r has to reach leaf 0x80000000, an
// InstLatx64 dump may lack extended leaves, and a report is also held to its InfoCount. When both
// checks would fail, the missing leaf wins: the report with count 3 and leaf 0 announcing 2 gives
// ShortOfLeaf with both counts at zero. Cache lines excuse a missing last leaf only if no register
// line follows them. CpuidStandard.substr(7) drops "CPU 0:" and its newline, so the records can
// stand under "CPU 1:".
const EndCase EndCases[] = {
    // Complete, though leaves are left out.
    {"leaves left out, the last standard one among them", AidaStandard + AidaExtended + AidaNext,
     ReadStatus::Ok, 0, 0, 0, 0},
    {"no extended leaves at all, as dumps of processors before them",
     "CPUID 00000000: 00000001-756E6547-6C65746E-49656E69\n"
     "CPUID 00000001: 00000480-00000000-00000000-00000003\n",
     ReadStatus::Ok, 0, 0, 0, 0},
    {"a largest leaf beyond what a scan walks is no range's",
     "CPUID 00000000: 00000100-756E6547-6C65746E-49656E69\n"
     "CPUID 80000000: 80000100-00000000-00000000-00000000\n",
     ReadStatus::Ok, 0, 0, 0, 0},
    {"leaf 0x80000000 that announces no extended leaf",
     "CPUID 00000000: 00000000-746E6543-736C7561-48727561\n"
     "CPUID 80000000: 80000000-00000000-00000000-00000000\n",
     ReadStatus::Ok, 0, 0, 0, 0},
    {"cpuid -r, whole", CpuidStandard + CpuidHypervisor + CpuidExtended + "CPU 1:\n",
     ReadStatus::Ok, 0, 0, 0, 0},
    {"a report whose records are as many as it says", ReportCount3 + ReportRecords,
     ReadStatus::Ok, 0, 0, 0, 0},
    {"records of a report without its summary, as the fixtures are",
     "0x00000000[0]:\t00000001\t756E6547\t6C65746E\t49656E69\n"
     "0x00000001[0]:\t000106A4\t00100800\t0098E3BD\tBFEBFBFF\n",
     ReadStatus::Ok, 0, 0, 0, 0},
    {"two reports: the second one's count is not the first one's",
     ReportCount3 + ReportRecords + "testquorix v1.02 (64bit)\nQUORIX.InfoCount:\t9\n" +
         "0x00000000[0]:\t00000001\t756E6547\t6C65746E\t49656E69\n",
     ReadStatus::Ok, 0, 0, 0, 0},
    {"a count line before another format's lines is text",
     "QUORIX.InfoCount:\t9\n"
     "CPUID 00000000: 00000001-756E6547-6C65746E-49656E69\n"
     "CPUID 00000001: 00000480-00000000-00000000-00000003\n",
     ReadStatus::Ok, 0, 0, 0, 0},

    // InstLatx64's writer may end its walk before the last leaf that the
    // processor announces (a Hygon's 0x80000020); its cache lines after the
    // registers show that the walk ended there.
    {"a walk that ends before the announced extended leaf, then the cache lines",
     AidaStandard + "CPUID 80000000: 80000020-00000000-00000000-00000000\n"
     "CPUID 8000001F: 0000000F-0000016F-0000000F-00000000\n"
     "L1    Data Cache:    32 KB,  8-way Associative, 64-byte Line\n"
     "L1  Instr. Cache:    64 KB,  4-way Associative, 64-byte Line\n" + AidaNext,
     ReadStatus::Ok, 0, 0, 0, 0},
    {"a walk that ends before the announced standard leaf, then the cache lines",
     AidaStandard.substr(0, AidaStandard.rfind("CPUID 0000001A")) +
         "L2 Unified Cache:  1280 KB, 10-way Associative, 64-byte Line\nL1+L2    Data Cache: 1+2 KB\n",
     ReadStatus::Ok, 0, 0, 0, 0},
    {"the same walk cut before the cache lines",
     AidaStandard + "CPUID 80000000: 80000020-00000000-00000000-00000000\n"
     "CPUID 8000001F: 0000000F-0000016F-0000000F-00000000\n",
     ReadStatus::ShortOfLeaf, 7, 0x80000020, 0, 0},
    {"the same walk cut before the cache lines, then the next processor",
     AidaStandard + "CPUID 80000000: 80000020-00000000-00000000-00000000\n"
     "CPUID 8000001F: 0000000F-0000016F-0000000F-00000000\n" + AidaNext,
     ReadStatus::ShortOfLeaf, 7, 0x80000020, 0, 0},
    {"register lines after the cache lines",
     AidaStandard + "CPUID 80000000: 80000020-00000000-00000000-00000000\n"
     "L2 Unified Cache:  1280 KB, 10-way Associative, 64-byte Line\n"
     "CPUID 8000001F: 0000000F-0000016F-0000000F-00000000\n",
     ReadStatus::ShortOfLeaf, 8, 0x80000020, 0, 0},
    {"cache lines of other text than the writer's",
     AidaStandard + "CPUID 80000000: 80000020-00000000-00000000-00000000\nL2 cache: 1 MB\n",
     ReadStatus::ShortOfLeaf, 6, 0x80000020, 0, 0},

    // Ended early: the line is the last register line of the first processor.
    {"cut in the standard leaves",
     "CPUID 00000000: 0000001B-756E6547-6C65746E-49656E69 [GenuineIntel]\n"
     "CPUID 00000001: 000806C1-00100800-7FFAFBBF-BFEBFBFF\n"
     "CPUID 00000004: 1C004121-02C0003F-0000003F-00000000 [SL 00]\n",
     ReadStatus::ShortOfLeaf, 3, 0x1B, 0, 0},
    {"cut in the standard leaves, then the next processor", AidaStandard + AidaNext,
     ReadStatus::ShortOfLeaf, 5, 0x1B, 0, 0},
    {"cut in the extended leaves",
     AidaStandard + "CPUID 80000000: 80000008-00000000-00000000-00000000\n" +
         "CPUID 80000001: 00000000-00000000-00000121-2C100000",
     ReadStatus::ShortOfLeaf, 7, 0x80000008, 0, 0},
    {"cpuid -r cut before leaf 0x80000000", CpuidStandard + CpuidHypervisor,
     ReadStatus::ShortOfLeaf, 5, 0x80000000, 0, 0},
    {"cpuid -r cut in the first processor, then the next one",
     CpuidStandard + "CPU 1:\n" + CpuidStandard.substr(7), ReadStatus::ShortOfLeaf, 4,
     0x80000000, 0, 0},
    {"cpuid -r cut in the extended leaves",
     CpuidStandard + CpuidExtended.substr(0, CpuidExtended.find('\n') + 1),
     ReadStatus::ShortOfLeaf, 5, 0x80000001, 0, 0},
    {"a report cut in the standard leaves",
     "QUORIX.InfoCount:\t3\n0x00000000[0]:\t00000002\t756E6547\t6C65746E\t49656E69\n"
     "0x00000001[0]:\t000106A4\t00100800\t0098E3BD\tBFEBFBFF\n",
     ReadStatus::ShortOfLeaf, 3, 0x2, 0, 0},
    {"a report cut before leaf 0x80000000",
     ReportCount3 + ReportRecords.substr(0, ReportRecords.rfind("0x80000000[")),
     ReadStatus::ShortOfRecords, 9, 0, 3, 2},
    {"a report cut in the middle of a record's line",
     ReportCount3 + ReportRecords.substr(0, ReportRecords.rfind("0x80000000[") + 6),
     ReadStatus::ShortOfRecords, 9, 0, 3, 2},
};

// No expected records are listed here, since the subject is whether the dump counts as whole. The
// table's values are compared in each piece size, so a cut inside "QUORIX.InfoCount" or a cache
// line must not change the verdict.
TEST(DumpReader, EndsEarlyAndWhatDumpsLeaveOut) {
    for (const EndCase& c : EndCases) {
        SCOPED_TRACE(c.what);
        // The first size hands the text over in a single feed. None of the texts is empty, so the
        // step of the loop below is never zero.
        for (std::size_t piece : {c.text.size(), std::size_t{1}, std::size_t{5}}) {
            SCOPED_TRACE(piece);
            DumpStream stream(dump);
            for (std::size_t at = 0; at < c.text.size(); at += piece)
                if (!stream.feed(c.text.data() + at, std::min(piece, c.text.size() - at))) break;
            // The texts that simply stop can be told from unfinished input only here, which makes
            // this call the one that compares the last leaf and the record count with what was
            // announced.
            const ReadResult result = stream.finish();
            EXPECT_EQ(result.status, c.status) << status_text(result.status);
            EXPECT_EQ(result.line, c.line);
            // For leaf 0x80000020 announced and 0x8000001F reached, this is 0x80000020: the
            // announced end of the range, not the next leaf that is missing.
            EXPECT_EQ(result.leaf, c.leaf);
            EXPECT_EQ(result.records_announced, c.announced);
            EXPECT_EQ(result.records_found, c.found);
            if (c.status == ReadStatus::Ok) {
                // A lower bound, as the table does not say how many records a complete case has.
                EXPECT_GE(dump.count, 1);
            } else {
                // An early end is treated like any other refusal: the records that were read
                // before the cut are not handed out.
                EXPECT_EQ(dump.count, 0);
            }
        }
    }
}

TEST(DumpReader, NothingRecognisable) {
    // Each text comes close to a dump without holding a register line. The binary one needs its
    // length of 13, as it begins with a NUL and has another inside. The MSR line has an
    // eight-digit number and a colon like a CPUID line, but another first word. "CPU 0:" alone
    // shows that a header does not settle the format.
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
    // An empty text runs through the same path, and it too is reported as a status and not as an
    // empty success.
    for (const std::string& text : texts) {
        EXPECT_EQ(read(text).status, ReadStatus::NoRegisterLine) << text;
        EXPECT_EQ(dump.count, 0);
    }
}

// The first processor must end within MaxDumpBytes; what follows it may be
// of any size, as the dump of a machine with a thousand processors is.
// A JSON document is read whole, as far as MaxJsonBytes: a byte more that is
// not a blank makes it too large; the blank lines after it do not count, as
// far as a read of every processor goes.
TEST(DumpReader, JsonBoundsOfSize) {
    // One record whose leaf 0 announces nothing further, so the document is complete whatever its
    // length. The open string at the end takes the padding.
    const std::string head =
        "{\"records\": [{\"leaf\": 0, \"subleaf\": 0, \"eax\": 0, \"ebx\": 0, \"ecx\": 0, \"edx\": 0}], \"text\": \"";
    const std::string tail = "\"}";
    // The padding is the limit less both ends, so the closing quote and brace are the last two
    // bytes that fit. A reader that stopped one byte early would find the document unterminated.
    std::string whole = head + std::string(MaxJsonBytes - head.size() - tail.size(), 'a') + tail;
    // Guards the arithmetic above: with another size the next checks would no longer test the
    // limit itself.
    ASSERT_EQ(whole.size(), MaxJsonBytes);
    EXPECT_EQ(read(whole).status, ReadStatus::Ok);
    EXPECT_EQ(dump.count, 1);

    // Puts one more a into the string, which gives MaxJsonBytes + 1 bytes of still valid JSON. The
    // size is thus the only thing that can be refused.
    const std::string larger = head + "a" + whole.substr(head.size());
    EXPECT_EQ(read(larger).status, ReadStatus::TooLarge);
    EXPECT_EQ(dump.count, 0);

    // Filled by read_machine_dump, which takes every processor of a dump, and so kept apart from
    // the single-processor dump that read() fills.
    static MachineRecording machine;
    // 5u << 20 is 5242880 newlines after a document that already has the largest size. They add no
    // content, so the machine read accepts them, while the read of one processor further below
    // gives up on the same bytes.
    const std::string blank_lines = whole + std::string(5u << 20, '\n');
    EXPECT_EQ(read_machine_dump(blank_lines.data(), blank_lines.size(), machine).status, ReadStatus::Ok);
    EXPECT_EQ(machine.processor_count, 1);
    // Reading the first processor alone, the bytes go no further than it may.
    EXPECT_EQ(read(blank_lines).status, ReadStatus::TooLarge);
}

TEST(DumpReader, BoundsOfSize) {
    // The 64 bytes past the limit give room for a line that begins beyond it. Static, as an array
    // of this size does not belong on the stack.
    static char bytes[MaxDumpBytes + 64];
    // Leaf 0 of a processor without further standard leaves: a dump of it
    // alone is complete.
    const std::string leaf0 = "CPUID 00000000: 00000000-756E6547-6C65746E-49656E69\n";
    // Ends the first processor at once, so that the bytes after it no longer matter to the reader.
    const std::string second = "CPUID Registers (CPU #2):\n";
    // Leaf 0, then blank lines up to the size, then more.
    auto fill = [&](std::size_t size) {
        // Each newline is an empty line of one byte, which makes line numbers a matter of counting
        // bytes. The size must be at least that of leaf0 and at most that of the array.
        std::fill(bytes, bytes + size, '\n');
        // Written over the first newlines and bringing its own line end, so the whole text is one
        // register line and then empty lines.
        std::copy(leaf0.begin(), leaf0.end(), bytes);
    };

    // Up to MaxDumpBytes everything is read, to the end.
    fill(MaxDumpBytes);
    // Calls read_dump directly, since the text is in an array and its length is the thing under
    // test.
    ReadResult result = read_dump(bytes, MaxDumpBytes, dump);
    EXPECT_EQ(result.status, ReadStatus::Ok);
    EXPECT_EQ(dump.count, 1);

    // A line that begins past them, with the first processor not ended, is
    // too far. Every line so far is one byte long, but the first.
    fill(MaxDumpBytes + 1);
    result = read_dump(bytes, MaxDumpBytes + 1, dump);
    EXPECT_EQ(result.status, ReadStatus::TooLarge);
    EXPECT_EQ(result.line, static_cast<int>(MaxDumpBytes - leaf0.size()) + 2);
    EXPECT_EQ(dump.count, 0);

    // Ended before that, the rest is never looked at: not even a line that
    // is no dump's.
    fill(sizeof bytes);
    // The header directly follows leaf 0, well inside the limit, and overwrites part of the empty
    // lines.
    std::copy(second.begin(), second.end(), bytes + leaf0.size());
    // One run of x to the end of the array, without a line end. It begins several line lengths
    // after the header, so the header's own line and the empty lines after it stay whole.
    std::fill(bytes + 4 * MaxLineBytes, bytes + sizeof bytes, 'x');
    result = read_dump(bytes, sizeof bytes, dump);
    // The text is as long as the array and goes past the limit, yet it is accepted: the limit
    // bounds the first processor and not the dump.
    EXPECT_EQ(result.status, ReadStatus::Ok);
    EXPECT_EQ(dump.count, 1);

    // Text without a register line, as far as reading goes: there is no
    // processor to end, and no line to blame.
    for (std::size_t i = 0; i + 1 < sizeof bytes; i += 2) {
        // Overwrites the leaf 0 and the header of the step before with lines of one y. The bound i
        // + 1 keeps the second write inside the array if its size is odd.
        bytes[i] = 'y';
        bytes[i + 1] = '\n';
    }
    result = read_dump(bytes, sizeof bytes, dump);
    // A status of its own, because the reader gave up at the limit and cannot say whether a
    // register line comes later.
    EXPECT_EQ(result.status, ReadStatus::NoRegisterLineInLimit);
    EXPECT_EQ(result.line, 0);
    result = read_dump(bytes, MaxDumpBytes, dump);
    // The same lines cut to exactly the limit: here the text was seen to its end, so the plain
    // status applies.
    EXPECT_EQ(result.status, ReadStatus::NoRegisterLine);
}

TEST(DumpReader, BoundOfRecords) {
    // Leaf 0 and then distinct sub-leaves of leaf 4, one record more than
    // the table holds.
    std::string text = "0x00000000[0]:\t00000004\t756E6547\t6C65746E\t49656E69\n";
    // Together with leaf 0 this makes RecordingCapacity + 1 records with no key repeated; a
    // repeated one would be refused as a duplicate before the table is full.
    for (int i = 0; i < RecordingCapacity; ++i) {
        // Without the number a line takes 50 characters; ten digits and the closing NUL make 61,
        // so 64 is enough for any positive int.
        char line[64];
        std::snprintf(line, sizeof line, "0x00000004[%d]:\t00000000\t00000000\t00000000\t00000000\n",
                      i);
        text += line;
    }
    ReadResult result = read(text);
    EXPECT_EQ(result.status, ReadStatus::TooManyRecords);
    // Each record is one line and there are no others, so the first record that no longer fits is
    // on line RecordingCapacity + 1, the last line.
    EXPECT_EQ(result.line, RecordingCapacity + 1);
    EXPECT_EQ(dump.count, 0);

    // Cuts from the start of the last record line to the end, which leaves exactly as many records
    // as the table holds. The dump still reaches leaf 4, the one that leaf 0 announces, so it
    // stays complete.
    text.erase(text.rfind("0x00000004["));
    result = read(text);
    EXPECT_EQ(result.status, ReadStatus::Ok);
    // A full table is a success; the refusal above comes from the record after it and not from
    // reaching the capacity.
    EXPECT_EQ(dump.count, RecordingCapacity);
}

}  // namespace
