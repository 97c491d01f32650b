// The decoded view's walk of a processor (decode/decode_walk.h, by the walk
// plan's decode column): which leaves and sub-leaves it executes, in order,
// on processors made of a few records, each case a rule of the walk; and on
// recorded processors, that it executes every sub-leaf the recording's
// processor defines for the mask-driven leaves.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "decode_walk.h"
#include "dump_file.h"
#include "leaf_tables.h"

namespace {

using Key = std::pair<std::uint32_t, std::uint32_t>;

// Answers its records, zeros elsewhere, and counts what it is asked.
struct Records {
    // A pair that has no record here reads as four zeros, which is how the cases below make a null
    // cache type or an invalid level without listing it.
    std::vector<quorix::InfoRecord> records;
    int executed = 0;
    void cpuid(quorix::RegSet& out, std::uint32_t leaf, std::uint32_t subleaf) {
        ++executed;
        // The reset comes before the search, so registers left from an earlier query cannot pass
        // for the answer to a pair without a record. The loop does not stop at a match: of two
        // records with the same pair, the later wins.
        out = {};
        for (const quorix::InfoRecord& r : records)
            if (r.leaf == leaf && r.subleaf == subleaf) out = r.regs;
    }
};

std::vector<Key> walked(Records& processor) {
    // Successive calls share this room, so the keys are copied out before returning; the next walk
    // writes over the records.
    static quorix::InfoRecord room[quorix::decode::WalkRecordCapacity];
    quorix::decode::DecodeWalk<Records> walk(processor, room, quorix::decode::WalkRecordCapacity);
    const int n = walk.run();
    // A list cut short by the room's capacity would look like a broken rule, so a walk that
    // reports itself full fails here in its own right.
    EXPECT_FALSE(walk.full());
    std::vector<Key> keys;
    for (int i = 0; i < n; ++i) keys.emplace_back(room[i].leaf, room[i].subleaf);
    return keys;
}

// Leaf in hex, sub-leaf in decimal: {0xD, 51} becomes "D.51 ". The longest pair takes 8 digits, a
// dot, 10 digits, a space and the terminator, 21 characters in a buffer of 32.
std::string text(const std::vector<Key>& keys) {
    std::string s;
    char one[32];
    for (const Key& k : keys) {
        std::snprintf(one, sizeof one, "%X.%u ", k.first, k.second);
        s += one;
    }
    return s;
}

// Leaf 0's vendor string, first character in the lowest byte: 0x756E6547 is 47 65 6E 75, "Genu".
// The string runs through EBX, EDX, ECX but a record lists EBX, ECX, EDX, hence the order Genu,
// ntel, ineI in the cases.
constexpr std::uint32_t Genu = 0x756E6547, ineI = 0x49656E69, ntel = 0x6C65746E;
constexpr std::uint32_t Cent = 0x746E6543, aurH = 0x48727561, auls = 0x736C7561;

struct Case {
    const char* rule;
    std::vector<quorix::InfoRecord> records;
    // Holds the pairs in walking order, including those that answered zeros.
    std::vector<Key> expected;
};

// Leaf 0's EAX ends the standard range in these cases. In the state component case, sub-leaf 0's
// EAX 0x207 has bits 0, 1, 2 and 9 and its EDX 0x80000 has bit 19, so component 32 + 19 = 51;
// sub-leaf 1's ECX 0x1800 adds 11 and 12 and its EDX 0x1 adds 32. Bits 0 and 1 add nothing, so 2,
// 9, 11, 12, 32 and 51 follow. The records at 0x4.4 and 0xB.3 lie behind an empty sub-leaf, so a
// walk that fails to stop there shows them.
const Case cases[] = {
    {"a cache walk ends at the null type, which it keeps",
     {{0x0, 0, {0x4, Genu, ntel, ineI}}, {0x4, 0, {0x121, 0, 0, 0}}, {0x4, 1, {0x122, 0, 0, 0}},
      {0x4, 2, {0x143, 0, 0, 0}}, {0x4, 4, {0x163, 0, 0, 0}}},
     {{0x0, 0}, {0x1, 0}, {0x2, 0}, {0x3, 0}, {0x4, 0}, {0x4, 1}, {0x4, 2}, {0x4, 3}, {0x80000000, 0}}},
    {"leaf 7's sub-leaves to sub-leaf 0's count; a topology walk to the invalid level",
     {{0x0, 0, {0xB, Genu, ntel, ineI}}, {0x7, 0, {2, 0, 0, 0}}, {0xB, 0, {1, 2, 0x100, 0}},
      {0xB, 1, {4, 8, 0x201, 0}}, {0xB, 3, {0, 0, 0x302, 0}}},
     {{0x0, 0}, {0x1, 0}, {0x2, 0}, {0x3, 0}, {0x4, 0}, {0x5, 0}, {0x6, 0}, {0x7, 0}, {0x7, 1}, {0x7, 2},
      {0x8, 0}, {0x9, 0}, {0xA, 0}, {0xB, 0}, {0xB, 1}, {0xB, 2}, {0x80000000, 0}}},
    {"the state components that XCR0's and IA32_XSS's masks name, above sub-leaves 0 and 1",
     {{0x0, 0, {0xD, Genu, ntel, ineI}}, {0xD, 0, {0x207, 0, 0, 0x80000}}, {0xD, 1, {0xF, 0, 0x1800, 0x1}}},
     {{0x0, 0}, {0x1, 0}, {0x2, 0}, {0x3, 0}, {0x4, 0}, {0x5, 0}, {0x6, 0}, {0x7, 0}, {0x8, 0}, {0x9, 0},
      {0xA, 0}, {0xB, 0}, {0xC, 0}, {0xD, 0}, {0xD, 1}, {0xD, 2}, {0xD, 9}, {0xD, 11}, {0xD, 12}, {0xD, 32},
      {0xD, 51}, {0x80000000, 0}}},
    {"resource types by sub-leaf 0's mask; SGX's sections after sub-leaves 0 and 1 to the invalid one",
     {{0x0, 0, {0x12, Genu, ntel, ineI}}, {0xF, 0, {0, 0xFF, 0, 0x2}}, {0x10, 0, {0, 0xA, 0, 0}},
      {0x12, 2, {0x1, 0, 0, 0}}, {0x12, 3, {0x1, 0, 0, 0}}},
     {{0x0, 0}, {0x1, 0}, {0x2, 0}, {0x3, 0}, {0x4, 0}, {0x5, 0}, {0x6, 0}, {0x7, 0}, {0x8, 0}, {0x9, 0},
      {0xA, 0}, {0xB, 0}, {0xC, 0}, {0xD, 0}, {0xD, 1}, {0xE, 0}, {0xF, 0}, {0xF, 1}, {0x10, 0}, {0x10, 1},
      {0x10, 3}, {0x11, 0}, {0x12, 0}, {0x12, 1}, {0x12, 2}, {0x12, 3}, {0x12, 4}, {0x80000000, 0}}},
    {"the hypervisor's range to its EAX where leaf 1 says one is present; the extended range to its EAX",
     {{0x0, 0, {0x1, Genu, ntel, ineI}}, {0x1, 0, {0, 0, 0x80000000u, 0}}, {0x40000000, 0, {0x40000003, 0, 0, 0}},
      {0x80000000, 0, {0x80000002, 0, 0, 0}}},
     {{0x0, 0}, {0x1, 0}, {0x40000000, 0}, {0x40000001, 0}, {0x40000002, 0}, {0x40000003, 0}, {0x80000000, 0},
      {0x80000001, 0}, {0x80000002, 0}}},
    {"KVM's EAX 0 in 0x40000000: its range ends at 0x40000001",
     {{0x0, 0, {0x1, Genu, ntel, ineI}}, {0x1, 0, {0, 0, 0x80000000u, 0}},
      {0x40000000, 0, {0, 0x4B4D564B, 0x564B4D56, 0x4D}}},
     {{0x0, 0}, {0x1, 0}, {0x40000000, 0}, {0x40000001, 0}, {0x80000000, 0}}},
    {"no hypervisor range without leaf 1's bit; no extended range where 0x80000000 answers another leaf",
     {{0x0, 0, {0x1, Genu, ntel, ineI}}, {0x40000000, 0, {0x40000003, 0, 0, 0}}, {0x80000000, 0, {0x1, 0, 0, 0}}},
     {{0x0, 0}, {0x1, 0}, {0x80000000, 0}}},
    {"Centaur's range on Centaur's processors, to its EAX",
     {{0x0, 0, {0x1, Cent, auls, aurH}}, {0xC0000000, 0, {0xC0000001, 0, 0, 0}}},
     {{0x0, 0}, {0x1, 0}, {0x80000000, 0}, {0xC0000000, 0}, {0xC0000001, 0}}},
    {"a PCONFIG walk to the invalid target, which it keeps",
     {{0x0, 0, {0x1B, Genu, ntel, ineI}}, {0x1B, 0, {0x1, 0, 0, 0}}},
     {{0x1B, 0}, {0x1B, 1}}},
};

TEST(DecodeWalk, ExecutesEachRuleSubleaves) {
    for (const Case& c : cases) {
        Records processor{c.records};
        std::vector<Key> got = walked(processor);
        // A query whose answer is thrown away raises the count above the number of keys and fails
        // here, even where the list of keys is right.
        EXPECT_EQ(processor.executed, static_cast<int>(got.size())) << c.rule << ": one CPUID a record";
        // The other cases expect leaf 0 first, so a first key of 0x1B singles out the PCONFIG
        // case.
        if (c.expected.front().first == 0x1B) {
            // Only the leaf of the rule: the range before it is the other cases'.
            std::vector<Key> of_leaf;
            for (const Key& k : got)
                if (k.first == 0x1B) of_leaf.push_back(k);
            got = of_leaf;
        }
        // Compared as strings, a mismatch prints both walks whole, and order counts as well as
        // content.
        EXPECT_EQ(text(got), text(c.expected)) << c.rule;
    }
}

std::string dump_path(const char* file) { return std::string(QUORIX_FIXTURE_DIR "/") + file; }

// On recorded processors: every sub-leaf of the mask-driven and counted
// leaves that the recording holds with anything set is walked, and the
// walk asks nothing twice.
TEST(DecodeWalk, TakesEveryDefinedSubleafOfRecordedProcessors) {
    static quorix::replay::ProcessorRecording recording;
    const char* files[] = {"GenuineIntel00806F8_SapphireRapids_05_CPUID.txt",
                           "GenuineIntel00A06D1_GraniteRapids_03_CPUID.txt",
                           "AuthenticAMD0B00F21_K20_Turin_01_CPUID.txt",
                           "GenuineIntel0090672_AlderLake_03_CPUID.txt"};
    for (const char* file : files) {
        // An unreadable dump ends the whole test, so the files after it go unchecked in that run.
        ASSERT_EQ(quorix::replay::read_dump_file(dump_path(file).c_str(), recording).status,
                  quorix::replay::ReadStatus::Ok)
            << file;
        Records processor;
        processor.records.assign(recording.entries, recording.entries + recording.count);
        const std::vector<Key> got = walked(processor);
        for (int i = 0; i < recording.count; ++i) {
            const quorix::InfoRecord& r = recording.entries[i];
            const bool walked_leaf = r.leaf == 0xD || r.leaf == 0x10 || r.leaf == 0x7 || r.leaf == 0x4 ||
                                     r.leaf == 0x18 || r.leaf == 0x8000001D;
            // Entries of zeros are left out, because a recording may go on past the sub-leaf at
            // which the walk rightly stops.
            const bool set = (r.regs[0] | r.regs[1] | r.regs[2] | r.regs[3]) != 0;
            if (!walked_leaf || !set) continue;
            bool found = false;
            for (const Key& k : got) found = found || (k.first == r.leaf && k.second == r.subleaf);
            // The hex setting lasts for the rest of the message, so the sub-leaf prints in hex
            // too: 12 appears as c.
            EXPECT_TRUE(found) << file << ": leaf " << std::hex << r.leaf << " sub-leaf " << r.subleaf;
        }
        // Compares each pair of positions once, so a leaf and sub-leaf taken twice fails wherever
        // the two stand in the walk.
        for (std::size_t i = 0; i < got.size(); ++i)
            for (std::size_t j = i + 1; j < got.size(); ++j) EXPECT_NE(got[i], got[j]) << file;
    }
}

// On the recorded Centaur processors the walk executes Centaur's range to
// the leaf 0xC0000000's EAX announces, and each leaf there has Centaur's
// table but 0xC0000003, which no vendor's manual defines.
TEST(DecodeWalk, TakesCentaursRangeOfRecordedProcessors) {
    static quorix::replay::ProcessorRecording recording;
    const struct {
        const char* file;
        std::uint32_t last;
    } centaurs[] = {{"CentaurHauls0000698_C5P_Nehemiah_CPUID.txt", 0xC0000001},
                 {"CentaurHauls00006F1_CNA_Isaiah_CPUID.txt", 0xC0000002},
                 {"CentaurHauls0040672_CNS_04_CPUID.txt", 0xC0000004}};
    for (const auto& c : centaurs) {
        ASSERT_EQ(quorix::replay::read_dump_file(dump_path(c.file).c_str(), recording).status,
                  quorix::replay::ReadStatus::Ok)
            << c.file;
        Records processor;
        processor.records.assign(recording.entries, recording.entries + recording.count);
        std::vector<std::uint32_t> centaur;
        for (const Key& k : walked(processor))
            if (k.first >= 0xC0000000u && k.first < 0xC0010000u) centaur.push_back(k.first);
        // Both ends count: a last leaf of 0xC0000004 means five leaves. Together with the check of
        // each position below, this proves that the range is walked in order, without gaps or
        // repeats.
        ASSERT_EQ(centaur.size(), c.last - 0xC0000000u + 1) << c.file;
        for (std::uint32_t i = 0; i < centaur.size(); ++i) {
            EXPECT_EQ(centaur[i], 0xC0000000u + i) << c.file;
            const auto* table = quorix::decode::table_for(centaur[i], 0, quorix::VendorKind::Centaur,
                                                          quorix::decode::Speaker::Any);
            // Checks presence and absence in one: of these processors only the one whose range
            // ends at 0xC0000004 reaches 0xC0000003, and there the lookup must return null.
            EXPECT_EQ(table != nullptr, centaur[i] != 0xC0000003u) << c.file << std::hex << " leaf " << centaur[i];
        }
    }
}

// Every leaf the walk takes on a recorded processor has a table but those
// that no vendor defines (0x8, 0xC, 0xE, 0x11, 0x13 on Intel's parts).
TEST(DecodeWalk, EveryDefinedStandardLeafHasATable) {
    for (std::uint32_t leaf : {0x0u, 0x1u, 0x2u, 0x3u, 0x4u, 0x5u, 0x6u, 0x7u, 0x9u, 0xAu, 0xBu, 0xDu, 0xFu})
        EXPECT_NE(quorix::decode::table_for(leaf, 0, quorix::VendorKind::Intel, quorix::decode::Speaker::Any),
                  nullptr)
            << std::hex << leaf;
    EXPECT_NE(quorix::decode::table_for(0x7, 2, quorix::VendorKind::Amd, quorix::decode::Speaker::Any), nullptr);
    EXPECT_NE(quorix::decode::table_for(0xD, 62, quorix::VendorKind::Amd, quorix::decode::Speaker::Any), nullptr);
    // The lookup must also refuse: a sub-leaf beyond the tables of a known leaf gives null, not
    // the nearest table.
    EXPECT_EQ(quorix::decode::table_for(0x7, 3, quorix::VendorKind::Intel, quorix::decode::Speaker::Any), nullptr);
    // Intel reserves 0x80000005 whole: a table of no fields names it.
    const auto* reserved =
        quorix::decode::table_for(0x80000005, 0, quorix::VendorKind::Intel, quorix::decode::Speaker::Any);
    // A table without fields differs from no table: the first says that the leaf is known and
    // reserved, the second that nothing is known of it.
    ASSERT_NE(reserved, nullptr);
    EXPECT_EQ(reserved->field_count, 0);
}

}  // namespace
