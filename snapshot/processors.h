// What a refresh asks of a processor: CPUID, the probes, XCR0, the
// kernel's tile permission and its control-flow enforcement. The live processor answers through the platform
// seam; a recorded one from InfoRecords, as a dump stores them.
#ifndef QUORIX_SNAPSHOT_PROCESSORS_H
#define QUORIX_SNAPSHOT_PROCESSORS_H

#include <cstdint>

#include "field_code.h"
#include "platform.h"
#include "quorix.h"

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
    // Only when OSXSAVE is set, which makes XGETBV with ECX 0 defined.
    static std::uint64_t read_xcr0() { return platform::read_xcr0(); }
    static bool tile_grantable() { return platform::tile_data_grantable(); }
    static bool user_shadow_stacks() { return platform::user_shadow_stacks(); }
    static bool user_indirect_branch_tracking() { return platform::user_indirect_branch_tracking(); }
};

// Answers zeros for what it does not record. Its probes pass (the 64-bit
// build, as the live one, has no MMX probe). XCR0, the tile permission and
// the kernel's control-flow enforcement are the recorded ones; a recording without XCR0 answers its leaf 0xD
// sub-leaf 0 EDX:EAX: an operating system that enables every state the
// processor supports.
struct Recorded {
    const InfoRecord* records = nullptr;
    std::int32_t count = 0;
    const RecordedSystem* system = nullptr;

    void cpuid(RegSet& out, std::uint32_t leaf, std::uint32_t subleaf) const {
        const InfoRecord* record = find_record(records, count, leaf, subleaf);
        out = record != nullptr ? record->regs : RegSet{};
    }
    static bool emms() { return sizeof(void*) == 4; }
    static bool xorps() { return true; }
    std::uint64_t read_xcr0() const {
        if (system->has_xcr0) return system->xcr0;
        RegSet leaf_d{};
        cpuid(leaf_d, 0xD, 0);
        return (std::uint64_t{leaf_d[EDX]} << 32) | leaf_d[EAX];
    }
    bool tile_grantable() const { return system->tile_grantable; }
    bool user_shadow_stacks() const { return system->user_shadow_stacks; }
    bool user_indirect_branch_tracking() const { return system->user_indirect_branch_tracking; }
};

}  // namespace quorix::processors

#endif
