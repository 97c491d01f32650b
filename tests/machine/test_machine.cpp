// The whole machine on fake logical processors: each processor answers its
// own registers once the visit pins the thread to it, so that the topology,
// the cache instances, the sets and the differences are those of processors
// no machine here has; the visit's refusals, the capacity and the system's
// silence as the seam reports them.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "caches.h"
#include "fake_cpu.h"
#include "machine.h"
#include "machine_builder.h"
#include "topology.h"
#include "visit.h"

namespace {

using machine_build::Cache;
using machine_build::Level;
using machine_build::Processor;
using quorix::CacheType;
using quorix::CoreType;
using quorix::Machine;
using quorix::Placement;

constexpr CacheType D = CacheType::Data, I = CacheType::Instruction, U = CacheType::Unified;

std::unique_ptr<Machine> refreshed() {
    auto m = std::make_unique<Machine>();
    m->Refresh();
    return m;
}

// ---- Machines.

// Built rather than assigned in place: GCC 12 warns of a null memmove in an
// inlined vector assignment that never runs.
std::vector<Level> levels(std::initializer_list<Level> list) { return std::vector<Level>(list); }

// Four cores of a client part with leaf 0xB: two threads each, or one with
// SMT off (the core's second ID unused).
std::vector<Processor> four_cores(bool smt) {
    std::vector<Processor> out;
    for (std::uint32_t core = 0; core < 4; ++core) {
        for (std::uint32_t t = 0; t < (smt ? 2u : 1u); ++t) {
            Processor p;
            p.apic = core * 2 + t;
            p.logical = 8;
            p.htt = true;
            p.cores = 4;
            p.caches = {{1, D, 12, 64, 2}, {1, I, 8, 64, 2}, {2, U, 16, 1024, 2}, {3, U, 12, 16384, 16}};
            p.leaf_b = levels({{1, 1, smt ? 2u : 1u}, {2, 3, smt ? 8u : 4u}});
            out.push_back(p);
        }
    }
    return out;
}

// Two packages of four cores with two threads each: APIC IDs 0..7 and 16..23.
std::vector<Processor> two_packages() {
    std::vector<Processor> out;
    for (std::uint32_t package = 0; package < 2; ++package) {
        for (std::uint32_t id = 0; id < 8; ++id) {
            Processor p;
            p.apic = package * 16 + id;
            p.logical = 16;
            p.htt = true;
            p.cores = 8;
            p.caches = {{1, D, 12, 64, 2}, {2, U, 16, 2048, 2}, {3, U, 15, 32768, 16}};
            p.leaf_b = levels({{1, 1, 2}, {2, 4, 8}});
            out.push_back(p);
        }
    }
    return out;
}

// Two packages of two dies (leaf 0x1F), each die two cores of two threads
// and an L3 of its own.
std::vector<Processor> dies() {
    std::vector<Processor> out;
    for (std::uint32_t apic = 0; apic < 16; ++apic) {
        Processor p;
        p.max_std = 0x1F;
        p.apic = apic;
        p.logical = 8;
        p.htt = true;
        p.cores = 4;
        p.caches = {{1, D, 8, 64, 2}, {3, U, 16, 8192, 4}};
        p.leaf_b = levels({{1, 1, 2}, {2, 3, 8}});
        p.leaf_1f = levels({{1, 1, 2}, {2, 2, 4}, {5, 3, 8}});
        out.push_back(p);
    }
    return out;
}

// An Alder Lake-like part: eight performance cores with SMT and a private
// 1.25 MB L2 (APIC IDs 0..15), eight efficiency cores in two modules of
// four that share a 2 MB L2 (IDs 16, 18, .. 30), one 30 MB L3.
std::vector<Processor> hybrid() {
    const Cache l3{3, U, 12, 40960, 64};
    std::vector<Processor> out;
    for (std::uint32_t apic = 0; apic < 32; ++apic) {
        const bool performance = apic < 16;
        if (!performance && apic % 2 != 0) continue;
        Processor p;
        p.max_std = 0x20;
        p.signature = 0x00090672;
        p.apic = apic;
        p.logical = 128;
        p.htt = true;
        p.cores = 64;
        p.core_type = performance ? machine_build::PCore : machine_build::ECore;
        if (performance) {
            p.caches = {{1, D, 12, 64, 2}, {1, I, 8, 64, 2}, {2, U, 10, 2048, 2}, l3};
        } else {
            p.caches = {{1, D, 8, 64, 1}, {1, I, 8, 128, 1}, {2, U, 16, 2048, 8}, l3};
        }
        p.leaf_b = levels({{1, 1, performance ? 2u : 1u}, {2, 6, 24}});
        p.leaf_1f = levels({{1, 1, performance ? 2u : 1u}, {2, 6, 24}});
        out.push_back(p);
    }
    return out;
}

// Fifteen cores without SMT sharing an L3 that reports fifteen IDs, in each
// of two packages (IDs 0..14 and 16..30).
std::vector<Processor> fifteen_sharing() {
    std::vector<Processor> out;
    for (std::uint32_t package = 0; package < 2; ++package) {
        for (std::uint32_t core = 0; core < 15; ++core) {
            Processor p;
            p.apic = package * 16 + core;
            p.logical = 15;
            p.htt = true;
            p.cores = 15;
            p.caches = {{1, D, 8, 64, 1}, {3, U, 20, 12288, 15}};
            p.leaf_b = levels({{1, 0, 1}, {2, 4, 15}});
            out.push_back(p);
        }
    }
    return out;
}

// Only leaves 1 and 4: four cores of two threads, initial APIC IDs 0..7.
std::vector<Processor> legacy_intel() {
    std::vector<Processor> out;
    for (std::uint32_t apic = 0; apic < 8; ++apic) {
        Processor p;
        p.max_std = 0x4;
        p.signature = 0x000106A5;
        p.apic = apic;
        p.logical = 8;
        p.htt = true;
        p.cores = 4;
        p.caches = {{1, D, 8, 64, 2}, {2, U, 8, 512, 2}, {3, U, 16, 8192, 16}};
        out.push_back(p);
    }
    return out;
}

// Two packages of one processor each, without HTT: initial APIC IDs 0 and 6.
std::vector<Processor> legacy_single_cores() {
    std::vector<Processor> out;
    for (std::uint32_t apic : {0u, 6u}) {
        Processor p;
        p.max_std = 0x2;
        p.signature = 0x00000F29;
        p.apic = apic;
        out.push_back(p);
    }
    return out;
}

// A Pentium 4 with Hyper-Threading: two logical processors of one core,
// leaf 1 alone (no leaf 4 to count cores), initial APIC IDs 0 and 1.
std::vector<Processor> legacy_hyper_threading() {
    std::vector<Processor> out;
    for (std::uint32_t apic : {0u, 1u}) {
        Processor p;
        p.max_std = 0x2;
        p.signature = 0x00000F29;
        p.apic = apic;
        p.logical = 2;
        p.htt = true;
        out.push_back(p);
    }
    return out;
}

// A Zen-like part with only AMD's leaves for its place: 0x80000008 ECX
// (an APIC ID size of 4) and 0x8000001E (two threads per core), no 0xB;
// two core complexes of four cores, each with its L3.
std::vector<Processor> amd_only() {
    std::vector<Processor> out;
    for (std::uint32_t apic = 0; apic < 16; ++apic) {
        Processor p;
        p.vendor = "AuthenticAMD";
        p.max_std = 0xD;
        p.max_ext = 0x8000001F;
        p.signature = 0x00800F11;
        p.apic = apic;
        p.logical = 16;
        p.htt = true;
        p.caches = {{1, D, 8, 64, 2}, {1, I, 4, 256, 2}, {2, U, 8, 1024, 2}, {3, U, 16, 8192, 8}};
        p.ext8_ecx = 4u << 12 | 15u;
        p.ext1e_ebx = (apic / 2) | 1u << 8;
        out.push_back(p);
    }
    return out;
}

// ---- What a machine should show.

struct CacheCount {
    int level;
    CacheType type;
    int instances;
    int processors_each;
};

struct Case {
    std::string name;
    std::vector<Processor> processors;
    std::vector<std::uint32_t> numbers;  // the system's; 0, 1, .. where empty
    int packages, dies, cores, threads;
    Placement::Source source;
    std::vector<CacheCount> caches;  // empty: not checked
};

std::vector<Case> cases() {
    std::vector<std::uint32_t> sparse;
    for (std::uint32_t n = 0; n < 8; ++n) sparse.push_back(n);
    for (std::uint32_t n = 64; n < 72; ++n) sparse.push_back(n);
    using S = Placement::Source;
    return {
        {"smt_on", four_cores(true), {}, 1, 0, 4, 8, S::LeafB,
         {{1, D, 4, 2}, {1, I, 4, 2}, {2, U, 4, 2}, {3, U, 1, 8}}},
        {"smt_off", four_cores(false), {0, 2, 4, 6}, 1, 0, 4, 4, S::LeafB,
         {{1, D, 4, 1}, {1, I, 4, 1}, {2, U, 4, 1}, {3, U, 1, 4}}},
        {"two_packages", two_packages(), sparse, 2, 0, 8, 16, S::LeafB,
         {{1, D, 8, 2}, {2, U, 8, 2}, {3, U, 2, 8}}},
        {"dies", dies(), {}, 2, 4, 8, 16, S::Leaf1F, {{1, D, 8, 2}, {3, U, 4, 4}}},
        {"fifteen_sharing", fifteen_sharing(), {}, 2, 0, 30, 30, S::LeafB,
         {{1, D, 30, 1}, {3, U, 2, 15}}},
        {"legacy_intel", legacy_intel(), {}, 1, 0, 4, 8, S::Legacy,
         {{1, D, 4, 2}, {2, U, 4, 2}, {3, U, 1, 8}}},
        {"legacy_single_cores", legacy_single_cores(), {}, 2, 0, 2, 2, S::Legacy, {}},
        {"legacy_hyper_threading", legacy_hyper_threading(), {}, 1, 0, 1, 2, S::Legacy, {}},
        {"amd_only", amd_only(), {}, 1, 0, 8, 16, S::Legacy,
         {{1, D, 8, 2}, {1, I, 8, 2}, {2, U, 8, 2}, {3, U, 2, 8}}},
    };
}

fake::Machine& install(const Case& c) {
    return fake::install_machine(machine_build::make_all(c.processors), c.numbers);
}

// Instances of one level and type, and the processors each one has.
std::vector<int> instances_of(const Machine& m, int level, CacheType type) {
    std::vector<int> out;
    for (int i = 0; i < m.CacheCount(); ++i) {
        const quorix::CacheInstance& c = m.Cache(i);
        if (c.cache.level == level && c.cache.type == type) out.push_back(c.processors);
    }
    return out;
}

void expect_shape(const Machine& m, const Case& c) {
    const quorix::MachineTotals& t = m.Totals();
    EXPECT_EQ(t.packages, c.packages);
    EXPECT_EQ(t.dies, c.dies);
    EXPECT_EQ(t.cores, c.cores);
    EXPECT_EQ(t.threads, c.threads);
    for (int i = 0; i < m.ProcessorCount(); ++i)
        EXPECT_EQ(m.Processor(i).place.source, c.source) << "processor " << i;
    for (const CacheCount& want : c.caches) {
        SCOPED_TRACE("L" + std::to_string(want.level) + " " + quorix::cache_type_text(want.type));
        EXPECT_EQ(instances_of(m, want.level, want.type),
                  std::vector<int>(static_cast<std::size_t>(want.instances), want.processors_each));
    }
    if (!c.caches.empty()) {
        int described = 0;
        for (const CacheCount& want : c.caches) described += want.instances;
        EXPECT_EQ(m.CacheCount(), described);
        EXPECT_FALSE(m.CacheOverflow());
    }
    // Every processor's list names instances it is counted in.
    for (int p = 0; p < m.ProcessorCount(); ++p)
        for (int k = 0; k < m.Processor(p).cache_count; ++k)
            EXPECT_TRUE(m.Shares(m.Processor(p).caches[k], p));
}

// ---- The recorded twin: the same registers through RefreshFrom.

struct Recording {
    std::vector<std::vector<quorix::InfoRecord>> records;
    std::vector<quorix::RecordedProcessor> processors;
};

std::unique_ptr<Recording> record(fake::Machine& fm) {
    auto out = std::make_unique<Recording>();
    std::vector<fake::Logical*> by_number;
    for (std::uint32_t n : fm.numbers()) by_number.push_back(fm.find(n));
    for (fake::Logical* l : by_number) {
        std::vector<quorix::InfoRecord> records;
        for (const auto& [key, regs] : l->cpu.leaves) records.push_back({key.first, key.second, regs});
        out->records.push_back(std::move(records));
    }
    for (std::size_t i = 0; i < by_number.size(); ++i) {
        const fake::Cpu& cpu = by_number[i]->cpu;
        quorix::RecordedSystem system;
        system.has_xcr0 = true;
        system.xcr0 = cpu.xcr0;
        system.tile_grantable = cpu.tile_grantable;
        out->processors.push_back({by_number[i]->number, out->records[i].data(),
                                   static_cast<std::int32_t>(out->records[i].size()), system});
    }
    return out;
}

auto place_tuple(const Placement& p) {
    return std::make_tuple(p.apic_id, p.package, p.die, p.tile, p.module, p.core, p.thread,
                           p.thread_bits, p.package_shift, p.source, p.core_type,
                           p.core_type_code, p.native_model, p.amd_node);
}

void expect_same_processor(const quorix::LogicalProcessor& a, const quorix::LogicalProcessor& b) {
    EXPECT_EQ(a.number, b.number);
    EXPECT_EQ(a.status, b.status);
    ASSERT_EQ(a.record_count, b.record_count);
    for (int k = 0; k < a.record_count; ++k) {
        EXPECT_EQ(a.records[k].leaf, b.records[k].leaf);
        EXPECT_EQ(a.records[k].subleaf, b.records[k].subleaf);
        EXPECT_EQ(a.records[k].regs, b.records[k].regs);
    }
    EXPECT_EQ(a.xcr0, b.xcr0);
    EXPECT_EQ(a.tile_grantable, b.tile_grantable);
    EXPECT_EQ(place_tuple(a.place), place_tuple(b.place));
    ASSERT_EQ(a.cache_count, b.cache_count);
    for (int k = 0; k < a.cache_count; ++k) EXPECT_EQ(a.caches[k], b.caches[k]);
    EXPECT_TRUE(a.usable_sets == b.usable_sets);
    EXPECT_EQ(a.x8664_level.usable, b.x8664_level.usable);
    EXPECT_EQ(a.avx10.usable, b.avx10.usable);
}

void expect_same_machine(const Machine& live, const Machine& recorded) {
    ASSERT_EQ(live.ProcessorCount(), recorded.ProcessorCount());
    EXPECT_EQ(live.AllowedCount(), recorded.AllowedCount());
    EXPECT_EQ(live.VisitedCount(), recorded.VisitedCount());
    for (int i = 0; i < live.ProcessorCount(); ++i) {
        SCOPED_TRACE("processor " + std::to_string(i));
        expect_same_processor(live.Processor(i), recorded.Processor(i));
    }
    const quorix::MachineTotals& a = live.Totals();
    const quorix::MachineTotals& b = recorded.Totals();
    EXPECT_EQ(std::make_tuple(a.packages, a.dies, a.cores, a.threads),
              std::make_tuple(b.packages, b.dies, b.cores, b.threads));
    ASSERT_EQ(live.CacheCount(), recorded.CacheCount());
    for (int i = 0; i < live.CacheCount(); ++i) {
        const quorix::CacheInstance& x = live.Cache(i);
        const quorix::CacheInstance& y = recorded.Cache(i);
        EXPECT_TRUE(quorix::same_cache(x.cache, y.cache));
        EXPECT_EQ(std::make_tuple(x.package, x.id, x.processors, x.first),
                  std::make_tuple(y.package, y.id, y.processors, y.first));
    }
    ASSERT_EQ(live.DifferenceCount(), recorded.DifferenceCount());
    for (int i = 0; i < live.DifferenceCount(); ++i) {
        const quorix::LeafDifference& x = live.Difference(i);
        const quorix::LeafDifference& y = recorded.Difference(i);
        EXPECT_EQ(std::make_tuple(x.leaf, x.subleaf, x.reg, x.bits, x.normal, x.processors),
                  std::make_tuple(y.leaf, y.subleaf, y.reg, y.bits, y.normal, y.processors));
    }
    EXPECT_EQ(live.X8664LevelEverywhere().usable, recorded.X8664LevelEverywhere().usable);
}

void expect_recorded_twin(const Machine& live, fake::Machine& fm) {
    const std::unique_ptr<Recording> recording = record(fm);
    auto twin = std::make_unique<Machine>();
    twin->RefreshFrom(recording->processors.data(), static_cast<int>(recording->processors.size()));
    expect_same_machine(live, *twin);
}

// ---- The shapes.

TEST(MachineShape, EachCaseCountsItsPackagesCoresThreadsAndCacheInstances) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        fake::Machine& fm = install(c);
        const auto m = refreshed();
        ASSERT_EQ(m->ProcessorCount(), static_cast<int>(c.processors.size()));
        EXPECT_EQ(m->VisitedCount(), m->ProcessorCount());
        EXPECT_EQ(m->AllowedCount(), m->ProcessorCount());
        EXPECT_TRUE(m->AffinityRestored());
        expect_shape(*m, c);
        // Each processor holds its own registers, in the system's order.
        const std::vector<std::uint32_t> numbers = fm.numbers();
        for (int i = 0; i < m->ProcessorCount(); ++i) {
            const quorix::LogicalProcessor& p = m->Processor(i);
            EXPECT_EQ(p.number, numbers[static_cast<std::size_t>(i)]);
            EXPECT_EQ(p.place.apic_id, c.processors[static_cast<std::size_t>(i)].apic);
            EXPECT_LE(fm.find(p.number)->cpu.total(), quorix::machine_detail::MaxVisitExecutions);
        }
    }
}

