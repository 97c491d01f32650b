#include "legacy_caches.h"

namespace quorix::machine_detail {

int leaf2_caches(const RegSet&, std::uint32_t, std::uint32_t, LegacyCache*, int) { return 0; }
int amd_legacy_caches(const RegSet&, const RegSet&, LegacyCache*, int) { return 0; }

}  // namespace quorix::machine_detail
