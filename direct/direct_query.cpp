#include "field_code.h"
#include "platform.h"
#include "quorix_direct.h"

using namespace quorix;

namespace {

RegSet read_leaf1() {
    RegSet regs{};
    query_leaf0(&regs, 1);
    return regs;
}

}  // namespace

extern "C" {

uint32_t query_field(uint32_t code) {
    RegSet regs{};
    query_leaf(&regs, field_leaf(code), field_subleaf(code));
    return extract_field(&regs, code);
}

int32_t query_vendor(char* buf) {
    if (buf == nullptr) return 0;
    RegSet regs{};
    query_leaf0(&regs, 0);
    const std::uint32_t text[3] = {regs[EBX], regs[EDX], regs[ECX]};
    registers_to_text(buf, text, 3);
    buf[12] = '\0';
    return 12;
}

int32_t query_brand(char* buf) {
    if (buf == nullptr) return 0;
    RegSet regs{};
    query_leaf0(&regs, 0x80000000u);
    if (regs[EAX] < 0x80000004u) return 0;
    for (std::uint32_t i = 0; i < 3; ++i) {
        query_leaf0(&regs, 0x80000002u + i);
        registers_to_text(buf + 16 * i, regs.data(), 4);
    }
    buf[48] = '\0';
    return 48;
}

int32_t mmx_level(int32_t* hw) {
    const int32_t level = leaf1::mmx_level_of(read_leaf1());
    if (hw != nullptr) *hw = level;
    return level;
}

int32_t sse_level(int32_t* hw) {
    const int32_t level = leaf1::sse_level_of(read_leaf1());
    if (hw != nullptr) *hw = level;
    return level;
}

int32_t avx_level(int32_t* hw) {
    int32_t level = 0;
    if (query_field(code::AVX) != 0) level = query_field(code::AVX2) != 0 ? 2 : 1;
    if (hw != nullptr) *hw = level;
    if (query_field(code::OSXSAVE) == 0) return 0;
    if ((query_field(code::XFeatureSupportedMaskLo) & XStateSseAvx) != XStateSseAvx) return 0;
    // Leaf 0xD tells what the processor supports, not what the operating
    // system enabled; XCR0 tells the latter. CPUID's OSXSAVE is a copy of
    // CR4.OSXSAVE, which makes XGETBV legal, so the read needs no fault
    // guard, whose signal handlers are process-wide: these functions may be
    // called from any thread.
    if ((platform::read_xcr0() & XStateSseAvx) != XStateSseAvx) return 0;
    return level;
}

}  // extern "C"
