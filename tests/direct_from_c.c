/* The direct queries called from C: the header must stay C-compatible. */
#include <stddef.h>

#include "quorix_direct.h"

int direct_from_c(char* vendor, char* brand, int32_t levels[6]) {
    uint32_t largest = query_field(0x000003E0u);
    int written = query_vendor(vendor) + query_brand(brand);
    levels[0] = mmx_level(&levels[1]);
    levels[2] = sse_level(&levels[3]);
    levels[4] = avx_level(&levels[5]);
    (void)mmx_level(NULL);
    (void)sse_level(NULL);
    (void)avx_level(NULL);
    return written + (largest != 0 ? 1000 : 0);
}
