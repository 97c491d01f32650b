// The four registers that one CPUID execution answers in. The seam speaks in
// them, and everything above it decodes from them.
#ifndef QUORIX_PLATFORM_REG_SET_H
#define QUORIX_PLATFORM_REG_SET_H

#include <array>
#include <cstdint>

namespace quorix {

// EAX, EBX, ECX, EDX of one CPUID execution; a field code's register number
// indexes it directly.
using RegSet = std::array<std::uint32_t, 4>;

enum Register : std::uint32_t { EAX = 0, EBX = 1, ECX = 2, EDX = 3 };

}  // namespace quorix

#endif
