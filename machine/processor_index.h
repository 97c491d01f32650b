// An index of up to Capacity entries (processors, cache instances) by a key
// the caller composes from them, on the stack: the derivation asks, for each
// processor, whether an earlier one has its key, and a walk of the earlier
// ones for each made it quadratic in the processors. Only twice as many
// slots as the entries the caller announces are cleared and used: a machine
// of four processors clears eight slots, not every slot of the capacity.
#ifndef QUORIX_MACHINE_PROCESSOR_INDEX_H
#define QUORIX_MACHINE_PROCESSOR_INDEX_H

#include <cstdint>

#include "record_index.h"

namespace quorix::machine_detail {

template <int Capacity>
class ProcessorIndex {
    static_assert(Capacity >= 1 && Capacity < 0xFFFF, "entries are numbered in 16 bits");
    static constexpr int MaxSlots = 2 * Capacity;

public:
    // Room for entries entries (at most Capacity).
    explicit ProcessorIndex(int entries) {
        const int wanted = 2 * (entries < 1 ? 1 : entries > Capacity ? Capacity : entries);
        while ((1 << bits_) < wanted) ++bits_;
        for (int s = 0; s < (1 << bits_); ++s) slots_[s] = 0;
    }
    // The first entry added for which same(entry) holds, or -1.
    template <class Same>
    int find(std::uint32_t hash, Same same) const {
        const std::uint32_t mask = (std::uint32_t{1} << bits_) - 1;
        for (std::uint32_t s = home(hash);; s = (s + 1) & mask) {
            const int entry = slots_[s] - 1;
            if (entry < 0 || same(entry)) return entry;
        }
    }
    // Adds the entry where none of its key is there, and where there is
    // room; returns the entry of its key that was there, else -1.
    template <class Same>
    int add(std::uint32_t hash, int entry, Same same) {
        const std::uint32_t mask = (std::uint32_t{1} << bits_) - 1;
        std::uint32_t s = home(hash);
        for (; slots_[s] != 0; s = (s + 1) & mask)
            if (same(slots_[s] - 1)) return slots_[s] - 1;
        if (count_ >= (1 << bits_) / 2 || entry < 0 || entry >= Capacity) return -1;
        slots_[s] = static_cast<std::uint16_t>(entry + 1);
        ++count_;
        return -1;
    }

private:
    // The hash's high bits: its best mixed.
    std::uint32_t home(std::uint32_t hash) const { return bits_ == 0 ? 0 : hash >> (32 - bits_); }

    int bits_ = 1;
    int count_ = 0;
    // An entry + 1; 0 for an empty slot. Only the first 2^bits_ are used.
    std::uint16_t slots_[MaxSlots > 2 ? MaxSlots : 2];
};

// A hash of a few 32-bit words, every bit of each moving the high bits.
constexpr std::uint32_t words_hash(std::uint32_t a, std::uint32_t b = 0, std::uint32_t c = 0,
                                   std::uint32_t d = 0) {
    return key_hash(a ^ key_hash(c, d), b);
}

}  // namespace quorix::machine_detail

#endif
