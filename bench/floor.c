/* The least a program can cost that executes a given CPUID sequence and
 * writes a given number of bytes: the process start of a static program, the
 * executions in order and one write, as the limit program does for the
 * snapshot scan. The runner hands it the sequence that a program executes
 * beyond the start-up of the C library, as cpuid_steps recorded it.
 *
 *   quorix_floor BYTES [LEAF:SUBLEAF...]       executes, then writes BYTES
 *                                              bytes at once (none for 0)
 *   quorix_floor --cost ROUNDS LEAF:SUBLEAF... executes the sequence ROUNDS
 *                                              times and prints the mean time
 *                                              of one execution in the median
 *                                              round, in us
 * LEAF is hexadecimal, SUBLEAF decimal. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

enum { MaxVisits = 4096, MaxOutput = 1 << 20, MaxRounds = 10000 };

struct Visit {
    uint32_t leaf, subleaf;
};

static struct Visit visits[MaxVisits];
static int visit_count;
static uint32_t regs[4];
/* What is written: the registers of every execution, then zeros. */
static unsigned char output[MaxOutput];

static int parse_visit(const char* text, struct Visit* visit) {
    char* end = NULL;
    const unsigned long leaf = strtoul(text, &end, 16);
    if (end == text || *end != ':' || leaf > UINT32_MAX) return 0;
    const char* sub = end + 1;
    const unsigned long subleaf = strtoul(sub, &end, 10);
    if (end == sub || *end != '\0' || subleaf > UINT32_MAX) return 0;
    visit->leaf = (uint32_t)leaf;
    visit->subleaf = (uint32_t)subleaf;
    return 1;
}

static int parse_visits(int count, char** texts) {
    if (count > MaxVisits) return 0;
    for (int i = 0; i < count; ++i)
        if (!parse_visit(texts[i], &visits[i])) {
            fprintf(stderr, "quorix_floor: not LEAF:SUBLEAF: %s\n", texts[i]);
            return 0;
        }
    visit_count = count;
    return 1;
}

static void execute(int keep) {
    for (int i = 0; i < visit_count; ++i) {
        __asm__ __volatile__("cpuid"
                             : "=a"(regs[0]), "=b"(regs[1]), "=c"(regs[2]), "=d"(regs[3])
                             : "0"(visits[i].leaf), "2"(visits[i].subleaf));
        if (keep) memcpy(output + 16 * i, regs, sizeof regs);
    }
}

static int compare_doubles(const void* a, const void* b) {
    const double x = *(const double*)a, y = *(const double*)b;
    return (x > y) - (x < y);
}

static double seconds(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec + 1e-9 * (double)now.tv_nsec;
}

int main(int argc, char** argv) {
    if (argc >= 4 && strcmp(argv[1], "--cost") == 0) {
        const long rounds = strtol(argv[2], NULL, 10);
        if (rounds <= 0 || rounds > MaxRounds || !parse_visits(argc - 3, argv + 3)) return 2;
        execute(0);
        /* The median round, so that a round the machine interrupted counts
         * no more than any other. */
        static double round_us[MaxRounds];
        for (long r = 0; r < rounds; ++r) {
            const double start = seconds();
            execute(0);
            round_us[r] = (seconds() - start) * 1e6 / visit_count;
        }
        qsort(round_us, (size_t)rounds, sizeof round_us[0], compare_doubles);
        printf("%.3f\n", round_us[rounds / 2]);
        return 0;
    }
    if (argc < 2) {
        fputs("usage: quorix_floor BYTES [LEAF:SUBLEAF...] | --cost ROUNDS LEAF:SUBLEAF...\n",
              stderr);
        return 2;
    }
    const long bytes = strtol(argv[1], NULL, 10);
    if (bytes < 0 || bytes > MaxOutput || !parse_visits(argc - 2, argv + 2)) return 2;
    execute(1);
    if (bytes == 0) return 0;
    return write(STDOUT_FILENO, output, (size_t)bytes) == bytes ? 0 : 1;
}
