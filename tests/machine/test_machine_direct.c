/* The machine's C functions called from C: the header must stay
 * C-compatible, and alone it is all a C caller needs. */
#include "quorix_machine.h"

/* Writes each answer into out, in the order the C++ side reads them:
 * allowed, logical processors, cores, packages, the cores of each type
 * (unreported, efficiency, performance, low-power efficiency, an unknown
 * type), then for levels 1
 * to 4 and types data, instruction, unified, an unknown type: size (low 32
 * bits), line size, sharing. Returns how many it wrote. */
int machine_from_c(int64_t* out) {
    int n = 0;
    int32_t level;
    int32_t type;
    out[n++] = quorix_allowed_processors();
    out[n++] = quorix_logical_processors();
    out[n++] = quorix_cores();
    out[n++] = quorix_packages();
    out[n++] = quorix_cores_of_type(QUORIX_CORE_UNREPORTED);
    out[n++] = quorix_cores_of_type(QUORIX_CORE_EFFICIENCY);
    out[n++] = quorix_cores_of_type(QUORIX_CORE_PERFORMANCE);
    out[n++] = quorix_cores_of_type(QUORIX_CORE_LOW_POWER_EFFICIENCY);
    out[n++] = quorix_cores_of_type(7);
    for (level = 1; level <= 4; ++level) {
        for (type = QUORIX_CACHE_DATA; type <= QUORIX_CACHE_UNIFIED + 1; ++type) {
            out[n++] = (int64_t)quorix_cache_size(level, type);
            out[n++] = quorix_cache_line_size(level, type);
            out[n++] = quorix_cache_sharing(level, type);
        }
    }
    return n;
}
