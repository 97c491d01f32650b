/*
 * Checks the text that the library prints: the decoded fields of one CPUID result, the numbers
 * composed by the line block, and the whole report of a snapshot. Text is taken either by
 * capturing standard output or through a Sink that appends to a string, then compared line by line
 * or as a whole. The report tests start from base_cpu, change leaves of that fake where needed,
 * refresh a snapshot and print it. Expected lines are either written out or built with printf, so
 * a change to a tab, a pad or a description in the output shows up here.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "fake_cpu.h"
#include "field_table.h"
#include "line_block.h"
#include "report.h"

using namespace quorix;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

// A final newline adds no empty line, and empty text gives no lines at all, which the cases
// without rows rely on.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Captures what DumpFields writes to standard output. Captures cannot be nested, so no other one
// may be open during the call.
std::string fields(std::uint32_t leaf, std::uint32_t subleaf, RegSet regs) {
    CaptureStdout();
    DumpFields(leaf, subleaf, &regs);
    return GetCapturedStdout();
}

// lines is the full number of lines, whereas first may hold just the leading ones; where it is
// empty, the count alone is checked.
struct FieldsCase {
    const char* what;
    std::uint32_t leaf, subleaf;
    RegSet regs;
    int lines;
    std::vector<std::string> first;  // the first lines, exactly
};

TEST(DumpFields, PrintsTheCatalogueRowsOfOneResult) {
    // A row is printed whatever its value, so leaf 1 gives 68 lines although EBX, ECX and EDX are
    // zero. A leaf without catalogue rows prints nothing. The alias cases fix how the lookup
    // narrows its arguments: sub-leaf 0x100 finds the rows of sub-leaf 0, and leaf 0xF00 those of
    // leaf 0.
    const FieldsCase cases[] = {
        {"leaf 1: stepping 7, model 0xA, family 6, ext model 2", 1, 0, {0x000206A7, 0, 0, 0}, 68,
         {"\tEAX[ 3: 0]=Stepping:\t0x7\t(7)\t// processor stepping.",
          "\tEAX[ 7: 4]=BaseModel:\t0xA\t(10)\t// base processor model.",
          "\tEAX[11: 8]=BaseFamily:\t0x6\t(6)\t// base processor family.",
          "\tEAX[13:12]=ProcessorType:\t0x0\t(0)\t// processor type.",
          "\tEAX[19:16]=ExtModel:\t0x2\t(2)\t// processor extended model.",
          "\tEAX[27:20]=ExtFamily:\t0x0\t(0)\t// processor extended family."}},
        {"leaf 0: LFuncStd alone", 0, 0, {0xD, 0x756E6547, 0x6C65746E, 0x49656E69}, 1,
         {"\tEAX[31: 0]=LFuncStd:\t0xD\t(13)\t// largest standard function."}},
        {"bit 31 prints unsigned", 0x80000000, 0, {0x80000008, 0, 0, 0}, 1,
         {"\tEAX[31: 0]=LFuncExt:\t0x80000008\t(2147483656)\t// Largest extended function."}},
        {"leaf 0xD sub-leaf 62", 0xD, 62, {0x80, 0x340, 0, 0}, 2,
         {"\tEAX[31: 0]=LwpSaveStateSize:\t0x80\t(128)\t// LWP save state byte size.",
          "\tEBX[31: 0]=LwpSaveStateOffset:\t0x340\t(832)\t// LWP save state byte offset."}},
        {"leaf 0xD sub-leaf 1", 0xD, 1, {1, 0, 0, 0}, 1,
         {"\tEAX[    0]=XSAVEOPT:\t0x1\t(1)\t// XSAVEOPT is available."}},
        {"leaf 0xD sub-leaf 3: no rows", 0xD, 3, {1, 2, 3, 4}, 0, {}},
        {"leaf 4 sub-leaf 0", 4, 0, {0x1C004121, 0x01C0003F, 0x3F, 0}, 13,
         {"\tEAX[ 4: 0]=Cache_Type:\t0x1\t(1)\t// Cache Type (0=Null, 1=Data, 2=Instruction, 3=Unified).",
          "\tEAX[ 7: 5]=Cache_Level:\t0x1\t(1)\t// Cache Level (Starts at 1)."}},
        {"leaf 4 sub-leaf 1: no rows", 4, 1, {0x1C004121, 0, 0, 0}, 0, {}},
        {"sub-leaf 0x100 aliases onto 0", 4, 0x100, {0x1C004121, 0, 0, 0}, 13, {}},
        {"leaf bits 27..8 alias onto the catalogue leaf", 0x00000F00, 0, {0x10, 0, 0, 0}, 1,
         {"\tEAX[31: 0]=LFuncStd:\t0x10\t(16)\t// largest standard function."}},
        {"leaf 2: no rows", 2, 0, {0x665B5001, 0, 0, 0x007A7000}, 0, {}},
        {"leaf 3: no rows", 3, 0, {1, 2, 3, 4}, 0, {}},
        {"brand leaf: no rows", 0x80000003, 0, {1, 2, 3, 4}, 0, {}},
        {"leaf 0x80000007: EDX rows only", 0x80000007, 0, {~0u, ~0u, ~0u, 0x100}, 10, {}},
    };
    for (const FieldsCase& c : cases) {
        const auto lines = lines_of(fields(c.leaf, c.subleaf, c.regs));
        // Has to stop the test on a mismatch, since the loop below indexes lines by the length of
        // first.
        ASSERT_EQ(static_cast<int>(lines.size()), c.lines) << c.what;
        for (std::size_t i = 0; i < c.first.size(); ++i) EXPECT_EQ(lines[i], c.first[i]) << c.what;
    }
}

TEST(DumpFields, OneBitFieldsAlignWithWideOnes) {
    const auto lines = lines_of(fields(1, 0, {0, 0, 1u << 9, 1u << 31}));
    ASSERT_EQ(lines.size(), 68u);
    // Ten lines come before ECX's rows and one each for bits 0 to 8 before bit 9, which makes this
    // index 19.
    EXPECT_EQ(lines[10 + 9], "\tECX[    9]=SSSE3:\t0x1\t(1)\t// Supplemental Streaming SIMD Extensions 3 (SSSE3).");
    // The first 22 characters end at the bracket that opens the decimal value, so the description
    // is not compared.
    EXPECT_EQ(lines.back().substr(0, 22), "\tEDX[   31]=PBE:\t0x1\t(");
    // A tab, three letters, a bracket, five characters of bit range and a bracket fill positions 0
    // to 10. Both "31: 0" and "   31" take five, so the equals sign stands at 11 in either form.
    for (const auto& line : lines) EXPECT_EQ(line[11], '=') << line;
}

// Every row of the catalogue, with register values of every digit count,
// against the decoder's format written with printf: the lines are composed
// by hand, in pieces of known length.
TEST(DumpFields, EveryRowPrintsAsPrintfWouldPrintIt) {
    const char* const Registers[4] = {"EAX", "EBX", "ECX", "EDX"};
    // Values on both sides of a change in digit count, such as 9 and 10 or 0xF and 0x10, and some
    // that fill wide fields.
    const std::uint32_t patterns[] = {0, 1, 9, 10, 0xF, 0x10, 99, 100, 0x89ABCDEF, 0x76543210,
                                      0x0FFFFFFF, 0xFFFFFFFF};
    // Each pass handles one run of neighbouring rows with the same leaf and sub-leaf. There is no
    // increment: first moves on to end, so the loop advances because a row belongs to its own leaf
    // and sub-leaf.
    for (int first = 0; first < FieldCount;) {
        const std::uint32_t leaf = field_leaf(FieldTable[first].code);
        const std::uint32_t subleaf = field_subleaf(FieldTable[first].code);
        int end = first;
        while (end < FieldCount && field_belongs(FieldTable[end].code, leaf, subleaf)) ++end;
        for (std::uint32_t pattern : patterns) {
            // Gives the registers different contents, so that reading the wrong one shows. Pattern
            // 0x10 yields EAX 0x10, EBX 0xFFFFFFEF, ECX 0x5A5A5A4A and EDX 2.
            const RegSet regs = {pattern, ~pattern, pattern ^ 0x5A5A5A5A, pattern >> 3};
            std::string expected;
            for (int i = first; i < end; ++i) {
                const FieldDescriptor& row = FieldTable[i];
                const std::uint32_t low = field_low_bit(row.code), width = field_width(row.code);
                // Taken from the library's own decoder, so this test judges the layout of a line;
                // the literal lines of the first test pin down the bits.
                const std::uint32_t value = extract_field(&regs, row.code);
                // snprintf would cut a longer line, and the comparison would then fail, so a row's
                // text has to fit in 511 characters.
                char line[512];
                const char* reg = Registers[field_register(row.code)];
                // A field of several bits names its highest bit first: low 4 and width 4 print as
                // [ 7: 4]. A single bit has no range and is padded to the same width.
                if (width > 1)
                    std::snprintf(line, sizeof line, "\t%s[%2u:%2u]", reg, low + width - 1, low);
                else
                    std::snprintf(line, sizeof line, "\t%s[   %2u]", reg, low);
                expected += line;
                std::snprintf(line, sizeof line, "=%s:\t0x%X\t(%u)\t// %s\n", row.name, value,
                              value, row.description);
                expected += line;
            }
            EXPECT_EQ(fields(leaf, subleaf, regs), expected) << std::hex << leaf << " " << subleaf;
        }
        first = end;
    }
}

// The sink callback: context is the string to extend. The length comes with the bytes, so no
// terminator is needed.
void append_to(void* context, const char* bytes, std::size_t size) {
    static_cast<std::string*>(context)->append(bytes, size);
}

// The line block's numbers at every change of digit count, against printf.
TEST(LineBlock, NumbersAsPrintfFormatsThem) {
    const std::uint32_t values[] = {0,         1,          9,          10,         15,
                                    16,        99,         100,        255,        256,
                                    0xFFFF,    0x10000,    999999999,  1000000000, 0x7FFFFFFF,
                                    0x80000000, 0xFFFFFFFF};
    std::string composed, printed;
    {
        // The inner scope ends this object's life before composed is compared, so bytes that it
        // hands on at its destruction are counted too.
        LineBlock out(Sink{append_to, &composed});
        char text[128];
        // The second argument is a least width, filled with zeros for hex and blanks for decimal;
        // it does not cut longer numbers. 256 gives "100 100 00000100 256  0 256", where the lone
        // 0 is 256 % 32 padded to two places.
        for (std::uint32_t v : values) {
            out.hex(v).character(' ').hex(v, 2).character(' ').hex(v, 8).character(' ');
            out.decimal(v).character(' ').decimal(v % 32, 2).character(' ');
            // The same 32 bits read as signed: 0xFFFFFFFF prints as -1 and 0x80000000 as
            // -2147483648.
            out.signed_decimal(static_cast<std::int32_t>(v)).character('\n');
            std::snprintf(text, sizeof text, "%X %.2X %.8X %u %2u %d\n", v, v, v, v, v % 32,
                          static_cast<std::int32_t>(v));
            printed += text;
        }
    }
    EXPECT_EQ(composed, printed);
}

// A processor for the report: one that reaches SSE level hw_sse, with AVX
// flags as given, and the extra leaves that the case needs.
struct ReportCpu {
    // The feature flags of leaf 1, which base_cpu passes on unchanged.
    std::uint32_t ecx = 0, edx = 0;
    // Decides XCR0, the register in which the operating system enables register states, and not a
    // CPUID bit.
    bool os_enables_avx = false;
};

// Installs a new fake and returns it, so that a test can replace or add leaves before it
// refreshes. Leaf 7 has the AVX2 bit in each case; whether AVX is reported and usable depends on
// leaf 1 and XCR0.
fake::Cpu& base_cpu(const ReportCpu& r) {
    fake::Cpu& cpu = fake::install();
    cpu.set(0, fake::vendor_leaf(0xD, "GenuineIntel")).set(1, {0x000306C3, 0, r.ecx, r.edx});
    cpu.set(7, {0, 1u << 5, 0, 0}).set(0xD, {7, 0, 0, 0});
    // Bits 0 to 2 of XCR0 stand for x87, SSE and AVX state: 7 enables all three, 3 leaves AVX out.
    cpu.xcr0 = r.os_enables_avx ? 7 : 3;
    cpu.set(0x80000000, {0x80000004, 0, 0, 0});
    fake::set_brand(cpu, "  Fake(R) CPU @ 1.00GHz");
    return cpu;
}

// The fake must be complete before this call. The capture begins after the refresh and so holds
// the report alone.
std::string report_of_refresh() {
    QUORIX q;
    q.Refresh();
    CaptureStdout();
    PrintReport(q);
    return GetCapturedStdout();
}

// Without the heading find gives npos and the whole report comes back, so a missing heading makes
// the comparison fail.
std::string summary_of(const std::string& report) {
    return report.substr(0, report.find("== fields ==\n"));
}

// The first number of a level is what programs can use, the one after "hw:" what the processor
// has. The names listed below follow the second: in the second case AVX is 0 with hw 2, and both
// AVX names still appear.
TEST(Report, SummaryLinesByLevel) {
    // SSE3, SSSE3, SSE4.1, SSE4.2, AES, OSXSAVE and AVX, in the order of the bits. PCLMULQDQ, FMA
    // and F16C are left out and print 0.
    const std::uint32_t all_ecx = 1u | 1u << 9 | 1u << 19 | 1u << 20 | 1u << 25 | 1u << 27 | 1u << 28;
    // MMX, SSE and SSE2.
    const std::uint32_t sse_edx = 1u << 23 | 1u << 25 | 1u << 26;
    // MMX counts as usable in a 32-bit build alone, so the expected line depends on the pointer
    // size although the hardware level is 1 in both.
    const std::string mmx = sizeof(void*) == 8 ? "QUORIX.MMX:\t0\t// hw: 1\n" : "QUORIX.MMX:\t1\t// hw: 1\n";
    // The 20 records are leaves 0 to 0xD (14), sub-leaf 1 of leaf 0xD, and leaves 0x80000000 to
    // 0x80000004 (5).
    const std::string head = std::string("testquorix v1.02 (") + (sizeof(void*) == 8 ? "64" : "32") +
                             "bit)\n\nQUORIX.Vendor:\tGenuineIntel\nQUORIX.BrandTrim:\tFake(R) CPU @ 1.00GHz\n"
                             "QUORIX.InfoCount:\t20\nQUORIX.LFuncStd:\t0000000Dh\nQUORIX.LFuncExt:\t80000004h\n";
    // The comma operator sets up the processor before the report is made; the inner parentheses
    // keep the macro from taking its two sides as separate arguments.
    EXPECT_EQ(summary_of((base_cpu({all_ecx, sse_edx, true}), report_of_refresh())),
              head + mmx +
                  "QUORIX.SSE:\t6\t// hw: 6\n\tSSE\n\tSSE2\n\tSSE3\n\tSSSE3\n\tSSE4.1\n\tSSE4.2\n"
                  "SSE4A:\t0\nAES:\t1\nPCLMULQDQ:\t0\nQUORIX.AVX:\t2\t// hw: 2\n\tAVX\n\tAVX2\n"
                  "F16C:\t0\nFMA:\t0\nFMA4:\t0\nXOP:\t0\n");
    // No SSE at all, and AVX reported by the hardware but not enabled by the OS.
    EXPECT_EQ(summary_of((base_cpu({1u << 27 | 1u << 28, 1u << 23, false}), report_of_refresh())),
              head + mmx +
                  "QUORIX.SSE:\t0\t// hw: 0\n"
                  "SSE4A:\t0\nAES:\t0\nPCLMULQDQ:\t0\nQUORIX.AVX:\t0\t// hw: 2\n\tAVX\n\tAVX2\n"
                  "F16C:\t0\nFMA:\t0\nFMA4:\t0\nXOP:\t0\n");
}

TEST(Report, DumpsEveryRecordWithItsExtraLines) {
    fake::Cpu& cpu = base_cpu({});
    // Leaf 2: EAX's lowest byte is no descriptor, zero bytes are skipped, bit
    // 31 of a register is not examined, 0x07 has the empty text.
    cpu.set(2, {0x80FF0701, 0x00000000, 0x0000002C, 0x80000070});
    // 0x121 is type 1 at level 1. 0x143 has 3 in bits 4..0 and 2 in bits 7..5, so type 3 at level
    // 2. The unset sub-leaf 2 has type 0 and ends the walk.
    cpu.set(4, 0, {0x121, 0, 0, 0}).set(4, 1, {0x143, 0, 0, 0});
    cpu.set(0xB, 0, {1, 2, 0x100, 0}).set(0xB, 1, {4, 8, 0x201, 0});
    const auto lines = lines_of(report_of_refresh());
    // Gives the index of the first line equal to s, or -1. The results are asserted to be positive
    // before they serve as a base for further indexes.
    auto find = [&](const std::string& s) {
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i] == s) return static_cast<int>(i);
        return -1;
    };
    const int dump = find("== fields ==");
    ASSERT_GT(dump, 0);
    EXPECT_EQ(lines[dump + 1], "0x00000000[0]:\t0000000D\t756E6547\t6C65746E\t49656E69");
    EXPECT_EQ(lines[dump + 2], "\tEAX[31: 0]=LFuncStd:\t0xD\t(13)\t// largest standard function.");
    // Follows the single catalogue row of leaf 0; the vendor is text made from the registers, not
    // a field.
    EXPECT_EQ(lines[dump + 3], "\tVendor:\tGenuineIntel");

    const int leaf2 = find("0x00000002[0]:\t80FF0701\t00000000\t0000002C\t80000070");
    ASSERT_GT(leaf2, 0);
    // Bytes are taken from the lowest upwards, register by register: EAX gives 07, FF, 80, ECX
    // gives 2C, EDX gives 70 and 80. A repeated descriptor is printed again. The next record
    // closes the list, so an additional line would fail too.
    const std::vector<std::string> descriptors = {
        "\t0x07:\t",
        "\t0xFF:\tCPUID leaf 2 does not report cache descriptor information, use CPUID leaf 4 to query cache parameters",
        "\t0x80:\t2nd-level cache: 512 KByte, 8-way set associative, 64-byte line size",
        "\t0x2C:\t1st-level data cache: 32 KBytes, 8-way set associative, 64 byte line size",
        "\t0x70:\tTrace cache: 12 K-\xCE\xBCop, 8-way set associative",
        "\t0x80:\t2nd-level cache: 512 KByte, 8-way set associative, 64-byte line size",
        "0x00000003[0]:\t00000000\t00000000\t00000000\t00000000",
    };
    for (std::size_t i = 0; i < descriptors.size(); ++i) EXPECT_EQ(lines[leaf2 + 1 + i], descriptors[i]);

    // Sub-leaf records of leaf 4 and 0xB are decoded with the sub-leaf-0 rows.
    const int leaf4_1 = find("0x00000004[1]:\t00000143\t00000000\t00000000\t00000000");
    ASSERT_GT(leaf4_1, 0);
    EXPECT_EQ(lines[leaf4_1 + 1], "\tEAX[ 4: 0]=Cache_Type:\t0x3\t(3)\t// Cache Type (0=Null, 1=Data, 2=Instruction, 3=Unified).");
    EXPECT_EQ(lines[leaf4_1 + 2], "\tEAX[ 7: 5]=Cache_Level:\t0x2\t(2)\t// Cache Level (Starts at 1).");
    const int leaf_b_1 = find("0x0000000B[1]:\t00000004\t00000008\t00000201\t00000000");
    ASSERT_GT(leaf_b_1, 0);
    // Five decoded rows lie between the two raw lines. Sub-leaf 2 ended the walk and has no
    // record, so leaf 0xC comes next.
    EXPECT_EQ(lines[leaf_b_1 + 6], "0x0000000C[0]:\t00000000\t00000000\t00000000\t00000000");

    // The brand is short enough to leave the third brand leaf all zero. Its text follows that last
    // leaf, with the leading blanks kept, and ends the report.
    const int brand = find("0x80000004[0]:\t00000000\t00000000\t00000000\t00000000");
    ASSERT_GT(brand, 0);
    EXPECT_EQ(lines[brand + 1], "\tBrand:\t  Fake(R) CPU @ 1.00GHz");
    EXPECT_EQ(brand + 2, static_cast<int>(lines.size()));
}

TEST(Report, SubleafRecordsOf0x8000001DUseTheSubleaf0Rows) {
    fake::Cpu& cpu = base_cpu({});
    cpu.set(0x80000000, {0x8000001D, 0, 0, 0}).set(0x8000001D, 0, {0x121, 0, 0, 0});
    // 0x163 has 3 in bits 4..0 and 3 in bits 7..5. EDX is 1, so bit 1, the last row, reads 0.
    cpu.set(0x8000001D, 1, {0x163, 0x03C0003F, 0x3FFF, 1});
    const auto lines = lines_of(report_of_refresh());
    std::size_t i = 0;
    while (i < lines.size() && lines[i].rfind("0x8000001D[1]:", 0) != 0) ++i;
    ASSERT_LT(i + 11, lines.size() + 1);
    EXPECT_EQ(lines[i + 1], "\tEAX[ 4: 0]=CacheType:\t0x3\t(3)\t// Cache Type (0=Null, 1=Data, 2=Instruction, 3=Unified).");
    EXPECT_EQ(lines[i + 11], "\tEDX[    1]=CacheInclusive:\t0x0\t(0)\t// Cache inclusive: the cache is inclusive of lower cache levels if 1.");
    // The raw line and its 11 rows end the report, because 0x8000001D is the largest leaf and its
    // sub-leaf 2 has type 0.
    EXPECT_EQ(i + 12, lines.size());
}

// Leaves 0 to 0xC and two sub-leaves of 0xD take records 0 to 14. Leaf 0xE is record 15, so the
// last one, 255, is leaf 0xE + 240 = 0xFE, and leaf 0xFF and the extended range find no room.
TEST(Report, AFullSnapshotDumpsItsCapacityAndStops) {
    fake::Cpu& cpu = base_cpu({});
    cpu.set(0, fake::vendor_leaf(0xFF, "GenuineIntel"));
    QUORIX q;
    q.Refresh();
    ASSERT_EQ(q.InfoCount(), InfoCapacity);
    CaptureStdout();
    const std::int32_t printed = DumpRecords(q);
    const auto lines = lines_of(GetCapturedStdout());
    EXPECT_EQ(printed, InfoCapacity);
    int raw = 0;
    // Raw lines start with 0x in the first column and decoded ones with a tab, so this counts
    // records.
    for (const auto& line : lines) raw += line.rfind("0x", 0) == 0 ? 1 : 0;
    EXPECT_EQ(raw, InfoCapacity);
    // Leaves 0..0xC, 0xD with sub-leaves 0 and 1, then one record per leaf.
    EXPECT_EQ(lines.back().rfind("0x000000FE[0]:", 0), 0u);
}

void append(void* context, const char* bytes, std::size_t size) {
    static_cast<std::string*>(context)->append(bytes, size);
}

// The processor's texts are byte strings and the report of this processor
// prints them unchanged; the report of a dump prints them escaped.
TEST(Report, TextsUnchangedOrEscaped) {
    fake::Cpu& cpu = base_cpu({});
    // Twelve bytes, as a vendor text has, with an escape character in the middle.
    cpu.set(0, fake::vendor_leaf(0xD, "Genu\x1B[1mntel"));
    fake::set_brand(cpu, " Fake\\CPU\r\n\x7F\xB5");
    QUORIX q;
    q.Refresh();
    CaptureStdout();
    PrintReport(q);
    const std::string live = GetCapturedStdout();
    std::string escaped;
    // The same snapshot printed a second time, so the two texts differ by the escaping alone.
    PrintReport(q, Sink{append, &escaped}, ProcessorTexts::Escaped);

    for (const char* line : {"QUORIX.Vendor:\tGenu\x1B[1mntel\n",
                             "QUORIX.BrandTrim:\tFake\\CPU\r\n\x7F\xB5\n",
                             "\tVendor:\tGenu\x1B[1mntel\n",
                             "\tBrand:\t Fake\\CPU\r\n\x7F\xB5\n"})
        EXPECT_NE(live.find(line), std::string::npos) << line;
    // Bytes outside printable ASCII become \x and two hex digits, and a backslash is doubled so
    // that it cannot be taken for the start of such an escape. The brand is printed twice, trimmed
    // and whole, which accounts for the two extra lines of the live report.
    for (const char* line : {"QUORIX.Vendor:\tGenu\\x1B[1mntel\n",
                             "QUORIX.BrandTrim:\tFake\\\\CPU\\x0D\\x0A\\x7F\\xB5\n",
                             "\tVendor:\tGenu\\x1B[1mntel\n",
                             "\tBrand:\t Fake\\\\CPU\\x0D\\x0A\\x7F\\xB5\n"})
        EXPECT_NE(escaped.find(line), std::string::npos) << line;
    // The brand's line feed splits two lines of the live report, and no
    // line of the escaped one.
    EXPECT_EQ(lines_of(live).size(), lines_of(escaped).size() + 2);
}

}  // namespace
