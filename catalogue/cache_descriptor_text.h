// Texts of the one-byte cache, TLB and prefetch descriptors of CPUID leaf 2,
// indexed by the descriptor byte; bytes without a meaning map to "".
#ifndef QUORIX_CATALOGUE_CACHE_DESCRIPTOR_TEXT_H
#define QUORIX_CATALOGUE_CACHE_DESCRIPTOR_TEXT_H

namespace quorix {

extern const char* const CacheDescriptorText[256];  // NOLINT(bugprone-dynamic-static-initializers)

}  // namespace quorix

#endif
