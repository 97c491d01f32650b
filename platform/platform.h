// The platform seam: everything that touches the processor or the operating
// system beyond plain computation. The shipped programs link the real
// implementation (platform_gnu.cpp for the instructions and the probes, and
// platform_posix.cpp or platform_windows.cpp for the fault guard); the tests
// and the fuzz targets link their own in its place, so the programs carry no
// indirection. A recorded processor needs no seam: QUORIX::RefreshFrom fills
// a snapshot from its records.
#ifndef QUORIX_QUERY_PLATFORM_H
#define QUORIX_QUERY_PLATFORM_H

#include <cstdint>

#include "field_code.h"

namespace quorix::platform {

// One CPUID execution; ECX is loaded with subleaf every time.
void cpuid(RegSet& out, std::uint32_t leaf, std::uint32_t subleaf);

// XGETBV with ECX 0. Defined whenever CPUID leaf 1 reports OSXSAVE (a copy
// of CR4.OSXSAVE, which enables the instruction): callers check it first and
// read nothing when it is clear, so no guard is needed.
std::uint64_t read_xcr0();

// Runs body(arg) under the fault guard: returns false when the processor
// raised a fault inside it, after which execution goes on here. The guard is
// installed for the call alone and the previous handlers are restored.
bool guarded_call(void (*body)(void*), void* arg);

// The fault-guarded probes: each returns false when the processor faulted.
// EMMS once (32-bit builds only; a 64-bit build answers false at once).
bool guarded_emms();
// XORPS of one register with itself, stored to 16-byte aligned memory;
// first_word receives the stored register's first 32-bit word.
bool guarded_xorps(std::uint32_t* first_word);

// The tile data (XCR0 bit 18) is a state that Linux hands to a process only
// on request. Whether the kernel can grant it (ARCH_GET_XCOMP_SUPP; true on
// systems that enable it for every process), and the request itself
// (ARCH_REQ_XCOMP_PERM), true when granted.
bool tile_data_grantable();
bool request_tile_data();

}  // namespace quorix::platform

#endif