TEST(MachineShape, RefreshFromTheSameRegistersGivesTheSameMachine) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        fake::Machine& fm = install(c);
        const auto m = refreshed();
        expect_recorded_twin(*m, fm);
    }
}

TEST(MachineShape, SmtThreadsAndCoresComeFromTheApicId) {
    fake::install_machine(machine_build::make_all(four_cores(true)));
    const auto m = refreshed();
    for (int i = 0; i < m->ProcessorCount(); ++i) {
        const Placement& p = m->Processor(i).place;
        EXPECT_EQ(p.thread, static_cast<std::uint32_t>(i % 2));
        EXPECT_EQ(p.core, static_cast<std::uint32_t>(i / 2));
        EXPECT_EQ(p.thread_bits, 1);
        EXPECT_EQ(p.package_shift, 3);
        EXPECT_EQ(p.core_type, CoreType::Unreported);
    }
}

TEST(MachineShape, HybridPartHasBothCoreTypesAndTheirOwnL2) {
    fake::install_machine(machine_build::make_all(hybrid()));
    const auto m = refreshed();
    ASSERT_EQ(m->VisitedCount(), 24);
    const quorix::MachineTotals& t = m->Totals();
    const auto P = static_cast<int>(CoreType::Performance);
    const auto E = static_cast<int>(CoreType::Efficiency);
    EXPECT_EQ(t.cores, 16);
    EXPECT_EQ(t.threads, 24);
    EXPECT_EQ(t.cores_of[P], 8);
    EXPECT_EQ(t.threads_of[P], 16);
    EXPECT_EQ(t.cores_of[E], 8);
    EXPECT_EQ(t.threads_of[E], 8);
    for (int i = 0; i < 24; ++i) {
        const Placement& p = m->Processor(i).place;
        EXPECT_EQ(p.core_type, i < 16 ? CoreType::Performance : CoreType::Efficiency) << i;
        EXPECT_EQ(p.core_type_code, i < 16 ? 0x40 : 0x20);
    }
    // L2: eight private 1.25 MB instances, two 2 MB ones of four E-cores.
    std::map<std::uint64_t, std::vector<int>> l2_by_size;
    int l3 = 0;
    for (int i = 0; i < m->CacheCount(); ++i) {
        const quorix::CacheInstance& c = m->Cache(i);
        if (c.cache.level == 2) l2_by_size[c.cache.size].push_back(c.processors);
        if (c.cache.level == 3) {
            ++l3;
            EXPECT_EQ(c.processors, 24);
            EXPECT_EQ(c.cache.size, 30u << 20);
        }
    }
    EXPECT_EQ(l3, 1);
    EXPECT_EQ(l2_by_size[1280u << 10], std::vector<int>(8, 2));
    EXPECT_EQ(l2_by_size[2u << 20], std::vector<int>(2, 4));
    EXPECT_EQ(l2_by_size.size(), 2u);
    // The E-cores of one module share their L2, those of the next do not.
    const int e0 = m->Processor(16).caches[2];
    EXPECT_TRUE(m->Shares(e0, 19));
    EXPECT_FALSE(m->Shares(e0, 20));
    EXPECT_FALSE(m->Shares(e0, 0));
    // The core types' caches, 0x1A and the topology counts differ by design.
    ASSERT_GT(m->DifferenceCount(), 0);
    bool saw_1a = false, saw_4 = false;
    for (int i = 0; i < m->DifferenceCount(); ++i) {
        const quorix::LeafDifference& d = m->Difference(i);
        EXPECT_TRUE(d.normal) << std::hex << d.leaf << " " << d.subleaf;
        saw_1a |= d.leaf == 0x1A;
        saw_4 |= d.leaf == 0x4;
    }
    EXPECT_TRUE(saw_1a);
    EXPECT_TRUE(saw_4);
}

