// A hash index of a few keyed entries (a processor's records, the
// machine's leaf differences), on the stack: the derivation asks a
// processor's registers several hundred times, and a scan of its records
// for each question made it quadratic in the records.
#ifndef QUORIX_MACHINE_RECORD_INDEX_H
#define QUORIX_MACHINE_RECORD_INDEX_H

#include <cstdint>

#include "field_code.h"

namespace quorix::machine_detail {

// A leaf, a sub-leaf and a tag of 8 bits (a register, or 0).
struct EntryKey {
    std::uint32_t leaf = 0;
    std::uint32_t subleaf = 0;
    std::uint32_t tag = 0;
    constexpr bool operator==(const EntryKey& other) const {
        return leaf == other.leaf && subleaf == other.subleaf && tag == other.tag;
    }
};

// Up to Slots / 2 entries, numbered from 0 as they are added; the first
// entry of a key is the one found, as a scan in order would find it.
template <int Slots>
class KeyIndex {
    static_assert(Slots >= 2 && (Slots & (Slots - 1)) == 0, "a power of two of slots");
    static_assert(Slots / 2 <= 0xFFFF, "entries are numbered in 16 bits");

public:
    static constexpr int Capacity = Slots / 2;

    // The entry of a key, or -1.
    constexpr int find(const EntryKey& key) const {
        for (unsigned s = home(key);; s = (s + 1) % Slots) {
            if (slots_[s].entry == 0) return -1;
            if (slots_[s].key == key) return slots_[s].entry - 1;
        }
    }
    // Adds the next entry under its key; false (nothing added) where the
    // key is there already or the index is full. Either way the entry's
    // number is taken, so that numbers follow the caller's order.
    constexpr bool add(const EntryKey& key) {
        const int entry = next_++;
        if (count_ >= Capacity) return false;
        unsigned s = home(key);
        for (; slots_[s].entry != 0; s = (s + 1) % Slots)
            if (slots_[s].key == key) return false;
        slots_[s] = Slot{key, static_cast<std::uint16_t>(entry + 1)};
        ++count_;
        return true;
    }
    constexpr int count() const { return count_; }

private:
    struct Slot {
        EntryKey key;
        std::uint16_t entry = 0;  // the entry + 1; 0 for an empty slot
    };
    static constexpr unsigned home(const EntryKey& key) {
        const std::uint32_t h = key.leaf * 0x9E3779B1u ^ key.subleaf * 0x85EBCA77u ^
                                (key.tag & 0xFFu) * 0xC2B2AE3Du;
        return (h ^ h >> 15) % Slots;
    }
    Slot slots_[Slots] = {};
    int count_ = 0;
    int next_ = 0;
};

// The records of one processor, by leaf and sub-leaf: what find_record
// answers, in a probe or two.
template <int Slots>
class RecordIndex {
public:
    constexpr RecordIndex(const InfoRecord* records, int count) : records_(records) {
        for (int i = 0; i < count && i < KeyIndex<Slots>::Capacity; ++i)
            index_.add({records[i].leaf, records[i].subleaf, 0});
        // Records beyond the index's capacity are found by a scan.
        tail_ = count > KeyIndex<Slots>::Capacity ? KeyIndex<Slots>::Capacity : count;
        count_ = count;
    }
    constexpr const InfoRecord* find(std::uint32_t leaf, std::uint32_t subleaf) const {
        const int i = index_.find({leaf, subleaf, 0});
        if (i >= 0) return &records_[i];
        return find_record(records_ + tail_, count_ - tail_, leaf, subleaf);
    }
    constexpr RegSet regs(std::uint32_t leaf, std::uint32_t subleaf) const {
        const InfoRecord* record = find(leaf, subleaf);
        return record != nullptr ? record->regs : RegSet{};
    }

private:
    const InfoRecord* records_;
    KeyIndex<Slots> index_;
    int tail_ = 0;
    int count_ = 0;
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
}  // namespace record_index_check

}  // namespace quorix::machine_detail

#endif
