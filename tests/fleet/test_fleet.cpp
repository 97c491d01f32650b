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
using quorix::fleet::HostPlaces;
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

// One host's part as host_of gives it: its file and the numbers of its
// processors that lack an answer.
struct Host {
    const char* file;
    std::vector<std::uint32_t> processors;
};

Lacking lacking_of(const Host& host) {
    HostPlaces places{};
    std::strncpy(places.file, host.file, sizeof places.file - 1);
    places.alone = false;
    for (std::uint32_t p : host.processors) {
        ++places.processors;
        places.add_processor(p);
    }
    Lacking one;
    one.hosts = 1;
    one.processors = places.processors;
    one.add_host(places);
    return one;
}

// A host as listed: its file, how many of its processors lack the answer,
// the first few numbers.
struct Listed {
    std::string file;
    std::uint32_t processors;
    std::vector<std::uint32_t> first;
    bool operator==(const Listed& o) const { return file == o.file && processors == o.processors && first == o.first; }
};

std::vector<Listed> listed(const Lacking& lacking) {
    std::vector<Listed> out;
    for (int i = 0; i < lacking.count; ++i) {
        const HostPlaces& h = lacking.first[i];
        out.push_back({h.file, h.processors, std::vector<std::uint32_t>(h.first, h.first + h.count)});
    }
    return out;
}

// Every order of the hosts, and every cut of it into two groups gathered
// first, gives the first few files in name order (bytes: "B" before "a"),
// each with all its processors counted and its smallest few numbers (10
// after 9); a file given twice is one host whose counts add. A fleet of
// many processors per host names several hosts, not one host's first
// processors alone.
TEST(FleetLacking, FirstHostsWhateverTheOrder) {
    const std::vector<Host> hosts = {{"b.txt", {0}},  {"a.txt", {10, 9, 12, 11}}, {"c", {1}},
                                     {"a.txt", {9}},  {"B.txt", {2}},            {"d", {5, 4}}};
    const std::vector<Listed> expected = {{"B.txt", 1, {2}}, {"a.txt", 5, {9, 10, 11}}, {"b.txt", 1, {0}}};
    static_assert(FirstFew == 3, "the expected list holds the first three");
    std::vector<int> order(hosts.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    int permutations = 0;
    do {
        for (std::size_t cut = 0; cut <= order.size(); ++cut) {
            Lacking left, right;
            for (std::size_t k = 0; k < order.size(); ++k)
                (k < cut ? left : right).add(lacking_of(hosts[static_cast<std::size_t>(order[k])]));
            right.add(left);
            EXPECT_EQ(listed(right), expected);
            EXPECT_EQ(right.hosts, hosts.size());
            EXPECT_EQ(right.processors, 10u);
            EXPECT_TRUE(right.more());
        }
        ++permutations;
    } while (std::next_permutation(order.begin(), order.end()));
    EXPECT_EQ(permutations, 720);
}

// Fewer hosts than room: each listed, and nothing more beyond them.
TEST(FleetLacking, FewerHostsThanRoom) {
    Lacking lacking;
    lacking.add(lacking_of({"z", {1}}));
    lacking.add(lacking_of({"y", {3, 1, 2, 0}}));
    EXPECT_EQ(listed(lacking), (std::vector<Listed>{{"y", 4, {0, 1, 2}}, {"z", 1, {1}}}));
    EXPECT_FALSE(lacking.more());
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
// widest of one line up to its newest row, else the level; unknown where
// the answer would change were the unknown verdicts known.
TEST(FleetMarch, SharedRowLineOrLevel) {
    const FleetCase cases[] = {
        {"one row, usable", {"haswell", "haswell"}, "haswell", nullptr, 3, false, "haswell"},
        {"one line, the newer usable", {"haswell", "skylake"}, "skylake", nullptr, 3, false, "skylake"},
        {"one line, the older alone usable", {"haswell", "skylake"}, "haswell", nullptr, 3, false, "haswell"},
        {"two lines", {"haswell", "znver3"}, "haswell", nullptr, 3, false, "x86-64-v3"},
        {"a host without a row", {"haswell", ""}, "haswell", nullptr, 3, false, "x86-64-v3"},
        {"a set it needs unknown", {"icelake-client"}, "icelake-client", "avx512vbmi2", 3, false, "?"},
        {"a set no candidate needs unknown", {"haswell"}, "haswell", "avx512vbmi2", 3, false, "haswell"},
        {"a set unknown, two lines", {"haswell", "znver3"}, "haswell", "vaes", 3, false, "x86-64-v3"},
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
