// The quorix program's answers about the whole machine: the topology in
// brief, and its JSON (its schema is in the README), both from a Machine,
// live or recorded.
#ifndef QUORIX_QUORIX_TOPOLOGY_WRITERS_H
#define QUORIX_QUORIX_TOPOLOGY_WRITERS_H

#include <cstddef>
#include <cstdint>

#include "line_block.h"
#include "machine.h"
#include "quorix.h"
#include "summary.h"

namespace quorix {

// Packages, dies, cores and threads; the core types; the caches by kind; the
// instruction sets, levels and leaves that differ between processors; the
// processors not visited; the operating system's limit of processor time.
void WriteTopology(LineBlock& out, const Machine& machine);

// "L2 unified 1.25 MiB, 10-way, 64 B lines": a kind of cache as the
// topology's lines name it.
void CacheKindText(LineBlock& out, const CacheDescription& cache);
// "1.25 MiB", "48 KiB", "96 B": a cache's size as those lines give it.
void CacheSizeText(LineBlock& out, std::uint64_t bytes);

// A line per processor held, as lscpu -e lists them: number, package, die,
// core, thread within the core, core kind (P, E, LP-E), the instance of
// each cache kind it uses (L1d:L1i:L2:L3, the machine's instance numbers),
// NUMA node, online and allowed; "-" where unknown (a recording: no node,
// online or allowed). live: the machine was visited here.
void WriteTopologyList(LineBlock& out, const Machine& machine, bool live);
// The same as a JSON array of an object a processor, null where unknown.
void WriteTopologyListJson(LineBlock& out, const Machine& machine, bool live);

// The least NUMA node above `after` that a processor held is in (from
// NoId, the first); NoId where none is: the nodes in order.
std::uint32_t NextNode(const Machine& machine, std::uint32_t after);

// The "topology" object alone.
void WriteTopologyJson(LineBlock& out, const Machine& machine);

// WriteJson's object with a last member, "topology".
void WriteJson(LineBlock& out, const QUORIX& snapshot, const Machine& machine,
               const Gaps& gaps = Gaps{}, const ClockContext& clocks = ClockContext{});

// The numbers of the processors that keep(index) selects, in the machine's
// order, as Linux writes a list of CPUs: "0-7,12,14-15".
template <class Keep>
void ProcessorList(LineBlock& out, const Machine& machine, Keep keep) {
    bool open = false;
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    const auto close = [&] {
        out.decimal(first);
        if (last != first) out.character('-').decimal(last);
    };
    for (int i = 0; i < machine.ProcessorCount(); ++i) {
        if (!keep(i)) continue;
        const std::uint32_t number = machine.Processor(i).number;
        if (open && number == last + 1) {
            last = number;
            continue;
        }
        if (open) {
            close();
            out.character(',');
        }
        open = true;
        first = last = number;
    }
    if (open) close();
}

}  // namespace quorix

#endif
