// The machine as nested boxes in one SVG: each processor's places (package,
// die, module, the caches it shares, its core), from the widest to the
// narrowest, become the boxes it hangs in. The boxes are sized from the
// bottom up, a box's children in a grid whose width grows with their count
// so that 2 processors and 384 both stay near a screen's shape, and written
// from the top down, each box a group of its own (its class names its kind,
// so that a reader or a test may count them).
#include "topology_svg.h"

#include <cstring>

#include "isa_mask.h"
#include "markup_text.h"
#include "topology_writers.h"

namespace quorix {

namespace {

// The sizes of the picture, in pixels at 1:1.
constexpr std::int32_t Pad = 4;          // inside a box, around its children
constexpr std::int32_t Gap = 4;          // between two boxes side by side
constexpr std::int32_t Header = 16;      // a box's label row above its children
constexpr std::int32_t BarHeight = 16;   // a cache's bar above what shares it
constexpr std::int32_t ProcessorWidth = 70;
constexpr std::int32_t ProcessorHeight = 32;
constexpr std::int32_t LabelFont = 10;   // no text smaller: it stays legible at 1:1
constexpr std::int32_t TitleFont = 14;
constexpr std::int32_t LegendFont = 11;
constexpr std::int32_t LegendRow = 18;
constexpr std::int32_t Margin = 8;
static_assert(LabelFont >= 9, "the smallest text stays legible at 1:1");
static_assert(BarHeight >= LabelFont + 4 && Header >= LabelFont + 4, "a label fits its row");

// A text's width, over-estimated for a generic sans-serif face (whose
// widest digits and capitals take about 0.6 em).
constexpr std::int32_t text_width(std::size_t chars, std::int32_t font) {
    return static_cast<std::int32_t>(chars) * (font * 6 + 9) / 10;
}
static_assert(text_width(10, 10) == 69, "ten characters of 10 px");

// The grid's aim, width over height, in tenths: about a screen's.
constexpr std::int32_t AspectTenths = 16;

// How each core kind looks: the core's fill, its processors' fill, the
// label's words, and the legend's.
struct KindLook {
    CoreType type;
    const char* key;   // the class name, as the JSON names the type
    const char* core_fill;
    const char* processor_fill;
    const char* label;  // "P-core 3"
    const char* short_label;
};
constexpr KindLook KindLooks[] = {
    {CoreType::Unreported, "unreported", "#ececec", "#cfcfcf", "Core", "C"},
    {CoreType::Efficiency, "efficiency", "#dcf0dc", "#9fd49f", "E-core", "E"},
    {CoreType::Performance, "performance", "#dbe6f8", "#9dbdef", "P-core", "P"},
    {CoreType::LowPowerEfficiency, "low_power_efficiency", "#f9e5cf", "#f1bd84", "LP E-core", "LPE"},
};
constexpr bool looks_in_order() {
    for (int i = 0; i < CoreTypeCount; ++i)
        if (static_cast<int>(KindLooks[i].type) != i) return false;
    return sizeof KindLooks / sizeof KindLooks[0] == CoreTypeCount;
}
static_assert(looks_in_order(), "one look a core type, indexed by the type");
const KindLook& look_of(CoreType type) { return KindLooks[static_cast<int>(type)]; }

// The processors whose sets differ from the first's.
constexpr const char* DiffersStroke = "#c00000";

// The style of every kind of box: one place, so that the picture's groups
// carry their class alone.
constexpr const char* Style =
    "text{font-family:sans-serif;font-size:10px;fill:#000}"
    ".title{font-size:14px;font-weight:bold}.legend{font-size:11px}"
    ".package>rect{fill:#f6f6f6;stroke:#404040;stroke-width:1.5}"
    ".die>rect{fill:#efefef;stroke:#707070}.module>rect{fill:#e8e8e8;stroke:#808080}"
    ".cache>rect{fill:#f3e7bf;stroke:#a08a45}"
    ".core>rect{stroke:#606060}.pu>rect{stroke:#505050}"
    ".differs>rect{stroke:#c00000;stroke-width:2.5;stroke-dasharray:4 2}";

// ---- text ----

template <class Compose>
text_layout::Phrase label_of(Compose compose) {
    return text_layout::composed(compose);
}

// <text x=".." y="..">TEXT</text>, the class given where not the default.
void Text(LineBlock& out, std::int32_t x, std::int32_t y, const text_layout::Phrase& text,
          const char* css_class = nullptr) {
    out.text("<text x=\"").signed_decimal(x).text("\" y=\"").signed_decimal(y).character('"');
    if (css_class != nullptr) out.text(" class=\"").text(css_class).character('"');
    out.character('>');
    MarkupText(out, text.text, text.size);
    out.text("</text>\n");
}

void Rect(LineBlock& out, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
          const char* fill = nullptr) {
    out.text("<rect x=\"").signed_decimal(x).text("\" y=\"").signed_decimal(y);
    out.text("\" width=\"").signed_decimal(width).text("\" height=\"").signed_decimal(height);
    out.text("\" rx=\"3\"");
    if (fill != nullptr) out.text(" fill=\"").text(fill).character('"');
    out.text("/>\n");
}

// ---- what each box stands for ----

struct Builder {
    const Machine& machine;
    PictureRoom& room;
    bool dies;
    bool modules;

