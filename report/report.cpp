#include "report.h"

#include <cstddef>

#include "cache_descriptor_text.h"
#include "leaf2_descriptors.h"
#include "line_block.h"
#include "quorix/quorix_version.h"

namespace quorix {

namespace {

// A record's raw line at its longest: "0x", eight digits, "[", a signed
// sub-leaf, "]:", four tabs with eight digits each, "\n".
constexpr std::size_t RawLineRoom = 2 + 8 + 1 + 11 + 2 + 4 * 9 + 1;

// The width of this build, not of the processor: 8-byte pointers give 64, 4-byte pointers 32.
int PointerBits() { return static_cast<int>(sizeof(void*) * 8); }

// Leaves whose sub-leaf records the catalogue describes with its sub-leaf-0 rows.
bool decoded_as_subleaf0(std::uint32_t leaf) {
    // For these leaves DumpRecords asks for the rows of sub-leaf 0 but passes the record's own
    // registers, so 4[3] is decoded by the rows of 4[0]. Without this, a sub-leaf that has no rows
    // of its own would get no field lines.
    return leaf == 0x4u || leaf == 0xBu || leaf == 0x8000001Du;
}

// "\t0x%.2X:\t%s\n" for each descriptor byte of leaf 2, also of a register
// whose bit 31 says it holds none: the report shows what the processor
// answered.
void DumpDescriptors(LineBlock& out, const RegSet& regs) {
    for (const std::uint8_t byte : leaf2_descriptors(regs, Leaf2Registers::Every))
        out.text("\t0x").hex(byte, 2).text(":\t").text(CacheDescriptorText[byte]).character('\n');
}

// The text of a level's flag lines: "\tSSE\n" for each level up to hw.
void LevelLines(LineBlock& out, const char* const* names, std::int32_t hw) {
    // The level itself is the index, so entry 0 is skipped and the table must reach hw. A level of
    // 3 prints entries 1, 2 and 3; zero or less prints nothing.
    for (std::int32_t n = 1; n <= hw; ++n) out.character('\t').text(names[n]).character('\n');
}

// The vendor or brand string, "%s" of the live processor's bytes.
LineBlock& ProcessorText(LineBlock& out, const char* text, ProcessorTexts texts) {
    return texts == ProcessorTexts::Escaped ? out.escaped(text) : out.text(text);
}

// "NAME:\t%d\n" of a field.
void FlagLine(LineBlock& out, const char* name, std::uint32_t value) {
    out.text(name).text(":\t").signed_decimal(static_cast<std::int32_t>(value)).character('\n');
}

// "NAME:\t%d\t// hw: %d\n" of a level.
void LevelLine(LineBlock& out, const char* name, std::int32_t usable, std::int32_t hw) {
    out.text(name).text(":\t").signed_decimal(usable).text("\t// hw: ").signed_decimal(hw).character('\n');
}

void PrintSummary(LineBlock& out, const QUORIX& info, ProcessorTexts texts) {
    out.text("testquorix v" QUORIX_VERSION " (").signed_decimal(PointerBits()).text("bit)\n\n");
    ProcessorText(out.text("QUORIX.Vendor:\t"), info.Vendor(), texts).character('\n');
    ProcessorText(out.text("QUORIX.BrandTrim:\t"), info.BrandTrim(), texts).character('\n');
    // The replay reader compares this number with the record lines it finds and refuses a report
    // that was cut short. It is the same count that bounds the loop in DumpRecords.
    out.text("QUORIX.InfoCount:\t").signed_decimal(info.InfoCount()).character('\n');
    out.text("QUORIX.LFuncStd:\t").hex(info.LFuncStd(), 8).text("h\n");
    out.text("QUORIX.LFuncExt:\t").hex(info.LFuncExt(), 8).text("h\n");
    LevelLine(out, "QUORIX.MMX", info.MMX(), info.HwMMX());
    LevelLine(out, "QUORIX.SSE", info.SSE(), info.HwSSE());
    // Lists the levels by the hardware's value, so one that the system does not enable still
    // appears; the line above shows the usable level beside it.
    LevelLines(out, SseLevelText, info.HwSSE());
    FlagLine(out, "SSE4A", info.Field(code::SSE4A));
    FlagLine(out, "AES", info.Field(code::AES));
    FlagLine(out, "PCLMULQDQ", info.Field(code::PCLMULQDQ));
    LevelLine(out, "QUORIX.AVX", info.AVX(), info.HwAVX());
    LevelLines(out, AvxLevelText, info.HwAVX());
    FlagLine(out, "F16C", info.Field(code::F16C));
    FlagLine(out, "FMA", info.Field(code::FMA));
    FlagLine(out, "FMA4", info.Field(code::FMA4));
    FlagLine(out, "XOP", info.Field(code::XOP));
}

}  // namespace

// The local block is flushed by its destructor, so the text has reached standard output when the
// caller gets the count.
std::int32_t DumpRecords(const QUORIX& info) {
    LineBlock out;
    return DumpRecords(out, info);
}

std::int32_t DumpRecords(LineBlock& out, const QUORIX& info, ProcessorTexts texts) {
    for (std::int32_t i = 0; i < info.InfoCount(); ++i) {
        const InfoRecord& record = info.Info[i];
        const RegSet& regs = record.regs;
        // "0x%.8X[%d]:\t%.8X\t%.8X\t%.8X\t%.8X\n"
        char* q = out.reserve(RawLineRoom);
        q = digits::literal(q, "0x");
        q = digits::hex(q, record.leaf, 8);
        *q++ = '[';
        // Printed as signed, so sub-leaf 0xFFFFFFFF appears as -1. RawLineRoom allows for the
        // longest case, the 11 characters of -2147483648.
        q = digits::signed_decimal(q, static_cast<std::int32_t>(record.subleaf));
        q = digits::literal(q, "]:");
        for (std::uint32_t value : regs) {
            *q++ = '\t';
            q = digits::hex(q, value, 8);
        }
        *q++ = '\n';
        // Commit the raw line before DumpFields reserves room in the same block, so that the
        // fields follow their record.
        out.commit(q);
        DumpFields(out, record.leaf, decoded_as_subleaf0(record.leaf) ? 0 : record.subleaf, &regs);
        // The brand is spread over leaves 0x80000002 to 0x80000004, so it is printed once, after
        // the last of them.
        if (record.leaf == 0x0u)
            ProcessorText(out.text("\tVendor:\t"), info.Vendor(), texts).character('\n');
        else if (record.leaf == 0x80000004u)
            ProcessorText(out.text("\tBrand:\t"), info.Brand(), texts).character('\n');
        else if (record.leaf == 0x2u)
            DumpDescriptors(out, regs);
    }
    return info.InfoCount();
}

void PrintReport(const QUORIX& info) { PrintReport(info, StdoutSink); }

void PrintReport(const QUORIX& info, Sink sink, ProcessorTexts texts) {
    // The block keeps its own copy of the sink, but the sink's context must stay valid until this
    // function returns, because the last write happens when the block is destroyed.
    LineBlock out(sink);
    PrintSummary(out, info, texts);
    out.text("== fields ==\n");
    DumpRecords(out, info, texts);
}

}  // namespace quorix