// The instance key is the APIC ID above the sharing count rounded up to a
// power of two: fifteen IDs take four bits, so 0..14 are one instance;
// three bits (the count rounded down) would make two of them.
TEST(MachineShape, ASharingCountOfFifteenIsOneInstance) {
    using quorix::machine_detail::cache_instance_id;
    using quorix::machine_detail::id_bits;
    EXPECT_EQ(id_bits(15), 4u);
    quorix::CacheDescription l3;
    l3.sharing_ids = 15;
    Placement first, last, next;
    first.instance_id = 0;
    last.instance_id = 14;
    next.instance_id = 16;
    EXPECT_EQ(cache_instance_id(first, l3), cache_instance_id(last, l3));
    EXPECT_NE(cache_instance_id(last, l3), cache_instance_id(next, l3));

    fake::install_machine(machine_build::make_all(fifteen_sharing()));
    const auto m = refreshed();
    const std::vector<int> l3s = instances_of(*m, 3, U);
    ASSERT_EQ(l3s, (std::vector<int>{15, 15}));
    for (int i = 0; i < m->CacheCount(); ++i)
        if (m->Cache(i).cache.level == 3) {
            EXPECT_EQ(m->Cache(i).cache.sharing_ids, 15u);
        }
}

TEST(MachineShape, AmdLeavesAloneGiveThreadsCoresAndNodes) {
    fake::install_machine(machine_build::make_all(amd_only()));
    const auto m = refreshed();
    for (int i = 0; i < m->ProcessorCount(); ++i) {
        const Placement& p = m->Processor(i).place;
        EXPECT_EQ(p.package_shift, 4);
        EXPECT_EQ(p.thread_bits, 1);
        EXPECT_EQ(p.core, static_cast<std::uint32_t>(i / 2));
        EXPECT_EQ(p.amd_node, 0u);
        EXPECT_EQ(p.core_type, CoreType::Unreported);
    }
    // AMD's 0x8000001D is walked, leaf 4 not used.
    EXPECT_EQ(m->Processor(0).cache_count, 4);
}

