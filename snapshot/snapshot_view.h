// A snapshot as the instruction-set rules read it (isa_rules.h): its stored
// registers, XCR0, tile permission and the kernel's control-flow
// enforcement; nothing is executed.
#ifndef QUORIX_SNAPSHOT_SNAPSHOT_VIEW_H
#define QUORIX_SNAPSHOT_SNAPSHOT_VIEW_H

#include "quorix.h"

namespace quorix {

struct SnapshotView {
    const QUORIX& snapshot;
    RegSet regs(std::uint32_t leaf, std::uint32_t subleaf) const { return snapshot.Registers(leaf, subleaf); }
    std::uint64_t xcr0() const { return snapshot.XCR0(); }
    bool tile_grantable() const { return snapshot.TileGrantable(); }
    bool kernel_enables(OsState state) const {
        return state == OsState::ShadowStack ? snapshot.UserShadowStacks()
                                             : snapshot.UserIndirectBranchTracking();
    }
};

}  // namespace quorix

#endif
