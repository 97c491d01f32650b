// The machine a line per logical processor, as lscpu -e lists it: where
// each processor sits, its core's kind, the cache instances it uses, its
// NUMA node and whether the process may run there; and the same as a JSON
// array. Processors are named by the system's numbers, caches by the
// machine's instance numbers (the index in the topology's "caches").
#include "json_emitter.h"
#include "text_layout.h"
#include "topology_writers.h"

namespace quorix {

namespace {

// The levels a cache column may stand for: CPUID's level field is 3 bits.
constexpr int MostCacheLevel = 7;
constexpr CacheType CacheTypes[] = {CacheType::Data, CacheType::Instruction, CacheType::Unified};
constexpr int CacheKindCapacity = MostCacheLevel * 3;

// The cache kinds the machine has, by level, then data, instruction and
// unified: "L1d", "L1i", "L2", "L3".
struct CacheColumns {
    struct Kind {
        std::uint8_t level;
        CacheType type;
    };
    Kind kinds[CacheKindCapacity] = {};
    int count = 0;

    explicit CacheColumns(const Machine& machine) {
        for (int level = 1; level <= MostCacheLevel; ++level)
            for (CacheType type : CacheTypes)
                for (int k = 0; k < machine.CacheCount(); ++k) {
                    const CacheDescription& cache = machine.Cache(k).cache;
                    if (cache.level != level || cache.type != type) continue;
                    kinds[count++] = Kind{static_cast<std::uint8_t>(level), type};
                    break;
                }
    }
    static void name(LineBlock& out, const Kind& kind) {
        out.character('L').decimal(kind.level);
        if (kind.type == CacheType::Data) out.character('d');
        if (kind.type == CacheType::Instruction) out.character('i');
    }
    // The instance of a kind that a processor uses; -1 where it has none.
    static int instance(const Machine& machine, const LogicalProcessor& p, const Kind& kind) {
        for (int c = 0; c < p.cache_count; ++c) {
            const CacheDescription& cache = machine.Cache(p.caches[c]).cache;
            if (cache.level == kind.level && cache.type == kind.type) return p.caches[c];
        }
        return -1;
    }
};

// "P", "E", "LP-E"; "-" where the processor reports no kind.
const char* kind_letters(CoreType type) {
    switch (type) {
    case CoreType::Performance:
        return "P";
    case CoreType::Efficiency:
        return "E";
    case CoreType::LowPowerEfficiency:
        return "LP-E";
    case CoreType::Unreported:
        break;
    }
    return "-";
}

// What the process may do there: the live machine's visit tells (a
// processor the system would not run the thread on may be offline or
// outside the cpuset, so its being online is unknown); a recording tells
// neither.
enum class Answer : std::uint8_t { Yes, No, Unknown };
Answer online(const LogicalProcessor& p, bool live) {
    return live && p.visited() ? Answer::Yes : Answer::Unknown;
}
Answer allowed(const LogicalProcessor& p, bool live) {
    if (!live) return Answer::Unknown;
    return p.visited() ? Answer::Yes : Answer::No;
}

enum class Column : std::uint8_t { Number, Package, Die, Core, Thread, Kind, Caches, Node, Online, Allowed };
struct ListColumn {
    const char* header;  // null for the caches' column, named by its kinds
    Column column;
    bool left;           // aligned left, as lscpu aligns its cache IDs
};
constexpr ListColumn ListColumns[] = {
    {"CPU", Column::Number, false},   {"PACKAGE", Column::Package, false}, {"DIE", Column::Die, false},
    {"CORE", Column::Core, false},    {"THREAD", Column::Thread, false},   {"KIND", Column::Kind, false},
    {nullptr, Column::Caches, true},  {"NODE", Column::Node, false},       {"ONLINE", Column::Online, false},
    {"ALLOWED", Column::Allowed, false},
};
constexpr int ColumnCount = sizeof ListColumns / sizeof ListColumns[0];
constexpr bool columns_in_order() {
    int i = 0;
    for (const ListColumn& c : ListColumns)
        if (static_cast<int>(c.column) != i++) return false;
    return true;
}
static_assert(columns_in_order(), "a row for each column, in the columns' order");

void IdOrDash(LineBlock& out, std::uint32_t id) {
    if (id == NoId)
        out.character('-');
    else
        out.decimal(id);
}

void AnswerText(LineBlock& out, Answer answer) {
    out.text(answer == Answer::Yes ? "yes" : answer == Answer::No ? "no" : "-");
}

struct ListContext {
    const Machine& machine;
    const CacheColumns& caches;
    bool live;
};

void Header(LineBlock& out, const ListContext& list, Column column) {
    const ListColumn& row = ListColumns[static_cast<int>(column)];
    if (row.header != nullptr) {
        out.text(row.header);
        return;
    }
    if (list.caches.count == 0) out.text("CACHES");
    for (int k = 0; k < list.caches.count; ++k) {
        if (k > 0) out.character(':');
        CacheColumns::name(out, list.caches.kinds[k]);
    }
}

void Cell(LineBlock& out, const ListContext& list, int index, Column column) {
    const LogicalProcessor& p = list.machine.Processor(index);
    const Placement& at = p.place;
    const bool placed = p.visited();
    switch (column) {
    case Column::Number:
        IdOrDash(out, p.number);
        return;
    case Column::Package:
        IdOrDash(out, placed ? at.package : NoId);
        return;
    case Column::Die:
        IdOrDash(out, placed ? at.die : NoId);
        return;
    case Column::Core:
        IdOrDash(out, placed ? at.core : NoId);
        return;
    case Column::Thread:
        IdOrDash(out, placed ? at.thread : NoId);
        return;
    case Column::Kind:
        out.text(placed ? kind_letters(at.core_type) : "-");
        return;
    case Column::Caches:
        if (list.caches.count == 0) out.character('-');
        for (int k = 0; k < list.caches.count; ++k) {
            if (k > 0) out.character(':');
            const int instance = CacheColumns::instance(list.machine, p, list.caches.kinds[k]);
            IdOrDash(out, instance < 0 ? NoId : static_cast<std::uint32_t>(instance));
        }
        return;
    case Column::Node:
        IdOrDash(out, p.node);
        return;
    case Column::Online:
        AnswerText(out, online(p, list.live));
        return;
    case Column::Allowed:
        AnswerText(out, allowed(p, list.live));
        return;
    }
}

// A cell padded to its column's width; a blank between columns.
template <class Write>
void Padded(LineBlock& out, const ListColumn& row, std::size_t width, Write write) {
    const text_layout::Phrase cell = text_layout::composed(write);
    if (&row != &ListColumns[0]) out.character(' ');
    if (!row.left)
        for (std::size_t n = cell.size; n < width; ++n) out.character(' ');
    out.bytes(cell.text, cell.size);
    if (row.left && &row != &ListColumns[ColumnCount - 1])
        for (std::size_t n = cell.size; n < width; ++n) out.character(' ');
}

// The answers that the writers share: yes, no, or null where unknown.
void AnswerJson(JsonEmitter& json, Answer answer) {
    if (answer == Answer::Unknown)
        json.null();
    else
        json.boolean(answer == Answer::Yes);
}

void IdOrNull(JsonEmitter& json, std::uint32_t id) {
    if (id == NoId)
        json.null();
    else
        json.number(id);
}

}  // namespace

void WriteTopologyList(LineBlock& out, const Machine& machine, bool live) {
    const CacheColumns caches(machine);
    const ListContext list{machine, caches, live};
    // Each column as wide as its widest cell or header: one pass to
    // measure, one to write.
    std::size_t widths[ColumnCount] = {};
    const auto widen = [&](int c, const text_layout::Phrase& cell) {
        widths[c] = cell.size > widths[c] ? cell.size : widths[c];
    };
    for (int c = 0; c < ColumnCount; ++c) {
        const Column column = ListColumns[c].column;
        widen(c, text_layout::composed([&](LineBlock& text) { Header(text, list, column); }));
        for (int i = 0; i < machine.ProcessorCount(); ++i)
            widen(c, text_layout::composed([&](LineBlock& text) { Cell(text, list, i, column); }));
    }
    for (int c = 0; c < ColumnCount; ++c)
        Padded(out, ListColumns[c], widths[c], [&](LineBlock& text) { Header(text, list, ListColumns[c].column); });
    out.character('\n');
    for (int i = 0; i < machine.ProcessorCount(); ++i) {
        for (int c = 0; c < ColumnCount; ++c)
            Padded(out, ListColumns[c], widths[c],
                   [&](LineBlock& text) { Cell(text, list, i, ListColumns[c].column); });
        out.character('\n');
    }
}

void WriteTopologyListJson(LineBlock& out, const Machine& machine, bool live) {
    const CacheColumns caches(machine);
    JsonEmitter json(out);
    json.begin_array();
    for (int i = 0; i < machine.ProcessorCount(); ++i) {
        const LogicalProcessor& p = machine.Processor(i);
        const Placement& at = p.place;
        const bool placed = p.visited();
        json.begin_object(JsonLayout::Inline);
        IdOrNull(json.key("number"), p.number);
        IdOrNull(json.key("package"), placed ? at.package : NoId);
        IdOrNull(json.key("die"), placed ? at.die : NoId);
        IdOrNull(json.key("core"), placed ? at.core : NoId);
        IdOrNull(json.key("thread"), placed ? at.thread : NoId);
        json.key("core_type").string_or_null(placed ? core_type_key(at.core_type) : nullptr);
        json.key("caches").begin_object(JsonLayout::Inline);
        for (int k = 0; k < caches.count; ++k) {
            const int instance = CacheColumns::instance(machine, p, caches.kinds[k]);
            json.key_of([&](LineBlock& text) { CacheColumns::name(text, caches.kinds[k]); });
            IdOrNull(json, instance < 0 ? NoId : static_cast<std::uint32_t>(instance));
        }
        json.end_object();
        IdOrNull(json.key("node"), p.node);
        AnswerJson(json.key("online"), online(p, live));
        AnswerJson(json.key("allowed"), allowed(p, live));
        json.end_object();
    }
    json.end_array();
    out.character('\n');
}

}  // namespace quorix