    const Placement& place(int i) const { return machine.Processor(i).place; }

    bool same_package(int i, int j) const { return place(i).package == place(j).package; }
    bool same_die(int i, int j) const { return same_package(i, j) && place(i).die == place(j).die; }
    bool same_module(int i, int j) const { return same_die(i, j) && place(i).module == place(j).module; }
    bool same_core(int i, int j) const { return same_package(i, j) && place(i).core == place(j).core; }

    template <class Same>
    std::int32_t count(int i, Same same) const {
        std::int32_t n = 0;
        for (int j = 0; j < machine.ProcessorCount(); ++j)
            n += machine.Processor(j).visited() && same(i, j) ? 1 : 0;
        return n;
    }

    int add(BoxKind kind, std::uint32_t key, int parent) {
        if (room.count >= PictureBoxCapacity) return -1;
        const int index = room.count++;
        PictureBox& box = room.boxes[index];
        box = EmptyBox;
        box.kind = kind;
        box.key = key;
        box.parent = parent;
        if (parent >= 0) {
            PictureBox& up = room.boxes[parent];
            if (up.last >= 0)
                room.boxes[up.last].next = index;
            else
                up.first = index;
            up.last = index;
            ++up.children;
        }
        return index;
    }

    // The child of parent that stands for kind and key, made where none does.
    int child(int parent, BoxKind kind, std::uint32_t key) {
        for (int c = room.boxes[parent].first; c >= 0; c = room.boxes[c].next)
            if (room.boxes[c].kind == kind && room.boxes[c].key == key) return c;
        return add(kind, key, parent);
    }
};

// A processor's place at one level: the box it hangs in there, how many
// processors share it, and its rank among places of equal count (the wider
// kind first; among caches the higher level, then data before
// instruction, as a reader expects L1d above L1i).
struct Level {
    BoxKind kind;
    std::uint32_t key;
    std::int32_t processors;
    std::int32_t rank;
};
constexpr int MostLevels = 4 + ProcessorCacheCapacity;

std::int32_t cache_rank(const CacheDescription& cache) {
    const std::int32_t level = cache.level > 8 ? 8 : cache.level;
    const std::int32_t type = cache.type == CacheType::Unified ? 0 : cache.type == CacheType::Data ? 1 : 2;
    return 3 + (8 - level) * 3 + type;
}
constexpr std::int32_t CoreRank = 100;

int levels_of(const Builder& b, int i, Level* levels) {
    int n = 0;
    const Placement& at = b.place(i);
    levels[n++] = {BoxKind::Package, at.package, b.count(i, [&](int x, int y) { return b.same_package(x, y); }), 0};
    if (b.dies && at.die != NoId)
        levels[n++] = {BoxKind::Die, at.die, b.count(i, [&](int x, int y) { return b.same_die(x, y); }), 1};
    if (b.modules && at.module != NoId)
        levels[n++] = {BoxKind::Module, at.module, b.count(i, [&](int x, int y) { return b.same_module(x, y); }), 2};
    const LogicalProcessor& p = b.machine.Processor(i);
    for (int c = 0; c < p.cache_count; ++c) {
        const CacheInstance& cache = b.machine.Cache(p.caches[c]);
        levels[n++] = {BoxKind::Cache, static_cast<std::uint32_t>(p.caches[c]), cache.processors,
                       cache_rank(cache.cache)};
    }
    levels[n++] = {BoxKind::Core, at.core, b.count(i, [&](int x, int y) { return b.same_core(x, y); }), CoreRank};
    // The widest first: few levels, an insertion sort.
    for (int a = 1; a < n; ++a)
        for (int k = a; k > 0; --k) {
            const Level& l = levels[k];
            const Level& before = levels[k - 1];
            if (l.processors < before.processors ||
                (l.processors == before.processors && l.rank >= before.rank))
                break;
            const Level moved = levels[k];
            levels[k] = levels[k - 1];
            levels[k - 1] = moved;
        }
    return n;
}

// How many distinct modules the visited processors report.
int module_count(const Machine& machine) {
    int modules = 0;
    for (int i = 0; i < machine.ProcessorCount(); ++i) {
        const LogicalProcessor& p = machine.Processor(i);
        if (!p.visited() || p.place.module == NoId) continue;
        bool seen = false;
        for (int j = 0; j < i && !seen; ++j) {
            const LogicalProcessor& q = machine.Processor(j);
            seen = q.visited() && q.place.package == p.place.package && q.place.die == p.place.die &&
                   q.place.module == p.place.module;
        }
        modules += seen ? 0 : 1;
    }
    return modules;
}

void Build(Builder& b) {
    b.room.count = 0;
    const int root = b.add(BoxKind::Machine, 0, -1);
    for (int i = 0; i < b.machine.ProcessorCount(); ++i) {
        if (!b.machine.Processor(i).visited()) continue;
        Level levels[MostLevels];
        const int n = levels_of(b, i, levels);
        int at = root;
        for (int k = 0; k < n && at >= 0; ++k) at = b.child(at, levels[k].kind, levels[k].key);
        if (at >= 0) b.add(BoxKind::Processor, static_cast<std::uint32_t>(i), at);
    }
}

// ---- labels ----

// "L2 1.25 MiB 10-way", shorter forms after it, from the longest.
text_layout::Phrase CacheLabel(const CacheDescription& cache, int form) {
    return label_of([&](LineBlock& text) {
        text.character('L').decimal(cache.level);
        if (cache.type == CacheType::Data) text.character('d');
        if (cache.type == CacheType::Instruction) text.character('i');
        if (form >= 2) return;
        text.character(' ');
        CacheSizeText(text, cache.size);
        if (form >= 1) return;
        if (cache.fully_associative)
            text.text(" full");
        else if (cache.ways != 0)
            text.character(' ').decimal(cache.ways).text("-way");
    });
}
constexpr int LabelForms = 3;


struct Painter {
    const Machine& machine;
    PictureRoom& room;
    int first_visited;

