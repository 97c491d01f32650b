// A set of instruction sets: one bit per row of IsaSets, composed from the
// quorix::isa constants by isa_mask(isa::avx2, isa::fma, ...). The one type
// for any such set: the -march tables', a processor's usable sets, the
// programs' bookkeeping.
#ifndef QUORIX_ISA_ISA_MASK_H
#define QUORIX_ISA_ISA_MASK_H

#include <cstdint>

#include "isa_sets.h"

namespace quorix {

struct IsaMask {
    static constexpr int Words = (IsaSetCount + 63) / 64;
    std::uint64_t word[Words] = {};

    constexpr bool has(int index) const { return (word[index / 64] >> (index % 64) & 1) != 0; }
    constexpr bool has(const IsaSet& set) const { return has(static_cast<int>(&set - IsaSets)); }
    constexpr void add(int index) { word[index / 64] |= std::uint64_t{1} << (index % 64); }
    constexpr bool empty() const {
        for (std::uint64_t w : word)
            if (w != 0) return false;
        return true;
    }
    constexpr int count() const {
        int n = 0;
        for (std::uint64_t w : word)
            for (; w != 0; w &= w - 1) ++n;
        return n;
    }
    constexpr bool operator==(const IsaMask& other) const {
        for (int i = 0; i < Words; ++i)
            if (word[i] != other.word[i]) return false;
        return true;
    }
    constexpr bool operator!=(const IsaMask& other) const { return !(*this == other); }
    constexpr IsaMask operator|(const IsaMask& other) const {
        IsaMask out = *this;
        for (int i = 0; i < Words; ++i) out.word[i] |= other.word[i];
        return out;
    }
    // The sets of this one that other lacks.
    constexpr IsaMask without(const IsaMask& other) const {
        IsaMask out = *this;
        for (int i = 0; i < Words; ++i) out.word[i] &= ~other.word[i];
        return out;
    }
    constexpr bool contains(const IsaMask& other) const { return other.without(*this).empty(); }
};
static_assert(IsaMask::Words * 64 >= IsaSetCount);

// The sets given, each an element of IsaSets (a quorix::isa constant).
// Indices rather than pointers: GCC's sanitizer builds do not fold a
// comparison of an array element's address with null.
template <class... Sets>
constexpr IsaMask isa_mask(const Sets&... sets) {
    IsaMask mask;
    const int indices[] = {-1, static_cast<int>(&sets - IsaSets)...};
    for (const int index : indices)
        if (index >= 0) mask.add(index);
    return mask;
}

// The sets whose instructions this emitter alone brings into a program.
constexpr IsaMask isa_sets_emitted_by(Emitter emitter) {
    IsaMask mask;
    for (int i = 0; i < IsaSetCount; ++i)
        if (IsaSets[i].emitter == emitter) mask.add(i);
    return mask;
}

}  // namespace quorix

#endif