// An EPYC guest's 0x80000006 may put its L3 at 384 MiB (the host's, in
// 512 KiB units) where 0x8000001D and Linux say 8 MiB here: the
// deterministic leaf wins, and the legacy leaf is not even executed.
TEST(MachineShape, TheDeterministicLeafWinsOverTheLegacyL3Claim) {
    std::vector<fake::Cpu> cpus = machine_build::make_all(amd_only());
    constexpr std::uint32_t Claim384MiB = 768u << 18 | 0x6u << 12 | 64u;
    for (fake::Cpu& cpu : cpus) cpu.set(0x80000006, {0, 0, 0x02006140u, Claim384MiB});
    fake::install_machine(std::move(cpus));
    const auto m = refreshed();
    int l3 = 0;
    for (int i = 0; i < m->CacheCount(); ++i) {
        const quorix::CacheInstance& c = m->Cache(i);
        if (c.cache.level != 3) continue;
        ++l3;
        EXPECT_EQ(c.cache.size, std::uint64_t{8} << 20);
        EXPECT_EQ(c.cache.source, quorix::CacheSource::Deterministic);
    }
    EXPECT_EQ(l3, 2);
    EXPECT_EQ(fake::machine().at(0).count(0x80000006), 0);
}

// ---- Differences between processors.

