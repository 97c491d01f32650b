// The MMX, SSE and AVX levels of the snapshot: the hardware levels from the
// leaf-1 and leaf-7 flags, the usable levels from a guarded probe of the
// family's instructions (MMX, SSE) or from the operating system's XSAVE state
// (AVX).
#include "platform.h"
#include "quorix.h"

namespace quorix {

const char* const SseLevelText[7] = {"None", "SSE", "SSE2", "SSE3", "SSSE3", "SSE4.1", "SSE4.2"};
const char* const AvxLevelText[3] = {"None", "AVX", "AVX2"};

std::int32_t QUORIX::DetectMMX(std::int32_t* hw) const {
    RegSet regs{};
    CopyRegs(&regs, 1, 0);
    const std::int32_t level = leaf1::mmx_level_of(regs);
    if (hw != nullptr) *hw = level;
    // 64-bit code executes no MMX instruction; there the level is unusable.
    if (sizeof(void*) != 4) return 0;
    return level != 0 && platform::guarded_emms() ? level : 0;
}

std::int32_t QUORIX::DetectSSE(std::int32_t* hw) const {
    RegSet regs{};
    CopyRegs(&regs, 1, 0);
    const std::int32_t level = leaf1::sse_level_of(regs);
    if (hw != nullptr) *hw = level;
    // The probe runs whatever the hardware level, so that it is always tried.
    std::uint32_t stored = 0;
    return platform::guarded_xorps(&stored) && stored == 0 ? level : 0;
}

std::int32_t QUORIX::DetectAVX(std::int32_t* hw) const {
    std::int32_t level = 0;
    if (Field(code::AVX) != 0) level = Field(code::AVX2) != 0 ? 2 : 1;
    if (hw != nullptr) *hw = level;
    if (Field(code::OSXSAVE) == 0) return 0;
    if ((Field(code::XFeatureSupportedMaskLo) & XStateSseAvx) != XStateSseAvx) return 0;
    // Leaf 0xD tells what the processor supports, XCR0 what the operating
    // system enabled. OSXSAVE makes XGETBV legal; the guard covers processors
    // or hypervisors that report it wrongly.
    std::uint64_t xcr0 = 0;
    if (!platform::guarded_read_xcr0(&xcr0)) return 0;
    return (xcr0 & XStateSseAvx) == XStateSseAvx ? level : 0;
}

}  // namespace quorix
