#include "fleet.h"

#include <cstdio>
#include <cstring>

#include "gaps.h"
#include "machine_dump.h"
#include "march_of_uarch.h"
#include "microarchitecture.h"
#include "quorix.h"
#include "snapshot_view.h"
#include "summary.h"

namespace quorix::fleet {

void HostPlaces::add_processor(std::uint32_t number) {
    int at = 0;
    while (at < count && first[at] < number) ++at;
    if (at == FirstFew || (at < count && first[at] == number)) return;
    const int last = count < FirstFew ? count : FirstFew - 1;
    for (int k = last; k > at; --k) first[k] = first[k - 1];
    first[at] = number;
    if (count < FirstFew) ++count;
}

void Lacking::add_host(const HostPlaces& host) {
    // Full, and the host after the last kept: most hosts of a large fleet,
    // told by one comparison.
    if (count == FirstFew && std::strcmp(first[FirstFew - 1].file, host.file) < 0) return;
    int at = 0;
    int order = 1;
    while (at < count && (order = std::strcmp(first[at].file, host.file)) < 0) ++at;
    if (at < count && order == 0) {
        // The same file again: one host, its counts added.
        HostPlaces& same = first[at];
        same.processors += host.processors;
        same.alone = same.alone && host.alone;
        for (int k = 0; k < host.count; ++k) same.add_processor(host.first[k]);
        return;
    }
    if (at == FirstFew) return;
    const int last = count < FirstFew ? count : FirstFew - 1;
    for (int k = last; k > at; --k) first[k] = first[k - 1];
    first[at] = host;
    if (count < FirstFew) ++count;
}

void Lacking::add(const Lacking& other) {
    hosts += other.hosts;
    processors += other.processors;
    for (int k = 0; k < other.count; ++k) add_host(other.first[k]);
}

bool Lacking::more() const {
    std::uint32_t listed = 0;
    for (int k = 0; k < count; ++k) listed += first[k].processors;
    return processors > listed;
}

void Split::add(const Split& other) {
    for (int i = 0; i <= UnknownLevel; ++i) level[i] += other.level[i];
    for (int k = 0; k < MaxCompilerKeys; ++k)
        for (int s = 0; s < MarchSlots; ++s) march[k][s] += other.march[k][s];
}

void OwnRows::add(const OwnRows& other) {
    if (other.line.state == Shared<int>::State::Empty) return;
    const bool same_line = line.one() && other.line.one() && line.value == other.line.value;
    // An alias shares its name's order: the later row of the two, so that
    // the order of the hosts does not choose.
    const bool newer = same_line && other.newest >= 0 &&
                       (newest < 0 || MarchRows[other.newest].order > MarchRows[newest].order ||
                        (MarchRows[other.newest].order == MarchRows[newest].order && other.newest > newest));
    if (line.state == Shared<int>::State::Empty || newer) newest = other.newest;
    row.add(other.row);
    line.add(other.line);
    if (!line.one()) newest = -1;
}

namespace {

// The compiler keys in the order of quorix --json's "march" member, "gcc"
// first.
struct Keys {
    Compiler compiler[MaxCompilerKeys];
    int count = 0;
};

// Counts them all, kept or not, so that the room can be checked.
constexpr Keys make_keys() {
    Keys table;
    const auto add = [&table](Compiler compiler) {
        if (table.count < MaxCompilerKeys) table.compiler[table.count] = compiler;
        ++table.count;
    };
    add(EveryGcc);
    for (const CompilerKind kind : {CompilerKind::Gcc, CompilerKind::Clang}) {
        const bool clang = kind == CompilerKind::Clang;
        const int oldest = clang ? ClangOldest : MarchOldestGcc, newest = clang ? ClangNewest : MarchNewestGcc;
        for (int major = oldest; major <= newest; ++major)
            for (int minor = 1; minor <= MarchHighestMinor; ++minor)
                if (minor == 1 || (!clang && march_point_release(Version{major, minor})))
                    add(Compiler{kind, Version{major, minor}});
    }
    return table;
}

constexpr Keys CompilerKeys = make_keys();
static_assert(CompilerKeys.count <= MaxCompilerKeys, "room for every compiler key");

const Keys& keys() { return CompilerKeys; }

}  // namespace

int compiler_key_count() { return keys().count; }
Compiler compiler_key(int index) { return keys().compiler[index]; }

void compiler_key_name(int index, char* text, std::size_t size) {
    const Compiler c = compiler_key(index);
    const char* kind = c.kind == CompilerKind::Clang ? "clang" : "gcc";
    if (every_release(c.version))
        std::snprintf(text, size, "%s", kind);
    else if (c.version.minor > 1)
        std::snprintf(text, size, "%s%d.%d", kind, c.version.major, c.version.minor);
    else
        std::snprintf(text, size, "%s%d", kind, c.version.major);
}

int compiler_key_of(const Compiler& compiler) {
    int found = -1;
    for (int i = 0; i < compiler_key_count(); ++i) {
        const Compiler key = compiler_key(i);
        if (key.kind != compiler.kind || every_release(key.version) != every_release(compiler.version)) continue;
        if (every_release(key.version) || key.version <= compiler.version) found = i;
    }
    return found;
}

int check_name_index(const char* name) {
    for (int i = 0; i < CheckNameCount; ++i)
        if (isa_detail::same_name(check_name(i), name)) return i;
    return -1;
}

namespace {

Verdict verdict_of(const Fleet& fleet, int index, bool hardware) {
    return hardware ? fleet.names[index].hardware : fleet.names[index].usable;
}

// The highest of a run of names whose verdicts climb (levels, AVX10
// versions): the count of leading yes, unknown where the first other is;
// index_of(n) is the check name index of step n.
template <class IndexOf>
LevelAnswer climb(const Fleet& fleet, int top, bool hardware, IndexOf index_of) {
    if (fleet.hosts == 0) return {0, true};
    for (int n = 1; n <= top; ++n) {
        const Verdict v = verdict_of(fleet, index_of(n), hardware);
        if (v != Verdict::Yes) return {n - 1, v == Verdict::Unknown};
    }
    return {top, false};
}

// The same climb were every unknown verdict yes.
template <class IndexOf>
int climb_unknown_yes(const Fleet& fleet, int top, IndexOf index_of) {
    for (int n = 1; n <= top; ++n)
        if (fleet.names[index_of(n)].usable == Verdict::No) return n - 1;
    return top;
}

// The check name index of level n: the levels follow the sets.
constexpr int level_index(int n) { return IsaSetCount + n - 1; }
static_assert(isa_detail::same_name(check_name(level_index(1)), X8664LevelName[1]) &&
                  isa_detail::same_name(check_name(level_index(MaxX8664Level)), X8664LevelName[MaxX8664Level]),
              "the levels follow the sets among the check names");

constexpr int highest_avx10_name() {
    int highest = 0;
    for (const Avx10Name& a : Avx10Names)
        if (a.vector_bits == 0 && a.version > highest) highest = a.version;
    return highest;
}

// The check name index of an AVX10 version's name alone, without a vector
// length (the AVX10 names follow the levels); -1 for none.
constexpr int avx10_index(int version) {
    for (int i = 0; i < Avx10NameCount; ++i)
        if (Avx10Names[i].version == version && Avx10Names[i].vector_bits == 0)
            return IsaSetCount + MaxX8664Level + i;
    return -1;
}

constexpr bool avx10_versions_named() {
    for (int v = 1; v <= highest_avx10_name(); ++v)
        if (avx10_index(v) < 0) return false;
    return true;
}
static_assert(avx10_versions_named(), "each AVX10 version up to the highest has a name of its own");
static_assert(isa_detail::same_name(check_name(IsaSetCount + MaxX8664Level), Avx10Names[0].name),
              "the AVX10 names follow the levels among the check names");

}  // namespace

LevelAnswer fleet_level(const Fleet& fleet, bool hardware) {
    return climb(fleet, MaxX8664Level, hardware, level_index);
}

LevelAnswer fleet_avx10(const Fleet& fleet, bool hardware) {
    return climb(fleet, highest_avx10_name(), hardware, avx10_index);
}

namespace {

// What a fleet's -march rests on: the sets usable everywhere, the AVX10
// version and the level, each read from the verdicts once; and what they
// would be were every unknown verdict yes.
struct MarchFacts {
    IsaMask usable;
    IsaMask unknown;
    LevelAnswer avx10;
    LevelAnswer level;
    int avx10_unknown_yes;
    int level_unknown_yes;
};

MarchFacts march_facts(const Fleet& fleet) {
    MarchFacts facts{};
    for (int i = 0; i < IsaSetCount; ++i) {
        if (fleet.names[i].usable == Verdict::Yes) facts.usable.add(i);
        if (fleet.names[i].usable == Verdict::Unknown) facts.unknown.add(i);
    }
    facts.avx10 = fleet_avx10(fleet);
    facts.level = fleet_level(fleet);
    facts.avx10_unknown_yes = climb_unknown_yes(fleet, highest_avx10_name(), avx10_index);
    facts.level_unknown_yes = climb_unknown_yes(fleet, MaxX8664Level, level_index);
    return facts;
}

// The sets, AVX10 version and level a -march is chosen from, each known.
struct KnownFacts {
    IsaMask usable;
    int avx10;
    int level;
};

bool usable_with(const KnownFacts& facts, const MarchRow& row, const Compiler& compiler) {
    const MarchNeeds needs = march_needs(row, compiler);
    if (needs.avx10 > 0 && facts.avx10 < needs.avx10) return false;
    return facts.usable.contains(needs.sets);
}

const MarchRow* march_known(const Fleet& fleet, const KnownFacts& facts, const Compiler& compiler) {
    const MarchRow* level_row = facts.level >= 1 ? find_march_row(X8664LevelName[facts.level]) : nullptr;
    const auto usable = [&](const MarchRow& row) { return usable_with(facts, row, compiler); };
    if (fleet.own.row.one()) {
        const MarchRow* own = fleet.own.row.value >= 0 ? &MarchRows[fleet.own.row.value] : nullptr;
        const MarchChoice choice = march_choice_of(own, compiler, usable, [&] { return level_row; });
        return choice.march != nullptr ? find_march_row(choice.march) : nullptr;
    }
    if (fleet.own.line.one() && fleet.own.newest >= 0) {
        const MarchRow* line_name = march_detail::widest_of_line(MarchRows[fleet.own.newest], compiler, usable);
        if (line_name != nullptr && march_detail::covers_level(*line_name, level_row, compiler)) return line_name;
    }
    return level_row;
}

bool any_unknown(const MarchFacts& facts) {
    return !facts.unknown.empty() || facts.level.unknown || facts.avx10.unknown;
}

// The answer with every unknown verdict no, and with every one yes: where
// the two differ, what the recordings cannot tell decides it, and it is
// unknown.
FleetMarch march_with(const Fleet& fleet, const MarchFacts& facts, const Compiler& compiler) {
    const MarchRow* as_no = march_known(fleet, {facts.usable, facts.avx10.value, facts.level.value}, compiler);
    if (!any_unknown(facts)) return {as_no, false};
    const MarchRow* as_yes = march_known(
        fleet, {facts.usable | facts.unknown, facts.avx10_unknown_yes, facts.level_unknown_yes}, compiler);
    if (as_no != as_yes) return {nullptr, true};
    return {as_no, false};
}

}  // namespace

bool march_usable_on(const Fleet& fleet, const MarchRow& row, const Compiler& compiler) {
    const MarchFacts facts = march_facts(fleet);
    return usable_with(KnownFacts{facts.usable, facts.avx10.value, facts.level.value}, row, compiler);
}

FleetMarch fleet_march(const Fleet& fleet, const Compiler& compiler) {
    return march_with(fleet, march_facts(fleet), compiler);
}

int march_slot(const FleetMarch& march) {
    if (march.unknown) return UnknownMarch;
    if (march.row == nullptr) return NoMarch;
    return static_cast<int>(march.row - MarchRows);
}

void clear(Fleet& fleet) {
    fleet.hosts = 0;
    fleet.processors = 0;
    for (NameAnswer& name : fleet.names) {
        name.hardware = Verdict::Yes;
        name.usable = Verdict::Yes;
        name.no.hosts = name.no.processors = 0;
        name.no.count = 0;
        name.unknown.hosts = name.unknown.processors = 0;
        name.unknown.count = 0;
    }
    fleet.vendor = {};
    fleet.own = {};
    fleet.split = {};
}

void combine(Fleet& into, const Fleet& other) {
    into.hosts += other.hosts;
    into.processors += other.processors;
    for (int i = 0; i < CheckNameCount; ++i) {
        NameAnswer& a = into.names[i];
        const NameAnswer& b = other.names[i];
        a.hardware = combined(a.hardware, b.hardware);
        a.usable = combined(a.usable, b.usable);
        a.no.add(b.no);
        a.unknown.add(b.unknown);
    }
    into.vendor.add(other.vendor);
    into.own.add(other.own);
    into.split.add(other.split);
}

namespace {

// The snapshot and the recording of one processor at a time: built on the
// first host (statics of their own would be written at every start).
struct Scratch {
    QUORIX snapshot;
    replay::ProcessorRecording processor;
};
Scratch& scratch() {
    static Scratch kept{};
    return kept;
}

// What the recording of one processor cannot tell, each leaf asked of it
// once: the checks ask the same few leaves again and again, and the reader
// answers each by a search of the records.
// (The answers are kept in what the gaps hold as const: mutable.)
struct GapMemo {
    static constexpr int Room = 32;
    const replay::ProcessorRecording* recording;
    mutable std::uint32_t leaf[Room];
    mutable std::uint32_t subleaf[Room];
    mutable bool lacks[Room];
    mutable int count;
};

Gaps gaps_of(GapMemo& memo, const replay::ProcessorRecording& recorded) {
    memo.recording = &recorded;
    memo.count = 0;
    Gaps gaps;
    gaps.lacks_leaf = [](const void* context, std::uint32_t leaf, std::uint32_t subleaf) {
        const auto& m = *static_cast<const GapMemo*>(context);
        for (int i = 0; i < m.count; ++i)
            if (m.leaf[i] == leaf && m.subleaf[i] == subleaf) return m.lacks[i];
        const bool lacks = replay::undecidable(*m.recording, leaf, subleaf);
        if (m.count < GapMemo::Room) {
            m.leaf[m.count] = leaf;
            m.subleaf[m.count] = subleaf;
            m.lacks[m.count++] = lacks;
        }
        return lacks;
    };
    gaps.recording = &memo;
    return gaps;
}

Verdict verdict(bool unknown, bool yes) { return unknown ? Verdict::Unknown : yes ? Verdict::Yes : Verdict::No; }

void copy_name(const char* file, char* out) {
    std::size_t n = std::strlen(file);
    if (n >= FileNameBytes) n = FileNameBytes - 1;
    std::memcpy(out, file, n);
    out[n] = '\0';
}

// A host's entry begun empty, its name copied as far as it goes (the room
// beyond is never read).
void begin_host(HostPlaces& entry, const HostPlaces& host) {
    // A short name in one copy of fixed size (a host's entry is begun for
    // every name it lacks).
    constexpr std::size_t Short = 64;
    static_assert(Short <= FileNameBytes, "a short name's copy stays within the room");
    const std::size_t n = std::strlen(host.file) + 1;
    if (n <= Short)
        std::memcpy(entry.file, host.file, Short);
    else
        std::memcpy(entry.file, host.file, n);
    entry.processors = 0;
    entry.count = 0;
    entry.alone = host.alone;
}

// The own row of the processor's microarchitecture, -1 for none or where
// the recording cannot tell it.
int own_row_of(SnapshotView& view, const Gaps& gaps) {
    const Watched<Microarchitecture> m = watched(view, gaps, [](auto& v) { return microarchitecture(v); });
    if (m.unknown) return -1;
    const MarchRow* own =
        march_detail::own_row(view, march_of_product_line(m.value.known ? m.value.product_line : nullptr));
    return own != nullptr ? static_cast<int>(own - MarchRows) : -1;
}

// A host's best -march of each compiler key, by what it rests on. Hosts of
// one kind come again and again in a fleet: the last few answers are kept,
// each under the facts and own rows it was given for.
struct HostMarches {
    IsaMask usable, unknown;
    LevelAnswer avx10{}, level{};
    int avx10_unknown_yes = 0, level_unknown_yes = 0;
    OwnRows own;
    std::uint16_t slot[MaxCompilerKeys] = {};
    bool used = false;
};

bool same_answer(const LevelAnswer& a, const LevelAnswer& b) { return a.value == b.value && a.unknown == b.unknown; }
bool same_shared(const Shared<int>& a, const Shared<int>& b) { return a.state == b.state && a.value == b.value; }

bool same_facts(const HostMarches& kept, const MarchFacts& facts, const OwnRows& own) {
    return kept.used && kept.usable == facts.usable && kept.unknown == facts.unknown &&
           same_answer(kept.avx10, facts.avx10) && same_answer(kept.level, facts.level) &&
           kept.avx10_unknown_yes == facts.avx10_unknown_yes && kept.level_unknown_yes == facts.level_unknown_yes &&
           same_shared(kept.own.row, own.row) && same_shared(kept.own.line, own.line) && kept.own.newest == own.newest;
}

constexpr int KeptMarches = 256;
HostMarches* kept_marches() {
    static HostMarches kept[KeptMarches];
    return kept;
}

const HostMarches& host_marches(const Fleet& host, const MarchFacts& facts) {
    std::uint64_t hash = static_cast<std::uint64_t>(host.own.newest + 1) * 0x9E3779B97F4A7C15u;
    for (const std::uint64_t word : facts.usable.word) hash = (hash ^ word) * 0x100000001B3u;
    for (const std::uint64_t word : facts.unknown.word) hash = (hash ^ word) * 0x100000001B3u;
    hash ^= static_cast<std::uint64_t>(facts.level.value * 8 + facts.avx10.value);
    HostMarches& kept = kept_marches()[(hash >> 32) % KeptMarches];
    if (same_facts(kept, facts, host.own)) return kept;
    kept.used = true;
    kept.usable = facts.usable;
    kept.unknown = facts.unknown;
    kept.avx10_unknown_yes = facts.avx10_unknown_yes;
    kept.level_unknown_yes = facts.level_unknown_yes;
    kept.avx10 = facts.avx10;
    kept.level = facts.level;
    kept.own = host.own;
    for (int k = 0; k < compiler_key_count(); ++k)
        kept.slot[k] = static_cast<std::uint16_t>(march_slot(march_with(host, facts, compiler_key(k))));
    return kept;
}

// What the checks answer of one processor's records: hosts of one kind come
// again and again in a fleet, their processors' records the same to the
// byte, and the checks of every name are most of a small host's time. The
// answers are kept under the records (compared whole, not trusted to a
// hash), the format and the recorded system, which are all they read.
struct ProcessorAnswers {
    Verdict hardware[CheckNameCount];
    Verdict usable[CheckNameCount];
    VendorKind vendor;
    int own;
};

constexpr int MemoSlots = 256;
// Processors of more records are checked each time.
constexpr int MemoRecords = 256;

struct MemoSlot {
    std::uint64_t seen;  // of the pair's first: the hash of the last processor not kept
    std::uint64_t hash;
    RecordedSystem system;
    InfoRecord records[MemoRecords];
    ProcessorAnswers answers;
    int count;
    replay::DumpFormat format;
    bool used;
    bool newer;  // of its pair, the one taken last
};

MemoSlot* memo_slots() {
    static MemoSlot kept[MemoSlots];
    return kept;
}

bool same_system(const RecordedSystem& a, const RecordedSystem& b) {
    return a.has_xcr0 == b.has_xcr0 && a.xcr0 == b.xcr0 && a.tile_grantable == b.tile_grantable &&
           a.user_shadow_stacks == b.user_shadow_stacks &&
           a.user_indirect_branch_tracking == b.user_indirect_branch_tracking;
}

// A few records stand for all in the slot's choice (the records are
// compared whole before a kept answer is taken): the first two (leaf 1
// holds the APIC ID, which tells the processors of a machine apart), the
// middle and the last.
std::uint64_t records_hash(const InfoRecord* records, int count, replay::DumpFormat format) {
    std::uint64_t hash = 0xCBF29CE484222325u ^ static_cast<std::uint64_t>(count) ^
                         (static_cast<std::uint64_t>(format) << 32);
    if (count == 0) return hash;
    for (const int i : {0, count > 1 ? 1 : 0, count / 2, count - 1}) {
        const InfoRecord& r = records[i];
        const std::uint32_t words[] = {r.leaf, r.subleaf, r.regs[0], r.regs[1], r.regs[2], r.regs[3]};
        for (const std::uint32_t w : words) hash = (hash ^ w) * 0x100000001B3u;
    }
    return hash;
}

// The answers of processor p: kept ones where its records, format and
// system are a kept slot's, else checked (and kept, where they fit).
const ProcessorAnswers& processor_answers(const replay::MachineRecording& recording, int p) {
    const InfoRecord* records = recording.entries + recording.start[p];
    const int count = recording.start[p + 1] - recording.start[p];
    const RecordedSystem& system = recording.system[p];
    const std::uint64_t hash = records_hash(records, count, recording.format);
    // Two slots a hash: the kinds of a fleet seldom push each other out.
    MemoSlot* const pair = memo_slots() + (hash >> 40) % (MemoSlots / 2) * 2;
    for (int k = 0; k < 2; ++k) {
        const MemoSlot& kept = pair[k];
        if (kept.used && kept.hash == hash && kept.count == count && kept.format == recording.format &&
            same_system(kept.system, system) &&
            std::memcmp(kept.records, records, static_cast<std::size_t>(count) * sizeof records[0]) == 0)
            return kept.answers;
    }
    static ProcessorAnswers checked;
    replay::ProcessorRecording& processor = scratch().processor;
    replay::processor_at(recording, p, processor);
    scratch().snapshot.RefreshFrom(processor.entries, processor.count, system);
    SnapshotView view{scratch().snapshot};
    GapMemo memo;
    const Gaps gaps = gaps_of(memo, processor);
    for (int i = 0; i < CheckNameCount; ++i) {
        const Watched<Support> support = CheckedSupport(view, i, gaps);
        checked.hardware[i] = verdict(support.unknown, support.value.hardware);
        checked.usable[i] = verdict(support.unknown, support.value.usable);
    }
    checked.vendor = vendor_of(view);
    checked.own = own_row_of(view, gaps);
    // Kept at its second sighting: a processor seen once (one of a machine's
    // many) costs no copy.
    if (count > MemoRecords || pair[0].seen != hash) {
        pair[0].seen = hash;
        return checked;
    }
    // The slot unused, else the one not taken last.
    MemoSlot& slot = !pair[0].used ? pair[0] : !pair[1].used ? pair[1] : pair[pair[0].newer ? 1 : 0];
    pair[0].newer = &slot == &pair[0];
    pair[1].newer = &slot == &pair[1];
    slot.used = true;
    slot.hash = hash;
    slot.count = count;
    slot.format = recording.format;
    slot.system = system;
    std::memcpy(slot.records, records, static_cast<std::size_t>(count) * sizeof records[0]);
    slot.answers = checked;
    return slot.answers;
}

}  // namespace

void host_of(const replay::MachineRecording& recording, const char* file, Fleet& out) {
    clear(out);
    HostPlaces host{};
    copy_name(file, host.file);
    host.alone = recording.processor_count == 1;
    for (int p = 0; p < recording.processor_count; ++p) {
        const ProcessorAnswers& answers = processor_answers(recording, p);
        const std::uint32_t number = recording.number[p];
        for (int i = 0; i < CheckNameCount; ++i) {
            NameAnswer& name = out.names[i];
            const Verdict usable = answers.usable[i];
            name.hardware = combined(name.hardware, answers.hardware[i]);
            name.usable = combined(name.usable, usable);
            Lacking* lacking = usable == Verdict::No ? &name.no : usable == Verdict::Unknown ? &name.unknown : nullptr;
            if (lacking == nullptr) continue;
            ++lacking->processors;
            // The host's one entry, begun at its first processor that lacks it.
            if (lacking->count == 0) {
                begin_host(lacking->first[0], host);
                lacking->count = 1;
            }
            ++lacking->first[0].processors;
            lacking->first[0].add_processor(number);
        }
        out.vendor.add(Shared<VendorKind>::of(answers.vendor));
        const int own = answers.own;
        OwnRows rows;
        rows.row = Shared<int>::of(own);
        rows.line = Shared<int>::of(own >= 0 ? static_cast<int>(MarchRows[own].line) : -1);
        rows.newest = own;
        out.own.add(rows);
    }
    out.hosts = 1;
    out.processors = static_cast<std::uint32_t>(recording.processor_count);
    for (NameAnswer& name : out.names) {
        if (name.usable == Verdict::No) {
            name.no.hosts = 1;
            // The host lacks it: what its other processors cannot tell is moot.
            name.unknown.processors = 0;
            name.unknown.count = 0;
        }
        if (name.usable == Verdict::Unknown) name.unknown.hosts = 1;
    }
    const MarchFacts facts = march_facts(out);
    ++out.split.level[facts.level.unknown ? UnknownLevel : facts.level.value];
    const HostMarches& marches = host_marches(out, facts);
    for (int k = 0; k < compiler_key_count(); ++k) ++out.split.march[k][marches.slot[k]];
}

}  // namespace quorix::fleet