TEST(MachineSets, AFeatureOnSomeProcessorsIsUsableOnlyThere) {
    std::vector<Processor> ps = four_cores(true);
    ps.resize(4);
    ps[0].avx512f = ps[2].avx512f = true;
    ps[1].caches[2].sets = 2048;  // a larger L2 on one processor
    fake::install_machine(machine_build::make_all(ps));
    const auto m = refreshed();
    const quorix::IsaSet& avx512f = *quorix::find_isa_set("avx512f");
    const quorix::IsaSet& avx2 = *quorix::find_isa_set("avx2");
    EXPECT_EQ(m->UsableOn(avx512f), 2);
    EXPECT_FALSE(m->UsableEverywhere(avx512f));
    const quorix::ProcessorSet where = m->UsableWhere(avx512f);
    EXPECT_EQ(where.count(), 2);
    EXPECT_TRUE(where.has(0));
    EXPECT_FALSE(where.has(1));
    EXPECT_TRUE(where.has(2));
    EXPECT_EQ(m->UsableOn(avx2), 4);
    EXPECT_TRUE(m->UsableEverywhere(avx2));
    EXPECT_EQ(m->UsableWhere(avx2).count(), 4);

    std::map<std::tuple<std::uint32_t, std::uint32_t, quorix::Register>, quorix::LeafDifference> found;
    for (int i = 0; i < m->DifferenceCount(); ++i) {
        const quorix::LeafDifference& d = m->Difference(i);
        found[{d.leaf, d.subleaf, d.reg}] = d;
    }
    ASSERT_EQ(found.size(), 2u);
    const quorix::LeafDifference feature = found[{0x7, 0, quorix::EBX}];
    EXPECT_EQ(feature.bits, 1u << 16);
    EXPECT_FALSE(feature.normal);
    EXPECT_EQ(feature.processors, 2);
    // Processors of one core type differ in no cache by design: a larger
    // L2 on one of them is a difference to respect, not a normal one.
    const quorix::LeafDifference cache = found[{0x4, 2, quorix::ECX}];
    EXPECT_EQ(cache.bits, 1023u ^ 2047u);
    EXPECT_FALSE(cache.normal);
    EXPECT_EQ(cache.processors, 1);
}

