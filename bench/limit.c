/* The least a report of this processor can cost: the process start of a
 * static program, the CPUID executions of the snapshot scan and one write of
 * as many bytes as the report has. It enumerates the leaves by the scan's own
 * rules, written out plainly, and links nothing of the library.
 *
 *   quorix_limit BYTES   executes the scan, then writes BYTES bytes at once
 *   quorix_limit --list  prints the scan's (leaf, sub-leaf) sequence instead
 */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { RangeSpan = 0xFF, LastSubleaf = 63, MaxRecords = 256, MaxOutput = 1 << 20 };

struct Visit {
    uint32_t leaf, subleaf;
};

static struct Visit visits[4 * MaxRecords];
static int visit_count;
static uint32_t regs[4];
/* What is written: the registers of every execution, then zeros. */
static unsigned char output[MaxOutput];

static void visit(uint32_t leaf, uint32_t subleaf) {
    __asm__ __volatile__("cpuid"
                         : "=a"(regs[0]), "=b"(regs[1]), "=c"(regs[2]), "=d"(regs[3])
                         : "0"(leaf), "2"(subleaf));
    if (visit_count < (int)(sizeof visits / sizeof visits[0])) {
        visits[visit_count].leaf = leaf;
        visits[visit_count].subleaf = subleaf;
        memcpy(output + 16 * (visit_count % (MaxOutput / 16)), regs, sizeof regs);
    }
    ++visit_count;
}

static uint32_t range_end(uint32_t base, uint32_t largest) {
    return largest - base > RangeSpan ? base + RangeSpan : largest;
}

/* Sub-leaves 1.. until the ending answer (which is executed too). */
static void walk_cache(uint32_t leaf) {
    for (uint32_t s = 1; s <= LastSubleaf; ++s) {
        visit(leaf, s);
        if ((regs[0] & 0x1F) == 0) return;
    }
}

static void walk_topology(uint32_t leaf) {
    for (uint32_t s = 1; s <= LastSubleaf; ++s) {
        visit(leaf, s);
        if (regs[0] == 0 && regs[1] == 0) return;
    }
}

static void scan(void) {
    visit(0, 0);
    const uint32_t std_end = range_end(0, regs[0]);
    uint32_t leaf1_ecx = 0;
    for (uint32_t leaf = 1; leaf <= std_end; ++leaf) {
        visit(leaf, 0);
        if (leaf == 0x1) leaf1_ecx = regs[2];
        if (leaf == 0x7 && regs[0] >= 1) visit(leaf, 1); /* kept beside the records */
        if (leaf == 0x4) walk_cache(leaf);
        if (leaf == 0xB) walk_topology(leaf);
        if (leaf == 0xD)
            for (uint32_t s = 1; s <= LastSubleaf; ++s) visit(leaf, s);
    }
    const uint32_t ext_base = 0x80000000u;
    visit(ext_base, 0);
    if (regs[0] > ext_base) {
        const uint32_t ext_end = range_end(ext_base, regs[0]);
        for (uint32_t leaf = ext_base + 1; leaf <= ext_end; ++leaf) {
            visit(leaf, 0);
            if (leaf == 0x8000001Du) walk_cache(leaf);
        }
    }
    /* The hypervisor's base leaf, kept beside the records where leaf 1 says
       a hypervisor is present (ECX bit 31). */
    if (leaf1_ecx & 0x80000000u) visit(0x40000000u, 0);
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fputs("usage: quorix_limit BYTES | --list\n", stderr);
        return 2;
    }
    scan();
    if (strcmp(argv[1], "--list") == 0) {
        for (int i = 0; i < visit_count; ++i)
            printf("%08X %u\n", (unsigned)visits[i].leaf, (unsigned)visits[i].subleaf);
        return 0;
    }
    const long bytes = strtol(argv[1], NULL, 10);
    if (bytes < 0 || bytes > MaxOutput) return 2;
    return write(STDOUT_FILENO, output, (size_t)bytes) == bytes ? 0 : 1;
}
