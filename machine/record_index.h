// A hash index of a few keyed entries (a processor's records, the
// machine's leaf differences), on the stack: the derivation asks a
// processor's registers several hundred times, and a scan of its records
// for each question made it quadratic in the records.
#ifndef QUORIX_MACHINE_RECORD_INDEX_H
#define QUORIX_MACHINE_RECORD_INDEX_H

#include <cstdint>

#include "field_code.h"

namespace quorix::machine_detail {

// Where a leaf, a sub-leaf and a tag of 8 bits (a register, or 0) start
// their search: the high bits of a product, which every bit of the key
// moves (the low bits would not tell 0x1E from 0x8000001E).
constexpr std::uint32_t key_hash(std::uint32_t leaf, std::uint32_t subleaf, std::uint32_t tag = 0) {
    const std::uint64_t key = std::uint64_t{subleaf} << 32 | leaf;
    return static_cast<std::uint32_t>(
        (key * 0x9E3779B97F4A7C15u ^ std::uint64_t{tag & 0xFFu} * 0xC2B2AE3D27D4EB4Fu) >> 32);
}

// The numbers of up to Slots / 2 entries that the caller keeps, by their
// keys' hashes; the caller tells whether an entry has the key sought. The
// first entry added under a key is the one found, as a scan in order would
// find it.
template <int Slots>
class KeyIndex {
    static_assert(Slots >= 2 && (Slots & (Slots - 1)) == 0, "a power of two of slots");
    static_assert(Slots / 2 < 0xFF, "entries are numbered in a byte");

    static constexpr int bits_of(int n) { return n <= 1 ? 0 : 1 + bits_of(n / 2); }
    static constexpr int SlotBits = bits_of(Slots);
    // The hash's high bits: its best mixed.
    static constexpr std::uint32_t home(std::uint32_t hash) { return hash >> (32 - SlotBits); }

public:
    static constexpr int Capacity = Slots / 2;

    // The entry for which has_key(entry) holds, or -1.
    template <class HasKey>
    constexpr int find(std::uint32_t hash, HasKey has_key) const {
        for (std::uint32_t s = home(hash);; s = (s + 1) % Slots) {
            const int entry = slots_[s] - 1;
            if (entry < 0 || has_key(entry)) return entry;
        }
    }
    // Adds the entry under its key's hash; false (nothing added) where an
    // entry of the key is there already or the index is full.
    template <class HasKey>
    constexpr bool add(std::uint32_t hash, int entry, HasKey has_key) {
        if (count_ >= Capacity || entry < 0 || entry >= 0xFF) return false;
        std::uint32_t s = home(hash);
        for (; slots_[s] != 0; s = (s + 1) % Slots)
            if (has_key(slots_[s] - 1)) return false;
        slots_[s] = static_cast<std::uint8_t>(entry + 1);
        ++count_;
        return true;
    }

private:
    std::uint8_t slots_[Slots] = {};  // an entry + 1; 0 for an empty slot
    int count_ = 0;
};

// The records of one processor, by leaf and sub-leaf: what find_record
// answers, in a probe or two.
template <int Slots>
class RecordIndex {
public:
    constexpr RecordIndex(const InfoRecord* records, int count)
        : records_(records), count_(count < 0 ? 0 : count) {
        // Records beyond the index's capacity are found by a scan.
        tail_ = count_ > KeyIndex<Slots>::Capacity ? KeyIndex<Slots>::Capacity : count_;
        for (int i = 0; i < tail_; ++i)
            index_.add(key_hash(records[i].leaf, records[i].subleaf), i,
                       Same{records, records[i].leaf, records[i].subleaf});
    }
    constexpr const InfoRecord* find(std::uint32_t leaf, std::uint32_t subleaf) const {
        const int i = index_.find(key_hash(leaf, subleaf), Same{records_, leaf, subleaf});
        if (i >= 0) return &records_[i];
        return find_record(records_ + tail_, count_ - tail_, leaf, subleaf);
    }
    constexpr RegSet regs(std::uint32_t leaf, std::uint32_t subleaf) const {
        const InfoRecord* record = find(leaf, subleaf);
        return record != nullptr ? record->regs : RegSet{};
    }

private:
    struct Same {
        const InfoRecord* records;
        std::uint32_t leaf;
        std::uint32_t subleaf;
        constexpr bool operator()(int i) const {
            return records[i].leaf == leaf && records[i].subleaf == subleaf;
        }
    };
    const InfoRecord* records_;
    int count_ = 0;
    int tail_ = 0;
    KeyIndex<Slots> index_;
};

namespace record_index_check {
constexpr InfoRecord Sample[] = {
    {0x0, 0, {1, 0, 0, 0}}, {0x4, 0, {2, 0, 0, 0}}, {0x4, 1, {3, 0, 0, 0}},
    {0x4, 0, {4, 0, 0, 0}}, {0x80000000, 0, {5, 0, 0, 0}}, {0x4, 2, {6, 0, 0, 0}},
};
constexpr int SampleCount = static_cast<int>(sizeof Sample / sizeof Sample[0]);
// Every key finds what a scan finds, a repeated key its first record, and
// an absent key nothing; also where the index holds fewer than the records.
template <int Slots>
constexpr bool finds_as_a_scan() {
    const RecordIndex<Slots> index(Sample, SampleCount);
    for (const InfoRecord& r : Sample)
        if (index.find(r.leaf, r.subleaf) != find_record(Sample, SampleCount, r.leaf, r.subleaf))
            return false;
    return index.find(0x4, 3) == nullptr && index.find(0x80000000, 1) == nullptr &&
           index.regs(0x4, 0)[EAX] == 2;
}
static_assert(finds_as_a_scan<64>() && finds_as_a_scan<4>(), "the index answers as find_record");
static_assert(RecordIndex<4>(Sample, -1).find(0x0, 0) == nullptr, "a negative count holds nothing");
}  // namespace record_index_check

}  // namespace quorix::machine_detail

#endif
