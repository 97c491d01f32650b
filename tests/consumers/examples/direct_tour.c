/* The direct queries from C: every call executes CPUID afresh. */
#include <stdint.h>
#include <stdio.h>

#include <quorix/quorix_direct.h>
#include <quorix/quorix_version.h>

/* A one-bit field code, laid out as in field_code.h: the leaf's high nibble
 * in bits 31..28 and its low byte in 27..20, the sub-leaf in 19..12, the
 * register (0 EAX, 1 EBX, 2 ECX, 3 EDX) in 11..10, the bit in 4..0. */
#define FIELD_BIT(leaf, subleaf, reg, bit)                                         \
    (((leaf) & 0xF0000000u) | (((leaf) & 0xFFu) << 20) | (((subleaf) & 0xFFu) << 12) | \
     ((uint32_t)(reg) << 10) | ((bit) & 0x1Fu))

int main(void) {
    char vendor[13];
    char brand[49];
    int32_t hw = 0;
    int32_t usable;

    printf("QUORIX %s\n", QUORIX_VERSION);
    query_vendor(vendor);
    printf("vendor: %s\n", vendor);
    /* 0: no brand string; the buffer is left as it was. */
    printf("brand: %s\n", query_brand(brand) == 48 ? brand : "");
    usable = sse_level(&hw);
    printf("SSE: %d, hardware %d\n", (int)usable, (int)hw);
    usable = avx_level(&hw);
    printf("AVX: %d, hardware %d\n", (int)usable, (int)hw);
    printf("AES: %u\n", (unsigned)query_field(FIELD_BIT(0x1, 0, 2, 25)));
    return 0;
}
