// The caches one logical processor describes: the deterministic leaves
// (leaf 4, else AMD's 0x8000001D) where it has them, else the leaf 2
// descriptors or AMD's 0x80000005 / 0x80000006 with the sharing those imply.
#ifndef QUORIX_MACHINE_CACHES_H
#define QUORIX_MACHINE_CACHES_H

#include "indexed_processor.h"
#include "machine.h"

namespace quorix::machine_detail {

// Writes up to capacity descriptions, returns how many were written.
int processor_caches(const IndexedProcessor& processor, CacheDescription* out, int capacity);

// The instance key of a processor's cache: its APIC ID (or the ID composed
// from the operating system's place, Placement::instance_id) above the sharing
// count rounded up to a power of two. Fifteen processors sharing a cache
// (IDs 0 to 14) are one instance, not four.
std::uint32_t cache_instance_id(const Placement& place, const CacheDescription& cache);

}  // namespace quorix::machine_detail

#endif
