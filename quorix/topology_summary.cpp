// The machine in brief, a line an item: what a person sizing a thread pool
// or reading a hybrid processor wants on one screen.
#include "isa_mask.h"
#include "isa_sets.h"
#include "text_layout.h"
#include "topology_writers.h"

namespace quorix {

using namespace text_layout;

namespace {

// The longest list of processor numbers that a line shows; a longer one is
// counted instead.
constexpr std::size_t ShortList = 24;
// The longest list of the instances of a cache kind, each its processors.
constexpr std::size_t ShortInstanceList = 40;

// Singular only for exactly 1, so zero reads "0 processors". The number is signed because the
// machine's counts are.
void Count(LineBlock& out, std::int32_t n, const char* one, const char* many) {
    out.signed_decimal(n).character(' ').text(n == 1 ? one : many);
}

// Composed apart from the output, so that a caller can look at the length before deciding to write
// it. keep is given an index into the machine's processors, not the system's number for one.
template <class Keep>
Phrase ListOf(const Machine& machine, Keep keep) {
    return composed([&](LineBlock& text) { ProcessorList(text, machine, keep); });
}

// A cut phrase never fits, however small its size, because part of its text is gone; the limit
// itself still fits.
bool fits(const Phrase& phrase, std::size_t most) { return !phrase.cut && phrase.size <= most; }

// "(0-7)" where the list is short, else "(8 processors)".
template <class Keep>
void ListOrCount(LineBlock& out, const Machine& machine, Keep keep) {
    // keep runs over the processors here and again in the count below when the list is too long,
    // so it must give the same answer each time and change nothing.
    const Phrase list = ListOf(machine, keep);
    if (fits(list, ShortList)) {
        out.character('(').bytes(list.text, list.size).character(')');
        return;
    }
    std::int32_t n = 0;
    for (int i = 0; i < machine.ProcessorCount(); ++i) n += keep(i) ? 1 : 0;
    out.character('(');
    Count(out, n, "processor", "processors");
    out.character(')');
}

void CountsLine(LineBlock& out, const MachineTotals& totals) {
    Label(out, "machine");
    Count(out, totals.packages, "package", "packages");
    // A total of zero dies leaves the item out rather than printing "0 dies": "1 package, 8 cores,
    // 16 threads".
    if (totals.dies > 0) {
        out.text(", ");
        Count(out, totals.dies, "die", "dies");
    }
    out.text(", ");
    Count(out, totals.cores, "core", "cores");
    out.text(", ");
    Count(out, totals.threads, "thread", "threads");
    out.character('\n');
}

// Where the counts come from where it is not CPUID, and how many of the
// system's processors were visited where not all.
void PlaceLines(LineBlock& out, const Machine& machine) {
    // Both parts are exceptions: a machine placed by CPUID with each of the system's processors
    // visited gets neither line. They are tested apart, so both may appear.
    if (machine.Places() == PlaceSource::OperatingSystem) {
        Label(out, "places");
        out.text("the operating system's (");
        switch (machine.PlaceReason()) {
        case OsPlaceReason::CoresFromThreads:
            out.text("CPUID cannot tell cores from threads");
            break;
        case OsPlaceReason::EqualApicIds:
            out.text("processors report one APIC ID");
            break;
        case OsPlaceReason::NoPlace:
        // None shares this text so that the parenthesis already opened is never left empty.
        case OsPlaceReason::None:
            out.text("a processor reports no place");
            break;
        }
        out.text(")\n");
    }
    if (machine.SystemCount() > machine.VisitedCount()) {
        Label(out, "visited");
        out.signed_decimal(machine.VisitedCount()).text(" of the system's ");
        Count(out, machine.SystemCount(), "processor", "processors");
        out.character('\n');
    }
}

// A line a core type, where the processors report types.
void CoreTypeLines(LineBlock& out, const Machine& machine) {
    const MachineTotals& totals = machine.Totals();
    // Equal counts mean that no thread reported a type, and also hold when there are no threads.
    // One reported type is enough to go on, and the unreported threads then get a row of their
    // own, last.
    if (totals.threads == totals.threads_of[static_cast<int>(CoreType::Unreported)]) return;
    Label(out, "cores");
    // The first row follows the label on the same line, so its lead is empty; later rows start
    // with the indent instead. The other multi-row items below use the same device.
    const char* lead = "";
    for (CoreType type : {CoreType::Performance, CoreType::Efficiency, CoreType::LowPowerEfficiency,
                          CoreType::Unreported}) {
        const auto index = static_cast<int>(type);
        if (totals.threads_of[index] == 0) continue;
        out.text(lead).text(core_type_text(type)).text(": ");
        Count(out, totals.cores_of[index], "core", "cores");
        out.text(", ");
        Count(out, totals.threads_of[index], "thread", "threads");
        out.character(' ');
        // The visited test keeps a processor that was never run on out of the list, whatever type
        // its place holds.
        ListOrCount(out, machine, [&](int i) {
            return machine.Processor(i).visited() && machine.Processor(i).place.core_type == type;
        });
        out.character('\n');
        lead = Indent;
    }
}

// "NUMA: 2 nodes: node 0 (0-7), node 1 (8-15)", where the system tells
// the processors' nodes (a recording holds none).
void NodeLine(LineBlock& out, const Machine& machine) {
    const int nodes = machine.Totals().nodes;
    if (nodes == 0) return;
    Label(out, "NUMA");
    Words words(out);
    const Phrase count = composed([&](LineBlock& text) {
        Count(text, nodes, "node:", "nodes:");
    });
    words.words(count.text, count.size);
    // Counts down to leave the comma off the last node. This needs the total of nodes to equal the
    // number of steps that NextNode takes below.
    int left = nodes;
    // NoId both starts and ends the walk: with nodes 0 and 2 the steps are NoId to 0, 0 to 2, then
    // 2 to NoId. Gaps in the numbering cost nothing.
    for (std::uint32_t node = NextNode(machine, NoId); node != NoId; node = NextNode(machine, node)) {
        const Phrase item = composed([&](LineBlock& text) {
            text.text("node ").decimal(node).character(' ');
            ListOrCount(text, machine, [&](int i) { return machine.Processor(i).node == node; });
            // The comma belongs to the item, so a line wrap cannot part it from its node.
            if (--left > 0) text.character(',');
        });
        words.word(item.text, item.size);  // a node and its processors on one line
    }
    // Processors held whose node the system did not tell.
    std::int32_t untold = 0;
    // Reached only when at least one node is known; a machine that tells no nodes at all returned
    // above without a line.
    for (int i = 0; i < machine.ProcessorCount(); ++i) untold += machine.Processor(i).node == NoId ? 1 : 0;
    if (untold > 0) {
        const Phrase rest = composed([&](LineBlock& text) {
            text.text("(no node told for ");
            // The closing parenthesis travels with the noun, since Count writes the noun last:
            // "(no node told for 1 processor)".
            Count(text, untold, "processor)", "processors)");
        });
        words.words(rest.text, rest.size);
    }
    out.character('\n');
}

// A number of hundredths as "1.25", "1.5" or "2".
void Hundredths(LineBlock& out, std::uint64_t hundredths) {
    // 125 gives "1", then 125 / 10 % 10 = 2 and 125 % 10 = 5. The tenths are written even when
    // zero if hundredths follow, so 105 is "1.05", not "1.5"; 150 drops its last zero and 200 its
    // point.
    out.decimal64(hundredths / 100);
    if (hundredths % 100 == 0) return;
    out.character('.').character(static_cast<char>('0' + hundredths / 10 % 10));
    if (hundredths % 10 != 0) out.character(static_cast<char>('0' + hundredths % 10));
}

// "1.25 MiB", "48 KiB", "96 B".
void Size(LineBlock& out, std::uint64_t bytes) {
    constexpr std::uint64_t KiB = 1024;
    constexpr std::uint64_t MiB = KiB * KiB;
    // MiB is used only where two decimals are exact. 1310720 bytes times 100 divides evenly by MiB
    // to 125, "1.25 MiB"; 1179648 bytes would be 1.125, so it falls through to "1152 KiB". The
    // bound of 2^50 keeps the product by 100 within 64 bits; larger sizes are written in KiB or
    // bytes.
    if (bytes >= MiB && bytes < (std::uint64_t{1} << 50) && bytes * 100 % MiB == 0) {
        Hundredths(out, bytes * 100 / MiB);
        out.text(" MiB");
    } else if (bytes >= KiB && bytes % KiB == 0) {
        out.decimal64(bytes / KiB);
        out.text(" KiB");
    } else {
        // Takes what is below 1 KiB or no whole number of KiB, zero included, so no size is ever
        // rounded.
        out.decimal64(bytes);
        out.text(" B");
    }
}

// "L2 unified 1.25 MiB, 10-way, 64 B lines".
void CacheKind(LineBlock& out, const CacheDescription& cache) {
    out.character('L').decimal(cache.level).character(' ').text(cache_type_text(cache.type));
    out.character(' ');
    Size(out, cache.size);
    // Full associativity is tested first, so a way count held beside it is not printed. Zero ways
    // without that flag leaves the item out.
    if (cache.fully_associative)
        out.text(", fully associative");
    else if (cache.ways != 0)
        out.text(", ").decimal(cache.ways).text("-way");
    out.text(", ").decimal(cache.line_size).text(" B lines");
    // These two sources carry a warning that the sharing is assumed; a cache from another source
    // gets no note.
    if (cache.source == CacheSource::Descriptors) out.text(" (leaf 2; sharing assumed)");
    if (cache.source == CacheSource::AmdLegacy) out.text(" (0x80000005/6; sharing assumed)");
}

// Each instance of a kind, its processors: "(0-1 2-3)".
Phrase InstanceLists(const Machine& machine, const CacheDescription& kind) {
    // The first match writes the opening parenthesis as its separator, so at least one instance
    // must match or only ")" would come out. The kind passed in comes from an instance of this
    // machine, which guarantees the match.
    return composed([&](LineBlock& text) {
        const char* separator = "(";
        for (int k = 0; k < machine.CacheCount(); ++k) {
            if (!same_cache(machine.Cache(k).cache, kind)) continue;
            text.text(separator);
            ProcessorList(text, machine, [&](int i) { return machine.Shares(k, i); });
            separator = " ";
        }
        text.character(')');
    });
}

// Whether a processor has a cache of this kind.
bool has_kind(const Machine& machine, int index, const CacheDescription& kind) {
    // Goes from the processor to its instances, through the instance numbers it holds, where
    // InstanceLists goes from an instance to its processors.
    const LogicalProcessor& p = machine.Processor(index);
    for (int c = 0; c < p.cache_count; ++c)
        if (same_cache(machine.Cache(p.caches[c]).cache, kind)) return true;
    return false;
}

// Which processors have a kind: each instance's where they share, "(0-1
// 2-3)", when short; else those of the kind, where not every processor.
void KindProcessors(LineBlock& out, const Machine& machine, const CacheDescription& kind,
                    std::int32_t instances, std::int32_t most) {
    std::int32_t holders = 0;
    for (int i = 0; i < machine.ProcessorCount(); ++i) holders += has_kind(machine, i, kind) ? 1 : 0;
    // Measured against the visited processors, not those held: a processor that was not visited
    // should not make a cache look partial.
    const bool everywhere = holders == machine.VisitedCount();
    // Lists by instance are left out where no instance is shared, as each would hold one
    // processor, and where a single instance serves everyone. Eight pairs, "(0-1 2-3 ... 14-15)",
    // take 39 characters and fit; a ninth pair adds six and does not, and the code goes on to the
    // plainer forms.
    if (most > 1 && !(instances == 1 && everywhere)) {
        const Phrase lists = InstanceLists(machine, kind);
        if (fits(lists, ShortInstanceList)) {
            out.character(' ').bytes(lists.text, lists.size);
            return;
        }
    }
    if (everywhere) return;
    const Phrase all = ListOf(machine, [&](int i) { return has_kind(machine, i, kind); });
    // A list too long here is dropped without a count; the line has already told the instances and
    // how many processors each serves.
    if (fits(all, ShortList)) out.text(", on ").bytes(all.text, all.size);
}

// One line for the instances of a kind, the first of which is first.
void CacheLine(LineBlock& out, const Machine& machine, int first) {
    // first must be the lowest index of its kind, as CacheLines ensures through first_of_kind.
    // Both loops below start there and would miss an earlier instance.
    const CacheDescription& kind = machine.Cache(first).cache;
    std::int32_t instances = 0;
    // Instances of one kind may serve different numbers of processors, which gives "of 1 to 2
    // processors"; equal bounds print one number.
    std::int32_t least = machine.Cache(first).processors;
    std::int32_t most = least;
    for (int k = first; k < machine.CacheCount(); ++k) {
        const CacheInstance& instance = machine.Cache(k);
        if (!same_cache(instance.cache, kind)) continue;
        ++instances;
        least = instance.processors < least ? instance.processors : least;
        most = instance.processors > most ? instance.processors : most;
    }
    // The processors not visited that may share an instance: no more than
    // its sharing IDs leave, nor than the system has beyond those visited.
    const std::int64_t unvisited = machine.SystemCount() - machine.VisitedCount();
    std::int64_t others = 0;
    for (int k = first; k < machine.CacheCount() && unvisited > 0; ++k) {
        const CacheInstance& instance = machine.Cache(k);
        if (!same_cache(instance.cache, kind)) continue;
        // With 16 sharing IDs, 8 processors seen and 4 unvisited in the system, the room of 8 is
        // lowered to 4. The largest room of any instance is kept, not the sum, because the line
        // speaks of one instance. A negative room is ignored, as others starts at zero.
        std::int64_t room = std::int64_t{instance.cache.sharing_ids} - instance.processors;
        room = room < unvisited ? room : unvisited;
        others = room > others ? room : others;
    }
    // The line is composed whole and only then handed to Words, so that wrapping sees the finished
    // text, processor lists included.
    const Phrase line = composed([&](LineBlock& text) {
        CacheKind(text, kind);
        text.text(": ");
        Count(text, instances, "instance", "instances");
        text.text(" of ");
        if (least != most) text.signed_decimal(least).text(" to ");
        Count(text, most, "processor", "processors");
        if (others > 0) text.text(" and up to ").signed_decimal(static_cast<std::int32_t>(others)).text(" not visited");
        KindProcessors(text, machine, kind, instances, most);
    });
    Words words(out, IndentWidth + 2);
    words.words(line.text, line.size);
    out.character('\n');
}

// Lets each kind be printed once, at its first instance. Caches of one level and type that
// same_cache tells apart are separate kinds and get a line each, as the cores of a hybrid
// processor may need.
bool first_of_kind(const Machine& machine, int k) {
    for (int j = 0; j < k; ++j)
        if (same_cache(machine.Cache(j).cache, machine.Cache(k).cache)) return false;
    return true;
}

// The kinds by level, then data, instruction and unified.
void CacheLines(LineBlock& out, const Machine& machine) {
    if (machine.CacheCount() == 0) return;
    Label(out, "caches");
    const char* lead = "";
    // The loops choose the order of the lines; the instances themselves may be stored in any
    // order. Level 0 is included, so an instance holding it would still be listed.
    for (std::uint8_t level = 0; level <= 7; ++level) {
        for (CacheType type : {CacheType::Data, CacheType::Instruction, CacheType::Unified}) {
            for (int k = 0; k < machine.CacheCount(); ++k) {
                const CacheDescription& cache = machine.Cache(k).cache;
                if (cache.level != level || cache.type != type || !first_of_kind(machine, k)) continue;
                out.text(lead);
                CacheLine(out, machine, k);
                lead = Indent;
            }
        }
    }
    if (machine.CacheOverflow())
        out.text(Indent).text("more cache instances than the ").decimal(CacheInstanceCapacity)
            .text(" held: the rest are not shown\n");
}

// Compares the full capacity, not just the processors held, so equality means that each bit
// agrees.
bool same_processors(const ProcessorSet& a, const ProcessorSet& b) {
    for (int w = 0; w < MachineCapacity / 64; ++w)
        if (a.words[w] != b.words[w]) return false;
    return true;
}

// A line for each group of sets usable on the same processors, some only.
bool SomeSetsLines(LineBlock& out, const Machine& machine, const char*& lead) {
    // Marks the sets already printed with an earlier group, so that each appears in one line only.
    IsaMask shown;
    bool any = false;
    for (int s = 0; s < IsaSetCount; ++s) {
        const int on = machine.UsableOn(IsaSets[s]);
        // Sets usable nowhere or on each visited processor are no difference and are passed over.
        // What remains starts a new group.
        if (shown.has(s) || on == 0 || on == machine.VisitedCount()) continue;
        const ProcessorSet where = machine.UsableWhere(IsaSets[s]);
        out.text(lead);
        lead = Indent;
        any = true;
        Words words(out, IndentWidth + 2);
        // 31 is the length of the text and must change with it.
        words.words("usable on some processors only:", 31);
        // Starting at s puts the set that opened the group first. Nothing before s needs a look:
        // an earlier set with the same processors would have opened this group itself and taken s
        // along.
        for (int t = s; t < IsaSetCount; ++t) {
            if (shown.has(t) || !same_processors(machine.UsableWhere(IsaSets[t]), where)) continue;
            shown.add(t);
            words.word(IsaSets[t].name);
        }
        const Phrase list = composed([&](LineBlock& text) {
            ListOrCount(text, machine, [&](int i) { return where.has(i); });
        });
        words.word(list.text, list.size);
        out.character('\n');
    }
    return any;
}

// "x86-64: x86-64-v3 everywhere, x86-64-v4 on 0-7": a level that differs.
template <class LevelOf, class Name>
bool LevelLine(LineBlock& out, const Machine& machine, const char* what, int everywhere,
               LevelOf level_of, Name name, const char*& lead) {
    // everywhere is the level that each visited processor reaches. Only levels above it are looked
    // for, so a processor below it would go unmentioned.
    int highest = everywhere;
    for (int i = 0; i < machine.ProcessorCount(); ++i)
        if (machine.Processor(i).visited() && level_of(machine.Processor(i)) > highest)
            highest = level_of(machine.Processor(i));
    // Nobody rises above the common level, so nothing is written and lead stays as it was for the
    // next caller.
    if (highest == everywhere) return false;
    out.text(lead).text(what).text(": ");
    name(out, everywhere);
    out.text(" everywhere");
    // Walks up from the common level. With 2 everywhere and some processors at 4, level 3 has no
    // holder and is skipped. The processors that stay at the common level are not listed.
    for (int level = everywhere + 1; level <= highest; ++level) {
        const auto at = [&](int i) {
            return machine.Processor(i).visited() && level_of(machine.Processor(i)) == level;
        };
        bool any = false;
        for (int i = 0; i < machine.ProcessorCount() && !any; ++i) any = at(i);
        if (!any) continue;
        out.text(", ");
        name(out, level);
        out.text(" on ");
        const Phrase list = ListOf(machine, at);
        // Here a list too long becomes "some processors" rather than a count, unlike in
        // ListOrCount.
        if (fits(list, ShortList))
            out.bytes(list.text, list.size);
        else
            out.text("some processors");
    }
    out.character('\n');
    lead = Indent;
    return true;
}

void SetLines(LineBlock& out, const Machine& machine) {
    // A comparison needs two processors; with one or none the whole item is left out.
    if (machine.VisitedCount() <= 1) return;
    Label(out, "sets");
    const char* lead = "";
    bool differ = SomeSetsLines(out, machine, lead);
    // The |= is deliberate: || would stop at the first difference and lose the lines of the later
    // calls. lead is shared by reference, so whichever call writes first continues the label's
    // line and the rest are indented.
    differ |= LevelLine(
        out, machine, "x86-64", machine.X8664LevelEverywhere().usable,
        [](const LogicalProcessor& p) { return p.x8664_level.usable; },
        [](LineBlock& text, int level) { text.text(X8664LevelName[level]); }, lead);
    differ |= LevelLine(
        out, machine, "AVX10", machine.AVX10Everywhere().usable,
        [](const LogicalProcessor& p) { return p.avx10.usable; },
        [](LineBlock& text, int version) {
            // Version 0 stands for no usable AVX10, so a mixed machine reads "AVX10: none
            // everywhere, version 1 on 0-7".
            if (version == 0)
                text.text("none");
            else
                text.text("version ").signed_decimal(version);
        },
        lead);
    // With no difference lead was never used, so this text follows the label directly.
    if (!differ) out.text("the same instruction sets and levels on every processor\n");
}

// Indexed by a difference's register number, so the order of the names matters.
const char* const RegisterName[] = {"EAX", "EBX", "ECX", "EDX"};

// "leaf 0x7 sub-leaf 1 EBX".
void LeafName(LineBlock& out, const LeafDifference& d) {
    out.text("leaf ").prefixed_hex(d.leaf);
    if (d.subleaf != 0) out.text(" sub-leaf ").decimal(d.subleaf);
    // The mask keeps the index within the four names whatever reg holds.
    out.character(' ').text(RegisterName[d.reg & 3]);
}

// Unreported threads count as a type here, so a machine where only some processors report theirs
// has several.
bool several_core_types(const MachineTotals& totals) {
    int types = 0;
    for (int n : totals.threads_of) types += n > 0 ? 1 : 0;
    return types > 1;
}

// The leaves that differ as processors of different kinds do, in one line:
// "leaves 0x4, 0x1A differ between core types (normal)".
bool NormalDifferenceLine(LineBlock& out, const Machine& machine, const char*& lead) {
    // A difference is held for each register, so one leaf may come up several times. This finds an
    // earlier normal entry with the same leaf: EAX and EBX of leaf 0x4 give a single "0x4".
    const auto earlier = [&](int d) {
        for (int e = 0; e < d; ++e)
            if (machine.Difference(e).normal && machine.Difference(e).leaf == machine.Difference(d).leaf)
                return true;
        return false;
    };
    // Counted before anything is written, because both the noun at the start and the verb at the
    // end depend on the number.
    int leaves = 0;
    for (int d = 0; d < machine.DifferenceCount(); ++d)
        leaves += machine.Difference(d).normal && !earlier(d) ? 1 : 0;
    if (leaves == 0) return false;
    out.text(lead).text(leaves == 1 ? "leaf " : "leaves ");
    const char* separator = "";
    for (int d = 0; d < machine.DifferenceCount(); ++d) {
        if (!machine.Difference(d).normal || earlier(d)) continue;
        out.text(separator).prefixed_hex(machine.Difference(d).leaf);
        separator = ", ";
    }
    out.text(leaves == 1 ? " differs" : " differ");
    out.text(several_core_types(machine.Totals()) ? " between core types (normal)\n"
                                                  : " between processors (normal)\n");
    lead = Indent;
    return true;
}

// What differs between the processors beyond their IDs and the leaves that
// differ by design: each register that does, as a feature difference.
void DifferenceLines(LineBlock& out, const Machine& machine) {
    if (machine.VisitedCount() <= 1) return;
    Label(out, "CPUID");
    const char* lead = "";
    // The normal leaves come first, gathered in one line, and also count as a difference: they
    // rule out the closing statement that the leaves are the same.
    bool any = NormalDifferenceLine(out, machine, lead);
    for (int d = 0; d < machine.DifferenceCount(); ++d) {
        const LeafDifference& difference = machine.Difference(d);
        // Already named by NormalDifferenceLine, by leaf alone; the rest get a row each with
        // register and bits.
        if (difference.normal) continue;
        out.text(lead);
        LeafName(out, difference);
        out.text(" bits ").prefixed_hex(difference.bits, 8).text(" differ on ");
        Count(out, difference.processors, "processor", "processors");
        out.character('\n');
        lead = Indent;
        any = true;
    }
    // The overflow is tested first, since a list known to be incomplete cannot support the claim
    // that all leaves are the same. That claim needs no rows written and none dropped.
    if (machine.DifferenceOverflow())
        out.text(lead).text("more differences than the ").decimal(LeafDifferenceCapacity).text(" held\n");
    else if (!any)
        out.text("the same leaves on every processor, but for their APIC IDs\n");
}

// Asked before a label is written, so that a label never stands without processors behind it.
template <class Keep>
bool any_processor(const Machine& machine, Keep keep) {
    for (int i = 0; i < machine.ProcessorCount(); ++i)
        if (keep(i)) return true;
    return false;
}

// The processors that were not visited, or not wholly, and why.
void VisitLines(LineBlock& out, const Machine& machine) {
    // One predicate serves both the test and the list, so the two cannot disagree.
    const auto refused = [&](int i) { return machine.Processor(i).status == VisitStatus::Refused; };
    const auto truncated = [&](int i) {
        return machine.Processor(i).status == VisitStatus::TooManyRecords;
    };
    if (any_processor(machine, refused)) {
        Label(out, "refused");
        ListOrCount(out, machine, refused);
        out.text(": the system would not run the thread there\n");
    }
    if (any_processor(machine, truncated)) {
        Label(out, "truncated");
        ListOrCount(out, machine, truncated);
        out.text(": more records than the ").decimal(ProcessorRecordCapacity).text(" a processor keeps\n");
    }
    // The processors beyond the capacity have no entry to list, so only their number can be told:
    // the allowed count less those held.
    if (machine.AllowedCount() > machine.ProcessorCount()) {
        Label(out, "unvisited");
        Count(out, machine.AllowedCount() - machine.ProcessorCount(), "processor", "processors");
        out.text(" above the ").decimal(MachineCapacity).text(" held: counted, not visited\n");
    }
    if (!machine.AffinityRestored()) {
        Label(out, "affinity");
        out.text("the thread's own affinity could not be put back\n");
    }
}

// What the records contradict: "inconsistent: APIC ID 0: one APIC ID on
// several processors (0-15)".
void InconsistencyLines(LineBlock& out, const Machine& machine) {
    for (int k = 0; k < machine.InconsistencyCount(); ++k) {
        const Inconsistency& found = machine.InconsistencyAt(k);
        const Phrase line = composed([&](LineBlock& text) {
            text.text("inconsistent: ");
            // Null marks a kind that has no value to show; its line goes straight from
            // "inconsistent: " to the text of the kind.
            if (const char* value_name = inconsistency_value_name(found.kind)) {
                text.text(value_name).character(' ');
                // These two kinds show their value in hexadecimal; the others, such as an APIC ID,
                // in decimal.
                if (found.kind == InconsistencyKind::LevelsOutOfOrder ||
                    found.kind == InconsistencyKind::ShiftTooWide)
                    text.prefixed_hex(found.value);
                else
                    text.decimal(found.value);
                text.text(": ");
            }
            text.text(inconsistency_text(found.kind)).character(' ');
            ListOrCount(text, machine, [&](int i) { return found.processors.has(i); });
        });
        // The label is wider than the indent: the words wrap early, never late.
        Words words(out, IndentWidth + 2);
        words.words(line.text, line.size);
        out.character('\n');
    }
    if (machine.InconsistencyOverflow())
        out.text("inconsistent: more than the ").decimal(InconsistencyCapacity).text(" kinds held\n");
}

// "1.5 processors": quota over period, to two decimals.
void LimitLine(LineBlock& out, const Machine& machine) {
    // The period is a divisor below, so a limit with a zero period is left out.
    if (!machine.HasCpuTimeLimit() || machine.CpuPeriodMicroseconds() == 0) return;
    const std::uint64_t quota = machine.CpuQuotaMicroseconds();
    const std::uint64_t period = machine.CpuPeriodMicroseconds();
    // Half the period is added to round to the nearest hundredth: a quota of 150000 over 100000 is
    // 15050000 / 100000 = 150, "1.5". Below 2^56 the product stays under 2^63, which leaves room
    // for half of any 64-bit period. A larger quota is divided first, which loses the fraction but
    // cannot overflow.
    const std::uint64_t hundredths =
        quota < (std::uint64_t{1} << 56) ? (quota * 100 + period / 2) / period : quota / period * 100;
    out.text("cgroup CPU limit: ");
    Hundredths(out, hundredths);
    // Tested after rounding, so the noun agrees with the number printed: the singular goes with
    // "1" alone.
    out.text(hundredths == 100 ? " processor" : " processors");
    out.text(" (operating system, not CPUID)\n");
}

}  // namespace

// Gives code outside this unnamed namespace the same wording for a cache as the summary uses.
void CacheKindText(LineBlock& out, const CacheDescription& cache) { CacheKind(out, cache); }

// Likewise for sizes, with the exact-or-smaller-unit rule of Size.
void CacheSizeText(LineBlock& out, std::uint64_t bytes) { Size(out, bytes); }

// Finds the lowest node above after, or the lowest of all when after is NoId, by one pass over the
// processors, so they need not be sorted by node. A result of NoId means there are no more.
std::uint32_t NextNode(const Machine& machine, std::uint32_t after) {
    std::uint32_t next = NoId;
    for (int i = 0; i < machine.ProcessorCount(); ++i) {
        const std::uint32_t node = machine.Processor(i).node;
        // next starts as NoId, so the last test relies on NoId being greater than any real node
        // number. The first test keeps processors without a node out.
        if (node != NoId && (after == NoId || node > after) && node < next) next = node;
    }
    return next;
}

// The counts are written in any case; the other items write nothing when they have nothing to
// tell. Each ends its own last line, so an item can be moved or added without touching its
// neighbours. Contradictions in the records come early, ahead of the core, node and cache lines
// that a reader may then doubt.
void WriteTopology(LineBlock& out, const Machine& machine) {
    CountsLine(out, machine.Totals());
    PlaceLines(out, machine);
    InconsistencyLines(out, machine);
    CoreTypeLines(out, machine);
    NodeLine(out, machine);
    CacheLines(out, machine);
    SetLines(out, machine);
    DifferenceLines(out, machine);
    VisitLines(out, machine);
    LimitLine(out, machine);
}

}  // namespace quorix
