/* Direct processor queries: every call executes CPUID afresh and keeps
 * nothing. Usable from C and C++. */
#ifndef QUORIX_DIRECT_QUORIX_DIRECT_H
#define QUORIX_DIRECT_QUORIX_DIRECT_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The value of the field that a 32-bit field code names, read from the
 * processor now. */
uint32_t query_field(uint32_t code);

/* Writes the 12-character vendor string and a NUL into buf (13 bytes or
 * more). Returns 12, or 0 when buf is null. */
int32_t query_vendor(char* buf);

/* Writes the 48-character brand string and a NUL into buf (49 bytes or
 * more). Returns 48, or 0 when buf is null or the processor has no brand
 * string; buf is then untouched. Leading blanks are kept. */
int32_t query_brand(char* buf);

/* Each level function returns the level and writes the hardware level
 * through hw unless hw is null. MMX 0..1 and SSE 0..6 are the hardware
 * levels; the AVX level 0..2 is usable only when the operating system has
 * enabled the AVX register state, else 0. */
int32_t mmx_level(int32_t* hw);
int32_t sse_level(int32_t* hw);
int32_t avx_level(int32_t* hw);

#ifdef __cplusplus
}
#endif

#endif