    const PictureBox& at(int b) const { return room.boxes[b]; }

    // The first processor beneath a box (its kind is the core's), -1 where none.
    int first_processor(int b) const {
        while (at(b).kind != BoxKind::Processor && at(b).first >= 0) b = at(b).first;
        return at(b).kind == BoxKind::Processor ? static_cast<int>(at(b).key) : -1;
    }
    const KindLook& look(int b) const {
        const int p = first_processor(b);
        return look_of(p >= 0 ? machine.Processor(p).place.core_type : CoreType::Unreported);
    }
    bool differs(int processor) const {
        return first_visited >= 0 &&
               !(machine.Processor(processor).usable_sets == machine.Processor(first_visited).usable_sets);
    }

    // A box's label: form 0 the longest, each next one shorter.
    text_layout::Phrase label(int b, int form) const {
        const PictureBox& box = at(b);
        if (box.kind == BoxKind::Cache) return CacheLabel(machine.Cache(static_cast<int>(box.key)).cache, form);
        return label_of([&](LineBlock& text) {
            switch (box.kind) {
            case BoxKind::Package: text.text(form == 0 ? "Package " : "P"); break;
            case BoxKind::Die: text.text(form == 0 ? "Die " : "D"); break;
            case BoxKind::Module: text.text(form == 0 ? "Module " : "M"); break;
            case BoxKind::Core: text.text(form == 0 ? look(b).label : look(b).short_label).character(' '); break;
            case BoxKind::Cache:
            case BoxKind::Machine:
            case BoxKind::Processor: return;
            }
            text.decimal(box.key);
        });
    }
    // The longest form of the label that fits a width; the shortest where none does.
    text_layout::Phrase fitting(int b, std::int32_t width) const {
        for (int form = 0; form < LabelForms - 1; ++form) {
            const text_layout::Phrase text = label(b, form);
            if (text_width(text.size, LabelFont) <= width) return text;
        }
        return label(b, LabelForms - 1);
    }
    std::int32_t least_label(int b) const { return text_width(label(b, LabelForms - 1).size, LabelFont); }

