// The whole machine on several processors made of fuzz input: visited
// through the seam (pins that hold or are refused, a system that tells
// nothing), or filled from recorded processors whose records are fuzz
// input. No crash, bounded work, the thread's affinity put back, counts
// that agree with each other, and a recording of the visited processors
// that gives the same machine again.
//
// Input layout:
//   byte 0      bits 5..0 the processors less one, bit 6 the system tells
//               nothing, bit 7 recorded processors instead of visited ones
//   bytes 1..8  the processors that refuse the pin, one bit each, lowest
//               byte first
//   bytes 9..   visited: the processor input of fuzz_processor.h, whose
//               answer stream the processors take in turn; recorded:
//               records of 18 bytes, a leaf (an index into the visit's
//               leaves), a byte of sub-leaf (bits 3..0) and processor
//               (bits 7..4, modulo the processors), the four registers
#include <cstddef>
#include <cstdint>

#include "fuzz_check.h"
#include "fuzz_processor.h"
#include "lowest_bit.h"
#include "machine.h"
#include "processors.h"
#include "record_index.h"
#include "visit.h"

namespace {

using quorix::Machine;

Machine live;
Machine twin;

constexpr std::size_t ShapeBytes = 9;
constexpr int RecordBytes = 18;
constexpr int RecordsPerProcessor = 256;

quorix::InfoRecord records[fuzz::MaxMachineProcessors][RecordsPerProcessor];
quorix::RecordedProcessor recorded[fuzz::MaxMachineProcessors];

// The leaves that the visit executes, and a few that it does not.
constexpr std::uint32_t Leaves[] = {
    0x0, 0x1, 0x2, 0x4, 0x7, 0xB, 0xD, 0x14, 0x19, 0x1A, 0x1E, 0x1F, 0x24, 0x3, 0x20,
    0x80000000, 0x80000001, 0x80000005, 0x80000006, 0x80000008, 0x8000001D, 0x8000001E,
    0x80000026, 0x80000002, 0x40000000};
constexpr int LeafCount = static_cast<int>(sizeof Leaves / sizeof Leaves[0]);

std::uint32_t word_at(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

fuzz::MachineShape shape_of(const std::uint8_t* data, std::size_t size) {
    fuzz::MachineShape shape;
    const std::uint8_t first = size > 0 ? data[0] : 0;
    shape.processors = (first & 0x3F) + 1;
    shape.tells = (first & 0x40) == 0;
    for (std::size_t b = ShapeBytes - 1; b >= 1; --b)
        shape.refused = shape.refused << 8 | (b < size ? data[b] : 0);
    shape.has_cpu_limit = (shape.refused & 1u) != 0;
    shape.quota_us = shape.refused;
    shape.period_us = shape.refused >> 7;
    return shape;
}

// What holds of any machine, however its processors answered: counts that
// agree with each other, caches that their processors name, differences
// and sets within the visited processors.
// The inconsistencies name processors of the machine; whether one says
// that processors share a place, or that a core has threads of two types.
struct Said {
    bool shared_places = false;
    bool two_types = false;
};
Said check_inconsistencies(const Machine& m) {
    Said said;
    FUZZ_CHECK(m.InconsistencyCount() >= 0 && m.InconsistencyCount() <= quorix::InconsistencyCapacity);
    for (int k = 0; k < m.InconsistencyCount(); ++k) {
        const quorix::Inconsistency& found = m.InconsistencyAt(k);
        FUZZ_CHECK(found.processors.count() >= 1);
        // No bit at or above the processor count: word by word, not bit by
        // bit over the whole capacity.
        for (int w = 0; w < quorix::MachineCapacity / 64; ++w) {
            const int below = m.ProcessorCount() - 64 * w;
            const std::uint64_t beyond = below <= 0 ? ~std::uint64_t{0}
                                         : below >= 64 ? 0
                                                       : ~std::uint64_t{0} << below;
            FUZZ_CHECK((found.processors.words[w] & beyond) == 0);
        }
        said.shared_places |= found.kind == quorix::InconsistencyKind::SameApicId ||
                              found.kind == quorix::InconsistencyKind::NoPlace ||
                              found.kind == quorix::InconsistencyKind::SamePlace;
        said.two_types |= found.kind == quorix::InconsistencyKind::TwoCoreTypes;
    }
    return said;
}

void check_counts(const Machine& m) {
    FUZZ_CHECK(m.VisitedCount() <= m.ProcessorCount());
    FUZZ_CHECK(m.ProcessorCount() <= quorix::MachineCapacity);
    FUZZ_CHECK(m.ProcessorCount() <= m.AllowedCount());
    const quorix::MachineTotals& t = m.Totals();
    // Processors that share a place count once, and only where the
    // machine says so; a core of two types counts under each.
    const Said said = check_inconsistencies(m);
    const bool shared_places = said.shared_places;
    const bool two_types = said.two_types;
    FUZZ_CHECK(t.threads <= m.VisitedCount());
    FUZZ_CHECK(t.threads == m.VisitedCount() || shared_places || m.InconsistencyOverflow() ||
               m.Places() == quorix::PlaceSource::OperatingSystem);
    FUZZ_CHECK(t.packages <= t.cores && t.cores <= t.threads && t.dies <= t.threads);
    int typed_cores = 0;
    int typed_threads = 0;
    for (int type = 0; type < quorix::CoreTypeCount; ++type) {
        typed_cores += t.cores_of[type];
        typed_threads += t.threads_of[type];
    }
    FUZZ_CHECK(typed_cores >= t.cores);
    FUZZ_CHECK(typed_cores == t.cores || two_types || m.InconsistencyOverflow());
    FUZZ_CHECK(typed_threads == t.threads);
    FUZZ_CHECK(m.SystemCount() >= m.AllowedCount());
}

// A processor's cache list names instances it is counted in; returns how many.
int check_processor_caches(const Machine& m, int p) {
    const quorix::LogicalProcessor& lp = m.Processor(p);
    FUZZ_CHECK(lp.record_count >= 0 && lp.record_count <= quorix::ProcessorRecordCapacity);
    FUZZ_CHECK(lp.cache_count >= 0 && lp.cache_count <= quorix::ProcessorCacheCapacity);
    FUZZ_CHECK(lp.visited() || lp.cache_count == 0);
    for (int k = 0; k < lp.cache_count; ++k) {
        FUZZ_CHECK(lp.caches[k] >= 0 && lp.caches[k] < m.CacheCount());
        FUZZ_CHECK(m.Shares(lp.caches[k], p));
    }
    return lp.cache_count;
}

void check_caches(const Machine& m) {
    FUZZ_CHECK(m.CacheCount() >= 0 && m.CacheCount() <= quorix::CacheInstanceCapacity);
    int named = 0;
    for (int p = 0; p < m.ProcessorCount(); ++p) named += check_processor_caches(m, p);
    int counted = 0;
    for (int c = 0; c < m.CacheCount(); ++c) {
        FUZZ_CHECK(m.Cache(c).processors >= 1);
        FUZZ_CHECK(m.Shares(c, m.Cache(c).first));
        counted += m.Cache(c).processors;
    }
    FUZZ_CHECK(counted == named);
}

// The processors where one set is usable, exactly: visited ones whose own
// sets hold it, no other.
void check_usable_where(const Machine& m, int index) {
    const quorix::ProcessorSet where = m.UsableWhere(quorix::IsaSets[index]);
    for (int p = 0; p < m.ProcessorCount(); ++p)
        FUZZ_CHECK(where.has(p) == (m.Processor(p).visited() && m.Processor(p).usable(index)));
    FUZZ_CHECK(where.count() == m.UsableOn(quorix::IsaSets[index]));
}

// A processor's usable sets, each counted once in tally; none where it was
// not visited.
void tally_usable(const quorix::LogicalProcessor& lp, int* tally) {
    if (!lp.visited()) {
        FUZZ_CHECK(lp.usable_sets.empty());
        return;
    }
    for (int w = 0; w < quorix::IsaMask::Words; ++w)
        for (std::uint64_t bits = lp.usable_sets.word[w]; bits != 0; bits &= bits - 1) {
            const int s = 64 * w + static_cast<int>(quorix::machine_detail::lowest_bit(bits));
            FUZZ_CHECK(s < quorix::IsaSetCount);
            ++tally[s];
        }
}

// Each set's count agrees with the processors' own sets, tallied in one
// walk of the processors rather than one for each set; the set whose
// processors are listed in full is the input's choice (checked_set), so
// that a campaign lists every set's.
void check_differences_and_sets(const Machine& m, int checked_set) {
    FUZZ_CHECK(m.DifferenceCount() >= 0 && m.DifferenceCount() <= quorix::LeafDifferenceCapacity);
    for (int d = 0; d < m.DifferenceCount(); ++d) {
        FUZZ_CHECK(m.Difference(d).bits != 0);
        FUZZ_CHECK(m.Difference(d).processors >= 1 && m.Difference(d).processors < m.VisitedCount());
    }
    int tally[quorix::IsaSetCount] = {};
    for (int p = 0; p < m.ProcessorCount(); ++p) tally_usable(m.Processor(p), tally);
    for (int s = 0; s < quorix::IsaSetCount; ++s) {
        const int on = m.UsableOn(quorix::IsaSets[s]);
        FUZZ_CHECK(on == tally[s]);
        FUZZ_CHECK(m.UsableEverywhere(quorix::IsaSets[s]) == (on > 0 && on == m.VisitedCount()));
    }
    check_usable_where(m, checked_set);
}

void check_machine(const Machine& m, int checked_set) {
    check_counts(m);
    check_caches(m);
    check_differences_and_sets(m, checked_set);
}

// Every pinned processor's visit, and an unpinned one, stays within the
// visit's bound.
void check_visits_bounded(const fuzz::ProcessorLog& log, int visited) {
    if (log.pins == 0) {
        FUZZ_CHECK(log.count <= quorix::machine_detail::MaxVisitExecutions);
        return;
    }
    FUZZ_CHECK(log.pins == visited);
    for (int i = 0; i < log.pins; ++i) {
        const int end = i + 1 < log.pins ? log.executions_before_pin[i + 1] : log.count;
        FUZZ_CHECK(end - log.executions_before_pin[i] <= quorix::machine_detail::MaxVisitExecutions);
    }
}

// The visited processors' records, as a recording of them.
int record_visited(const Machine& m) {
    int n = 0;
    for (int p = 0; p < m.ProcessorCount(); ++p) {
        const quorix::LogicalProcessor& lp = m.Processor(p);
        if (!lp.visited()) continue;
        quorix::RecordedSystem system;
        system.has_xcr0 = true;
        system.xcr0 = lp.xcr0;
        system.tile_grantable = lp.tile_grantable;
        system.user_shadow_stacks = lp.user_shadow_stacks;
        system.user_indirect_branch_tracking = lp.user_indirect_branch_tracking;
        recorded[n++] = {lp.number, lp.records, lp.record_count, system, lp.os_place};
    }
    return n;
}

bool same_place(const quorix::Placement& a, const quorix::Placement& b) {
    return a.apic_id == b.apic_id && a.package == b.package && a.die == b.die &&
           a.tile == b.tile && a.module == b.module && a.core == b.core && a.thread == b.thread &&
           a.source == b.source && a.core_type == b.core_type && a.amd_node == b.amd_node;
}

bool same_records(const quorix::LogicalProcessor& a, const quorix::LogicalProcessor& b) {
    if (a.status != b.status || a.record_count != b.record_count || a.xcr0 != b.xcr0) return false;
    for (int k = 0; k < a.record_count; ++k) {
        const quorix::InfoRecord& x = a.records[k];
        const quorix::InfoRecord& y = b.records[k];
        if (x.leaf != y.leaf || x.subleaf != y.subleaf) return false;
        for (int r = 0; r < 4; ++r)
            if (x.regs[r] != y.regs[r]) return false;
    }
    return true;
}

// A recorded processor as RefreshFrom visits it: its records by leaf and
// sub-leaf, XCR0 as the recording says.
struct Replay {
    quorix::processors::Recorded recorded;
    quorix::machine_detail::RecordIndex<2 * quorix::ProcessorRecordCapacity> index;
    explicit Replay(const quorix::RecordedProcessor& r)
        : recorded{r.records, r.count, &r.system}, index(r.records, r.count) {}
    void cpuid(quorix::RegSet& out, std::uint32_t leaf, std::uint32_t subleaf) const {
        out = index.regs(leaf, subleaf);
    }
    std::uint64_t read_xcr0() const { return recorded.read_xcr0(); }
};

// The whole twin: the same registers through RefreshFrom give the same
// machine, counts, caches, places and sets.
void check_whole_twin(const Machine& m, int n) {
    twin.RefreshFrom(recorded, n);
    FUZZ_CHECK(twin.VisitedCount() == m.VisitedCount());
    FUZZ_CHECK(twin.CacheCount() == m.CacheCount());
    FUZZ_CHECK(twin.DifferenceCount() == m.DifferenceCount());
    FUZZ_CHECK(twin.Totals().cores == m.Totals().cores);
    FUZZ_CHECK(twin.Totals().packages == m.Totals().packages);
    int t = 0;
    for (int p = 0; p < m.ProcessorCount(); ++p) {
        const quorix::LogicalProcessor& a = m.Processor(p);
        if (!a.visited()) continue;
        const quorix::LogicalProcessor& b = twin.Processor(t++);
        FUZZ_CHECK(a.status == b.status && a.record_count == b.record_count);
        FUZZ_CHECK(same_place(a.place, b.place));
        FUZZ_CHECK(a.cache_count == b.cache_count);
        FUZZ_CHECK(a.usable_sets == b.usable_sets);
    }
}

quorix::LogicalProcessor replayed;

// The recording of the visited processors gives the same machine again.
// Where every processor was visited, the recording is the machine's own
// processors in its own order, and a twin would derive the same records
// over again: then each recorded processor is replayed by the visit that
// RefreshFrom makes of it, which must keep what the live visit kept, and
// one of them (the input's choice) goes through RefreshFrom alone, its
// kernel answers and sets those of the live one. Where some processor was
// not visited, the twin of the visited ones is a machine of other indices
// and counts: it is derived whole and compared.
void check_twin(const Machine& m, std::size_t size) {
    const int n = record_visited(m);
    if (n == 0 || n != m.ProcessorCount()) {
        check_whole_twin(m, n);
        return;
    }
    for (int p = 0; p < n; ++p) {
        replayed.status = quorix::VisitStatus::NotVisited;
        const Replay replay(recorded[p]);
        quorix::machine_detail::Visit(replayed).run(replay);
        FUZZ_CHECK(same_records(m.Processor(p), replayed));
    }
    const int chosen = static_cast<int>(size % static_cast<std::size_t>(n));
    twin.RefreshFrom(recorded + chosen, 1);
    const quorix::LogicalProcessor& a = m.Processor(chosen);
    const quorix::LogicalProcessor& b = twin.Processor(0);
    FUZZ_CHECK(twin.VisitedCount() == 1 && same_records(a, b));
    FUZZ_CHECK(a.number == b.number && a.tile_grantable == b.tile_grantable &&
               a.user_shadow_stacks == b.user_shadow_stacks &&
               a.user_indirect_branch_tracking == b.user_indirect_branch_tracking);
    FUZZ_CHECK(a.usable_sets == b.usable_sets);
}

void visit_fuzzed(const std::uint8_t* data, std::size_t size, const fuzz::MachineShape& shape) {
    fuzz::shape_machine(shape);
    fuzz::load(data + ShapeBytes, size - ShapeBytes);
    live.Refresh();
    const fuzz::ProcessorLog& log = fuzz::log();
    check_machine(live, static_cast<int>(size % quorix::IsaSetCount));
    check_visits_bounded(log, live.VisitedCount());
    FUZZ_CHECK(live.AffinityRestored());
    FUZZ_CHECK(log.affinity == fuzz::every_processor());
    FUZZ_CHECK(live.AllowedCount() == (shape.tells ? shape.processors : 1));
    FUZZ_CHECK(live.HasCpuTimeLimit() == shape.has_cpu_limit);
    check_twin(live, size);
}

void fill_fuzzed(const std::uint8_t* data, std::size_t size, int processors) {
    int counts[fuzz::MaxMachineProcessors] = {};
    for (std::size_t at = ShapeBytes; at + RecordBytes <= size; at += RecordBytes) {
        const std::uint8_t* r = data + at;
        const int p = (r[1] >> 4) % processors;
        if (counts[p] >= RecordsPerProcessor) continue;
        const std::uint32_t leaf = r[0] < LeafCount ? Leaves[r[0]] : word_at(r + 2);
        records[p][counts[p]++] = {leaf, r[1] & 0xFu,
                                   {word_at(r + 2), word_at(r + 6), word_at(r + 10), word_at(r + 14)}};
    }
    for (int p = 0; p < processors; ++p) {
        quorix::RecordedSystem system;
        system.has_xcr0 = (data[0] & 0x40) != 0;
        system.xcr0 = size > 1 ? data[1] : 0;
        recorded[p] = {static_cast<std::uint32_t>(p), records[p], counts[p], system};
    }
    live.RefreshFrom(recorded, processors);
    check_machine(live, static_cast<int>(size % quorix::IsaSetCount));
    FUZZ_CHECK(live.VisitedCount() == processors);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < ShapeBytes) return 0;
    const fuzz::MachineShape shape = shape_of(data, size);
    if ((data[0] & 0x80) != 0) {
        fill_fuzzed(data, size, shape.processors);
    } else {
        visit_fuzzed(data, size, shape);
    }
    return 0;
}
