// The bits of a processor's records that name the processor rather than
// describe it: its APIC IDs, AMD's core and node IDs, Intel's row of the
// hardware feedback table. Two processors
// that differ in these alone are alike; the machine's comparison of its
// processors and a comparison of two recorded machines both leave them out.
#ifndef QUORIX_MACHINE_IDENTITY_BITS_H
#define QUORIX_MACHINE_IDENTITY_BITS_H

#include <cstdint>

#include "reg_set.h"

namespace quorix {

// By register (EAX, EBX, ECX, EDX) of the leaf; none for other leaves.
constexpr RegSet identity_bits(std::uint32_t leaf) {
    switch (leaf) {
    case 0x1:
        return {0, 0xFF000000u, 0, 0};
    case 0x6:
        // Intel's row of the hardware feedback table that the processor
        // reads (the threads of a core share one); the machine's visit keeps
        // no leaf 6, a dump of every leaf does
        return {0, 0, 0, 0xFFFF0000u};
    case 0xB:
    case 0x1F:
    case 0x80000026:
        return {0, 0, 0, 0xFFFFFFFFu};
    case 0x8000001E:
        // the extended APIC ID, the core (compute unit) and node IDs
        return {0xFFFFFFFFu, 0xFFu, 0xFFu, 0};
    default:
        return {};
    }
}

}  // namespace quorix

#endif
