/* The whole machine in a few numbers: every logical processor that the
 * process may run on, visited once on the first call of any of these
 * functions (the calling thread is pinned to each processor in turn, and its
 * own affinity put back) and kept until the process ends; every later call
 * reads what was kept. Threads may make the first call at once. Counts are
 * of the processors visited, at most 1024 (quorix_allowed_processors counts
 * them all). Usable from C and C++. */
#ifndef QUORIX_MACHINE_QUORIX_MACHINE_H
#define QUORIX_MACHINE_QUORIX_MACHINE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* What a core reports of its kind: Intel's leaf 0x1A and AMD's 0x80000026
 * on processors with cores of two kinds; every core of any other processor
 * is of unreported type. A low-power efficiency core is an Intel efficiency
 * core outside the L3 of the performance cores (Meteor Lake's, Lunar
 * Lake's); it is not counted as an efficiency core. */
#define QUORIX_CORE_UNREPORTED 0
#define QUORIX_CORE_EFFICIENCY 1
#define QUORIX_CORE_PERFORMANCE 2
#define QUORIX_CORE_LOW_POWER_EFFICIENCY 3

/* The cache types, as leaf 4 numbers them. */
#define QUORIX_CACHE_DATA 1
#define QUORIX_CACHE_INSTRUCTION 2
#define QUORIX_CACHE_UNIFIED 3

/* The logical processors the system lets the process run on, those above
 * 1024 included. */
int32_t quorix_allowed_processors(void);

/* The logical processors visited (SMT threads), the cores and the packages
 * they belong to. Processors that report one place (equal APIC IDs, where
 * the operating system tells no places) count once. */
int32_t quorix_logical_processors(void);
int32_t quorix_cores(void);
int32_t quorix_packages(void);

/* The cores of one type (QUORIX_CORE_*); 0 for any other number. */
int32_t quorix_cores_of_type(int32_t type);

/* The cache of a level (1 to 7) and type (QUORIX_CACHE_*) of the first
 * processor visited, the lowest numbered: its size in bytes, its line size
 * in bytes, and how many of the visited processors share its instance. A
 * data or instruction cache is the level's unified cache where the level has
 * no cache of that type. 0 where the processor has no such cache. On a
 * processor with cores of two kinds the other kind's caches may differ. */
uint64_t quorix_cache_size(int32_t level, int32_t type);
int32_t quorix_cache_line_size(int32_t level, int32_t type);
int32_t quorix_cache_sharing(int32_t level, int32_t type);

#ifdef __cplusplus
}
#endif

#endif
