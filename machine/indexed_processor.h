// A logical processor whose records are indexed by leaf and sub-leaf: its
// place, its caches and its sets ask several dozen leaves (a topology walk
// asks every sub-leaf up to the bound), and a scan of the records for each
// was most of a processor's derivation.
//
// A visit keeps only the leaves of the walk plan, each below the visit's
// last sub-leaf: a table of a cell for each such leaf and sub-leaf holds the
// first record of each, built in one pass over the records. Any other key
// is sought by a scan, as find_record does.
#ifndef QUORIX_MACHINE_INDEXED_PROCESSOR_H
#define QUORIX_MACHINE_INDEXED_PROCESSOR_H

#include <cstdint>

#include "machine.h"
#include "record_index.h"
#include "walk_plan.h"

namespace quorix::machine_detail {

namespace visited_leaves {
// The leaves a visit keeps: the two range leaves and the plan's that the
// scan or the visit reads (not those that the decoded view alone walks).
constexpr bool kept(const walk::Row& row) {
    return row.scan.policy != walk::Policy::Absent || row.visit.policy != walk::Policy::Absent;
}
constexpr int kept_rows() {
    int n = 0;
    for (const walk::Row& row : walk::Plan) n += kept(row) ? 1 : 0;
    return n;
}
constexpr int Count = kept_rows() + 2;
constexpr std::uint32_t leaf(int n) {
    if (n == 0) return walk::StandardBase;
    if (n == 1) return walk::ExtendedBase;
    for (const walk::Row& row : walk::Plan)
        if (kept(row) && n-- == 2) return row.leaf;
    return 0;
}
// Each leaf's number, by its hash: an open table of twice as many slots.
constexpr int SlotBits = 6;
constexpr int Slots = 1 << SlotBits;
static_assert(Slots >= 2 * Count, "the table of the visited leaves is at most half full");
constexpr std::uint32_t home(std::uint32_t leaf) { return key_hash(leaf, 0) >> (32 - SlotBits); }
struct Table {
    std::uint32_t leaf[Slots];
    std::int8_t number[Slots];  // the leaf's number + 1; 0 for an empty slot
};
constexpr Table table() {
    Table t{};
    for (int n = 0; n < Count; ++n) {
        std::uint32_t s = home(leaf(n));
        while (t.number[s] != 0) s = (s + 1) % Slots;
        t.leaf[s] = leaf(n);
        t.number[s] = static_cast<std::int8_t>(n + 1);
    }
    return t;
}
inline constexpr Table Numbers = table();
// The leaf's number, or -1 for a leaf that no visit keeps.
constexpr int number_of(std::uint32_t leaf) {
    for (std::uint32_t s = home(leaf);; s = (s + 1) % Slots) {
        if (Numbers.number[s] == 0) return -1;
        if (Numbers.leaf[s] == leaf) return Numbers.number[s] - 1;
    }
}
constexpr bool numbers_each_leaf() {
    for (int n = 0; n < Count; ++n)
        if (number_of(leaf(n)) != n) return false;
    return number_of(0x3) == -1 && number_of(0x80000007) == -1;
}
static_assert(numbers_each_leaf(), "every visited leaf is found under its own number, others under none");
constexpr int SubleafCells = walk::VisitLastSubleaf + 1;
}  // namespace visited_leaves

class IndexedProcessor {
public:
    explicit IndexedProcessor(const LogicalProcessor& p) : processor_(p) {
        for (int i = 0; i < p.record_count && i < ProcessorRecordCapacity; ++i) {
            const InfoRecord& r = p.records[i];
            const int n = visited_leaves::number_of(r.leaf);
            if (n < 0 || r.subleaf >= visited_leaves::SubleafCells) continue;
            std::uint8_t& cell = first_[n][r.subleaf];
            if (cell == 0) cell = static_cast<std::uint8_t>(i + 1);
        }
    }
    // As LogicalProcessor::regs: the first record of the leaf and sub-leaf.
    RegSet regs(std::uint32_t leaf, std::uint32_t subleaf) const {
        const int n = visited_leaves::number_of(leaf);
        if (n < 0 || subleaf >= visited_leaves::SubleafCells) return processor_.regs(leaf, subleaf);
        const int i = first_[n][subleaf] - 1;
        return i >= 0 ? processor_.records[i].regs : RegSet{};
    }
    const LogicalProcessor& processor() const { return processor_; }

private:
    const LogicalProcessor& processor_;
    // Record + 1 of each visited leaf and sub-leaf; 0 where none.
    std::uint8_t first_[visited_leaves::Count][visited_leaves::SubleafCells] = {};
};
static_assert(ProcessorRecordCapacity < 0xFF, "a record's number + 1 fits a cell");

}  // namespace quorix::machine_detail

#endif
