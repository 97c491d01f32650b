/*
 * Checks QUORIX against a scripted processor: a test installs the fake, gives it register answers
 * per leaf and sub-leaf, refreshes a snapshot, and compares what the snapshot holds with what was
 * scripted. The fake also counts what is executed and in which order, so the tests can tell a
 * value that was read from one that was merely absent. Answers must be set after the install and
 * before the refresh, since lookups later read the stored records and execute nothing. The scan's
 * records fill Info up to InfoCount(); a few further ones follow them up to RecordCount().
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fake_cpu.h"
#include "quorix.h"

using namespace quorix;

namespace {

using Keys = std::vector<fake::Key>;

// Stops at InfoCount(), so records beyond the scan, such as leaf 7's sub-leaf 1, do not show up in
// the lists compared here.
Keys record_keys(const QUORIX& q) {
    Keys keys;
    for (int i = 0; i < q.InfoCount(); ++i) keys.push_back({q.Info[i].leaf, q.Info[i].subleaf});
    return keys;
}

QUORIX refreshed() {
    QUORIX q;
    q.Refresh();
    return q;
}

// The type is the low five bits of EAX: 0x121 & 0x1F is 1 and 0x120 & 0x1F is 0. NullCache keeps
// its other bits non-zero so that a walk which waited for all-zero registers would run past it and
// fail the cases below.
constexpr RegSet Data{0x121, 1, 2, 3};    // a cache level entry of type 1
constexpr RegSet NullCache{0x120, 1, 2, 3};  // type 0 ends the walk, whatever else it holds

// setup is a plain function pointer, so the lambdas in the table can capture nothing. records is
// the full expected list in scan order.
struct ScanCase {
    const char* what;
    void (*setup)(fake::Cpu&);
    Keys records;
};

// Sub-leaf 0 is expected whatever it holds, while the sub-leaf that ends a walk is executed but
// not recorded. In the 0xB case sub-leaf 1 goes on because EBX is 2 and sub-leaf 2 because EAX is
// 1; sub-leaf 3 has both at 0 and ends the walk although its ECX is 3, so sub-leaf 4 is not
// reached. For 0xD one non-zero register out of the four is enough to keep a sub-leaf.
const ScanCase ScanCases[] = {
    {"largest standard leaf 0", [](fake::Cpu& c) { c.set(0x80000000, {0x80000001, 0, 0, 0}); },
     {{0, 0}, {0x80000000, 0}, {0x80000001, 0}}},
    {"leaf 4 whose sub-leaf 0 already has type 0",
     [](fake::Cpu& c) { c.set(0, {4, 0, 0, 0}).set(4, 0, NullCache); },
     {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {0x80000000, 0}}},
    {"leaf 4 walks until the first type 0",
     [](fake::Cpu& c) { c.set(0, {4, 0, 0, 0}).set(4, 0, Data).set(4, 1, Data).set(4, 2, Data).set(4, 3, NullCache).set(4, 4, Data); },
     {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {4, 1}, {4, 2}, {0x80000000, 0}}},
    {"leaf 0xB goes on over EAX 0 with EBX non-zero",
     [](fake::Cpu& c) { c.set(0, {0xB, 0, 0, 0}).set(0xB, 1, {0, 2, 0x201, 0}).set(0xB, 2, {1, 0, 0, 0}).set(0xB, 3, {0, 0, 3, 0}).set(0xB, 4, {1, 1, 0, 0}); },
     {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}, {0xA, 0},
      {0xB, 0}, {0xB, 1}, {0xB, 2}, {0x80000000, 0}}},
    {"leaf 0xD keeps 0 and 1 always and skips zero ones among 2..63",
     [](fake::Cpu& c) { c.set(0, {0xD, 0, 0, 0}).set(0xD, 3, {0, 0, 0, 1}).set(0xD, 9, {8, 0, 0, 0}).set(0xD, 63, {0, 1, 0, 0}); },
     {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}, {0xA, 0},
      {0xB, 0}, {0xC, 0}, {0xD, 0}, {0xD, 1}, {0xD, 3}, {0xD, 9}, {0xD, 63}, {0x80000000, 0}}},
    {"largest extended leaf 0", [](fake::Cpu& c) { c.set(0, {1, 0, 0, 0}); },
     {{0, 0}, {1, 0}, {0x80000000, 0}}},
    {"largest extended leaf below 0x80000001, not 0",
     [](fake::Cpu& c) { c.set(0, {1, 0, 0, 0}).set(0x80000000, {0x0000000D, 0, 0, 0}); },
     {{0, 0}, {1, 0}, {0x80000000, 0}}},
    {"leaf 0x8000001D walks until type 0",
     [](fake::Cpu& c) { c.set(0x80000000, {0x8000001E, 0, 0, 0}).set(0x8000001D, 0, Data).set(0x8000001D, 1, Data).set(0x8000001D, 2, NullCache); },
     [] {
         // Built by a lambda called on the spot, as the list is long: leaf 0, the 31 leaves
         // 0x80000000 to 0x8000001E, and one further sub-leaf make 33 records. The largest leaf
         // lies one above 0x8000001D to show that the scan goes on after the walk.
         Keys k{{0, 0}};
         for (std::uint32_t l = 0x80000000; l <= 0x8000001E; ++l) {
             k.push_back({l, 0});
             if (l == 0x8000001D) k.push_back({l, 1});
         }
         return k;
     }()},
};

TEST(Scan, RecordsFollowTheScanRules) {
    for (const ScanCase& c : ScanCases) {
        // Installed anew for each case: answers left from an earlier one, such as a larger leaf 0
        // EAX, would add records that the next case does not expect.
        fake::Cpu& cpu = fake::install();
        c.setup(cpu);
        const QUORIX q = refreshed();
        // Comparing whole vectors also catches a wrong order, a duplicate and a surplus record.
        EXPECT_EQ(record_keys(q), c.records) << c.what;
        // Every record holds what the processor answered for its leaf and sub-leaf.
        for (int i = 0; i < q.InfoCount(); ++i) {
            RegSet expected{};
            // Asks for the leaf again instead of comparing with the values in the setup, so leaves
            // that no case scripted are covered too.
            query_leaf(&expected, q.Info[i].leaf, q.Info[i].subleaf);
            EXPECT_EQ(q.Info[i].regs, expected) << c.what << " record " << i;
        }
    }
}

TEST(Scan, ExecutesEachVisitedLeafAndSubleafExactlyOnce) {
    fake::Cpu& cpu = fake::install();
    cpu.set(0, {0xD, 0, 0, 0}).set(4, 0, Data).set(4, 1, Data).set(4, 2, NullCache);
    cpu.set(0xB, 0, {1, 1, 0, 0}).set(0x80000000, {0x8000001D, 0, 0, 0});
    cpu.set(0x8000001D, 0, Data);
    // The snapshot is dropped on purpose; this test reads the fake's counters alone.
    refreshed();
    // Leaf 0, 1..0xD with 4's walk (1, 2: 2 ends it), 0xB's (1 ends it) and
    // 0xD's 1..63, then 0x80000000..0x8000001D with 0x8000001D's (1 ends it).
    const int standard = 1 + 0xD + 2 + 1 + 63;
    // The standard part is 1 + 13 + 2 + 1 + 63 = 80 executions and this one 1 + 29 + 1 = 31, so
    // 111 in all.
    const int extended = 1 + 0x1D + 1;
    EXPECT_EQ(cpu.total(), standard + extended);
    // The total alone could hide one leaf executed twice and another left out.
    for (const auto& [key, n] : cpu.executions) EXPECT_EQ(n, 1) << std::hex << key.first << "/" << key.second;
    // These three give no record, being the end of a walk or an empty sub-leaf, yet each has to be
    // executed once to find that out.
    EXPECT_EQ(cpu.count(4, 2), 1);
    EXPECT_EQ(cpu.count(0xD, 63), 1);
    EXPECT_EQ(cpu.count(0xB, 1), 1);
}

TEST(Scan, GarbageLargestLeavesAndEndlessWalksStayBounded) {
    fake::Cpu& cpu = fake::install();
    cpu.set(0, {0xFFFFFFFF, 0, 0, 0}).set(0x80000000, {0xFFFFFFFF, 0, 0, 0});
    cpu.set(1, {0, 0, 1u << 31, 0});  // a hypervisor: its range's first leaf too
    // any_subleaf gives the same answer for every sub-leaf, so these walks never meet their end
    // mark and must stop at MaxSubleaf.
    cpu.any_subleaf[4] = Data;
    cpu.any_subleaf[0xB] = {1, 1, 0, 0};
    cpu.any_subleaf[0x8000001D] = Data;
    cpu.any_subleaf[7] = {0xFFFFFFFF, 0, 0, 0};     // leaf 7 EAX: its largest sub-leaf
    cpu.any_subleaf[0x1E] = {0xFFFFFFFF, 0, 0, 0};  // and leaf 0x1E's
    const QUORIX q = refreshed();
    // The reported value is kept as it is; the limit of 256 leaves per range applies to the scan
    // and not to LFuncStd() or LFuncExt(). Code that loops up to these values needs a bound of its
    // own.
    EXPECT_EQ(q.LFuncStd(), 0xFFFFFFFFu);
    EXPECT_EQ(q.LFuncExt(), 0xFFFFFFFFu);
    EXPECT_EQ(q.InfoCount(), InfoCapacity);
    EXPECT_EQ(cpu.count(0xFF), 1);
    EXPECT_EQ(cpu.count(0x100), 0);
    EXPECT_EQ(cpu.count(0x800000FF), 1);
    EXPECT_EQ(cpu.count(0x80000100), 0);
    EXPECT_EQ(cpu.count(4, MaxSubleaf), 1);
    EXPECT_EQ(cpu.count(4, MaxSubleaf + 1), 0);
    EXPECT_EQ(cpu.count(0x8000001D, MaxSubleaf + 1), 0);
    // 256 leaves per range, three walks of 63 further sub-leaves, and 0xD's 63,
    // then sub-leaf 1 of leaves 7 and 0x1E and the hypervisor's first leaf
    // beyond the scan's records (and nothing above them): the most that any
    // processor can draw from a refresh.
    for (std::uint32_t leaf : {0x7u, 0x1Eu}) {
        EXPECT_EQ(cpu.count(leaf, 1), 1);
        EXPECT_EQ(cpu.count(leaf, 2), 0);
    }
    EXPECT_EQ(cpu.count(0x40000000), 1);
    EXPECT_EQ(cpu.count(0x40000001), 0);
    // By the parts listed above, the scan takes 2 * 256 + 3 * 63 + 63 = 764 executions, and the
    // three reads beyond it make 767.
    EXPECT_EQ(cpu.total(), MaxRefreshExecutions);
    EXPECT_EQ(MaxRefreshExecutions, MaxScanExecutions + 3);
}

TEST(Scan, MoreThanCapacityKeepsTheFirstInScanOrder) {
    fake::Cpu& cpu = fake::install();
    cpu.set(0, fake::vendor_leaf(0xFF, "GenuineIntel")).set(1, {0, 0, 0, 1u << 25});
    cpu.set(0x80000000, {0x80000004, 0, 0, 0});
    fake::set_brand(cpu, "Dropped brand");
    // Sub-leaves 2 to 63 must be non-zero to be recorded, and all of them are needed to fill the
    // table before the extended leaves come up.
    for (std::uint32_t s = 2; s <= 63; ++s) cpu.set(0xD, s, {s, 0, 0, 0});
    const QUORIX q = refreshed();
    EXPECT_EQ(q.InfoCount(), 256);
    // Leaves 0..0xC, 0xD with 63 sub-leaves, then one record per leaf from 0xE.
    EXPECT_EQ(q.Info[255].leaf, 0xC0u);
    // Leaves 0 to 0xC take 13 records and 0xD takes 64, so leaf 0xE has index 77 and index 255 is
    // leaf 0xE + 178 = 0xC0. The extended range comes after that and finds no room.
    EXPECT_EQ(q.FindRecord(0x80000000, 0), nullptr);
    EXPECT_EQ(q.LFuncExt(), 0x80000004u);  // taken from the live EAX
    // The brand is built from records, so it is empty once they are dropped, even though the
    // processor reports it. Field(code::LFuncExt) reads 0 for the same reason while LFuncExt()
    // does not: the two agree only if the record was stored.
    EXPECT_STREQ(q.Brand(), "");
    EXPECT_STREQ(q.BrandTrim(), "");
    EXPECT_STREQ(q.Vendor(), "GenuineIntel");
    EXPECT_EQ(q.Field(code::LFuncExt), 0u);
    // Leaf 1 is early in the scan and keeps its record, so levels derived from it survive a full
    // table.
    EXPECT_EQ(q.HwSSE(), 1);
}

struct BrandCase {
    const char* what;
    const char* brand;
    const char* trimmed;
};

TEST(Identity, VendorBrandAndTrimmedBrand) {
    const BrandCase cases[] = {
        {"leading blanks", "      Intel(R) Xeon(R) CPU", "Intel(R) Xeon(R) CPU"},
        {"blanks only", "                                                ", ""},
        {"a tab stops the trim", "  \tAMD", "\tAMD"},
        {"no blanks", "AMD EPYC", "AMD EPYC"},
    };
    for (const BrandCase& c : cases) {
        fake::Cpu& cpu = fake::install();
        // 0x80000004 is the last of the three brand leaves; with a smaller value here there would
        // be no brand to compare.
        cpu.set(0, fake::vendor_leaf(1, "AuthenticAMD")).set(0x80000000, {0x80000004, 0, 0, 0});
        fake::set_brand(cpu, c.brand);
        const QUORIX q = refreshed();
        EXPECT_STREQ(q.Vendor(), "AuthenticAMD") << c.what;
        // Three leaves of 16 bytes hold 48 characters, hence the cut of the expected text.
        EXPECT_EQ(std::string(q.Brand()), std::string(c.brand).substr(0, 48)) << c.what;
        EXPECT_STREQ(q.BrandTrim(), c.trimmed) << c.what;
        // BrandTrim() points into Brand() itself and is no separate string. The upper bound is
        // inclusive because 48 blanks trim to the terminator at Brand() + 48.
        EXPECT_TRUE(q.BrandTrim() >= q.Brand() && q.BrandTrim() <= q.Brand() + 48) << c.what;
    }
}

TEST(Identity, NoBrandBelowLeaf0x80000004) {
    fake::Cpu& cpu = fake::install();
    // One below the limit: two of the three brand leaves exist, and the brand must still be empty
    // and not two thirds of a text.
    cpu.set(0x80000000, {0x80000003, 0, 0, 0});
    fake::set_brand(cpu, "Not reported");
    const QUORIX q = refreshed();
    EXPECT_STREQ(q.Brand(), "");
    // After a refresh the pointer is valid even without a brand, whereas before the first one it
    // is null.
    ASSERT_NE(q.BrandTrim(), nullptr);
    EXPECT_EQ(q.BrandTrim(), q.Brand());
}

TEST(Construction, EmptyBeforeTheFirstRefresh) {
    constexpr QUORIX q;
    // Evaluated at compile time, so the default constructor and these accessors must stay
    // constexpr. BrandTrim() is null here, so it must not be handed to string functions before a
    // refresh.
    static_assert(q.InfoCount() == 0 && q.LFuncStd() == 0 && q.BrandTrim() == nullptr);
    EXPECT_STREQ(q.Vendor(), "");
    EXPECT_STREQ(q.Brand(), "");
}

TEST(Lookups, MissingRecordsReadAsZero) {
    fake::Cpu& cpu = fake::install();
    // Leaf 7 would answer with its AVX2 bit set, but leaf 0 reports 1 as the largest leaf.
    cpu.set(0, {1, 0, 0, 0}).set(1, {0x000106A4, 0, 1u << 28, 0}).set(7, {0, 1u << 5, 0, 0});
    cpu.set(0x80000000, {0x80000008, 0, 0, 0});
    const QUORIX q = refreshed();
    EXPECT_EQ(q.Field(code::AVX), 1u);
    EXPECT_EQ(q.Field(code::AVX2), 0u);  // leaf 7 lies above LFuncStd: never executed
    EXPECT_EQ(cpu.count(7), 0);
    EXPECT_EQ(q.Field(code::LFuncExt), q.LFuncExt());
    EXPECT_EQ(q.Field(field_code(1, 3, EAX, 31, 0)), 0u);  // a sub-leaf not stored
    // Filled with sevens so that a CopyRegs which left the output alone for a missing record would
    // be noticed. 0x80000009 is one above the largest extended leaf.
    RegSet out{7, 7, 7, 7};
    q.CopyRegs(&out, 0x80000009, 0);
    EXPECT_EQ(out, RegSet{});
    q.CopyRegs(&out, 1, 0);
    EXPECT_EQ(out[EAX], 0x000106A4u);
    EXPECT_EQ(q.FindRecord(1, 0), &q.Info[1]);
    // Lookups must not fall back to the processor, not even for leaf 2, which has no record.
    const int before = cpu.total();
    q.Field(code::FMA4);
    q.FindRecord(2, 0);
    EXPECT_EQ(cpu.total(), before);
}

// The records beyond the scan's (7.1, 0x1E.1, the hypervisor's leaf) are
// records as the scan's are: every lookup sees them, Info[0..InfoCount())
// stays the scan's, and the leaf order puts each after its leaf.
TEST(Lookups, EveryLookupSeesTheRecordsBeyondTheScan) {
    fake::Cpu& cpu = fake::install();
    constexpr RegSet Leaf7{1, 0, 0, 0};                            // sub-leaf 1 exists
    constexpr RegSet Leaf7Sub1{0x10, 0, 0, 1u << 19};              // AVX10
    constexpr RegSet Leaf1E{1, 0, 0, 0};
    constexpr RegSet Leaf1ESub1{0, 0, 0, 0x4F};
    constexpr RegSet HypervisorLeaf{0x40000001, 0x4B4D564B, 0x564B4D56, 0x0000004D};  // "KVMKVMKVM"
    cpu.set(0, {0x1E, 0, 0, 0}).set(1, {0x000906A4, 0, 1u << 31, 0});
    // EAX of 7.0 gives 1 as the largest sub-leaf. The nines in 7.2 are there to be seen if it were
    // read anyway.
    cpu.set(7, 0, Leaf7).set(7, 1, Leaf7Sub1).set(7, 2, {9, 9, 9, 9});
    cpu.set(0x1E, 0, Leaf1E).set(0x1E, 1, Leaf1ESub1);
    cpu.set(HypervisorBase, HypervisorLeaf).set(0x80000000, {0x80000001, 0, 0, 0});
    const QUORIX q = refreshed();
    // Executed where they were before they were records: each sub-leaf 1 right
    // after its sub-leaf 0, the hypervisor's leaf after the whole scan.
    const auto at = [&cpu](fake::Key key) { return std::find(cpu.order.begin(), cpu.order.end(), key) - cpu.order.begin(); };
    // Compares positions in the execution log, since the position in Info differs: 7.1 is stored
    // after all the scan's records.
    EXPECT_EQ(at({7, 1}), at({7, 0}) + 1);
    EXPECT_EQ(at({0x1E, 1}), at({0x1E, 0}) + 1);
    EXPECT_EQ(cpu.order.back(), (fake::Key{HypervisorBase, 0}));
    // and the sub-leaves that end the walks of 4 and 0xB, and 0xD's empty 2 to 63
    EXPECT_EQ(cpu.total(), q.RecordCount() + 2 + 62);

    struct Beyond {
        std::uint32_t leaf, subleaf;
        RegSet regs;
    };
    for (const Beyond& b : {Beyond{7, 1, Leaf7Sub1}, Beyond{0x1E, 1, Leaf1ESub1}, Beyond{HypervisorBase, 0, HypervisorLeaf}}) {
        SCOPED_TRACE(b.leaf);
        EXPECT_EQ(q.Registers(b.leaf, b.subleaf), b.regs);
        const InfoRecord* record = q.FindRecord(b.leaf, b.subleaf);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->regs, b.regs);
        // The pointer difference is the index in Info. Records beyond the scan share that array
        // and lie from InfoCount() up to RecordCount(), so a loop that ends at InfoCount() misses
        // them.
        EXPECT_GE(record - q.Info, q.InfoCount());
        EXPECT_LT(record - q.Info, q.RecordCount());
        RegSet out{7, 7, 7, 7};
        q.CopyRegs(&out, b.leaf, b.subleaf);
        EXPECT_EQ(out, b.regs);
        EXPECT_EQ(q.Field(field_code(b.leaf, b.subleaf, EDX, 31, 0)), b.regs[EDX]);
    }
    EXPECT_EQ(q.Field(code::AVX10), 1u);
    EXPECT_EQ(q.Field(field_code(HypervisorBase, 0, EAX, 31, 0)), 0x40000001u);
    EXPECT_EQ(q.FindRecord(7, 2), nullptr);  // the scan reads 7.1 alone
    EXPECT_EQ(cpu.count(7, 2), 0);
    // In numbers: 31 standard leaves, 0xD.1 and two extended leaves make 34 scan records, and the
    // three beyond them 37. With the 64 executions that leave no record, the total above is 101.
    EXPECT_EQ(q.RecordCount(), q.InfoCount() + 3);
    for (int i = 0; i < q.InfoCount(); ++i)  // the scan's alone: sub-leaf 0, and 0xD's first
        EXPECT_TRUE(q.Info[i].subleaf == 0 || (q.Info[i].leaf == 0xD && q.Info[i].subleaf == 1)) << std::hex << q.Info[i].leaf;

    // ForEachRecord does not go by storage order: it puts 7.1 right after 7.0 although it is
    // stored behind the scan's records.
    Keys order;
    q.ForEachRecord([&](const InfoRecord& r) { order.push_back({r.leaf, r.subleaf}); });
    Keys want;
    for (std::uint32_t leaf = 0; leaf <= 0x1E; ++leaf) {
        want.push_back({leaf, 0});
        if (leaf == 7 || leaf == 0xD || leaf == 0x1E) want.push_back({leaf, 1});
    }
    // The order is not purely numeric either, as the hypervisor's leaf comes after the extended
    // ones.
    want.insert(want.end(), {{0x80000000, 0}, {0x80000001, 0}, {HypervisorBase, 0}});
    EXPECT_EQ(order, want);

    // Where sub-leaf 0 EAX and leaf 1 say they do not exist, no record.
    cpu.set(7, 0, {0, 0, 0, 0}).set(0x1E, 0, {0, 0, 0, 0}).set(1, {0x000906A4, 0, 0, 0});
    // Refreshes on the same fake, whose counters run on. A count still at 1 below therefore means
    // that this second refresh did not execute the leaf.
    const QUORIX without = refreshed();
    EXPECT_EQ(without.RecordCount(), without.InfoCount());
    EXPECT_EQ(without.Registers(7, 1), RegSet{});
    EXPECT_EQ(without.Field(code::AVX10), 0u);
    EXPECT_EQ(cpu.count(7, 1), 1);  // the first refresh's alone
    EXPECT_EQ(cpu.count(HypervisorBase), 1);
}

// A full table of scan records keeps the records beyond it all the same.
TEST(Lookups, AFullTableKeepsTheRecordsBeyondTheScan) {
    fake::Cpu& cpu = fake::install();
    // 256 standard leaves and 0xD.1 are 257 records, one more than the table takes, so not a
    // single extended leaf is stored. 0x1E.1 does not exist here, which leaves two records beyond
    // the scan.
    cpu.set(0, {0xFF, 0, 0, 0}).set(1, {0, 0, 1u << 31, 0}).set(7, 0, {1, 0, 0, 0}).set(7, 1, {0, 0, 0, 1u << 19});
    cpu.set(0x80000000, {0x800000FF, 0, 0, 0}).set(HypervisorBase, {0, 1, 2, 3});
    const QUORIX q = refreshed();
    EXPECT_EQ(q.InfoCount(), InfoCapacity);
    EXPECT_EQ(q.RecordCount(), InfoCapacity + 2);
    EXPECT_EQ(q.Field(code::AVX10), 1u);
    EXPECT_EQ(q.Registers(HypervisorBase, 0), (RegSet{0, 1, 2, 3}));
    EXPECT_EQ(q.FindRecord(0x800000FF, 0), nullptr);  // dropped from the full table
}

TEST(Shared, RefreshesOnceAndNeverAgain) {
    fake::Cpu& cpu = fake::install();
    // Must come before the first call of Shared() in the process, because that call does the only
    // refresh; were it made elsewhere first, no execution would be counted here.
    cpu.set(0, fake::vendor_leaf(2, "CentaurHauls"));
    QUORIX& first = QUORIX::Shared();
    const int executions = cpu.total();
    EXPECT_GT(executions, 0);
    // A different vendor, so that a second refresh would show in the text as well as in the count.
    cpu.set(0, fake::vendor_leaf(2, "GenuineIntel"));
    QUORIX& second = QUORIX::Shared();
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(cpu.total(), executions);
    EXPECT_STREQ(second.Vendor(), "CentaurHauls");
}

}  // namespace
