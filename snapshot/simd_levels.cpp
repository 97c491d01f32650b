// The MMX, SSE and AVX levels of the snapshot: the hardware levels from the
// leaf-1 and leaf-7 flags, the usable levels from a guarded probe of the
// family's instructions (MMX, SSE), afresh on the live processor and as
// recorded on a recorded one, or from the operating system's XSAVE state,
// as the refresh read it (AVX).
#include "isa_rules.h"
#include "processors.h"
#include "quorix.h"
#include "simd_rules.h"
#include "snapshot_view.h"

namespace quorix {

const char* const SseLevelText[7] = {"None", "SSE", "SSE2", "SSE3", "SSSE3", "SSE4.1", "SSE4.2"};
const char* const AvxLevelText[3] = {"None", "AVX", "AVX2"};

namespace {
// The probes of the processor the snapshot was filled from: the live one
// probes afresh, a recorded one answers as its refresh did.
constexpr processors::Live live_probes;
constexpr processors::Recorded recorded_probes{nullptr, 0, nullptr};
}  // namespace

std::int32_t QUORIX::DetectMMX(std::int32_t* hw) const {
    RegSet regs{};
    CopyRegs(&regs, 1, 0);
    const std::int32_t level = leaf1::mmx_level_of(regs);
    if (hw != nullptr) *hw = level;
    return recorded_ ? levels::usable_mmx(level, recorded_probes) : levels::usable_mmx(level, live_probes);
}

std::int32_t QUORIX::DetectSSE(std::int32_t* hw) const {
    RegSet regs{};
    CopyRegs(&regs, 1, 0);
    const std::int32_t level = leaf1::sse_level_of(regs);
    if (hw != nullptr) *hw = level;
    return recorded_ ? levels::usable_sse(level, recorded_probes) : levels::usable_sse(level, live_probes);
}

// From the stored records and the XCR0 that the refresh read: no instruction.
std::int32_t QUORIX::DetectAVX(std::int32_t* hw) const {
    SnapshotView view{*this};
    const Level level = isa_rules::avx_level(view);
    if (hw != nullptr) *hw = level.hardware;
    return level.usable;
}

}  // namespace quorix
