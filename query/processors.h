// What a refresh asks of a processor: CPUID, the probes, XCR0 and the
// kernel's tile permission. The live processor answers through the platform
// seam; a recorded one from InfoRecords, as a dump stores them.
#ifndef QUORIX_QUERY_PROCESSORS_H
#define QUORIX_QUERY_PROCESSORS_H

#include <cstdint>

#include "field_code.h"
#include "platform.h"

namespace quorix::processors {

struct Live {
    static void cpuid(RegSet& out, std::uint32_t leaf, std::uint32_t subleaf) {
        query_leaf(&out, leaf, subleaf);
    }
    static bool emms() { return platform::guarded_emms(); }
    static bool xorps() {
        std::uint32_t stored = 0;
        return platform::guarded_xorps(&stored) && stored == 0;
    }
    static bool read_xcr0(std::uint64_t* xcr0) { return platform::guarded_read_xcr0(xcr0); }
    static bool tile_grantable() { return platform::tile_data_grantable(); }
};

// Answers zeros for what it does not record. Its probes pass (the 64-bit
// build, as the live one, has no MMX probe) and XCR0 is its leaf 0xD
// sub-leaf 0 EDX:EAX: an operating system that enables every state the
// processor supports, and a kernel that grants the tiles.
struct Recorded {
    const InfoRecord* records;
    std::int32_t count;

    void cpuid(RegSet& out, std::uint32_t leaf, std::uint32_t subleaf) const {
        for (std::int32_t i = 0; i < count; ++i)
            if (records[i].leaf == leaf && records[i].subleaf == subleaf) {
                out = records[i].regs;
                return;
            }
        out = RegSet{};
    }
    static bool emms() { return sizeof(void*) == 4; }
    static bool xorps() { return true; }
    bool read_xcr0(std::uint64_t* xcr0) const {
        RegSet leaf_d{};
        cpuid(leaf_d, 0xD, 0);
        *xcr0 = static_cast<std::uint64_t>(leaf_d[EDX]) << 32 | leaf_d[EAX];
        return true;
    }
    static bool tile_grantable() { return true; }
};

}  // namespace quorix::processors

#endif
