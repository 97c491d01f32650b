// The direct functions on a processor that answers anything: every call
// asks the processor afresh and must use what it answered, and nothing else.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "field_table.h"
#include "fuzz_check.h"
#include "fuzz_processor.h"
#include "isa_sets.h"
#include "quorix_direct.h"

namespace {

using quorix::EAX;
using quorix::EBX;
using quorix::ECX;
using quorix::EDX;

// Codes taken from the input as well as the catalogue's, so that any field
// of any leaf is asked for.
constexpr int InputCodes = 16;

int executions() { return fuzz::log().count; }
const quorix::InfoRecord& latest() { return fuzz::execution(executions() - 1); }

bool asked(int n, std::uint32_t leaf, std::uint32_t subleaf) {
    return fuzz::execution(n).leaf == leaf && fuzz::execution(n).subleaf == subleaf;
}

void check_field(std::uint32_t code) {
    const int before = executions();
    const std::uint32_t value = query_field(code);
    FUZZ_CHECK(executions() == before + 1);
    FUZZ_CHECK(asked(before, quorix::field_leaf(code), quorix::field_subleaf(code)));
    FUZZ_CHECK(value == quorix::extract_field(&latest().regs, code));
    FUZZ_CHECK(value <= quorix::field_mask(code));
}

void check_vendor() {
    char buf[13];
    const int before = executions();
    FUZZ_CHECK(query_vendor(buf) == 12);
    FUZZ_CHECK(executions() == before + 1 && asked(before, 0, 0));
    const quorix::RegSet& regs = latest().regs;
    const std::uint32_t words[3] = {regs[EBX], regs[EDX], regs[ECX]};
    char expected[12];
    quorix::registers_to_text(expected, words, 3);
    FUZZ_CHECK(std::memcmp(buf, expected, 12) == 0 && buf[12] == '\0');
    FUZZ_CHECK(query_vendor(nullptr) == 0 && executions() == before + 1);
}

void check_brand() {
    constexpr char Untouched = 0x5A;
    char buf[49];
    std::memset(buf, Untouched, sizeof buf);
    const int before = executions();
    const std::int32_t written = query_brand(buf);
    FUZZ_CHECK(asked(before, 0x80000000u, 0));
    if (fuzz::execution(before).regs[EAX] < 0x80000004u) {
        FUZZ_CHECK(written == 0 && executions() == before + 1);
        for (char c : buf) FUZZ_CHECK(c == Untouched);
    } else {
        FUZZ_CHECK(written == 48 && executions() == before + 4 && buf[48] == '\0');
        for (std::uint32_t i = 0; i < 3; ++i) {
            FUZZ_CHECK(asked(before + 1 + static_cast<int>(i), 0x80000002u + i, 0));
            char expected[16];
            quorix::registers_to_text(expected, fuzz::execution(before + 1 + static_cast<int>(i)).regs.data(), 4);
            FUZZ_CHECK(std::memcmp(buf + 16 * i, expected, 16) == 0);
        }
    }
    const int after = executions();
    FUZZ_CHECK(query_brand(nullptr) == 0 && executions() == after);
}

// MMX and SSE: one execution of leaf 1; the level is the hardware level.
void check_leaf1_level(std::int32_t (*level_of)(std::int32_t*), std::int32_t highest) {
    std::int32_t hw = -1;
    const int before = executions();
    const std::int32_t level = level_of(&hw);
    FUZZ_CHECK(executions() == before + 1 && asked(before, 1, 0));
    FUZZ_CHECK(hw >= 0 && hw <= highest && level == hw);
    const std::int32_t without_hw = level_of(nullptr);
    FUZZ_CHECK(without_hw >= 0 && without_hw <= highest);
}

// Each (leaf, sub-leaf) at most once in the executions since before.
bool each_once_since(int before) {
    for (int i = before; i < executions(); ++i)
        for (int j = i + 1; j < executions(); ++j)
            if (asked(j, fuzz::execution(i).leaf, fuzz::execution(i).subleaf)) return false;
    return true;
}

void check_avx() {
    std::int32_t hw = -1;
    const int before = executions();
    const int reads_before = fuzz::log().xcr0_reads;
    const std::int32_t level = avx_level(&hw);
    FUZZ_CHECK(hw >= 0 && hw <= 2);
    FUZZ_CHECK(level == 0 || level == hw);
    // The largest standard leaf, leaf 1 (AVX, OSXSAVE), leaf 7 when AVX is
    // set, the supported mask when OSXSAVE is.
    FUZZ_CHECK(executions() - before <= 4 && each_once_since(before));
    FUZZ_CHECK(fuzz::log().xcr0_reads - reads_before <= 1);
    FUZZ_CHECK(!fuzz::log().xcr0_read_without_osxsave);
    const std::int32_t without_hw = avx_level(nullptr);
    FUZZ_CHECK(without_hw >= 0 && without_hw <= 2);
}

// The sets, the levels and AVX10: the fewest executions, each leaf once,
// usable only what the hardware reports.
void check_sets() {
    for (const quorix::IsaSet& set : quorix::IsaSets) {
        std::int32_t hw = -1;
        const int before = executions();
        const std::int32_t usable = isa_set_usable(set.name, &hw);
        FUZZ_CHECK(hw == 0 || hw == 1);
        FUZZ_CHECK(usable == 0 || (usable == 1 && hw == 1));
        // The range's largest leaf, the leaf (and sub-leaf 0 for a sub-leaf 1
        // of leaf 7 or 0x1E), the leaf of its state's flag, leaf 0xD for a
        // state of XCR0 bits.
        FUZZ_CHECK(executions() - before <= 5 && each_once_since(before));
    }
}

// The levels and AVX10, by name and by their own functions.
void check_levels() {
    // The levels and the AVX10 names by name, as the C function takes them.
    const char* const by_name[] = {"x86-64", "x86-64-v4", "avx10.1", "avx10.1-512", "avx10.2"};
    for (const char* name : by_name) {
        std::int32_t hw = -1;
        const int before = executions();
        const std::int32_t usable = isa_set_usable(name, &hw);
        FUZZ_CHECK((hw == 0 || hw == 1) && (usable == 0 || (usable == 1 && hw == 1)));
        FUZZ_CHECK(executions() - before <= 6 && each_once_since(before));
    }
    std::int32_t hw = -1;
    int before = executions();
    std::int32_t level = x86_64_level(&hw);
    FUZZ_CHECK(hw >= 0 && hw <= quorix::MaxX8664Level && level >= 0 && level <= hw);
    FUZZ_CHECK(executions() - before <= 6 && each_once_since(before));
    before = executions();
    level = avx10_version(&hw);
    FUZZ_CHECK(hw >= 0 && hw <= 255 && (level == 0 || level == hw));
    FUZZ_CHECK(executions() - before <= 6 && each_once_since(before));
    FUZZ_CHECK(!fuzz::log().xcr0_read_without_osxsave);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::load(data, size);
    check_vendor();
    check_brand();
    check_leaf1_level(mmx_level, 1);
    check_leaf1_level(sse_level, 6);
    check_avx();
    check_sets();
    check_levels();
    for (int i = 0; i < InputCodes; ++i) check_field(fuzz::take_word());
    for (const quorix::FieldDescriptor& row : quorix::FieldTable) check_field(row.code);
    FUZZ_CHECK(executions() <= fuzz::LogCapacity);
    return 0;
}
