// A fake processor behind the platform seam: a table of (leaf, sub-leaf) to
// registers where a missing entry answers zeros, counting every execution.
// Threads may execute on it at once; setting it up and reading the counts is
// for one thread while no other executes.
//
// A fake machine holds several logical processors, each a Cpu of its own
// with the system's number for it: pinning the thread to a number makes the
// seam answer from that processor. The machine tracks the thread's affinity
// (pinning sets it to the one processor, setting it puts it back), answers
// the processors the process may use and the cgroup's limit as told, and
// refuses to pin where told. Without a machine installed the seam is one
// processor numbered 0.
#ifndef QUORIX_TESTS_FAKE_CPU_H
#define QUORIX_TESTS_FAKE_CPU_H

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "field_code.h"
#include "platform.h"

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
    // The kernel's answers for control-flow enforcement in user space.
    bool user_shadow_stacks = true;
    bool user_indirect_branch_tracking = true;

    std::map<Key, int> executions;  // per leaf and sub-leaf
    std::vector<Key> order;         // every execution, in order
    int xcr0_reads = 0;
    int emms_probes = 0;
    int xorps_probes = 0;
    int tile_questions = 0;
    int tile_requests = 0;
    int control_flow_questions = 0;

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

// One logical processor of a fake machine.
struct Logical {
    std::uint32_t number = 0;  // the system's number for it
    Cpu cpu;
    bool online = true;        // false: the system refuses to pin a thread there
    // Where the system places it (sysfs); not told where unset.
    bool place_known = false;
    quorix::platform::ProcessorPlace place = {};
    // Its NUMA node; not told where unset.
    bool node_known = false;
    std::uint32_t node = 0;
};

struct Machine {
    std::vector<Logical> processors;  // in any order; numbers below MaxProcessorNumbers
    // What the system tells and allows.
    bool tells_allowed = true;    // allowed_processors answers (else false, an empty mask)
    bool tells_affinity = true;   // thread_affinity answers
    bool refuses_restore = false; // set_thread_affinity refuses
    bool has_cpu_limit = false;
    quorix::platform::CpuTimeLimit cpu_limit = {};
    // The processors the system has: those of the machine where 0.
    std::uint32_t system_processors = 0;
    int place_questions = 0;  // processor_place calls

    // Tracked: the thread's affinity (system numbers, ascending), the
    // processor it runs on (an index), every pin asked, every affinity set.
    std::vector<std::uint32_t> affinity;
    int running = 0;
    std::vector<std::uint32_t> pins;
    int affinity_sets = 0;

    // The processor of a system number, or null.
    Logical* find(std::uint32_t number);
    Cpu& at(int index) { return processors[static_cast<std::size_t>(index)].cpu; }
    std::vector<std::uint32_t> numbers() const;  // ascending
};

// The processor that the seam answers from now: the one the thread runs on.
Cpu& cpu();
// Replaces the machine with one processor numbered 0 and returns it.
Cpu& install(Cpu next = Cpu());
// Replaces the machine. An empty affinity becomes every processor's number;
// the thread runs on the first processor of its affinity.
Machine& install_machine(Machine next);
// One processor per Cpu, numbered as given (0, 1, 2, ... where numbers is empty).
Machine& install_machine(std::vector<Cpu> cpus, std::vector<std::uint32_t> numbers = {});
Machine& machine();

// Leaf 0 registers for a largest standard leaf and a 12-character vendor.
quorix::RegSet vendor_leaf(std::uint32_t largest, const char* vendor12);
// Three brand leaves 0x80000002..4 from a text of up to 48 characters.
void set_brand(Cpu& c, const char* brand);

}  // namespace fake

#endif
