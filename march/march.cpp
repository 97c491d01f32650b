#include "march.h"

#include "quorix.h"
#include "snapshot_view.h"

namespace quorix {

bool march_line_of_vendor(MarchLine line, const char* vendor) {
    switch (line) {
        case MarchLine::IntelCore:
        case MarchLine::IntelAtom:
        case MarchLine::IntelPhi:
            return isa_detail::same_name(vendor, "GenuineIntel");
        case MarchLine::AmdZen:
        case MarchLine::AmdBulldozer:
        case MarchLine::AmdK8:
            // Hygon's Dhyana is a Zen.
            return isa_detail::same_name(vendor, "AuthenticAMD") ||
                   isa_detail::same_name(vendor, "HygonGenuine");
        case MarchLine::Via:
            return isa_detail::same_name(vendor, "CentaurHauls") ||
                   isa_detail::same_name(vendor, "  Shanghai  ");
        case MarchLine::Generic:
            return true;
    }
    return false;
}

const char* best_march_for(const QUORIX& snapshot, const char* microarchitecture, const Compiler& compiler) {
    SnapshotView view{snapshot};
    return best_march(view, microarchitecture, compiler);
}

}  // namespace quorix
