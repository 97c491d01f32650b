// The fleet's algebra where a script cannot reach it: the verdict lattice,
// the shared facts, and the first few places, which must not depend on the
// order in which hosts come or how they are grouped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "fleet.h"

namespace {

using quorix::fleet::combined;
using quorix::fleet::FirstFew;
using quorix::fleet::Lacking;
using quorix::fleet::Place;
using quorix::fleet::Shared;
using quorix::fleet::Verdict;

constexpr Verdict Yes = Verdict::Yes, No = Verdict::No, Unknown = Verdict::Unknown;

TEST(FleetVerdict, NoBeatsUnknownBeatsYes) {
    struct Case {
        Verdict a, b, expected;
    };
    const Case cases[] = {
        {Yes, Yes, Yes},         {Yes, No, No},         {Yes, Unknown, Unknown},
        {No, Yes, No},           {No, No, No},          {No, Unknown, No},
        {Unknown, Yes, Unknown}, {Unknown, No, No},     {Unknown, Unknown, Unknown},
    };
    for (const Case& c : cases) EXPECT_EQ(combined(c.a, c.b), c.expected);
    const Verdict all[] = {Yes, No, Unknown};
    for (Verdict a : all)
        for (Verdict b : all)
            for (Verdict c : all) EXPECT_EQ(combined(combined(a, b), c), combined(a, combined(b, c)));
}

TEST(FleetShared, OneValueOrMixed) {
    using S = Shared<int>;
    S empty;
    S one = S::of(3);
    S other = S::of(4);
    S a = empty;
    a.add(one);
    EXPECT_TRUE(a.one());
    EXPECT_EQ(a.value, 3);
    a.add(one);
    EXPECT_TRUE(a.one());
    a.add(empty);
    EXPECT_TRUE(a.one());
    a.add(other);
    EXPECT_TRUE(a.mixed());
    a.add(one);
    EXPECT_TRUE(a.mixed());
    S b = one;
    S mixed = one;
    mixed.add(other);
    b.add(mixed);
    EXPECT_TRUE(b.mixed());
    S c = empty;
    c.add(mixed);
    EXPECT_TRUE(c.mixed());
}

Place place(const char* file, std::uint32_t processor) {
    Place p{};
    std::strncpy(p.file, file, sizeof p.file - 1);
    p.processor = processor;
    p.alone = false;
    return p;
}

std::vector<std::pair<std::string, std::uint32_t>> listed(const Lacking& lacking) {
    std::vector<std::pair<std::string, std::uint32_t>> out;
    for (int i = 0; i < lacking.count; ++i) out.emplace_back(lacking.first[i].file, lacking.first[i].processor);
    return out;
}

// Every order of the places, one host each, gives the smallest few
// distinct ones in (file, processor) order; a file named twice counts twice
// but is listed once. The processor number orders within a file as a
// number (10 after 9), the file names as bytes.
TEST(FleetLacking, SmallestFewWhateverTheOrder) {
    std::vector<Place> places = {place("b.txt", 0), place("a.txt", 10), place("a.txt", 9), place("c", 1),
                                 place("a.txt", 9), place("B.txt", 2)};
    const std::vector<std::pair<std::string, std::uint32_t>> expected = {
        {"B.txt", 2}, {"a.txt", 9}, {"a.txt", 10}};
    static_assert(FirstFew == 3, "the expected list holds the first three");
    std::vector<int> order(places.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    int permutations = 0;
    do {
        Lacking flat;
        for (int i : order) {
            Lacking one;
            one.hosts = 1;
            one.processors = 1;
            one.add_place(places[static_cast<std::size_t>(i)]);
            flat.add(one);
        }
        EXPECT_EQ(listed(flat), expected);
        EXPECT_EQ(flat.hosts, places.size());
        // Two groups, each gathered first, then joined.
        for (std::size_t cut = 0; cut <= order.size(); ++cut) {
            Lacking left, right;
            for (std::size_t k = 0; k < order.size(); ++k) {
                Lacking& side = k < cut ? left : right;
                Lacking one;
                one.hosts = 1;
                one.processors = 1;
                one.add_place(places[static_cast<std::size_t>(order[k])]);
                side.add(one);
            }
            right.add(left);
            EXPECT_EQ(listed(right), expected);
            EXPECT_EQ(right.processors, places.size());
        }
        ++permutations;
    } while (std::next_permutation(order.begin(), order.end()));
    EXPECT_EQ(permutations, 720);
}

TEST(FleetLacking, FewerPlacesThanRoom) {
    Lacking lacking;
    lacking.add_place(place("z", 1));
    lacking.add_place(place("y", 1));
    EXPECT_EQ(listed(lacking), (std::vector<std::pair<std::string, std::uint32_t>>{{"y", 1}, {"z", 1}}));
}

quorix::fleet::OwnRows own(const char* name) {
    const int row = quorix::march_row_index(name);
    quorix::fleet::OwnRows rows;
    rows.row = Shared<int>::of(row);
    rows.line = Shared<int>::of(static_cast<int>(quorix::MarchRows[row].line));
    rows.newest = row;
    return rows;
}

// Hosts of one line keep its newest own row, an alias and its name
// (which share a place in the line) the same one in either order; hosts of
// two lines keep none.
TEST(FleetOwnRows, NewestOfOneLine) {
    struct Case {
        const char* a;
        const char* b;
        const char* newest;  // null: lines mixed
    };
    const Case cases[] = {
        {"haswell", "skylake", "skylake"},
        {"nehalem", "corei7", "nehalem"},
        {"haswell", "znver3", nullptr},
    };
    for (const Case& c : cases) {
        for (int swap = 0; swap < 2; ++swap) {
            quorix::fleet::OwnRows rows = own(swap != 0 ? c.b : c.a);
            rows.add(own(swap != 0 ? c.a : c.b));
            EXPECT_TRUE(rows.row.mixed());
            if (c.newest == nullptr) {
                EXPECT_TRUE(rows.line.mixed());
                EXPECT_EQ(rows.newest, -1);
                continue;
            }
            ASSERT_TRUE(rows.line.one());
            ASSERT_GE(rows.newest, 0);
            const int newest = quorix::march_row_index(c.newest);
            const int alias_of = quorix::march_row_index(quorix::MarchRows[rows.newest].alias_of);
            EXPECT_TRUE(rows.newest == newest || alias_of == newest) << c.a << " " << c.b;
            quorix::fleet::OwnRows other = own(swap != 0 ? c.a : c.b);
            other.add(own(swap != 0 ? c.b : c.a));
            EXPECT_EQ(rows.newest, other.newest) << c.a << " " << c.b;
        }
    }
}

// A fleet of one kind of host as the verdicts say it: the sets of `usable`
// usable everywhere, `unknown` unknown somewhere, the others not; levels up
// to `level` usable (the next unknown where level_unknown); the hosts' own
// rows.
struct FleetCase {
    const char* what;
    std::vector<const char*> own;  // the hosts' own -march rows; "" for none
    const char* usable_as;         // the sets that this name needs, usable
    const char* unknown_set;       // one set unknown, or null
    int level;
    bool level_unknown;
    const char* expected;          // null: no name; "?": unknown
};

quorix::fleet::Fleet& fleet_of(const FleetCase& c) {
    using namespace quorix;
    static fleet::Fleet f;
    fleet::clear(f);
    f.hosts = static_cast<std::uint32_t>(c.own.size());
    f.processors = f.hosts;
    const IsaMask sets = march_needs(MarchRows[march_row_index(c.usable_as)], EveryGcc).sets |
                         march_needs(MarchRows[march_row_index(X8664LevelName[c.level])], EveryGcc).sets;
    for (int i = 0; i < IsaSetCount; ++i) f.names[i].usable = sets.has(i) ? Verdict::Yes : Verdict::No;
    if (c.unknown_set != nullptr) f.names[isa_set_index(c.unknown_set)].usable = Verdict::Unknown;
    for (int n = 1; n <= MaxX8664Level; ++n) {
        Verdict& v = f.names[fleet::check_name_index(X8664LevelName[n])].usable;
        v = n <= c.level ? Verdict::Yes : (n == c.level + 1 && c.level_unknown) ? Verdict::Unknown : Verdict::No;
    }
    for (int i = IsaSetCount + MaxX8664Level; i < CheckNameCount; ++i) f.names[i].usable = Verdict::No;
    for (const char* name : c.own) {
        fleet::OwnRows rows;
        const int row = name[0] == '\0' ? -1 : march_row_index(name);
        rows.row = Shared<int>::of(row);
        rows.line = Shared<int>::of(row >= 0 ? static_cast<int>(MarchRows[row].line) : -1);
        rows.newest = row;
        f.own.add(rows);
    }
    return f;
}

// The rule of a fleet's -march over its verdicts: the shared own row, the
// widest of one line up to its newest row, else the level; no name needs
// a set that is unknown.
TEST(FleetMarch, SharedRowLineOrLevel) {
    const FleetCase cases[] = {
        {"one row, usable", {"haswell", "haswell"}, "haswell", nullptr, 3, false, "haswell"},
        {"one line, the newer usable", {"haswell", "skylake"}, "skylake", nullptr, 3, false, "skylake"},
        {"one line, the older alone usable", {"haswell", "skylake"}, "haswell", nullptr, 3, false, "haswell"},
        {"two lines", {"haswell", "znver3"}, "haswell", nullptr, 3, false, "x86-64-v3"},
        {"a host without a row", {"haswell", ""}, "haswell", nullptr, 3, false, "x86-64-v3"},
        {"a set it needs unknown", {"icelake-client"}, "icelake-client", "avx512vbmi2", 3, false, "cannonlake"},
        {"every set it needs known", {"icelake-client"}, "icelake-client", nullptr, 3, false, "icelake-client"},
        {"the level unknown", {"skylake"}, "skylake", nullptr, 3, true, "?"},
        {"a line's name below the level", {"bonnell"}, "bonnell", nullptr, 2, false, "x86-64-v2"},
    };
    for (const FleetCase& c : cases) {
        const quorix::fleet::FleetMarch march = quorix::fleet::fleet_march(fleet_of(c), quorix::EveryGcc);
        if (c.expected[0] == '?') {
            EXPECT_TRUE(march.unknown) << c.what;
            continue;
        }
        EXPECT_FALSE(march.unknown) << c.what;
        ASSERT_NE(march.row, nullptr) << c.what;
        EXPECT_STREQ(march.row->name, c.expected) << c.what;
    }
}

}  // namespace
