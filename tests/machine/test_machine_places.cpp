// Machines whose registers cannot place their processors, or contradict
// themselves: where CPUID cannot tell cores from threads (an emulator's
// processors) or one processor from another (equal APIC IDs), the system's
// places count; what the records contradict is listed with the processors
// concerned, and no count goes beyond what the records hold.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fake_cpu.h"
#include "machine.h"
#include "machine_builder.h"

namespace {

using machine_build::Level;
using machine_build::Processor;
using quorix::CacheType;
using quorix::InconsistencyKind;
using quorix::Machine;
using quorix::OsPlaceReason;
using quorix::PlaceSource;

std::vector<Level> levels(std::initializer_list<Level> list) { return std::vector<Level>(list); }

std::unique_ptr<Machine> refreshed() {
    auto m = std::make_unique<Machine>();
    m->Refresh();
    return m;
}

// The emulator's processors: vendor "Virtual CPU ", family 15, leaf 1 with
// HTT and n logical processors, largest standard leaf 1 (no leaf 4, 0xB or
// 0x1F).
std::vector<Processor> emulator(std::uint32_t n) {
    std::vector<Processor> out;
    for (std::uint32_t apic = 0; apic < n; ++apic) {
        Processor p;
        p.vendor = "Virtual CPU ";
        p.max_std = 0x1;
        p.signature = 0x00000F41;
        p.apic = apic;
        p.logical = n;
        p.htt = true;
        out.push_back(p);
    }
    return out;
}

// A Pentium 4 with Hyper-Threading: leaf 1 alone, two logical processors.
std::vector<Processor> pentium4() {
    std::vector<Processor> out = emulator(2);
    for (Processor& p : out) {
        p.vendor = "GenuineIntel";
        p.max_std = 0x2;
        p.signature = 0x00000F29;
    }
    return out;
}

// As qemu-user's processors: every one reports x2APIC ID 0 with leaf 0xB
// shifts of 0, and a private L1 and L2 and an L3 of 16 IDs.
std::vector<Processor> equal_apic_ids(int n) {
    std::vector<Processor> out;
    for (int i = 0; i < n; ++i) {
        Processor p;
        p.caches = {{1, CacheType::Data, 8, 64, 1}, {2, CacheType::Unified, 8, 1024, 1},
                    {3, CacheType::Unified, 16, 16384, 16}};
        p.leaf_b = levels({{1, 0, 1}, {2, 0, 1}});
        out.push_back(p);
    }
    return out;
}

// Tells the system's place of each processor: core i of package 0, or the
// threads of one core.
void tell_places(fake::Machine& fm, std::uint32_t threads_per_core) {
    for (std::size_t i = 0; i < fm.processors.size(); ++i) {
        const auto n = static_cast<std::uint32_t>(i);
        fm.processors[i].place_known = true;
        fm.processors[i].place = {0, n / threads_per_core, n % threads_per_core};
    }
}

int instances(const Machine& m, int level) {
    int n = 0;
    for (int k = 0; k < m.CacheCount(); ++k) n += m.Cache(k).cache.level == level ? 1 : 0;
    return n;
}

// The processors of an inconsistency of a kind, -1 where there is none.
int inconsistent(const Machine& m, InconsistencyKind kind) {
    for (int k = 0; k < m.InconsistencyCount(); ++k)
        if (m.InconsistencyAt(k).kind == kind) return m.InconsistencyAt(k).processors.count();
    return -1;
}

struct Counts {
    int packages, cores, threads;
};

void expect_counts(const Machine& m, Counts want) {
    EXPECT_EQ(m.Totals().packages, want.packages);
    EXPECT_EQ(m.Totals().cores, want.cores);
    EXPECT_EQ(m.Totals().threads, want.threads);
}

// ---- Cores that CPUID counts as threads.

TEST(MachinePlaces, WhereCpuidCannotTellCoresFromThreadsTheSystemsPlacesCount) {
    struct Case {
        const char* name;
        std::vector<Processor> processors;
        int told_threads_per_core;  // 0: the system tells nothing
        Counts counts;
        PlaceSource source;
    };
    const std::vector<Case> cases = {
        {"emulator of 4, told 4 cores", emulator(4), 1, {1, 4, 4}, PlaceSource::OperatingSystem},
        {"emulator of 8, told 8 cores", emulator(8), 1, {1, 8, 8}, PlaceSource::OperatingSystem},
        {"emulator of 4, told nothing", emulator(4), 0, {1, 1, 4}, PlaceSource::Cpuid},
        {"Pentium 4, told one core", pentium4(), 2, {1, 1, 2}, PlaceSource::OperatingSystem},
        {"Pentium 4, told nothing", pentium4(), 0, {1, 1, 2}, PlaceSource::Cpuid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake::Machine& fm = fake::install_machine(machine_build::make_all(c.processors));
        if (c.told_threads_per_core != 0) tell_places(fm, static_cast<std::uint32_t>(c.told_threads_per_core));
        const auto m = refreshed();
        expect_counts(*m, c.counts);
        EXPECT_EQ(m->Places(), c.source);
        EXPECT_EQ(m->PlaceReason(), OsPlaceReason::CoresFromThreads);
        EXPECT_EQ(m->InconsistencyCount(), 0);
        EXPECT_EQ(fm.place_questions, static_cast<int>(c.processors.size()));
    }
}

// The system is asked only where CPUID cannot answer: a machine that leaf
// 0xB places asks nothing, and its own places win over the system's.
TEST(MachinePlaces, WhereCpuidPlacesTheProcessorsTheSystemIsNotAsked) {
    std::vector<Processor> ps;
    for (std::uint32_t apic = 0; apic < 4; ++apic) {
        Processor p;
        p.apic = apic;
        p.leaf_b = levels({{1, 1, 2}, {2, 2, 4}});
        ps.push_back(p);
    }
    fake::Machine& fm = fake::install_machine(machine_build::make_all(ps));
    tell_places(fm, 1);
    const auto m = refreshed();
    expect_counts(*m, {1, 2, 4});
    EXPECT_EQ(m->Places(), PlaceSource::Cpuid);
    EXPECT_EQ(fm.place_questions, 0);
}

// ---- Processors that CPUID cannot tell apart.

TEST(MachinePlaces, EqualApicIdsAreFlaggedAndTheSystemsPlacesCount) {
    fake::Machine& fm = fake::install_machine(machine_build::make_all(equal_apic_ids(15)));
    tell_places(fm, 1);
    const auto m = refreshed();
    expect_counts(*m, {1, 15, 15});
    EXPECT_EQ(m->Places(), PlaceSource::OperatingSystem);
    EXPECT_EQ(m->PlaceReason(), OsPlaceReason::EqualApicIds);
    EXPECT_EQ(inconsistent(*m, InconsistencyKind::SameApicId), 15);
    // Each processor its own L1 and L2; the L3 of 16 IDs one instance.
    EXPECT_EQ(instances(*m, 1), 15);
    EXPECT_EQ(instances(*m, 2), 15);
    EXPECT_EQ(instances(*m, 3), 1);
}

// Without the system's places the sound count is of distinct places: one.
TEST(MachinePlaces, EqualApicIdsWithoutTheSystemsPlacesAreCountedOnce) {
    fake::install_machine(machine_build::make_all(equal_apic_ids(15)));
    const auto m = refreshed();
    expect_counts(*m, {1, 1, 1});
    EXPECT_EQ(m->VisitedCount(), 15);
    EXPECT_EQ(m->Places(), PlaceSource::Cpuid);
    EXPECT_EQ(inconsistent(*m, InconsistencyKind::SameApicId), 15);
}

// A process restricted to one of the system's processors knows it visited
// one of 15.
TEST(MachinePlaces, TheSystemsProcessorsBeyondTheAffinityAreCounted) {
    fake::Machine next;
    std::vector<fake::Cpu> cpus = machine_build::make_all(equal_apic_ids(1));
    next.processors.push_back(fake::Logical{14, cpus[0], true});
    next.system_processors = 15;
    fake::install_machine(std::move(next));
    const auto m = refreshed();
    EXPECT_EQ(m->VisitedCount(), 1);
    EXPECT_EQ(m->AllowedCount(), 1);
    EXPECT_EQ(m->SystemCount(), 15);
}

// ---- Recordings.

struct Recorded {
    std::vector<std::vector<quorix::InfoRecord>> records;
    std::vector<quorix::RecordedProcessor> processors;
};

// The processors' registers as a recording, numbered 0, 1, .. or as given.
std::unique_ptr<Recorded> record(const std::vector<Processor>& ps,
                                 std::vector<std::uint32_t> numbers = {}) {
    auto out = std::make_unique<Recorded>();
    for (const Processor& p : ps) {
        const fake::Cpu cpu = machine_build::make(p);
        std::vector<quorix::InfoRecord> records;
        for (const auto& [key, regs] : cpu.leaves) records.push_back({key.first, key.second, regs});
        out->records.push_back(std::move(records));
    }
    for (std::size_t i = 0; i < ps.size(); ++i) {
        quorix::RecordedProcessor r;
        r.number = i < numbers.size() ? numbers[i] : static_cast<std::uint32_t>(i);
        r.records = out->records[i].data();
        r.count = static_cast<std::int32_t>(out->records[i].size());
        out->processors.push_back(r);
    }
    return out;
}

std::unique_ptr<Machine> from(const Recorded& r, int recorded = 0) {
    auto m = std::make_unique<Machine>();
    m->RefreshFrom(r.processors.data(), static_cast<int>(r.processors.size()), recorded);
    return m;
}

TEST(MachineRecorded, TheDumpsOwnPlacesCountWhereCpuidCannotTellCoresFromThreads) {
    const std::unique_ptr<Recorded> r = record(emulator(4));
    for (std::uint32_t i = 0; i < 4; ++i) r->processors[i].os_place = {true, 0, i, 0};
    const auto m = from(*r);
    expect_counts(*m, {1, 4, 4});
    EXPECT_EQ(m->Places(), PlaceSource::OperatingSystem);
}

// Processors beyond the capacity are counted as the recording holds them.
TEST(MachineRecorded, ProcessorsBeyondTheCapacityAreCounted) {
    std::vector<Processor> ps;
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(quorix::MachineCapacity); ++i) {
        Processor p;
        p.apic = i;
        p.leaf_b = levels({{1, 1, 2}, {2, 8, 220}});
        ps.push_back(p);
    }
    const std::unique_ptr<Recorded> r = record(ps);
    const auto m = from(*r, 1100);
    EXPECT_EQ(m->AllowedCount(), 1100);
    EXPECT_EQ(m->SystemCount(), 1100);
    EXPECT_EQ(m->ProcessorCount(), quorix::MachineCapacity);
    EXPECT_EQ(m->Totals().threads, quorix::MachineCapacity);
}

// Topologies that no machine can have: each answers what is sound and says
// what is inconsistent.
TEST(MachineRecorded, ContradictionsAreListedAndNotCounted) {
    struct Case {
        const char* name;
        std::vector<Processor> processors;
        std::vector<std::uint32_t> numbers;
        Counts counts;
        InconsistencyKind kind;
        int concerned;
    };
    std::vector<Case> cases;
    {
        // Two processors with one APIC ID, SMT shift 0 and an L1 of one.
        std::vector<Processor> ps = equal_apic_ids(2);
        cases.push_back({"one APIC ID twice", ps, {}, {1, 1, 1}, InconsistencyKind::SameApicId, 2});
        cases.push_back({"one processor recorded 16 times", equal_apic_ids(16), {}, {1, 1, 1},
                         InconsistencyKind::SameApicId, 16});
    }
    {
        // A processor without leaf 1 beside processor 0.
        std::vector<Processor> ps = equal_apic_ids(2);
        ps[1].max_std = 0;
        cases.push_back({"no leaf 1", ps, {}, {1, 1, 1}, InconsistencyKind::NoPlace, 1});
    }
    {
        // The two threads of one core, of two core types.
        std::vector<Processor> ps;
        for (std::uint32_t apic = 0; apic < 2; ++apic) {
            Processor p;
            p.max_std = 0x20;
            p.apic = apic;
            p.core_type = apic == 0 ? machine_build::PCore : machine_build::ECore;
            p.leaf_b = levels({{1, 1, 2}, {2, 4, 2}});
            ps.push_back(p);
        }
        cases.push_back({"two core types on one core", ps, {}, {1, 1, 2},
                         InconsistencyKind::TwoCoreTypes, 2});
    }
    {
        // Leaf 0xB's core level before its SMT level: one package of eight.
        std::vector<Processor> ps;
        for (std::uint32_t apic = 0; apic < 8; ++apic) {
            Processor p;
            p.apic = apic;
            p.leaf_b = levels({{2, 3, 8}, {1, 1, 2}});
            ps.push_back(p);
        }
        cases.push_back({"levels out of order", ps, {}, {1, 4, 8},
                         InconsistencyKind::LevelsOutOfOrder, 8});
    }
    {
        // A core level that spans the whole ID (shift 32): one package.
        std::vector<Processor> ps;
        for (std::uint32_t apic : {0u, 2u, 4u, 6u}) {
            Processor p;
            p.apic = apic;
            p.leaf_b = levels({{1, 1, 2}, {2, 32, 4}});
            ps.push_back(p);
        }
        cases.push_back({"a shift of 32", ps, {}, {1, 4, 4}, InconsistencyKind::ShiftTooWide, 4});
    }
    {
        // AMD's leaves without 0xB: four threads a core (0x8000001E) in a
        // package of two (0x80000008): the package's bits are the threads'.
        std::vector<Processor> ps;
        for (std::uint32_t apic = 0; apic < 2; ++apic) {
            Processor p;
            p.vendor = "AuthenticAMD";
            p.max_std = 0xD;
            p.max_ext = 0x8000001F;
            p.signature = 0x00800F11;
            p.apic = apic;
            p.logical = 2;
            p.htt = true;
            p.ext8_ecx = 1;
            p.ext1e_ebx = 3u << 8;
            ps.push_back(p);
        }
        cases.push_back({"SMT bits above the package's", ps, {}, {1, 1, 2},
                         InconsistencyKind::SmtAboveCore, 2});
    }
    {
        // Two recorded blocks that both say "CPU 1:".
        std::vector<Processor> ps;
        for (std::uint32_t apic = 0; apic < 3; ++apic) {
            Processor p;
            p.apic = apic;
            p.leaf_b = levels({{1, 0, 1}, {2, 2, 3}});
            ps.push_back(p);
        }
        cases.push_back({"one number twice", ps, {0, 1, 1}, {1, 3, 3}, InconsistencyKind::SameNumber, 2});
    }
    {
        // Two APIC IDs that their own levels put at one place: core 1,
        // thread 0 of package 0, by two threads a core and by one.
        std::vector<Processor> ps(2);
        ps[0].apic = 2;
        ps[0].leaf_b = levels({{1, 1, 2}, {2, 2, 4}});
        ps[1].apic = 1;
        ps[1].leaf_b = levels({{1, 0, 1}, {2, 1, 2}});
        cases.push_back({"two APIC IDs at one place", ps, {}, {1, 1, 1}, InconsistencyKind::SamePlace, 2});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<Recorded> r = record(c.processors, c.numbers);
        const auto m = from(*r);
        expect_counts(*m, c.counts);
        EXPECT_EQ(inconsistent(*m, c.kind), c.concerned);
        for (int type = 0; type < 3; ++type)
            EXPECT_EQ(m->Totals().cores_of[type] == 0, m->Totals().threads_of[type] == 0) << type;
    }
}

// A machine whose records agree lists nothing.
TEST(MachineRecorded, ConsistentRecordsListNothing) {
    std::vector<Processor> ps;
    for (std::uint32_t apic = 0; apic < 4; ++apic) {
        Processor p;
        p.apic = apic;
        p.leaf_b = levels({{1, 1, 2}, {2, 2, 4}});
        ps.push_back(p);
    }
    const std::unique_ptr<Recorded> r = record(ps);
    const auto m = from(*r);
    EXPECT_EQ(m->InconsistencyCount(), 0);
    EXPECT_EQ(m->Places(), PlaceSource::Cpuid);
    EXPECT_EQ(m->PlaceReason(), OsPlaceReason::None);
}

}  // namespace
