// Texts of the leaf-2 descriptor bytes. Each text stands once beside its
// byte; the 256-entry table is spread from these pairs at build time, with
// the empty text for every byte that has no meaning.
#include "cache_descriptor_text.h"

namespace quorix {
namespace {

// Turns a list of byte and text pairs into an array that any byte value can index, with all the
// work done at build time. The pair list is checked for its count, its order and empty texts, then
// spread() lays it over 256 slots that start out as empty texts. Macros list those slots out into
// CacheDescriptorText, and a last check compares the two entry by entry. Changing a text means
// editing its pair; adding or removing a byte also means changing the asserted count.
struct DescriptorPair {
    // Used directly as an index by spread(). An unsigned char holds 0 to 255, so it cannot leave
    // the 256 slots, and a larger constant in a row would be a narrowing conversion that braces do
    // not allow.
    unsigned char byte;
    // Points at a string literal, which lives for the whole run, so only the pointer is copied
    // from here to the final array.
    const char* text;
};

// The trace cache sizes are counted in micro-ops, written "K-\xCE\xBC" "op": the
// Greek small letter mu in UTF-8, kept as bytes and printed unchanged.
constexpr DescriptorPair DescriptorTexts[] = {
    {0x00, "Null descriptor, this byte contains no information"},
    {0x01, "Instruction TLB: 4 KByte pages, 4-way set associative, 32 entries"},
    {0x02, "Instruction TLB: 4 MByte pages, fully associative, 2 entries"},
    {0x03, "Data TLB: 4 KByte pages, 4-way set associative, 64 entries"},
    {0x04, "Data TLB: 4 MByte pages, 4-way set associative, 8 entries"},
    {0x05, "Data TLB1: 4 MByte pages, 4-way set associative, 32 entries"},
    {0x06, "1st-level instruction cache: 8 KBytes, 4-way set associative, 32 byte line size"},
    {0x08, "1st-level instruction cache: 16 KBytes, 4-way set associative, 32 byte line size"},
    {0x09, "1st-level instruction cache: 32KBytes, 4-way set associative, 64 byte line size"},
    {0x0A, "1st-level data cache: 8 KBytes, 2-way set associative, 32 byte line size"},
    {0x0B, "Instruction TLB: 4 MByte pages, 4-way set associative, 4 entries"},
    {0x0C, "1st-level data cache: 16 KBytes, 4-way set associative, 32 byte line size"},
    {0x0D, "1st-level data cache: 16 KBytes, 4-way set associative, 64 byte line size"},
    {0x0E, "1st-level data cache: 24 KBytes, 6-way set associative, 64 byte line size"},
    {0x21, "2nd-level cache: 256 KBytes, 8-way set associative, 64 byte line size"},
    {0x22,
     "3rd-level cache: 512 KBytes, 4-way set associative, 64 byte line size, 2 lines per sector"},
    {0x23,
     "3rd-level cache: 1 MBytes, 8-way set associative, 64 byte line size, 2 lines per sector"},
    {0x25,
     "3rd-level cache: 2 MBytes, 8-way set associative, 64 byte line size, 2 lines per sector"},
    {0x29,
     "3rd-level cache: 4 MBytes, 8-way set associative, 64 byte line size, 2 lines per sector"},
    {0x2C, "1st-level data cache: 32 KBytes, 8-way set associative, 64 byte line size"},
    {0x30, "1st-level instruction cache: 32 KBytes, 8-way set associative, 64 byte line size"},
    {0x40,
     "No 2nd-level cache or, if processor contains a valid 2nd-level cache, no 3rd-level cache"},
    {0x41, "2nd-level cache: 128 KBytes, 4-way set associative, 32 byte line size"},
    {0x42, "2nd-level cache: 256 KBytes, 4-way set associative, 32 byte line size"},
    {0x43, "2nd-level cache: 512 KBytes, 4-way set associative, 32 byte line size"},
    {0x44, "2nd-level cache: 1 MByte, 4-way set associative, 32 byte line size"},
    {0x45, "2nd-level cache: 2 MByte, 4-way set associative, 32 byte line size"},
    {0x46, "3rd-level cache: 4 MByte, 4-way set associative, 64 byte line size"},
    {0x47, "3rd-level cache: 8 MByte, 8-way set associative, 64 byte line size"},
    {0x48, "2nd-level cache: 3MByte, 12-way set associative, 64 byte line size"},
    {0x49,
     "3rd-level cache: 4MB, 16-way set associative, 64-byte line size "
     "(Intel Xeon processor MP, Family 0FH, Model 06H); "
     "2nd-level cache: 4 MByte, 16-way set associative, 64 byte line size"},
    {0x4A, "3rd-level cache: 6MByte, 12-way set associative, 64 byte line size"},
    {0x4B, "3rd-level cache: 8MByte, 16-way set associative, 64 byte line size"},
    {0x4C, "3rd-level cache: 12MByte, 12-way set associative, 64 byte line size"},
    {0x4D, "3rd-level cache: 16MByte, 16-way set associative, 64 byte line size"},
    {0x4E, "2nd-level cache: 6MByte, 24-way set associative, 64 byte line size"},
    {0x4F, "Instruction TLB: 4 KByte pages, 32 entries"},
    {0x50, "Instruction TLB: 4 KByte and 2-MByte or 4-MByte pages, 64 entries"},
    {0x51, "Instruction TLB: 4 KByte and 2-MByte or 4-MByte pages, 128 entries"},
    {0x52, "Instruction TLB: 4 KByte and 2-MByte or 4-MByte pages, 256 entries"},
    {0x55, "Instruction TLB: 2-MByte or 4-MByte pages, fully associative, 7 entries"},
    {0x56, "Data TLB0: 4 MByte pages, 4-way set associative, 16 entries"},
    {0x57, "Data TLB0: 4 KByte pages, 4-way associative, 16 entries"},
    {0x58, "Data TLB0: 4 KByte pages, fully associative, 16 entries"},
    {0x59, "Data TLB0: 2-MByte or 4 MByte pages, 4-way set associative, 32 entries"},
    {0x5A, "Data TLB: 4 KByte and 4 MByte pages, 64 entries"},
    {0x5B, "Data TLB: 4 KByte and 4 MByte pages,128 entries"},
    {0x5C, "Data TLB: 4 KByte and 4 MByte pages,256 entries"},
    {0x60, "1st-level data cache: 16 KByte, 8-way set associative, 64 byte line size"},
    {0x66, "1st-level data cache: 8 KByte, 4-way set associative, 64 byte line size"},
    {0x67, "1st-level data cache: 16 KByte, 4-way set associative, 64 byte line size"},
    {0x68, "1st-level data cache: 32 KByte, 4-way set associative, 64 byte line size"},
    {0x70, "Trace cache: 12 K-\xCE\xBC" "op, 8-way set associative"},
    {0x71, "Trace cache: 16 K-\xCE\xBC" "op, 8-way set associative"},
    {0x72, "Trace cache: 32 K-\xCE\xBC" "op, 8-way set associative"},
    {0x76, "Instruction TLB: 2M/4M pages, fully associative, 8 entries"},
    {0x78, "2nd-level cache: 1 MByte, 4-way set associative, 64byte line size"},
    {0x79,
     "2nd-level cache: 128 KByte, 8-way set associative, 64 byte line size, 2 lines per sector"},
    {0x7A,
     "2nd-level cache: 256 KByte, 8-way set associative, 64 byte line size, 2 lines per sector"},
    {0x7B,
     "2nd-level cache: 512 KByte, 8-way set associative, 64 byte line size, 2 lines per sector"},
    {0x7C,
     "2nd-level cache: 1 MByte, 8-way set associative, 64 byte line size, 2 lines per sector"},
    {0x7D, "2nd-level cache: 2 MByte, 8-way set associative, 64byte line size"},
    {0x7F, "2nd-level cache: 512 KByte, 2-way set associative, 64-byte line size"},
    {0x80, "2nd-level cache: 512 KByte, 8-way set associative, 64-byte line size"},
    {0x82, "2nd-level cache: 256 KByte, 8-way set associative, 32 byte line size"},
    {0x83, "2nd-level cache: 512 KByte, 8-way set associative, 32 byte line size"},
    {0x84, "2nd-level cache: 1 MByte, 8-way set associative, 32 byte line size"},
    {0x85, "2nd-level cache: 2 MByte, 8-way set associative, 32 byte line size"},
    {0x86, "2nd-level cache: 512 KByte, 4-way set associative, 64 byte line size"},
    {0x87, "2nd-level cache: 1 MByte, 8-way set associative, 64 byte line size"},
    {0xB0, "Instruction TLB: 4 KByte pages, 4-way set associative, 128 entries"},
    {0xB1, "Instruction TLB: 2M pages, 4-way, 8 entries or 4M pages, 4-way, 4 entries"},
    {0xB2, "Instruction TLB: 4KByte pages, 4-way set associative, 64 entries"},
    {0xB3, "Data TLB: 4 KByte pages, 4-way set associative, 128 entries"},
    {0xB4, "Data TLB1: 4 KByte pages, 4-way associative, 256 entries"},
    {0xBA, "Data TLB1: 4 KByte pages, 4-way associative, 64 entries"},
    {0xC0, "Data TLB: 4 KByte and 4 MByte pages, 4-way associative, 8 entries"},
    {0xCA, "Shared 2nd-Level TLB: 4 KByte pages, 4-way associative, 512 entries"},
    {0xD0, "3rd-level cache: 512 KByte, 4-way set associative, 64 byte line size"},
    {0xD1, "3rd-level cache: 1 MByte, 4-way set associative, 64 byte line size"},
    {0xD2, "3rd-level cache: 2 MByte, 4-way set associative, 64 byte line size"},
    {0xD6, "3rd-level cache: 1 MByte, 8-way set associative, 64 byte line size"},
    {0xD7, "3rd-level cache: 2 MByte, 8-way set associative, 64 byte line size"},
    {0xD8, "3rd-level cache: 4 MByte, 8-way set associative, 64 byte line size"},
    {0xDC, "3rd-level cache: 1.5 MByte, 12-way set associative, 64 byte line size"},
    {0xDD, "3rd-level cache: 3 MByte, 12-way set associative, 64 byte line size"},
    {0xDE, "3rd-level cache: 6 MByte, 12-way set associative, 64 byte line size"},
    {0xE2, "3rd-level cache: 2 MByte, 16-way set associative, 64 byte line size"},
    {0xE3, "3rd-level cache: 4 MByte, 16-way set associative, 64 byte line size"},
    {0xE4, "3rd-level cache: 8 MByte, 16-way set associative, 64 byte line size"},
    {0xEA, "3rd-level cache: 12MByte, 24-way set associative, 64 byte line size"},
    {0xEB, "3rd-level cache: 18MByte, 24-way set associative, 64 byte line size"},
    {0xEC, "3rd-level cache: 24MByte, 24-way set associative, 64 byte line size"},
    {0xF0, "64-Byte prefetching"},
    {0xF1, "128-Byte prefetching"},
    {0xFF,
     "CPUID leaf 2 does not report cache descriptor information, "
     "use CPUID leaf 4 to query cache parameters"},
};

// Taken from the array itself, so the loops below follow the list when rows come or go.
constexpr int PairCount = sizeof DescriptorTexts / sizeof DescriptorTexts[0];
// Pins the size of the list: a row lost or doubled while editing stops the build, and a deliberate
// addition has to raise this number too.
static_assert(PairCount == 96, "96 descriptor bytes have a text");

// Checks the list before it is spread, because spread() itself would accept a repeated byte or an
// empty text without any sign of it.
constexpr bool pairs_ascending_and_named() {
    for (int i = 0; i < PairCount; ++i) {
        // An empty text is how the finished table marks a byte without a meaning, so a listed pair
        // with one could not be told from a byte that is not listed.
        if (DescriptorTexts[i].text[0] == '\0') return false;
        // Strictly ascending order also rules out repeats: 0x06 followed by 0x08 passes, a second
        // 0x08 after it fails. With a repeat, the later text would silently replace the earlier
        // one in spread(). The test on i keeps the first row from looking at index -1.
        if (i > 0 && DescriptorTexts[i - 1].byte >= DescriptorTexts[i].byte) return false;
    }
    return true;
}
static_assert(pairs_ascending_and_named(), "bytes ascend without repeats, each with a text");

// Wraps the array because a function cannot return a plain array but can return a struct that
// holds one.
struct SpreadTexts {
    const char* text[256];
};

// Builds the whole table in a local object and returns it by value. The braces after the local
// give every slot a value from the start, which constant evaluation before C++20 requires.
constexpr SpreadTexts spread() {
    SpreadTexts spread{};
    // Must come before the pairs are laid in, or it would wipe them out. Taking each slot by
    // reference makes the assignment reach the array rather than a copy.
    for (const char*& text : spread.text) text = "";
    // Only listed bytes are overwritten: slot 0x08 receives its cache text, while 0x07, which has
    // no pair, keeps the empty text.
    for (const DescriptorPair& pair : DescriptorTexts) spread.text[pair.byte] = pair.text;
    return spread;
}

// Being constexpr, this forces spread() to run in the compiler, so the table needs no start-up
// code and the static_assert further down can read it.
constexpr SpreadTexts Spread = spread();

}  // namespace

// The header fixes a plain array, so it is listed out from the spread texts.
#define QUORIX_TEXTS4(b) \
    Spread.text[(b)], Spread.text[(b) + 1], Spread.text[(b) + 2], Spread.text[(b) + 3]
// Four groups of four, at offsets 0, 4, 8 and 12: for 16 it lists slots 16 to 31. The parentheses
// around b matter because the argument passed on is itself a sum.
#define QUORIX_TEXTS16(b) \
    QUORIX_TEXTS4(b), QUORIX_TEXTS4((b) + 4), QUORIX_TEXTS4((b) + 8), QUORIX_TEXTS4((b) + 12)
// Four groups of sixteen: for 192 the last group starts at 240, its last four at 252, and the list
// ends at slot 255.
#define QUORIX_TEXTS64(b) \
    QUORIX_TEXTS16(b), QUORIX_TEXTS16((b) + 16), QUORIX_TEXTS16((b) + 32), QUORIX_TEXTS16((b) + 48)

// The header's extern declaration gives this array external linkage; without it, a constexpr array
// at namespace scope would be private to this source. The four starts 0, 64, 128 and 192 fill
// exactly 256 entries.
constexpr const char* CacheDescriptorText[256] = {
    QUORIX_TEXTS64(0), QUORIX_TEXTS64(64), QUORIX_TEXTS64(128), QUORIX_TEXTS64(192)};

#undef QUORIX_TEXTS64
#undef QUORIX_TEXTS16
#undef QUORIX_TEXTS4

namespace {

// Guards the macro offsets. It compares pointers, not characters, which works because each entry
// is a copy of the pointer in its slot. If the macros exchanged slots 0x02 and 0x03, for instance,
// both entries would differ and the build would stop.
constexpr bool listed_as_spread() {
    for (int b = 0; b < 256; ++b)
        if (CacheDescriptorText[b] != Spread.text[b]) return false;
    return true;
}
static_assert(listed_as_spread(), "every byte has its own text");

}  // namespace
}  // namespace quorix