// The kernel's tile answer counts where a processor has tiles and XCR0
// enables them; a recording's answer the same way.
TEST(MachineSets, TheTilesNeedTheKernelsAnswerLiveAndRecorded) {
    for (bool grantable : {true, false}) {
        SCOPED_TRACE(grantable ? "granted" : "refused");
        std::vector<Processor> ps = four_cores(true);
        ps.resize(2);
        for (Processor& p : ps) p.amx = true;
        std::vector<fake::Cpu> cpus = machine_build::make_all(ps);
        for (fake::Cpu& c : cpus) c.tile_grantable = grantable;
        fake::Machine& fm = fake::install_machine(std::move(cpus));
        const auto m = refreshed();
        const quorix::IsaSet& tile = *quorix::find_isa_set("amx-tile");
        EXPECT_EQ(m->UsableOn(tile), grantable ? 2 : 0);
        EXPECT_EQ(m->Processor(1).tile_grantable, grantable);
        expect_recorded_twin(*m, fm);
    }
}

TEST(MachineSets, ProcessorsAlikeButTheirApicIdsDifferInNothing) {
    fake::install_machine(machine_build::make_all(two_packages()));
    const auto m = refreshed();
    for (int i = 0; i < m->DifferenceCount(); ++i)
        ADD_FAILURE() << std::hex << m->Difference(i).leaf << " " << m->Difference(i).subleaf
                      << " " << m->Difference(i).reg << " " << m->Difference(i).bits;
}

// ---- What the system allows.

std::vector<fake::Cpu> alike(int n) {
    std::vector<Processor> ps;
    for (int i = 0; i < n; ++i) {
        Processor p;
        p.apic = static_cast<std::uint32_t>(i);
        p.leaf_b = levels({{1, 0, 1}, {2, 12, static_cast<std::uint32_t>(n)}});
        ps.push_back(p);
    }
    return machine_build::make_all(ps);
}

TEST(MachineSystem, AboveTheCapacityTheRestIsCountedNotVisited) {
    constexpr int N = quorix::MachineCapacity + 76;
    fake::Machine& fm = fake::install_machine(alike(N));
    const auto m = refreshed();
    EXPECT_EQ(m->AllowedCount(), N);
    EXPECT_EQ(m->ProcessorCount(), quorix::MachineCapacity);
    EXPECT_EQ(m->VisitedCount(), quorix::MachineCapacity);
    EXPECT_EQ(m->Totals().threads, quorix::MachineCapacity);
    EXPECT_EQ(fm.pins.size(), static_cast<std::size_t>(quorix::MachineCapacity));
    EXPECT_EQ(m->Processor(quorix::MachineCapacity - 1).place.apic_id,
              static_cast<std::uint32_t>(quorix::MachineCapacity - 1));
    for (int i = quorix::MachineCapacity; i < N; ++i) EXPECT_EQ(fm.at(i).total(), 0) << i;
    EXPECT_EQ(fm.affinity, fm.numbers());
    EXPECT_TRUE(m->AffinityRestored());
}

