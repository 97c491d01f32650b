/*
 * Checks a 256-entry lookup from a cache descriptor byte to its description in three ways: sample
 * strings compared character by character, length limits together with the two-byte Greek mu, and
 * a split of the byte values into described and blank ones. The tests share only the constant
 * array and index it directly, so they can run in any order. Adding or removing a text also
 * changes the blank ranges and the totals of the last test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

#include "cache_descriptor_text.h"

using quorix::CacheDescriptorText;

namespace {

TEST(CacheDescriptorText, SampleTextsExactly) {
    // Spacing is part of the expected text and is uneven between entries: 0x06 has "8 KBytes" but
    // 0x09 has "32KBytes", and 0x5B has no blank after its comma. Tidying a string here makes the
    // comparison fail.
    const std::pair<int, const char*> cases[] = {
        {0x00, "Null descriptor, this byte contains no information"},
        {0x01, "Instruction TLB: 4 KByte pages, 4-way set associative, 32 entries"},
        {0x06, "1st-level instruction cache: 8 KBytes, 4-way set associative, 32 byte line size"},
        {0x09, "1st-level instruction cache: 32KBytes, 4-way set associative, 64 byte line size"},
        {0x0E, "1st-level data cache: 24 KBytes, 6-way set associative, 64 byte line size"},
        {0x22,
         "3rd-level cache: 512 KBytes, 4-way set associative, 64 byte line size, 2 lines per sector"},
        {0x40,
         "No 2nd-level cache or, if processor contains a valid 2nd-level cache, no 3rd-level cache"},
        {0x44, "2nd-level cache: 1 MByte, 4-way set associative, 32 byte line size"},
        {0x48, "2nd-level cache: 3MByte, 12-way set associative, 64 byte line size"},
        {0x49,
         "3rd-level cache: 4MB, 16-way set associative, 64-byte line size "
         "(Intel Xeon processor MP, Family 0FH, Model 06H); "
         "2nd-level cache: 4 MByte, 16-way set associative, 64 byte line size"},
        {0x4F, "Instruction TLB: 4 KByte pages, 32 entries"},
        {0x50, "Instruction TLB: 4 KByte and 2-MByte or 4-MByte pages, 64 entries"},
        {0x57, "Data TLB0: 4 KByte pages, 4-way associative, 16 entries"},
        {0x59, "Data TLB0: 2-MByte or 4 MByte pages, 4-way set associative, 32 entries"},
        {0x5A, "Data TLB: 4 KByte and 4 MByte pages, 64 entries"},
        {0x5B, "Data TLB: 4 KByte and 4 MByte pages,128 entries"},
        {0x5C, "Data TLB: 4 KByte and 4 MByte pages,256 entries"},
        {0x70, "Trace cache: 12 K-\xCE\xBC" "op, 8-way set associative"},
        {0x71, "Trace cache: 16 K-\xCE\xBC" "op, 8-way set associative"},
        {0x72, "Trace cache: 32 K-\xCE\xBC" "op, 8-way set associative"},
        {0x76, "Instruction TLB: 2M/4M pages, fully associative, 8 entries"},
        {0x78, "2nd-level cache: 1 MByte, 4-way set associative, 64byte line size"},
        {0x7D, "2nd-level cache: 2 MByte, 8-way set associative, 64byte line size"},
        {0x7F, "2nd-level cache: 512 KByte, 2-way set associative, 64-byte line size"},
        {0x80, "2nd-level cache: 512 KByte, 8-way set associative, 64-byte line size"},
        {0x87, "2nd-level cache: 1 MByte, 8-way set associative, 64 byte line size"},
        {0xB1, "Instruction TLB: 2M pages, 4-way, 8 entries or 4M pages, 4-way, 4 entries"},
        {0xB2, "Instruction TLB: 4KByte pages, 4-way set associative, 64 entries"},
        {0xB4, "Data TLB1: 4 KByte pages, 4-way associative, 256 entries"},
        {0xCA, "Shared 2nd-Level TLB: 4 KByte pages, 4-way associative, 512 entries"},
        {0xDC, "3rd-level cache: 1.5 MByte, 12-way set associative, 64 byte line size"},
        {0xEC, "3rd-level cache: 24MByte, 24-way set associative, 64 byte line size"},
        {0xF0, "64-Byte prefetching"},
        {0xF1, "128-Byte prefetching"},
        {0xFF,
         "CPUID leaf 2 does not report cache descriptor information, "
         "use CPUID leaf 4 to query cache parameters"},
    };
    // The key is an int, so a failure message prints it as a hexadecimal number; a char type would
    // be streamed as a character. EXPECT_STREQ compares the characters, not the two pointers.
    for (const auto& [byte, text] : cases)
        EXPECT_STREQ(CacheDescriptorText[byte], text) << std::hex << "byte 0x" << byte;
}

TEST(CacheDescriptorText, LongestTextAndMicroOps) {
    // Entry 0x49 describes two caches in one string and sets the maximum of 181 characters,
    // terminator not counted. The loop below holds the other entries to the same limit, so a
    // longer text needs both numbers changed.
    EXPECT_EQ(std::strlen(CacheDescriptorText[0x49]), 181u);
    for (int byte = 0; byte < 256; ++byte)
        EXPECT_LE(std::strlen(CacheDescriptorText[byte]), 181u) << byte;
    // The mu is stored as the UTF-8 pair CE BC and counts as two in strlen. In "Trace cache: 12
    // K-" the prefix fills indexes 0 to 17, the pair sits at 18 and 19, "op" at 20 and 21, and the
    // remaining 23 characters bring the size to 45.
    for (int byte : {0x70, 0x71, 0x72}) {
        const std::string text = CacheDescriptorText[byte];
        // The size is asserted first, so the fixed indexes below are known to lie inside the
        // string.
        ASSERT_EQ(text.size(), 45u) << byte;
        EXPECT_EQ(static_cast<unsigned char>(text[18]), 0xCEu) << byte;
        EXPECT_EQ(static_cast<unsigned char>(text[19]), 0xBCu) << byte;
        EXPECT_EQ(text.substr(16, 2), "K-") << byte;
        EXPECT_EQ(text.substr(20, 2), "op") << byte;
    }
}

// The bytes without a meaning, as ranges; together with the 96 texts they
// cover all 256 bytes.
TEST(CacheDescriptorText, EmptyBytes) {
    // Both ends of a range are inclusive, so a single byte is written twice, as in {0x07, 0x07},
    // and {0x0F, 0x20} stands for 18 bytes.
    const std::pair<int, int> empty[] = {
        {0x07, 0x07}, {0x0F, 0x20}, {0x24, 0x24}, {0x26, 0x28}, {0x2A, 0x2B}, {0x2D, 0x2F},
        {0x31, 0x3F}, {0x53, 0x54}, {0x5D, 0x5F}, {0x61, 0x65}, {0x69, 0x6F}, {0x73, 0x75},
        {0x77, 0x77}, {0x7E, 0x7E}, {0x81, 0x81}, {0x88, 0xAF}, {0xB5, 0xB9}, {0xBB, 0xBF},
        {0xC1, 0xC9}, {0xCB, 0xCF}, {0xD3, 0xD5}, {0xD9, 0xDB}, {0xDF, 0xE1}, {0xE5, 0xE9},
        {0xED, 0xEF}, {0xF2, 0xFE}};
    int empties = 0;
    // The inner loop header advances the byte and the running total together, so the total is the
    // summed length of the ranges and shows when one of them is mistyped.
    for (const auto& [low, high] : empty)
        for (int byte = low; byte <= high; ++byte, ++empties) {
            ASSERT_NE(CacheDescriptorText[byte], nullptr) << byte;
            EXPECT_STREQ(CacheDescriptorText[byte], "") << std::hex << "byte 0x" << byte;
        }
    EXPECT_EQ(empties, 160);

    int texts = 0;
    // Counting the non-blank entries over the whole array closes the gap left by the ranges: 160
    // blank plus 96 described is 256, so a text missing outside the ranges is noticed too. The
    // null check comes first because the next line reads the first character.
    for (const char* text : CacheDescriptorText) {
        ASSERT_NE(text, nullptr);
        if (text[0] != '\0') ++texts;
    }
    EXPECT_EQ(texts, 96);
}

}  // namespace
