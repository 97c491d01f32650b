// The baseline as text: the counts, the level, AVX10 and the -march of the
// fleet, the sets usable everywhere by family as quorix's summary groups
// them, the sets that some hosts lack or cannot tell with the first of
// those hosts, and the hosts split by their own level and -march.
#include <cstring>

#include "baseline.h"
#include "text_layout.h"

namespace quorix::fleet {

using namespace text_layout;

namespace {

// The last state of the family that begins at first (quorix's summary
// groups its lines so).
int family_end(int first) {
    int last = first;
    while (last + 1 < StateCount &&
           isa_detail::same_name(StateRules[last + 1].family, os_state_family(static_cast<OsState>(first))))
        ++last;
    return last;
}

bool in_family(int set, int first, int last) {
    const int state = static_cast<int>(IsaSets[set].state);
    return state >= first && state <= last;
}

// "1 host", "3 processors".
void count_of(LineBlock& out, std::uint32_t n, const char* one, const char* many) {
    out.decimal(n).character(' ').text(n == 1 ? one : many);
}

// "2 hosts (16 processors)".
void hosts_and_processors(LineBlock& out, const Lacking& lacking) {
    count_of(out, lacking.hosts, "host", "hosts");
    out.text(" (");
    count_of(out, lacking.processors, "processor", "processors");
    out.character(')');
}

bool same_host(const HostPlaces& a, const HostPlaces& b) {
    if (a.processors != b.processors || a.count != b.count || a.alone != b.alone) return false;
    for (int k = 0; k < a.count; ++k)
        if (a.first[k] != b.first[k]) return false;
    return std::strcmp(a.file, b.file) == 0;
}

bool same_places(const Lacking& a, const Lacking& b) {
    if (a.hosts != b.hosts || a.processors != b.processors || a.count != b.count) return false;
    for (int i = 0; i < a.count; ++i)
        if (!same_host(a.first[i], b.first[i])) return false;
    return true;
}

// One host of those that lack an answer: "a.txt (20 processors: 0, 1, 2,
// ...)", "c.txt (processor 3)", a host of one processor by its file alone.
void host_text(LineBlock& out, const HostPlaces& host) {
    out.escaped(host.file);
    if (host.alone) return;
    const bool more = host.processors > static_cast<std::uint32_t>(host.count);
    if (more)
        out.text(" (").decimal(host.processors).text(" processors: ");
    else
        out.text(host.count > 1 ? " (processors " : " (processor ");
    for (int k = 0; k < host.count; ++k) out.text(k > 0 ? ", " : "").decimal(host.first[k]);
    out.text(more ? ", ...)" : ")");
}

// A host's text as one word of a wrapped line: room for the longest file
// name escaped and its processors.
struct HostWord {
    char text[FileNameBytes * 4 + 64];
    std::size_t size = 0;
    static void append(void* context, const char* bytes, std::size_t n) {
        auto& word = *static_cast<HostWord*>(context);
        if (n > sizeof word.text - word.size) n = sizeof word.text - word.size;
        std::memcpy(word.text + word.size, bytes, n);
        word.size += n;
    }
};

// "             first: a.txt (20 processors: 0, 1, 2, ...), b.txt, ...":
// the first few hosts and the first processors of each, wrapped under the
// first.
void first_line(LineBlock& out, const Lacking& lacking) {
    constexpr const char* Head = "  first:";
    out.text(Indent);
    Words words(out, IndentWidth + std::strlen(Head) + 1);
    words.word(Head);
    for (int i = 0; i < lacking.count; ++i) {
        HostWord word;
        {
            LineBlock text(Sink{HostWord::append, &word});
            host_text(text, lacking.first[i]);
            if (i + 1 < lacking.count || lacking.more()) text.character(',');
        }
        words.word(word.text, word.size);
    }
    if (lacking.more()) words.word("...");
    out.character('\n');
}

}  // namespace

void WritePlaces(LineBlock& out, const Lacking& lacking) {
    for (int i = 0; i < lacking.count; ++i) {
        if (i > 0) out.text(", ");
        host_text(out, lacking.first[i]);
    }
    if (lacking.more()) out.text(lacking.count > 0 ? ", ..." : "...");
}

namespace {

// Whether a name is worth a line: not usable everywhere, and not refused by
// every host alike (a set that no host has is no difference between them).
bool not_common(const Fleet& fleet, int i) {
    const NameAnswer& name = fleet.names[i];
    return name.usable != Verdict::Yes && name.no.hosts < fleet.hosts;
}

// The names of [from, to) that pass the filter, grouped by who lacks them
// (or cannot tell): a line of the names of each group and a line of its
// first places. unknown picks the Lacking.
template <class Filter>
void lacking_groups(LineBlock& out, const Fleet& fleet, int from, int to, bool unknown, Filter filter) {
    bool done[CheckNameCount] = {};
    for (int i = from; i < to; ++i) {
        if (done[i] || !filter(i) || !not_common(fleet, i)) continue;
        const Lacking& lacking = unknown ? fleet.names[i].unknown : fleet.names[i].no;
        if (lacking.processors == 0) continue;
        out.text(Indent);
        {
            const Phrase who = composed([&](LineBlock& text) {
                hosts_and_processors(text, lacking);
                text.text(unknown ? " cannot tell:" : lacking.hosts == 1 ? " lacks:" : " lack:");
            });
            Words names(out);
            names.words(who.text, who.size);
            for (int j = i; j < to; ++j) {
                if (done[j] || !filter(j) || !not_common(fleet, j)) continue;
                const Lacking& other = unknown ? fleet.names[j].unknown : fleet.names[j].no;
                if (!same_places(lacking, other)) continue;
                names.word(check_name(j));
                done[j] = true;
            }
        }
        out.character('\n');
        first_line(out, lacking);
    }
}

template <class Filter>
void differences(LineBlock& out, const Fleet& fleet, int from, int to, Filter filter) {
    lacking_groups(out, fleet, from, to, false, filter);
    lacking_groups(out, fleet, from, to, true, filter);
}

void level_text(LineBlock& out, LevelAnswer level, const char* const* names) {
    if (level.unknown) {
        out.text("unknown, at least ").text(names[level.value]);
        return;
    }
    out.text(names[level.value]);
}

void avx10_text(LineBlock& out, LevelAnswer version) {
    if (version.value == 0 && !version.unknown) {
        out.character('-');
        return;
    }
    if (version.unknown) out.text("unknown, at least ");
    if (version.value == 0)
        out.character('-');
    else
        out.text("version ").signed_decimal(version.value);
}

void compiler_text(LineBlock& out, const Compiler& compiler) {
    if (compiler.kind == CompilerKind::Clang) {
        out.text("Clang ").decimal(static_cast<std::uint32_t>(compiler.version.major));
        return;
    }
    if (every_release(compiler.version)) {
        out.text("GCC ").decimal(MarchOldestGcc).text(" to ").decimal(MarchNewestGcc);
        return;
    }
    out.text("GCC ").decimal(static_cast<std::uint32_t>(compiler.version.major));
    if (compiler.version.minor > 1) out.character('.').decimal(static_cast<std::uint32_t>(compiler.version.minor));
}

const char* slot_text(int slot) {
    if (slot == NoMarch) return "none";
    if (slot == UnknownMarch) return "unknown";
    return MarchRows[slot].name;
}

// The slots of one compiler's split by hosts, most first, then in the order
// of the table.
int ranked_slots(const Fleet& fleet, int key, int* slots) {
    int count = 0;
    for (int s = 0; s < MarchSlots; ++s)
        if (fleet.split.march[key][s] != 0) slots[count++] = s;
    for (int a = 1; a < count; ++a)
        for (int b = a; b > 0 && fleet.split.march[key][slots[b]] > fleet.split.march[key][slots[b - 1]]; --b) {
            const int t = slots[b];
            slots[b] = slots[b - 1];
            slots[b - 1] = t;
        }
    return count;
}

// How many of the largest groups a target_clones line serves beside
// "default".
constexpr int CloneGroups = 4;

// The names GCC takes for -march but whose processors its function
// versioning cannot tell apart at run time: a target_clones of one of them
// does not compile ("no dispatcher found").
constexpr const char* Undispatched[] = {
    "nocona",   "k8",         "k8-sse3",   "opteron",   "opteron-sse3", "athlon64", "athlon64-sse3", "athlon-fx",
    "eden-x2",  "eden-x4",    "nano",      "nano-1000", "nano-2000",    "nano-3000", "nano-x2",      "nano-x4",
};

constexpr bool undispatched_are_rows() {
    for (const char* name : Undispatched)
        if (march_row_index(name) < 0) return false;
    return true;
}
static_assert(undispatched_are_rows(), "each name GCC cannot dispatch is a -march row");

bool dispatched(const MarchRow& row) {
    for (const char* name : Undispatched)
        if (isa_detail::same_name(row.name, name)) return false;
    return true;
}

// Whether a clone of row serves its hosts better than the default, which is
// compiled with the fleet's own -march (base): it makes the compiler emit a
// set or an AVX10 version that base does not.
bool wider_than(const MarchRow& row, const MarchRow& base, const Compiler& compiler) {
    const MarchNeeds needs = march_needs(row, compiler), base_needs = march_needs(base, compiler);
    return needs.avx10 > base_needs.avx10 || !base_needs.sets.contains(needs.sets);
}

// The clones of the groups wider than the fleet's -march, largest first,
// ties by name: __attribute__((target_clones("default","arch=..."))); no
// line where none is wider.
void clones_line(LineBlock& out, const Fleet& fleet, const Compiler& compiler, int key) {
    const FleetMarch own = fleet_march(fleet, compiler);
    const MarchRow* base_row = own.unknown || own.row == nullptr ? find_march_row(X8664LevelName[1]) : own.row;
    if (base_row == nullptr) return;
    const MarchRow& base = *base_row;
    int clones[MarchSlots];
    int count = 0;
    for (int s = 0; s < MarchRowCount; ++s)
        if (fleet.split.march[key][s] != 0 && &MarchRows[s] != &base && dispatched(MarchRows[s]) &&
            wider_than(MarchRows[s], base, compiler))
            clones[count++] = s;
    const auto before = [&](int a, int b) {
        const std::uint32_t na = fleet.split.march[key][a], nb = fleet.split.march[key][b];
        return na != nb ? na > nb : std::strcmp(MarchRows[a].name, MarchRows[b].name) < 0;
    };
    for (int a = 1; a < count; ++a)
        for (int b = a; b > 0 && before(clones[b], clones[b - 1]); --b) {
            const int t = clones[b];
            clones[b] = clones[b - 1];
            clones[b - 1] = t;
        }
    if (count == 0) return;
    out.text(Indent).text("__attribute__((target_clones(\"default\"");
    for (int i = 0; i < count && i < CloneGroups; ++i) out.text(",\"arch=").text(MarchRows[clones[i]].name).character('"');
    out.text(")))\n");
}

void split_lines(LineBlock& out, const Fleet& fleet, const Compiler& compiler) {
    Label(out, "split");
    {
        Words words(out);
        // The lowest level that a host has comes last.
        int last = 0;
        for (int level = UnknownLevel; level >= 0; --level)
            if (fleet.split.level[level] != 0) last = level;
        for (int level = UnknownLevel; level >= 0; --level) {
            const std::uint32_t n = fleet.split.level[level];
            if (n == 0) continue;
            const Phrase group = composed([&](LineBlock& text) {
                text.text(level == UnknownLevel ? "unknown" : X8664LevelName[level]).text(": ");
                count_of(text, n, level == last ? "host" : "host,", level == last ? "hosts" : "hosts,");
            });
            words.word(group.text, group.size);
        }
    }
    out.character('\n');
    const int key = compiler_key_of(compiler);
    if (key < 0) return;
    int slots[MarchSlots];
    const int count = ranked_slots(fleet, key, slots);
    out.text(Indent);
    {
        Words words(out);
        const Phrase head = composed([&](LineBlock& text) {
            text.text("-march for ");
            compiler_text(text, compiler);
            text.character(':');
        });
        words.words(head.text, head.size);
        for (int i = 0; i < count; ++i) {
            const Phrase group = composed([&](LineBlock& text) {
                text.text(slot_text(slots[i])).text(": ");
                const bool last = i + 1 == count;
                count_of(text, fleet.split.march[key][slots[i]], last ? "host" : "host,", last ? "hosts" : "hosts,");
            });
            words.word(group.text, group.size);
        }
    }
    out.character('\n');
    clones_line(out, fleet, compiler, key);
}

}  // namespace

const char* MarchSlotName(int slot) { return slot_text(slot); }

void CompilerName(LineBlock& out, const Compiler& compiler) { compiler_text(out, compiler); }

void WriteBaselineSummary(LineBlock& out, const Fleet& fleet, const Compiler& compiler) {
    Label(out, "hosts");
    out.decimal(fleet.hosts).text(" (");
    count_of(out, fleet.processors, "processor", "processors");
    out.text(")\n");
    Label(out, "vendor");
    out.text(fleet.vendor.mixed() ? "mixed" : vendor_name(fleet.vendor.value)).character('\n');
    Label(out, "march");
    const FleetMarch march = fleet_march(fleet, compiler);
    if (march.unknown)
        out.text("unknown");
    else if (march.row == nullptr)
        out.character('-');
    else
        out.text("-march=").text(march.row->name);
    out.text(" (");
    compiler_text(out, compiler);
    out.text(")\n");
    Label(out, "x86-64");
    level_text(out, fleet_level(fleet), X8664LevelName);
    out.character('\n');
    differences(out, fleet, IsaSetCount, IsaSetCount + MaxX8664Level, [](int) { return true; });
    for (int s = 0; s < StateCount;) {
        const int last = family_end(s);
        Label(out, os_state_family(static_cast<OsState>(s)));
        {
            Words usable(out);
            for (int i = 0; i < IsaSetCount; ++i)
                if (in_family(i, s, last) && fleet.names[i].usable == Verdict::Yes) usable.word(IsaSets[i].name);
            if (usable.empty()) out.character('-');
        }
        out.character('\n');
        differences(out, fleet, 0, IsaSetCount, [&](int i) { return in_family(i, s, last); });
        if (last == static_cast<int>(Avx10State)) {
            Label(out, "AVX10");
            avx10_text(out, fleet_avx10(fleet));
            out.character('\n');
            differences(out, fleet, IsaSetCount + MaxX8664Level, CheckNameCount, [](int) { return true; });
        }
        s = last + 1;
    }
    split_lines(out, fleet, compiler);
}

}  // namespace quorix::fleet