    // A box's children in rows from (ox, oy): about as many columns as make
    // the block nearest the aim's shape, a row no wider than that many
    // average children. Returns the block's width and height.
    void grid(int b, std::int32_t ox, std::int32_t oy, std::int32_t& width, std::int32_t& height) {
        std::int64_t sum_width = 0, sum_height = 0;
        std::int32_t widest = 0;
        const std::int64_t n = at(b).children;
        for (int c = at(b).first; c >= 0; c = at(c).next) {
            sum_width += at(c).width;
            sum_height += at(c).height;
            widest = at(c).width > widest ? at(c).width : widest;
        }
        width = height = 0;
        if (n == 0) return;
        std::int64_t columns = 1;
        // The nearest count to the aim's: (columns + 1/2) squared below it.
        while (columns < n &&
               (2 * columns + 1) * (2 * columns + 1) * sum_width * 10 < 4 * AspectTenths * n * sum_height)
            ++columns;
        // A core's threads side by side, as few as they are.
        if (at(b).kind == BoxKind::Core) columns = n;
        // Rows as even as the count allows: 4 children in 2 by 2, not 3 and 1.
        const std::int64_t rows = (n + columns - 1) / columns;
        columns = (n + rows - 1) / rows;
        const std::int64_t row = columns * sum_width / n + (columns - 1) * Gap;
        const std::int32_t limit = row > widest ? static_cast<std::int32_t>(row) : widest;
        std::int32_t x = 0, y = 0, row_height = 0;
        for (int c = at(b).first; c >= 0; c = at(c).next) {
            PictureBox& child = room.boxes[c];
            if (x > 0 && x + child.width > limit) {
                y += row_height + Gap;
                x = row_height = 0;
            }
            child.x = ox + x;
            child.y = oy + y;
            x += child.width;
            width = x > width ? x : width;
            x += Gap;
            row_height = child.height > row_height ? child.height : row_height;
        }
        height = y + row_height;
    }

    // Sizes from the bottom up: a child is made after its parent, so the
    // boxes taken backwards meet every child before its parent.
    void layout() {
        for (int b = room.count - 1; b >= 0; --b) {
            PictureBox& box = room.boxes[b];
            std::int32_t width = 0, height = 0;
            switch (box.kind) {
            case BoxKind::Processor:
                box.width = ProcessorWidth;
                box.height = ProcessorHeight;
                break;
            case BoxKind::Machine:
                grid(b, 0, 0, width, height);
                box.width = width;
                box.height = height;
                break;
            case BoxKind::Cache: {
                const std::int32_t top = BarHeight + 2;
                grid(b, 0, top, width, height);
                const std::int32_t least = least_label(b) + 6;
                box.width = width > least ? width : least;
                box.height = top + height;
                break;
            }
            case BoxKind::Package:
            case BoxKind::Die:
            case BoxKind::Module:
            case BoxKind::Core: {
                grid(b, Pad, Header, width, height);
                const std::int32_t least = least_label(b);
                box.width = 2 * Pad + (width > least ? width : least);
                box.height = Header + height + Pad;
                break;
            }
            }
        }
    }