// A machine refreshed again on fewer processors keeps nothing of the
// larger one: its counts, caches, differences and the processors that may
// use each set are a fresh machine's.
TEST(MachineSystem, ARefreshOnFewerProcessorsKeepsNothingOfTheLargerOne) {
    std::vector<Processor> large = four_cores(true);
    for (Processor& p : large) p.avx512f = true;
    large[3].caches[2].sets = 2048;  // a difference between processors
    std::vector<Processor> small = four_cores(false);
    small.resize(2);
    auto m = std::make_unique<Machine>();
    fake::install_machine(machine_build::make_all(large));
    m->Refresh();
    ASSERT_EQ(m->ProcessorCount(), 8);
    ASSERT_GT(m->DifferenceCount(), 0);
    fake::install_machine(machine_build::make_all(small));
    m->Refresh();
    const auto fresh = refreshed();
    expect_same_machine(*m, *fresh);
    for (const quorix::IsaSet& set : quorix::IsaSets)
        EXPECT_EQ(m->UsableOn(set), fresh->UsableOn(set)) << set.name;
    EXPECT_EQ(m->UsableOn(*quorix::find_isa_set("avx512f")), 0);
    EXPECT_EQ(m->UsableOn(*quorix::find_isa_set("sse2")), 2);
    EXPECT_EQ(m->DifferenceCount(), 0);
}

// A processor that refuses the pin is Refused and executes nothing; the
// others answer; the thread's own affinity (narrower than the process's
// here) is put back also when the last pin failed.
TEST(MachineSystem, ARefusedProcessorLeavesTheRestAndTheAffinityIntact) {
    for (std::size_t offline : {0u, 2u, 3u}) {
        SCOPED_TRACE("offline " + std::to_string(offline));
        fake::Machine next;
        std::vector<fake::Cpu> cpus = alike(4);
        const std::uint32_t numbers[] = {0, 1, 4, 5};
        for (std::size_t i = 0; i < 4; ++i)
            next.processors.push_back({numbers[i], std::move(cpus[i]), i != offline});
        next.affinity = {1, 5};
        fake::Machine& fm = fake::install_machine(std::move(next));
        const auto m = refreshed();
        ASSERT_EQ(m->ProcessorCount(), 4);
        EXPECT_EQ(m->VisitedCount(), 3);
        EXPECT_EQ(m->Totals().threads, 3);
        for (int i = 0; i < 4; ++i) {
            const bool refused = static_cast<std::size_t>(i) == offline;
            EXPECT_EQ(m->Processor(i).number, numbers[i]);
            EXPECT_EQ(m->Processor(i).status,
                      refused ? quorix::VisitStatus::Refused : quorix::VisitStatus::Visited);
            EXPECT_EQ(fm.at(i).total() == 0, refused) << i;
            if (!refused) {
                EXPECT_EQ(m->Processor(i).place.apic_id, static_cast<std::uint32_t>(i));
            }
        }
        EXPECT_EQ(fm.pins, (std::vector<std::uint32_t>{0, 1, 4, 5}));
        EXPECT_EQ(fm.affinity, (std::vector<std::uint32_t>{1, 5}));
        EXPECT_TRUE(m->AffinityRestored());
        EXPECT_EQ(fm.affinity_sets, 1);
    }
}

// A system that refuses every pin (a sandbox that forbids setting the
// affinity) leaves no processor visited: the machine then knows no set
// usable anywhere, though the thread runs on a processor it could read.
// The sound answer is the processor the thread runs on, as where the
// system tells nothing.
TEST(MachineSystem, WhereEveryPinIsRefusedTheThreadsOwnProcessorIsVisited) {
    fake::Machine next;
    std::vector<fake::Cpu> cpus = alike(2);
    for (std::uint32_t i = 0; i < 2; ++i) next.processors.push_back({i, std::move(cpus[i]), false});
    fake::install_machine(std::move(next));
    const auto m = refreshed();
    EXPECT_EQ(m->VisitedCount(), 1);
    EXPECT_EQ(m->AllowedCount(), 2);
    ASSERT_EQ(m->ProcessorCount(), 1);
    EXPECT_EQ(m->Processor(0).number, quorix::NoId);
    EXPECT_TRUE(m->UsableEverywhere(*quorix::find_isa_set("sse2")));
}

TEST(MachineSystem, AnAffinityThatCannotBePutBackIsReported) {
    fake::Machine& fm = fake::install_machine(alike(2));
    fm.refuses_restore = true;
    const auto m = refreshed();
    EXPECT_EQ(m->VisitedCount(), 2);
    EXPECT_FALSE(m->AffinityRestored());
}

