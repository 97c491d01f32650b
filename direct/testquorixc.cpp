// Prints a short summary of the processor through the direct queries; each
// value is read from the processor just before its line.
#include <cstdio>

#include "field_code.h"
#include "output_check.h"
#include "quorix_direct.h"
#include "quorix/quorix_version.h"

using namespace quorix;

namespace {
constexpr const char* ProgramName = sizeof(void*) == 8 ? "testquorixc64" : "testquorixc";
int PointerBits() { return static_cast<int>(sizeof(void*) * 8); }
}  // namespace

int main() {
    std::printf("testquorixc v" QUORIX_VERSION " (%dbit)\n\n", PointerBits());

    // The longest string written here is the brand, 48 characters and a NUL; the vendor needs 13
    // bytes.
    char text[64];
    query_vendor(text);
    std::printf("CPU Vendor:\t%s\n", text);
    // Without a brand string the call returns 0 and text still holds the vendor, so the test
    // against 48 prints an empty value instead.
    std::printf("CPU Brand:\t%s\n", query_brand(text) == 48 ? text : "");
    std::printf("LFuncStd:\t%.8Xh\n", query_field(code::LFuncStd));
    std::printf("LFuncExt:\t%.8Xh\n", query_field(code::LFuncExt));

    int32_t hw = 0;
    // The call stands apart from the printf because argument evaluation order is unspecified: hw
    // could be read before the call had written it.
    int32_t level = mmx_level(&hw);
    std::printf("MMX: %d\t// hw: %d\n", level, hw);
    level = sse_level(&hw);
    std::printf("SSE: %d\t// hw: %d\n", level, hw);
    level = avx_level(&hw);
    std::printf("AVX: %d\t// hw: %d\n", level, hw);

    // These fields come straight from CPUID with no operating system check, so FMA can print 1
    // while the AVX level above is 0.
    std::printf("SSE4A:\t%d\n", static_cast<int>(query_field(code::SSE4A)));
    std::printf("AES:\t%d\n", static_cast<int>(query_field(code::AES)));
    std::printf("PCLMULQDQ:\t%d\n", static_cast<int>(query_field(code::PCLMULQDQ)));
    std::printf("F16C:\t%d\n", static_cast<int>(query_field(code::F16C)));
    std::printf("FMA:\t%d\n", static_cast<int>(query_field(code::FMA)));
    std::printf("FMA4:\t%d\n", static_cast<int>(query_field(code::FMA4)));
    std::printf("XOP:\t%d\n", static_cast<int>(query_field(code::XOP)));
    return finish_output(ProgramName, 0);
}
