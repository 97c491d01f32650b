/*
 * Compiles the non-template ends of the -march rule: the vendor check that own_row makes before it
 * accepts a microarchitecture's row, and the entry that runs best_march over a snapshot.
 */
#include "march.h"

#include "quorix.h"
#include "snapshot_view.h"

namespace quorix {

bool march_line_of_vendor(MarchLine line, VendorKind vendor) {
    switch (line) {
        case MarchLine::IntelCore:
        case MarchLine::IntelAtom:
        case MarchLine::IntelPhi:
            return vendor == VendorKind::Intel;
        case MarchLine::AmdZen:
        case MarchLine::AmdBulldozer:
        case MarchLine::AmdK8:
            // Hygon's Dhyana is a Zen.
            return amd_lineage(vendor);
        case MarchLine::Via:
            return centaur_lineage(vendor);
        case MarchLine::Generic:
            return true;
    }
    // Only a value outside the cases above gets here, and it fits no vendor.
    return false;
}

// With a null or unknown microarchitecture no vendor line is searched, so the highest usable
// x86-64 level answers. The view ends with the call, but the returned name is a table row's.
const char* best_march_for(const QUORIX& snapshot, const char* microarchitecture, const Compiler& compiler) {
    SnapshotView view{snapshot};
    return best_march(view, microarchitecture, compiler);
}

}  // namespace quorix