    void processor(LineBlock& out, const PictureBox& box) const {
        const int i = static_cast<int>(box.key);
        const LogicalProcessor& p = machine.Processor(i);
        const KindLook& kind = look_of(p.place.core_type);
        const bool odd = differs(i);
        out.text("<g class=\"pu ").text(kind.key).text(odd ? " differs" : "").text("\" transform=\"translate(");
        out.signed_decimal(box.x).character(',').signed_decimal(box.y).text(")\">\n");
        Rect(out, 0, 0, box.width, box.height, kind.processor_fill);
        Text(out, 4, 13, label_of([&](LineBlock& text) {
                 if (p.number == NoId)
                     text.text("CPU ?");
                 else
                     text.text("CPU ").decimal(p.number);
                 if (odd) text.text(" *");
             }));
        const text_layout::Phrase apic = label_of([&](LineBlock& text) { text.text("APIC 0x").hex(p.place.apic_id); });
        const std::size_t skip = text_width(apic.size, LabelFont) <= box.width - 6 ? 0 : 5;  // "0x..." alone
        text_layout::Phrase shown;
        text_layout::Phrase::append(&shown, apic.text + skip, apic.size - skip);
        Text(out, 4, 26, shown);
        out.text("</g>\n");
    }

    static const char* class_of(BoxKind kind) {
        switch (kind) {
        case BoxKind::Package: return "package";
        case BoxKind::Die: return "die";
        case BoxKind::Module: return "module";
        case BoxKind::Cache: return "cache";
        case BoxKind::Core: return "core";
        case BoxKind::Machine:
        case BoxKind::Processor: break;
        }
        return "machine";
    }

