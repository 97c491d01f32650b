// The rules of the MMX, SSE and AVX levels, shared by a refresh and the
// Detect functions.
#ifndef QUORIX_QUERY_SIMD_RULES_H
#define QUORIX_QUERY_SIMD_RULES_H

#include <cstdint>

#include "quorix.h"

namespace quorix::levels {

// 64-bit code executes no MMX instruction; there the level is unusable.
template <class Processor>
std::int32_t usable_mmx(std::int32_t hw, Processor& processor) {
    if (sizeof(void*) != 4) return 0;
    return hw != 0 && processor.emms() ? hw : 0;
}

// The probe runs whatever the hardware level, so that it is always tried.
template <class Processor>
std::int32_t usable_sse(std::int32_t hw, Processor& processor) {
    return processor.xorps() ? hw : 0;
}

inline std::int32_t hardware_avx(const QUORIX& q) {
    if (q.Field(code::AVX) == 0) return 0;
    return q.Field(code::AVX2) != 0 ? 2 : 1;
}

// OSXSAVE and the SSE and AVX states in leaf 0xD's supported mask.
inline bool avx_state_supported(const QUORIX& q) {
    return q.Field(code::OSXSAVE) != 0 &&
           (q.Field(code::XFeatureSupportedMaskLo) & XStateSseAvx) == XStateSseAvx;
}

// Leaf 0xD tells what the processor supports, XCR0 what the operating system
// enabled; both must hold the SSE and AVX states.
inline std::int32_t usable_avx(std::int32_t hw, const QUORIX& q, bool xcr0_read, std::uint64_t xcr0) {
    return avx_state_supported(q) && xcr0_read && (xcr0 & XStateSseAvx) == XStateSseAvx ? hw : 0;
}

}  // namespace quorix::levels

#endif
