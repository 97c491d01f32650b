#include "report.h"

#include <cstdio>

#include "cache_descriptor_text.h"
#include "line_block.h"
#include "quorix/quorix_version.h"

namespace quorix {

namespace {

int PointerBits() { return static_cast<int>(sizeof(void*) * 8); }

// Leaves whose sub-leaf records the catalogue describes with its sub-leaf-0 rows.
bool decoded_as_subleaf0(std::uint32_t leaf) {
    return leaf == 0x4u || leaf == 0xBu || leaf == 0x8000001Du;
}

// "\t0x%.2X:\t%s\n" for each non-zero descriptor byte of leaf 2, except EAX's
// lowest byte.
void DumpDescriptors(LineBlock& out, const RegSet& regs) {
    for (int r = 0; r < 4; ++r)
        for (int b = r == 0 ? 1 : 0; b < 4; ++b) {
            const std::uint32_t byte = (regs[r] >> (8 * b)) & 0xFFu;
            if (byte != 0)
                out.text("\t0x").hex(byte, 2).text(":\t").text(CacheDescriptorText[byte]).character('\n');
        }
}

void PrintSummary(const QUORIX& info) {
    std::printf("testquorix v" QUORIX_VERSION " (%dbit)\n\n", PointerBits());
    std::printf("QUORIX.Vendor:\t%s\n", info.Vendor());
    std::printf("QUORIX.BrandTrim:\t%s\n", info.BrandTrim());
    std::printf("QUORIX.InfoCount:\t%d\n", static_cast<int>(info.InfoCount()));
    std::printf("QUORIX.LFuncStd:\t%.8Xh\n", info.LFuncStd());
    std::printf("QUORIX.LFuncExt:\t%.8Xh\n", info.LFuncExt());
    std::printf("QUORIX.MMX:\t%d\t// hw: %d\n", static_cast<int>(info.MMX()),
                static_cast<int>(info.HwMMX()));
    std::printf("QUORIX.SSE:\t%d\t// hw: %d\n", static_cast<int>(info.SSE()),
                static_cast<int>(info.HwSSE()));
    for (int n = 1; n <= 6; ++n)
        if (info.HwSSE() >= n) std::printf("\t%s\n", SseLevelText[n]);
    std::printf("SSE4A:\t%d\n", static_cast<int>(info.Field(code::SSE4A)));
    std::printf("AES:\t%d\n", static_cast<int>(info.Field(code::AES)));
    std::printf("PCLMULQDQ:\t%d\n", static_cast<int>(info.Field(code::PCLMULQDQ)));
    std::printf("QUORIX.AVX:\t%d\t// hw: %d\n", static_cast<int>(info.AVX()),
                static_cast<int>(info.HwAVX()));
    for (int n = 1; n <= 2; ++n)
        if (info.HwAVX() >= n) std::printf("\t%s\n", AvxLevelText[n]);
    std::printf("F16C:\t%d\n", static_cast<int>(info.Field(code::F16C)));
    std::printf("FMA:\t%d\n", static_cast<int>(info.Field(code::FMA)));
    std::printf("FMA4:\t%d\n", static_cast<int>(info.Field(code::FMA4)));
    std::printf("XOP:\t%d\n", static_cast<int>(info.Field(code::XOP)));
}

}  // namespace

std::int32_t DumpRecords(const QUORIX& info) {
    LineBlock out;
    for (std::int32_t i = 0; i < info.InfoCount(); ++i) {
        const InfoRecord& record = info.Info[i];
        const RegSet& regs = record.regs;
        // "0x%.8X[%d]:\t%.8X\t%.8X\t%.8X\t%.8X\n"
        out.text("0x").hex(record.leaf, 8).character('[');
        out.signed_decimal(static_cast<std::int32_t>(record.subleaf)).text("]:");
        for (std::uint32_t value : regs) out.character('\t').hex(value, 8);
        out.character('\n');
        DumpFields(out, record.leaf, decoded_as_subleaf0(record.leaf) ? 0 : record.subleaf, &regs);
        if (record.leaf == 0x0u)
            out.text("\tVendor:\t").text(info.Vendor()).character('\n');
        else if (record.leaf == 0x80000004u)
            out.text("\tBrand:\t").text(info.Brand()).character('\n');
        else if (record.leaf == 0x2u)
            DumpDescriptors(out, regs);
    }
    return info.InfoCount();
}

void PrintReport(const QUORIX& info) {
    PrintSummary(info);
    std::printf("== fields ==\n");
    DumpRecords(info);
}

}  // namespace quorix