    // A box and everything in it, from the top down.
    // NOLINTNEXTLINE(misc-no-recursion): as deep as the kinds of box nest
    void write(LineBlock& out, int b) const {
        const PictureBox& box = at(b);
        if (box.kind == BoxKind::Processor) {
            processor(out, box);
            return;
        }
        out.text("<g class=\"").text(class_of(box.kind));
        if (box.kind == BoxKind::Core) out.character(' ').text(look(b).key);
        out.text("\" transform=\"translate(").signed_decimal(box.x).character(',').signed_decimal(box.y);
        out.text(")\">\n");
        if (box.kind == BoxKind::Cache) {
            Rect(out, 0, 0, box.width, BarHeight);
            Text(out, 3, 12, fitting(b, box.width - 6));
        } else if (box.kind != BoxKind::Machine) {
            Rect(out, 0, 0, box.width, box.height, box.kind == BoxKind::Core ? look(b).core_fill : nullptr);
            Text(out, Pad, 12, fitting(b, box.width - 2 * Pad));
        }
        for (int c = box.first; c >= 0; c = at(c).next) write(out, c);
        out.text("</g>\n");
    }
};

void Count(LineBlock& out, std::int32_t n, const char* one, const char* many) {
    out.signed_decimal(n).character(' ').text(n == 1 ? one : many);
}

// The legend's rows: each core kind present with its counts, the caches'
// labels, the processors whose sets differ, those not visited.
struct LegendLine {
    const char* fill;
    bool dashed;
    text_layout::Phrase text;
};
constexpr int MostLegendRows = CoreTypeCount + 4;

int legend_rows(const Painter& painter, LegendLine* rows) {
    const Machine& machine = painter.machine;
    const MachineTotals& totals = machine.Totals();
    int n = 0;
    const bool reported = totals.threads != totals.threads_of[static_cast<int>(CoreType::Unreported)];
    for (CoreType type : {CoreType::Performance, CoreType::Efficiency, CoreType::LowPowerEfficiency,
                          CoreType::Unreported}) {
        const auto index = static_cast<int>(type);
        if (totals.threads_of[index] == 0 || (!reported && type != CoreType::Unreported)) continue;
        rows[n++] = {look_of(type).processor_fill, false, label_of([&](LineBlock& text) {
                         text.text(reported ? core_type_text(type) : "core kind not reported").text(": ");
                         Count(text, totals.cores_of[index], "core", "cores");
                         text.text(", ");
                         Count(text, totals.threads_of[index], "thread", "threads");
                         text.text(" (CPU number, APIC ID)");
                     })};
    }
    rows[n++] = {"#f3e7bf", false, label_of([](LineBlock& text) {
                     text.text("cache: level (d data, i instruction), size, ways; over the processors sharing it");
                 })};
    std::int32_t odd = 0;
    for (int i = 0; i < machine.ProcessorCount(); ++i) odd += machine.Processor(i).visited() && painter.differs(i) ? 1 : 0;
    if (odd > 0)
        rows[n++] = {"#ffffff", true, label_of([&](LineBlock& text) {
                         text.text("* usable instruction sets differ from CPU ");
                         text.decimal(machine.Processor(painter.first_visited).number).text("'s: ");
                         Count(text, odd, "processor", "processors");
                     })};
    if (machine.SystemCount() > machine.VisitedCount())
        rows[n++] = {nullptr, false, label_of([&](LineBlock& text) {
                         text.text("not drawn: ");
                         text.signed_decimal(machine.SystemCount() - machine.VisitedCount());
                         text.text(" of the system's ").signed_decimal(machine.SystemCount());
                         text.text(" processors, not visited");
                     })};
    return n;
}

}  // namespace

void WriteTopologySvg(LineBlock& out, const Machine& machine, const char* title, PictureRoom& room) {
    int first_visited = -1;
    for (int i = 0; i < machine.ProcessorCount() && first_visited < 0; ++i)
        if (machine.Processor(i).visited()) first_visited = i;
    const MachineTotals& totals = machine.Totals();
    Builder builder{machine, room, totals.dies > totals.packages, false};
    const int modules = module_count(machine);
    builder.modules = modules > (totals.dies > totals.packages ? totals.dies : totals.packages) &&
                      modules < totals.cores;
    Build(builder);
    Painter painter{machine, room, first_visited};
    painter.layout();

    text_layout::Phrase heading;
    text_layout::Phrase::append(&heading, title, std::strlen(title));
    const text_layout::Phrase counts = label_of([&](LineBlock& text) {
        Count(text, totals.packages, "package", "packages");
        if (totals.dies > 0) {
            text.text(", ");
            Count(text, totals.dies, "die", "dies");
        }
        text.text(", ");
        Count(text, totals.cores, "core", "cores");
        text.text(", ");
        Count(text, totals.threads, "thread", "threads");
    });
    LegendLine rows[MostLegendRows];
    const int row_count = legend_rows(painter, rows);

    // Bold capitals run wider than the estimate's 0.6 em: a font a step up.
    std::int32_t width = text_width(heading.size, TitleFont + 2);
    const auto wider = [&width](std::int32_t w) { width = w > width ? w : width; };
    wider(room.count > 0 ? room.boxes[0].width : 0);
    wider(text_width(counts.size, LegendFont));
    for (int r = 0; r < row_count; ++r) wider(22 + text_width(rows[r].text.size, LegendFont));
    const std::int32_t top = Margin + 2 * LegendRow + 4;
    const std::int32_t drawing = room.count > 0 ? room.boxes[0].height : 0;
    const std::int32_t legend = top + drawing + 12;
    const std::int32_t total_width = width + 2 * Margin;
    const std::int32_t total_height = legend + row_count * LegendRow + Margin;

    out.text("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    out.text("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"").signed_decimal(total_width);
    out.text("\" height=\"").signed_decimal(total_height).text("\" viewBox=\"0 0 ").signed_decimal(total_width);
    out.character(' ').signed_decimal(total_height).text("\">\n<title>");
    MarkupText(out, heading.text, heading.size);
    out.text("</title>\n<style>").text(Style).text("</style>\n");
    out.text("<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n");
    Text(out, Margin, Margin + TitleFont, heading, "title");
    Text(out, Margin, Margin + LegendRow + LegendFont + 2, counts, "legend");
    out.text("<g transform=\"translate(").signed_decimal(Margin).character(',').signed_decimal(top).text(")\">\n");
    if (room.count > 0) painter.write(out, 0);
    out.text("</g>\n<g class=\"legend\" transform=\"translate(").signed_decimal(Margin).character(',');
    out.signed_decimal(legend).text(")\">\n");
    for (int r = 0; r < row_count; ++r) {
        const std::int32_t y = r * LegendRow;
        if (rows[r].fill != nullptr) {
            out.text("<rect x=\"0\" y=\"").signed_decimal(y + 2).text("\" width=\"16\" height=\"12\" fill=\"");
            out.text(rows[r].fill).text(rows[r].dashed ? "\" stroke=\"" : "\" stroke=\"#505050");
            if (rows[r].dashed) out.text(DiffersStroke).text("\" stroke-width=\"2.5\" stroke-dasharray=\"4 2");
            out.text("\"/>\n");
        }
        Text(out, 22, y + 12, rows[r].text, "legend");
    }
    out.text("</g>\n</svg>\n");
}

}  // namespace quorix
