#include "snapshot_checks.h"

#include <cstring>

#include "fuzz_check.h"
#include "report.h"

namespace fuzz {

using quorix::QUORIX;

namespace {

bool terminated_within(const char* text, std::size_t bytes) {
    return std::memchr(text, '\0', bytes) != nullptr;
}

void check_level(std::int32_t usable, std::int32_t hw, std::int32_t highest) {
    FUZZ_CHECK(hw >= 0 && hw <= highest);
    FUZZ_CHECK(usable == 0 || usable == hw);
}

// Scan order: leaf 0 first, the standard leaves, then the extended ones, each
// leaf's sub-leaves ascending.
bool in_scan_order(const quorix::InfoRecord& before, const quorix::InfoRecord& after) {
    const bool before_ext = before.leaf >= 0x80000000u;
    const bool after_ext = after.leaf >= 0x80000000u;
    if (before_ext != after_ext) return !before_ext;
    if (before.leaf != after.leaf) return before.leaf < after.leaf;
    return before.subleaf < after.subleaf;
}

// The raw record lines of the dump: "0x" at the start of a line.
int record_lines(const Printed& printed) {
    int lines = 0;
    bool line_start = true;
    for (std::size_t i = 0; i < printed.size; ++i) {
        if (line_start && i + 1 < printed.size && printed.text[i] == '0' &&
            printed.text[i + 1] == 'x')
            ++lines;
        line_start = printed.text[i] == '\n';
    }
    return lines;
}

}  // namespace

void check_snapshot(const QUORIX& q) {
    FUZZ_CHECK(q.InfoCount() >= 1 && q.InfoCount() <= quorix::InfoCapacity);
    FUZZ_CHECK(q.Info[0].leaf == 0 && q.Info[0].subleaf == 0);
    FUZZ_CHECK(q.LFuncStd() == q.Info[0].regs[quorix::EAX]);
    for (int i = 1; i < q.InfoCount(); ++i) FUZZ_CHECK(in_scan_order(q.Info[i - 1], q.Info[i]));
    // Order makes every pair unique; each lookup finds its own record.
    for (int i = 0; i < q.InfoCount(); ++i)
        FUZZ_CHECK(q.FindRecord(q.Info[i].leaf, q.Info[i].subleaf) == &q.Info[i]);

    FUZZ_CHECK(terminated_within(q.Vendor(), 13));
    FUZZ_CHECK(terminated_within(q.Brand(), 49));
    FUZZ_CHECK(q.BrandTrim() >= q.Brand() && q.BrandTrim() <= q.Brand() + 48);
    FUZZ_CHECK(*q.BrandTrim() != ' ');
    if (q.LFuncExt() < 0x80000004u) FUZZ_CHECK(q.Brand()[0] == '\0');

    check_level(q.MMX(), q.HwMMX(), 1);
    check_level(q.SSE(), q.HwSSE(), 6);
    check_level(q.AVX(), q.HwAVX(), 2);
    // 64-bit code executes no MMX instruction.
    if (sizeof(void*) == 8) FUZZ_CHECK(q.MMX() == 0);
}

void refresh_checked(QUORIX& q) {
    q = QUORIX();
    q.Refresh();
    check_snapshot(q);
}

void report_checked(const QUORIX& q) {
    quorix::PrintReport(q, begin_capture());
    const Printed printed = end_capture();
    FUZZ_CHECK(printed.complete);
    FUZZ_CHECK(printed.size > 0 && printed.text[printed.size - 1] == '\n');
    // Texts from the processor may hold line breaks; the record lines are
    // the ones the dump starts, and every record has its line.
    FUZZ_CHECK(record_lines(printed) >= q.InfoCount());
}

void escaped_report_checked(const QUORIX& q) {
    quorix::PrintReport(q, begin_capture(), quorix::ProcessorTexts::Escaped);
    const Printed printed = end_capture();
    FUZZ_CHECK(printed.complete);
    FUZZ_CHECK(printed.size > 0 && printed.text[printed.size - 1] == '\n');
    // No text splits a line: one raw line per record. The lines of the
    // processor's texts are printable ASCII; the other lines (a descriptor
    // text may hold a UTF-8 character) hold no control byte but the tab.
    FUZZ_CHECK(record_lines(printed) == q.InfoCount());
    static const char* const text_lines[] = {"QUORIX.Vendor:\t", "QUORIX.BrandTrim:\t",
                                             "\tVendor:\t", "\tBrand:\t"};
    int texts = 0;
    for (std::size_t start = 0; start < printed.size;) {
        const char* line = printed.text + start;
        const char* end = static_cast<const char*>(std::memchr(line, '\n', printed.size - start));
        bool text_line = false;
        for (const char* prefix : text_lines)
            text_line = text_line || std::strncmp(line, prefix, std::strlen(prefix)) == 0;
        texts += text_line ? 1 : 0;
        for (const char* c = line; c != end; ++c) {
            const auto byte = static_cast<unsigned char>(*c);
            FUZZ_CHECK(byte == '\t' || (byte >= 0x20 && byte != 0x7F));
            FUZZ_CHECK(!text_line || byte < 0x7F);
        }
        start = static_cast<std::size_t>(end - printed.text) + 1;
    }
    // The summary's two, the vendor line of leaf 0 and the brand line of
    // leaf 0x80000004 when it is recorded.
    FUZZ_CHECK(texts == 3 + (q.FindRecord(0x80000004u, 0) != nullptr ? 1 : 0));
}

}  // namespace fuzz
