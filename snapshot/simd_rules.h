// The rules of the usable MMX and SSE levels, which a probe decides, shared
// by a refresh and the Detect functions. The AVX level is a rule of the
// register states (isa_rules.h).
#ifndef QUORIX_SNAPSHOT_SIMD_RULES_H
#define QUORIX_SNAPSHOT_SIMD_RULES_H

#include <cstdint>

namespace quorix::levels {

// 64-bit code executes no MMX instruction; there the level is unusable.
template <class Processor>
std::int32_t usable_mmx(std::int32_t hw, const Processor& processor) {
    if (sizeof(void*) != 4) return 0;
    return hw != 0 && processor.emms() ? hw : 0;
}

// The probe runs whatever the hardware level, so that it is always tried.
template <class Processor>
std::int32_t usable_sse(std::int32_t hw, const Processor& processor) {
    return processor.xorps() ? hw : 0;
}

}  // namespace quorix::levels

#endif
