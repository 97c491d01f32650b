/*
 * Guards the catalogue of CPUID fields, a constant array whose rows pair a field code with a name
 * and a description. Some tests recompute totals from the codes (widths, rows per leaf, registers
 * used), others pin chosen rows by name or index, and the rest check the wording. Row order
 * matters: the rows of a leaf and sub-leaf are expected to lie together, and many expectations use
 * absolute indexes. Inserting a row therefore shifts the later indexes and changes several totals
 * at once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "field_code.h"
#include "field_table.h"

using namespace quorix;

namespace {

// Linear search that returns a pointer into the table itself, or null when no row has the name.
// With duplicate names the first row wins. The callers assert on null before they read the code,
// so a renamed row gives a readable failure instead of a crash.
const FieldDescriptor* row_named(const char* name) {
    for (const FieldDescriptor& row : FieldTable)
        if (std::strcmp(row.name, name) == 0) return &row;
    return nullptr;
}

// The length test must come first: with a text shorter than the ending, the unsigned subtraction
// would wrap and compare would throw std::out_of_range.
bool ends_with(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(FieldTable, FirstAndLastRows) {
    // Checking both ends confirms that FieldCount matches the position of the final row as well as
    // the sort of codes found there.
    EXPECT_STREQ(FieldTable[0].name, "LFuncStd");
    EXPECT_EQ(FieldTable[0].code, 0x000003E0u);
    EXPECT_STREQ(FieldTable[FieldCount - 1].name, "NodesPerProcessor");
    EXPECT_EQ(FieldTable[FieldCount - 1].code, 0x81E00848u);
}

TEST(FieldTable, WidthsOccurAsCatalogued) {
    std::map<std::uint32_t, int> rows_of_width;
    // Indexing a missing width creates it with 0 before the increment. Comparing whole maps then
    // catches widths that should not occur as well as wrong counts; the expected counts add up to
    // 296 rows.
    for (const FieldDescriptor& row : FieldTable) ++rows_of_width[field_width(row.code)];
    const std::map<std::uint32_t, int> expected{{1, 178}, {8, 42}, {4, 24}, {32, 17}, {12, 12},
                                                {5, 5},   {16, 5}, {3, 4},  {10, 4},  {2, 2},
                                                {6, 1},   {7, 1},  {14, 1}};
    EXPECT_EQ(rows_of_width, expected);
}

TEST(FieldTable, WholeRegisterRowsByName) {
    std::vector<std::string> names;
    for (const FieldDescriptor& row : FieldTable)
        if (field_width(row.code) == 32) names.push_back(row.name);
    // Names appear in table order, and the vector comparison is sensitive to it. The 17 entries
    // agree with the count for width 32 in the test above.
    const std::vector<std::string> expected{
        "LFuncStd", "Cache_Sets", "Max07Subleaf", "PLATFORM_DCA_CAP", "X2APICID",
        "XFeatureSupportedMaskLo", "XFeatureEnabledSizeMax", "XFeatureSupportedSizeMax",
        "XFeatureSupportedMaskHi", "YmmSaveStateSize", "YmmSaveStateOffset", "LwpSaveStateSize",
        "LwpSaveStateOffset", "LFuncExt", "NASID", "CacheNumSets", "ExtendedApicId"};
    EXPECT_EQ(names, expected);
}

// Codes worked out by hand from the layout, and bits that are easy to mix up.
TEST(FieldTable, CodesOfNamedRows) {
    // Literals and codes built by the helper are mixed on purpose of independence from the
    // helper's arithmetic. Example: 0x0010002C is leaf 1, sub-leaf 0, EAX, with 0x2C holding width
    // minus one = 1 and lowest bit 12, so the field is bits 13:12. Near neighbours are paired: TM2
    // is bit 8 and SSSE3 bit 9 of one register, and FMA and FMA4 sit in different leaves.
    const std::pair<const char*, FieldCode> cases[] = {
        {"LFuncStd", 0x000003E0u},          {"Stepping", 0x00100060u},
        {"ProcessorType", 0x0010002Cu},     {"SSE4A", 0x80100806u},
        {"XSAVEOPT", 0x00D01000u},          {"LwpSaveStateSize", 0x00D3E3E0u},
        {"NodesPerProcessor", 0x81E00848u}, {"BaseFamily", 0x00100068u},
        {"Cache_Type", 0x00400080u},        {"Cache_Level", 0x00400045u},
        {"TM2", field_bit(0x1, 0, ECX, 8)}, {"SSSE3", field_bit(0x1, 0, ECX, 9)},
        {"FMA", field_bit(0x1, 0, ECX, 12)}, {"FMA4", field_bit(0x80000001, 0, ECX, 16)},
        {"LFuncExt", code::LFuncExt},       {"AVX2", code::AVX2},
    };
    for (const auto& [name, code] : cases) {
        const FieldDescriptor* row = row_named(name);
        ASSERT_NE(row, nullptr) << name;
        EXPECT_EQ(row->code, code) << name;
    }
}

// The MMX and SSE levels test leaf-1 bits directly; they are the bits of
// the rows of the same names.
TEST(FieldTable, LevelBitsAreTheCataloguedFlags) {
    // Listed in ladder order, because the loop index selects both the name here and the step in
    // SseLadder.
    const char* sse_rows[6] = {"SSE", "SSE2", "SSE3", "SSSE3", "SSE41", "SSE42"};
    for (int level = 0; level < 6; ++level) {
        const FieldDescriptor* row = row_named(sse_rows[level]);
        ASSERT_NE(row, nullptr) << sse_rows[level];
        const leaf1::LevelBit& bit = leaf1::SseLadder[level];
        // The bit position is taken from the row itself, so this check covers only leaf, sub-leaf,
        // register and a width of one. The next check ties the position to the ladder's mask; for
        // SSSE3, position 9 must give 0x200. Only both together prove that the two sources agree.
        EXPECT_EQ(row->code, field_bit(0x1, 0, bit.reg, field_low_bit(row->code)))
            << sse_rows[level];
        EXPECT_EQ(1u << field_low_bit(row->code), bit.mask) << sse_rows[level];
    }
    const FieldDescriptor* mmx = row_named("MMX");
    ASSERT_NE(mmx, nullptr);
    EXPECT_EQ(mmx->code, field_bit(0x1, 0, EDX, 23));
    EXPECT_EQ(1u << field_low_bit(mmx->code), leaf1::MMX_EDX);
}

// Every (leaf, sub-leaf) that has rows, with its count; all others have none.
TEST(FieldTable, RowsPerLeafAndSubleaf) {
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> rows_of;
    int standard = 0, extended = 0;
    for (const FieldDescriptor& row : FieldTable) {
        ++rows_of[{field_leaf(row.code), field_subleaf(row.code)}];
        // The conditional yields one of the two int variables itself, not a copy, so the increment
        // lands in the chosen counter. Leaves from 0x80000000 upward count as extended.
        ++(field_leaf(row.code) < 0x80000000u ? standard : extended);
    }
    // Leaf 0xD is the only one with rows beyond sub-leaf 0: it has them for 0, 1, 2 and 62. A row
    // with a mistyped leaf or sub-leaf either adds a key or alters a count, and both break the
    // comparison.
    const std::map<std::pair<std::uint32_t, std::uint32_t>, int> expected{
        {{0x0, 0}, 1},         {{0x1, 0}, 68},        {{0x4, 0}, 13},        {{0x5, 0}, 9},
        {{0x6, 0}, 10},        {{0x7, 0}, 14},        {{0x9, 0}, 1},         {{0xA, 0}, 13},
        {{0xB, 0}, 5},         {{0xD, 0}, 4},         {{0xD, 1}, 1},         {{0xD, 2}, 2},
        {{0xD, 62}, 2},        {{0x80000000, 0}, 1},  {{0x80000001, 0}, 30}, {{0x80000005, 0}, 16},
        {{0x80000006, 0}, 16}, {{0x80000007, 0}, 10}, {{0x80000008, 0}, 5},  {{0x8000000A, 0}, 12},
        {{0x80000019, 0}, 8},  {{0x8000001A, 0}, 2},  {{0x8000001B, 0}, 8},  {{0x8000001C, 0}, 29},
        {{0x8000001D, 0}, 11}, {{0x8000001E, 0}, 5}};
    EXPECT_EQ(rows_of, expected);
    // The two totals, 143 and 153, also give the index where the extended rows begin: row 143 is
    // LFuncExt.
    EXPECT_EQ(standard, 143);
    EXPECT_EQ(extended, 153);
}

// Selection as the decoder walks: every row whose code belongs to the key.
std::vector<int> rows_selected(std::uint32_t leaf, std::uint32_t subleaf) {
    std::vector<int> rows;
    for (int i = 0; i < FieldCount; ++i)
        if (field_belongs(FieldTable[i].code, leaf, subleaf)) rows.push_back(i);
    return rows;
}

TEST(FieldTable, SelectingALeafYieldsOneContiguousRun) {
    EXPECT_EQ(rows_selected(0x0, 0), std::vector<int>{0});
    const std::vector<int> leaf1 = rows_selected(0x1, 0);
    ASSERT_EQ(leaf1.size(), 68u);
    // Indexes are distinct and ascending, so 68 of them running from 1 to 68 leave no room for a
    // gap. The size, first and last index are enough to prove a contiguous run.
    EXPECT_EQ(leaf1.front(), 1);
    EXPECT_EQ(leaf1.back(), 68);
    EXPECT_STREQ(FieldTable[1].name, "Stepping");
    EXPECT_STREQ(FieldTable[68].name, "PBE");
    EXPECT_EQ(rows_selected(0xD, 1), std::vector<int>{138});
    EXPECT_STREQ(FieldTable[138].name, "XSAVEOPT");
    // These leaves lie between or beside leaves that have rows, so a code that is off by one leaf
    // would turn up here.
    for (std::uint32_t leaf : {0x2u, 0x3u, 0x8u, 0xCu, 0x80000002u, 0x80000003u, 0x80000004u,
                               0x80000009u, 0x8000000Bu, 0x80000018u})
        EXPECT_TRUE(rows_selected(leaf, 0).empty()) << std::hex << leaf;
    // Other sub-leaves of leaves that take them select nothing.
    for (std::uint32_t leaf : {0x4u, 0x7u, 0xBu, 0x8000001Du})
        for (std::uint32_t subleaf : {1u, 2u, 62u, 255u})
            EXPECT_TRUE(rows_selected(leaf, subleaf).empty()) << std::hex << leaf << "/" << subleaf;
    // Probes next to the used sub-leaves 2 and 62, and 255 as the largest the key can hold; 256
    // would wrap to sub-leaf 0 and select rows.
    for (std::uint32_t subleaf : {3u, 61u, 63u, 255u})
        EXPECT_TRUE(rows_selected(0xD, subleaf).empty()) << subleaf;
}

TEST(FieldTable, RegistersCoveredPerLeaf) {
    // Builds a four-bit set in which bit n stands for register number n, merging all sub-leaves of
    // the leaf. For 0x80000001 the result is 0b1110: EBX, ECX and EDX, but not EAX.
    auto registers_of = [](std::uint32_t leaf) {
        unsigned mask = 0;
        for (const FieldDescriptor& row : FieldTable)
            if (field_leaf(row.code) == leaf) mask |= 1u << field_register(row.code);
        return mask;
    };
    constexpr unsigned A = 1u << EAX, B = 1u << EBX, C = 1u << ECX, D = 1u << EDX;
    EXPECT_EQ(registers_of(0x0), A);  // the vendor registers have no rows
    EXPECT_EQ(registers_of(0x80000007), D);
    EXPECT_EQ(registers_of(0x8000001A), A);
    EXPECT_EQ(registers_of(0x8000001B), A);
    EXPECT_EQ(registers_of(0x80000001), B | C | D);
    EXPECT_EQ(registers_of(0x6), A | B | C);
    EXPECT_EQ(registers_of(0x8000001C), A | B | C | D);
}

// The expected wording for one table row. The row is an absolute index, so the entry checks the
// position as well as the text.
struct QuotedDescription {
    int row;
    const char* name;
    const char* description;
};

// Capitals, blanks and punctuation are compared as they stand, including "64-bit long
// mode.(x86-64)" and the missing full stop in row 186. A correction to a description in the table
// has to be repeated here.
TEST(FieldTable, QuotedDescriptionsExactly) {
    const QuotedDescription quoted[] = {
        {0, "LFuncStd", "largest standard function."},
        {1, "Stepping", "processor stepping."},
        {2, "BaseModel", "base processor model."},
        {3, "BaseFamily", "base processor family."},
        {4, "ProcessorType", "processor type."},
        {5, "ExtModel", "processor extended model."},
        {6, "ExtFamily", "processor extended family."},
        {8, "CLFlush", "CLFLUSH line size. (*8)"},
        {9, "MaxApicId",
         "Maximum number of addressable IDs for logical processors in this physical package."},
        {10, "ApicId", "Initial local APIC physical ID(8-bit)."},
        {19, "TM2", "Thermal Monitor 2."},
        {20, "SSSE3", "Supplemental Streaming SIMD Extensions 3 (SSSE3)."},
        {35, "XSAVE", "XSAVE (and related) instructions are supported by hardware."},
        {36, "OSXSAVE", "XSAVE (and related) instructions are enabled."},
        {49, "APIC", "APIC(Advanced Programmable Interrupt Controller) On-Chip."},
        {60, "ACPI", "Thermal Monitor and Software Controlled Clock Facilities."},
        {66, "HTT", "Max APIC IDs reserved field is Valid."},
        {69, "Cache_Type", "Cache Type (0=Null, 1=Data, 2=Instruction, 3=Unified)."},
        {70, "Cache_Level", "Cache Level (Starts at 1)."},
        {71, "CACHE_SI", "Self Initializing cache level."},
        {72, "CACHE_FA", "Fully Associative cache."},
        {73, "MaxApicIdShare",
         "Maximum number of addressable IDs for logical processors sharing this cache (plus 1 encoding)."},
        {74, "MaxApicIdCore",
         "Maximum number of addressable IDs for processor cores in the physical package (plus 1 encoding)."},
        {75, "Cache_LineSize", "System Coherency Line Size (plus 1 encoding)."},
        {76, "Cache_Partitions", "Physical Line partitions (plus 1 encoding)."},
        {77, "Cache_Ways", "Ways of Associativity (plus 1 encoding)."},
        {78, "Cache_Sets", "Number of Sets (plus 1 encoding)."},
        {101, "Max07Subleaf", "Reports the maximum supported leaf 7 sub-leaf."},
        {103, "TSC_ADJUST", "IA32_TSC_ADJUST MSR is supported if 1."},
        {115, "PLATFORM_DCA_CAP", "Value of PLATFORM_DCA_CAP MSR Bits [31:0] (Offset 1F8h)."},
        {120, "APM_CC", "Core cycle event not available if 1."},
        {121, "APM_IR", "Instruction retired event not available if 1."},
        {122, "APM_RC", "Reference cycles event not available if 1."},
        {123, "APM_LLCR", "Last-level cache reference event not available if 1."},
        {124, "APM_LLCM", "Last-level cache misses event not available if 1."},
        {125, "APM_BIR", "Branch instruction retired event not available if 1."},
        {126, "APM_BMR", "Branch mispredict retired event not available if 1."},
        {129, "Topology_Bits",
         "Number of bits to shift right on x2APIC ID to get a unique topology ID of the next level type."},
        {130, "Topology_Number", "Number of factory-configured logical processors at this level."},
        {131, "Topology_Level", "Level number. Same value in ECX input."},
        {132, "Topology_Type", "Level Type (0=Invalid, 1=Thread, 2=Core)."},
        {133, "X2APICID", "x2APIC ID."},
        {134, "XFeatureSupportedMaskLo",
         "The lower 32 bits of XCR0(XFEATURE_ENABLED_MASK register)."},
        {135, "XFeatureEnabledSizeMax",
         "Size in bytes of XSAVE/XRSTOR area for the currently enabled features in XCR0."},
        {136, "XFeatureSupportedSizeMax",
         "Size in bytes of XSAVE/XRSTOR area for all features that the core supports."},
        {137, "XFeatureSupportedMaskHi",
         "The upper 32 bits of XCR0(XFEATURE_ENABLED_MASK register)."},
        {138, "XSAVEOPT", "XSAVEOPT is available."},
        {139, "YmmSaveStateSize", "YMM save state byte size."},
        {140, "YmmSaveStateOffset", "YMM save state byte offset."},
        {141, "LwpSaveStateSize", "LWP save state byte size."},
        {142, "LwpSaveStateOffset", "LWP save state byte offset."},
        {143, "LFuncExt", "Largest extended function."},
        {145, "PkgType", "Package type (Family[7:0] >= 10h)."},
        {150, "AltMovCr8", "LOCK MOV CR0 means MOV CR8."},
        {171, "LM", "64-bit long mode.(x86-64)"},
        {185, "L1DcSize", "L1 data cache size in KB."},
        {186, "L1IcLineSize", "L1 instruction cache line size in bytes"},
        {189, "L1IcSize", "L1 instruction cache size KB."},
        {201, "L2Size", "L2 cache size in KB."},
        {205, "L3Size", "L3 cache size."},
        {210, "HTC", "TM: Hardware thermal control (HTC)."},
        {219, "NC", "number of physical cores - 1."},
        {220, "ApicIdCoreIdSize",
         "APIC ID size. The number of bits in the initial APIC20[ApicId] value that indicate core ID within a processor."},
        {251, "LwpAvail", "LWP available."},
        {267, "LwpMinBufferSize",
         "event ring buffer size. Minimum size of the LWP event ring buffer, in units of 32 event records."},
        {272, "D_LwpAvail", "lightweight profiling supported."},
        {280, "CacheType", "Cache Type (0=Null, 1=Data, 2=Instruction, 3=Unified)."},
        {281, "CacheLevel", "Cache Level (Starts at 1)."},
        {282, "SelfInitialization", "Self Initializing cache level."},
        {283, "FullyAssociative", "Fully Associative cache."},
        {284, "NumSharingCache",
         "Number of cores sharing cache. The number of cores sharing this cache is NumSharingCache+1."},
        {285, "CacheLineSize", "Cache line size in bytes (plus 1 encoding)."},
        {286, "CachePhysPartitions", "Cache physical line partitions (plus 1 encoding)."},
        {287, "CacheNumWays", "Cache number of ways (plus 1 encoding)."},
        {288, "CacheNumSets", "Cache number of sets (plus 1 encoding)."},
        {293, "CoresPerComputeUnit",
         "cores per compute unit. The number of cores per compute unit is CoresPerComputeUnit+1."},
    };
    // Keeps the list from shrinking unnoticed; a deleted entry would otherwise just mean one check
    // fewer. Adding an entry requires raising the number.
    EXPECT_EQ(sizeof quoted / sizeof quoted[0], 76u);
    for (const QuotedDescription& q : quoted) {
        // Name and description are compared separately, so a shifted table fails on both while a
        // reworded text fails only on the second.
        EXPECT_STREQ(FieldTable[q.row].name, q.name) << "row " << q.row;
        EXPECT_STREQ(FieldTable[q.row].description, q.description) << "row " << q.row;
    }
}

TEST(FieldTable, DescriptionEndings) {
    for (int i = 0; i < FieldCount; ++i) {
        const std::string text = FieldTable[i].description;
        // Row 8 ends in "(*8)", row 171 in "(x86-64)" and row 186 in "bytes"; these are the only
        // ones allowed to lack a final full stop.
        const bool unpunctuated = i == 8 || i == 171 || i == 186;
        // Inequality of two bools acts as an exclusive or: an ordinary row must end in a full
        // stop, and the three exceptions must not. An exception that gains one fails too, and so
        // does an empty description in an ordinary row.
        EXPECT_NE(ends_with(text, "."), unpunctuated) << "row " << i << ": " << text;
        // Taking the character as unsigned keeps bytes from 0x80 up above the limit on platforms
        // where char is signed. The range runs from the blank to the tilde, so tabs, line breaks
        // and UTF-8 sequences are rejected.
        EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](unsigned char c) {
            return c >= 0x20 && c < 0x7F;
        })) << "row " << i << ": printable ASCII only";
        const std::uint32_t leaf = field_leaf(FieldTable[i].code);
        const std::uint32_t reg = field_register(FieldTable[i].code);
        // In this leaf the register decides the wording: EAX rows end in " available." and EDX
        // rows in " supported.". The leading blank requires a separate final word. Rows from its
        // other registers only have to meet the general rules above.
        if (leaf == 0x8000001Cu && reg == EAX) {
            EXPECT_TRUE(ends_with(text, " available.")) << "row " << i << ": " << text;
        } else if (leaf == 0x8000001Cu && reg == EDX) {
            EXPECT_TRUE(ends_with(text, " supported.")) << "row " << i << ": " << text;
        }
    }
}

}  // namespace
