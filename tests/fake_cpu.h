// A fake processor behind the platform seam: a table of (leaf, sub-leaf) to
// registers where a missing entry answers zeros, counting every execution.
// Threads may execute on it at once; setting it up and reading the counts is
// for one thread while no other executes.
#ifndef QUORIX_TESTS_FAKE_CPU_H
#define QUORIX_TESTS_FAKE_CPU_H

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "field_code.h"

namespace fake {

using Key = std::pair<std::uint32_t, std::uint32_t>;

struct Cpu {
    std::map<Key, quorix::RegSet> leaves;
    // Leaves that answer the same registers for every sub-leaf.
    std::map<std::uint32_t, quorix::RegSet> any_subleaf;
    std::uint64_t xcr0 = 0;
    bool emms_faults = false;
    bool xorps_faults = false;
    std::uint32_t xorps_word = 0;  // what the SSE probe reads back
    bool tile_grantable = true;    // the kernel's answer for the tile data

    std::map<Key, int> executions;  // per leaf and sub-leaf
    std::vector<Key> order;         // every execution, in order
    int xcr0_reads = 0;
    int emms_probes = 0;
    int xorps_probes = 0;
    int tile_questions = 0;
    int tile_requests = 0;

    Cpu& set(std::uint32_t leaf, std::uint32_t subleaf, quorix::RegSet regs) {
        leaves[{leaf, subleaf}] = regs;
        return *this;
    }
    Cpu& set(std::uint32_t leaf, quorix::RegSet regs) { return set(leaf, 0, regs); }
    int total() const { return static_cast<int>(order.size()); }
    int count(std::uint32_t leaf, std::uint32_t subleaf = 0) const {
        auto it = executions.find({leaf, subleaf});
        return it == executions.end() ? 0 : it->second;
    }
};

// The processor that the seam answers from; reset by install().
Cpu& cpu();
// Replaces the processor with a fresh one and returns it.
Cpu& install(Cpu next = Cpu());

// Leaf 0 registers for a largest standard leaf and a 12-character vendor.
quorix::RegSet vendor_leaf(std::uint32_t largest, const char* vendor12);
// Three brand leaves 0x80000002..4 from a text of up to 48 characters.
void set_brand(Cpu& c, const char* brand);

}  // namespace fake

#endif
