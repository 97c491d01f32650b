/* Prints what the direct functions say of the processor it runs on:
 *   hypervisor: NAME 0xLARGEST     (or "hypervisor: none")
 *   microarchitecture: TEXT
 * for the hypervisor peers (hypervisor_peers.sh), here and under qemu-user. */
#include <stdint.h>
#include <stdio.h>

#include "quorix_direct.h"

int main(void) {
    char text[160];
    uint32_t largest = 0;
    if (query_hypervisor(text, (int32_t)sizeof text, &largest) != 0) {
        printf("hypervisor: %s 0x%08X\n", text, (unsigned)largest);
    } else {
        printf("hypervisor: none\n");
    }
    query_microarchitecture(text, (int32_t)sizeof text);
    printf("microarchitecture: %s\n", text);
    return 0;
}