// Without the processors or the thread's affinity nothing is pinned: the
// processor the thread runs on is the machine's one.
TEST(MachineSystem, WhereTheSystemDoesNotTellOneProcessorIsVisited) {
    for (bool tells_allowed : {false, true}) {
        SCOPED_TRACE(tells_allowed ? "no affinity" : "no processors");
        fake::Machine next;
        std::vector<fake::Cpu> cpus = alike(3);
        for (std::uint32_t i = 0; i < 3; ++i) next.processors.push_back({i * 2, std::move(cpus[i]), true});
        next.affinity = {4};  // the thread runs on the third
        next.tells_allowed = tells_allowed;
        next.tells_affinity = !tells_allowed;
        fake::Machine& fm = fake::install_machine(std::move(next));
        const auto m = refreshed();
        EXPECT_EQ(m->AllowedCount(), 1);
        ASSERT_EQ(m->ProcessorCount(), 1);
        EXPECT_EQ(m->VisitedCount(), 1);
        EXPECT_EQ(m->Processor(0).place.apic_id, 2u);
        EXPECT_TRUE(fm.pins.empty());
        EXPECT_EQ(fm.affinity_sets, 0);
        EXPECT_EQ(fm.at(0).total(), 0);
        EXPECT_GT(fm.at(2).total(), 0);
    }
}

TEST(MachineSystem, NoMachineInstalledIsOneProcessorNumberedZero) {
    fake::install(machine_build::make(Processor{}));
    const auto m = refreshed();
    EXPECT_EQ(m->AllowedCount(), 1);
    ASSERT_EQ(m->VisitedCount(), 1);
    EXPECT_EQ(m->Processor(0).number, 0u);
    EXPECT_EQ(fake::machine().pins, (std::vector<std::uint32_t>{0}));
}

TEST(MachineSystem, TheCgroupLimitIsPassedThrough) {
    fake::Machine& fm = fake::install_machine(alike(2));
    EXPECT_FALSE(refreshed()->HasCpuTimeLimit());
    fm.has_cpu_limit = true;
    fm.cpu_limit = {150000, 100000};
    const auto m = refreshed();
    EXPECT_TRUE(m->HasCpuTimeLimit());
    EXPECT_EQ(m->CpuQuotaMicroseconds(), 150000u);
    EXPECT_EQ(m->CpuPeriodMicroseconds(), 100000u);
}

// ---- Hostile processors: the visit's work stays bounded.

// Every leaf of the visit answering the same registers for every sub-leaf.
fake::Cpu answering_everywhere(quorix::RegSet regs, std::uint32_t max_ext) {
    fake::Cpu cpu;
    for (std::uint32_t leaf = 0; leaf <= 0x24; ++leaf) cpu.any_subleaf[leaf] = regs;
    for (std::uint32_t leaf = 0x80000001u; leaf <= 0x80000026u; ++leaf) cpu.any_subleaf[leaf] = regs;
    cpu.any_subleaf[0x80000000u] = {max_ext, regs[1], regs[2], regs[3]};
    cpu.xcr0 = ~std::uint64_t{0};
    return cpu;
}

TEST(MachineHostile, EndlessWalksAndAllOnesAreBounded) {
    const quorix::RegSet ones{~0u, ~0u, ~0u, ~0u};
    // Walks that never end: a cache type and a level type on every sub-leaf.
    const quorix::RegSet endless{0x0000C121u, 0x01C0003Fu, 0x00000103u, 0x00000002u};
    std::vector<fake::Cpu> cpus;
    cpus.push_back(answering_everywhere(ones, ~0u));
    cpus.push_back(answering_everywhere(ones, 0x8000FFFFu));
    cpus.push_back(answering_everywhere(endless, 0x80000026u));
    cpus.push_back(answering_everywhere(endless, 0x80000026u));
    fake::Machine& fm = fake::install_machine(std::move(cpus));
    const auto m = refreshed();
    ASSERT_EQ(m->VisitedCount(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const fake::Cpu& cpu = fm.at(i);
        EXPECT_GT(cpu.total(), 0);
        EXPECT_LE(cpu.total(), quorix::machine_detail::MaxVisitExecutions);
        for (const auto& [key, n] : cpu.executions) EXPECT_EQ(n, 1) << std::hex << key.first << " " << key.second;
        for (const auto& [key, n] : cpu.executions) EXPECT_LE(key.second, quorix::MachineMaxSubleaf);
        const quorix::LogicalProcessor& p = m->Processor(i);
        EXPECT_LE(p.record_count, quorix::ProcessorRecordCapacity);
        EXPECT_LE(p.cache_count, quorix::ProcessorCacheCapacity);
    }
    // The extended range answered: more than the records hold.
    EXPECT_EQ(m->Processor(1).status, quorix::VisitStatus::TooManyRecords);
    EXPECT_EQ(m->Processor(1).record_count, quorix::ProcessorRecordCapacity);
    EXPECT_LE(m->CacheCount(), quorix::CacheInstanceCapacity);
    EXPECT_LE(m->DifferenceCount(), quorix::LeafDifferenceCapacity);
    EXPECT_LE(m->Totals().threads, 4);
}

}  // namespace
