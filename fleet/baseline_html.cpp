// The baseline as a page to scan for the odd row out: the fleet's answers,
// the split as bars, then one row for each distinct pattern of the hosts'
// answers, grouped by x86-64 level and best -march, the sets that differ
// as columns (a letter in each cell and a colour), and each row's
// difference from the baseline further down. One file: inline CSS, no
// script, nothing fetched; <details> expands a row's hosts and folds a
// group.
#include <cstring>

#include "baseline.h"
#include "host_rows.h"
#include "markup_text.h"

namespace quorix::fleet {

namespace {

// How each cell reads: its class (and so its colour), its letter, and the
// legend's words.
struct CellLook {
    // Repeats the entry's own index so that cell_looks_in_order() can compare the two; look_of()
    // never reads it.
    Cell cell;
    const char* css_class;
    const char* letter;
    const char* meaning;
    const char* here;  // the difference section's heading for the cells of this kind
};
// The order matters twice: look_of() uses a Cell's number as the index here, and the legend and
// the lists of difference() follow this order from top to bottom.
constexpr CellLook CellLooks[] = {
    {Cell::Usable, "u", "U", "usable", "usable here, beyond the baseline"},
    {Cell::Withheld, "w", "W", "the hardware has it, the operating system withholds it", "withheld here by the operating system"},
    {Cell::Absent, "a", "-", "absent", "absent here"},
    {Cell::Unknown, "q", "?", "the recording cannot tell", "unknown here"},
};
// Runs at compile time. The loop finds an entry out of its place, and the last line finds a table
// of the wrong length. With an entry too few the loop would read past the end, which a constant
// expression may not do, so that fails to build too.
constexpr bool cell_looks_in_order() {
    for (int i = 0; i < CellKinds; ++i)
        if (static_cast<int>(CellLooks[i].cell) != i) return false;
    return sizeof CellLooks / sizeof CellLooks[0] == CellKinds;
}
static_assert(cell_looks_in_order(), "one look a cell kind, indexed by the kind");
// A plain index without a range check; the assertion above makes it right for each of the
// CellKinds kinds, so cell must be one of them.
const CellLook& look_of(Cell cell) { return CellLooks[static_cast<int>(cell)]; }

// The grid's column widths, in pixels, with their padding and border.
constexpr int HostWidth = 309;
// Counts twice in a table's width, for the x86-64 column and the -march column, which share one
// style rule: 110 pixels and 1 of border.
constexpr int LevelWidth = 111;
// 20 pixels of content and 1 of collapsed border, as HostWidth is 300 and 8 of padding and 1 of
// border.
constexpr int CellWidth = 21;

// The widths of .host, .level, .march and the cells are the ones behind HostWidth, LevelWidth and
// CellWidth, so a change here needs the same change there. The classes u, w, a and q are those
// that CellLooks gives the cells.
constexpr const char* Style =
    "body{font-family:sans-serif;font-size:14px;margin:16px;color:#111;background:#fff}"
    "h1{font-size:20px}h2{font-size:17px;margin-top:24px}h3{font-size:15px}"
    "table{border-collapse:collapse}"
    ".grid{table-layout:fixed;margin:4px 0}"
    ".grid th,.grid td{border:1px solid #b8b8b8;width:20px;height:20px;padding:0;text-align:center;"
    "font-family:monospace;font-size:12px}"
    ".grid th.set{height:96px;vertical-align:bottom;font-family:sans-serif;font-weight:normal}"
    ".grid th.set span{writing-mode:vertical-rl;transform:rotate(180deg);white-space:nowrap}"
    ".grid .host{width:300px;text-align:left;padding:2px 4px;font-family:sans-serif;font-size:13px;overflow-wrap:anywhere}"
    ".grid .level,.grid .march{width:110px;font-family:sans-serif;font-size:12px}"
    ".grid tr.base td{border-bottom:3px solid #404040;font-weight:bold}"
    ".u{background:#bfe5bf}.w{background:#f5d48c}.a{background:#ececec;color:#666}.q{background:#dac9ef}"
    ".legend span{display:inline-block;min-width:18px;text-align:center;border:1px solid #b8b8b8;"
    "font-family:monospace;margin:0 4px 0 12px}"
    ".bars{margin-bottom:10px}.bars caption{text-align:left;font-weight:bold;padding:4px 0}"
    ".bars td{padding:2px 6px}.bars .track{width:320px}.bars .bar{background:#4f86d6;height:14px}"
    "details.group>summary{font-weight:bold;cursor:pointer;margin-top:10px}"
    "section{border-top:1px solid #ccc;margin-top:8px}";

// For the names of hosts, which come from the input; the names of sets, levels and -march rows
// come from the program's own tables and are written with out.text as they stand.
void Text(LineBlock& out, const char* text) { MarkupText(out, text); }

// The singular is for exactly 1, so zero reads "0 hosts".
void Count(LineBlock& out, std::uint32_t n, const char* one, const char* many) {
    out.decimal(n).character(' ').text(n == 1 ? one : many);
}

// UnknownLevel is one past the last real level and has no entry in X8664LevelName, so it has to be
// tested before the index.
const char* level_name(int level) { return level == UnknownLevel ? "unknown" : X8664LevelName[level]; }

// A negative version stands for unknown and 0 for no AVX10; 2 is written as "10.2".
void avx10_text(LineBlock& out, int version) {
    if (version < 0)
        out.text("unknown");
    else if (version == 0)
        out.character('-');
    else
        out.text("10.").signed_decimal(version);
}

// The baseline's own row: each set's verdict over every host.
HostRow baseline_row(const Fleet& fleet, const Compiler& compiler) {
    // The host names stay empty, as table() writes a label of its own for this row.
    HostRow base{};
    for (int i = 0; i < IsaSetCount; ++i) base.cells[i] = cell_of(fleet.names[i]);
    // An answer has a flag for unknown beside its value, while a row has one small number for
    // both. The level uses UnknownLevel for it; AVX10 uses -1, since its 0 already means none.
    const LevelAnswer level = fleet_level(fleet);
    const LevelAnswer avx10 = fleet_avx10(fleet);
    base.level = static_cast<std::int8_t>(level.unknown ? UnknownLevel : level.value);
    base.avx10 = static_cast<std::int8_t>(avx10.unknown ? -1 : avx10.value);
    base.march = static_cast<std::int16_t>(march_slot(fleet_march(fleet, compiler)));
    base.hosts = fleet.hosts;
    base.processors = fleet.processors;
    return base;
}

// prepare() has to run once before table() or difference(), which read the columns, the order and
// the group sizes it fills in. A row keeps its index in rows throughout: order is a permutation of
// these indices, and the links between the two parts of the page are made from them. The fleet,
// rows and compiler are references and must outlive the page.
struct Page {
    const Fleet& fleet;
    const HostRows& rows;
    const Compiler& compiler;
    HostRow base;
    // The columns: the sets whose cell differs from the baseline's in a row.
    int columns[IsaSetCount];
    // prepare() counts up from this zero and does not reset it, so a second call would append the
    // columns again.
    int column_count = 0;
    // The rows in the page's order, each with its group's hosts.
    int order[RowCapacity];
    // Indexed by the row's index in rows, not by its place in order; each row of a group holds the
    // same sum.
    std::uint32_t group_hosts[RowCapacity];

    // The level and the -march together make a group; table() relies on before() keeping such rows
    // next to each other.
    bool same_group(int a, int b) const {
        return rows.rows[a].level == rows.rows[b].level && rows.rows[a].march == rows.rows[b].march;
    }
    // Highest level first; within one, the larger -march group; within a
    // group, the row of more hosts, then by first name.
    bool before(int a, int b) const {
        const HostRow& x = rows.rows[a];
        const HostRow& y = rows.rows[b];
        // UnknownLevel is the highest number, so comparing the numbers alone would put it first.
        // Here an unknown x never goes ahead, a known x goes ahead of an unknown y, and otherwise
        // 4 comes before 2.
        if (x.level != y.level) return x.level == UnknownLevel ? false : y.level == UnknownLevel || x.level > y.level;
        // Two groups of the same size are told apart by their slot. Without that their rows would
        // mix by the later keys, and table() would print one group in several pieces.
        if (x.march != y.march)
            return group_hosts[a] != group_hosts[b] ? group_hosts[a] > group_hosts[b] : x.march < y.march;
        if (x.hosts != y.hosts) return x.hosts > y.hosts;
        // A row without a name compares as the empty string. The strict comparison gives false for
        // equal rows, which ends the sort's inner loop.
        return std::strcmp(x.name_count > 0 ? x.names[0] : "", y.name_count > 0 ? y.names[0] : "") < 0;
    }

    void prepare() {
        // Sets are visited by rising index, so the columns keep the order of IsaSets; the inner
        // loop ends at the first row that differs.
        for (int i = 0; i < IsaSetCount; ++i) {
            bool differs = false;
            for (int r = 0; r < rows.count && !differs; ++r) differs = rows.rows[r].cells[i] != base.cells[i];
            if (differs) columns[column_count++] = i;
        }
        // The sums must be complete before the sort, because before() compares them. Two rows of 5
        // and 3 hosts in one group both get 8.
        for (int r = 0; r < rows.count; ++r) {
            group_hosts[r] = 0;
            for (int s = 0; s < rows.count; ++s)
                if (same_group(r, s)) group_hosts[r] += rows.rows[s].hosts;
            order[r] = r;
        }
        // An insertion sort in place: a row moves up while it belongs before its neighbour, and
        // equal rows keep the order they had in rows.
        for (int a = 1; a < rows.count; ++a)
            for (int b = a; b > 0 && before(order[b], order[b - 1]); --b) {
                const int t = order[b];
                order[b] = order[b - 1];
                order[b - 1] = t;
            }
    }

    // A table of the grid, its width the columns' (a fixed layout takes
    // the widths of the first row only where the table's own is given, and
    // so every group's columns line up).
    void open_table(LineBlock& out) const {
        out.text("<table class=\"grid\" style=\"width:");
        // With 10 set columns this gives 309 + 222 + 210 = 741 pixels.
        out.signed_decimal(HostWidth + 2 * LevelWidth + column_count * CellWidth).text("px\">\n");
        head_row(out);
    }

    // Written again for every group's table, so that the set names stay near the rows they head.
    void head_row(LineBlock& out) const {
        out.text("<tr><th class=\"host\">hosts</th><th class=\"level\">x86-64</th><th class=\"march\">-march</th>");
        for (int c = 0; c < column_count; ++c) out.text("<th class=\"set\"><span>").text(IsaSets[columns[c]].name).text("</span></th>");
        out.text("</tr>\n");
    }

    // Shared by the baseline's row and the hosts' rows, so both have the same columns in the same
    // order as head_row().
    void cells(LineBlock& out, const HostRow& row) const {
        out.text("<td class=\"level\">").text(level_name(row.level)).text("</td><td class=\"march\">");
        out.text(MarchSlotName(row.march)).text("</td>");
        for (int c = 0; c < column_count; ++c) {
            const CellLook& look = look_of(row.cells[columns[c]]);
            // The title gives the set and the meaning in words when the pointer rests on a cell,
            // as the cell has room for one letter.
            out.text("<td class=\"").text(look.css_class).text("\" title=\"").text(IsaSets[columns[c]].name);
            out.text(": ").text(look.meaning).text("\">").text(look.letter).text("</td>");
        }
    }

    // The first names of a row's hosts, "and 34 more" after them.
    static void names(LineBlock& out, const HostRow& row, const char* separator) {
        for (int k = 0; k < row.name_count; ++k) {
            if (k > 0) out.text(separator);
            Text(out, row.names[k]);
        }
        // The row counts all its hosts but keeps the names of the first few: 40 hosts with 6 names
        // end in "and 34 more".
        if (row.hosts > static_cast<std::uint32_t>(row.name_count))
            out.text(separator).text("and ").decimal(row.hosts - static_cast<std::uint32_t>(row.name_count)).text(" more");
    }

    void row(LineBlock& out, int r) const {
        const HostRow& host = rows.rows[r];
        // The id is the target of the link back from difference(), and the link below leads to
        // that section's id; both use r, which sorting does not change.
        out.text("<tr id=\"row").signed_decimal(r).text("\"><td class=\"host\">");
        // A single host shows its name at once; a row of several is folded under its count.
        if (host.hosts == 1) {
            names(out, host, "");
        } else {
            out.text("<details><summary>");
            Count(out, host.hosts, "host", "hosts");
            out.text(" alike</summary>");
            names(out, host, "<br>");
            out.text("</details>");
        }
        out.text(" <a href=\"#diff").signed_decimal(r).text("\">vs baseline</a></td>");
        cells(out, host);
        out.text("</tr>\n");
    }

    void table(LineBlock& out) const {
        out.text("<p class=\"legend\">");
        for (const CellLook& look : CellLooks)
            out.text("<span class=\"").text(look.css_class).text("\">").text(look.letter).text("</span>").text(look.meaning);
        out.text("</p>\n<p>Columns: the sets whose answer differs between the baseline and some host (");
        out.signed_decimal(column_count).text(" of ").signed_decimal(IsaSetCount).text("). Usable on every host: ");
        // Doubles as the sign that nothing has been written yet: it stays empty until the first
        // set, and the test after the loop then writes a dash in place of an empty list.
        const char* separator = "";
        for (int i = 0; i < IsaSetCount; ++i)
            if (base.cells[i] == Cell::Usable) {
                out.text(separator).text(IsaSets[i].name);
                separator = " ";
            }
        if (*separator == '\0') out.character('-');
        out.text(".</p>\n");
        // The baseline has a table to itself above the groups, and lines up with theirs because
        // open_table() gives each the same width.
        open_table(out);
        out.text("<tr class=\"base\"><td class=\"host\">baseline: ");
        Count(out, base.hosts, "host", "hosts");
        out.text("</td>");
        cells(out, base);
        out.text("</tr>\n</table>\n");
        // Takes one run of rows of the same group at a time, end being one past its last. The row
        // at k always matches itself, so end moves at least one on and the loop finishes.
        for (int k = 0; k < rows.count;) {
            const int first = order[k];
            int end = k;
            while (end < rows.count && same_group(order[end], first)) ++end;
            out.text("<details class=\"group\" open><summary>").text(level_name(rows.rows[first].level));
            out.text(", -march=").text(MarchSlotName(rows.rows[first].march)).text(": ");
            Count(out, group_hosts[first], "host", "hosts");
            out.text(", ");
            Count(out, static_cast<std::uint32_t>(end - k), "distinct row", "distinct rows");
            out.text("</summary>\n");
            open_table(out);
            for (int j = k; j < end; ++j) row(out, order[j]);
            out.text("</table>\n</details>\n");
            k = end;
        }
        // These hosts are counted in the baseline but have no row. As prepare() looks at rows
        // alone, a set in which no kept row differs gets no column on their account.
        if (rows.other_hosts > 0) {
            out.text("<p>");
            Count(out, rows.other_hosts, "host", "hosts");
            out.text(" (");
            Count(out, rows.other_processors, "processor", "processors");
            out.text(") beyond the ").signed_decimal(RowCapacity);
            out.text(" distinct rows kept: in the baseline and the split, not in a row.</p>\n");
        }
    }

    void difference(LineBlock& out, int r) const {
        const HostRow& host = rows.rows[r];
        out.text("<section id=\"diff").signed_decimal(r).text("\"><h3>");
        names(out, host, ", ");
        out.text("</h3>\n<ul>\n");
        bool any = false;
        // Compares the two as the words the page would show, and writes nothing where they are
        // equal.
        const auto against = [&](const char* what, const char* here, const char* there) {
            if (std::strcmp(here, there) == 0) return;
            out.text("<li>").text(what).text(": ").text(here).text(" (the baseline ").text(there).text(")</li>\n");
            any = true;
        };
        against("x86-64 level", level_name(host.level), level_name(base.level));
        against("-march", MarchSlotName(host.march), MarchSlotName(base.march));
        // Not done by against(), since avx10_text() writes its words out and returns no string to
        // compare.
        if (host.avx10 != base.avx10) {
            out.text("<li>AVX10: ");
            avx10_text(out, host.avx10);
            out.text(" (the baseline ");
            avx10_text(out, base.avx10);
            out.text(")</li>\n");
            any = true;
        }
        // One list item for each kind of cell, holding the sets that have this kind here and
        // another in the baseline. A set absent from the baseline but usable on the host comes
        // under "usable here, beyond the baseline".
        for (const CellLook& look : CellLooks) {
            const char* separator = "";
            for (int i = 0; i < IsaSetCount; ++i) {
                if (host.cells[i] != look.cell || base.cells[i] == look.cell) continue;
                // The item is opened at its first set, so a kind without any leaves no empty item;
                // the separator, no longer empty, then tells that it must be closed.
                if (*separator == '\0') out.text("<li>").text(look.here).text(": ");
                out.text(separator).text(IsaSets[i].name);
                separator = " ";
            }
            if (*separator != '\0') {
                out.text("</li>\n");
                any = true;
            }
        }
        if (!any) out.text("<li>the same answers as the baseline</li>\n");
        out.text("</ul>\n<p><a href=\"#row").signed_decimal(r).text("\">back to the row</a></p></section>\n");
    }
};

// One split as bars: a label, a bar as long as its share of the largest
// group, and the count.
struct Bar {
    const char* label;
    std::uint32_t hosts;
};
void Bars(LineBlock& out, const char* caption, const Bar* bars, int count) {
    // Starts at 1, not 0, so that the division below is defined when there are no bars.
    std::uint32_t most = 1;
    for (int b = 0; b < count; ++b) most = bars[b].hosts > most ? bars[b].hosts : most;
    out.text("<table class=\"bars\"><caption>").text(caption).text("</caption>\n");
    for (int b = 0; b < count; ++b) {
        // Widened before the multiplication, as 50,000,000 hosts times 100 does not fit in 32
        // bits. With a largest group of 120, 30 hosts give 25 percent.
        const std::uint64_t percent = std::uint64_t{bars[b].hosts} * 100 / most;
        out.text("<tr><td>").text(bars[b].label).text("</td><td class=\"track\"><div class=\"bar\" style=\"width:");
        // A group of 1 beside one of 500 rounds down to 0 percent and is raised to 1, so that its
        // bar can still be seen.
        out.decimal64(percent < 1 ? 1 : percent).text("%\"></div></td><td>").decimal(bars[b].hosts).text("</td></tr>\n");
    }
    out.text("</table>\n");
}

void SplitBars(LineBlock& out, const Fleet& fleet, const Compiler& compiler) {
    // One array serves both splits in turn, so it has the size of the larger: a bar for each
    // -march slot, or one for each level and the unknown.
    Bar bars[MarchSlots > UnknownLevel + 1 ? MarchSlots : UnknownLevel + 1];
    int count = 0;
    // Counting down puts the unknown hosts first, then the highest level to the lowest; levels
    // without hosts get no bar.
    for (int level = UnknownLevel; level >= 0; --level)
        if (fleet.split.level[level] != 0) bars[count++] = {level_name(level), fleet.split.level[level]};
    out.text("<h2>The split</h2>\n");
    Bars(out, "hosts by their own x86-64 level", bars, count);
    const int key = compiler_key_of(compiler);
    // A negative key means that the split has no counts for this compiler, so the page shows the
    // levels alone.
    if (key < 0) return;
    count = 0;
    for (int s = 0; s < MarchSlots; ++s)
        if (fleet.split.march[key][s] != 0) bars[count++] = {MarchSlotName(s), fleet.split.march[key][s]};
    // Most hosts first.
    for (int a = 1; a < count; ++a)
        for (int b = a; b > 0 && bars[b].hosts > bars[b - 1].hosts; --b) {
            const Bar t = bars[b];
            bars[b] = bars[b - 1];
            bars[b - 1] = t;
        }
    Bars(out, "hosts by their own best -march", bars, count);
}

}  // namespace

void WriteBaselineHtml(LineBlock& out, const Fleet& fleet, const HostRows& rows, const Compiler& compiler) {
    // About 10 KB: the page's order and columns.
    Page page{fleet, rows, compiler, baseline_row(fleet, compiler), {}, 0, {}, {}};
    // Must come before table() and difference(), which would otherwise find no columns and an
    // order of zeros.
    page.prepare();
    out.text("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>quorix baseline: ");
    Count(out, fleet.hosts, "host", "hosts");
    out.text("</title>\n<style>").text(Style).text("</style>\n</head>\n<body>\n<h1>The baseline of ");
    Count(out, fleet.hosts, "host", "hosts");
    out.text(" (");
    Count(out, fleet.processors, "processor", "processors");
    out.text(")</h1>\n<p>True on every processor of every host: x86-64 level <b>").text(level_name(page.base.level));
    out.text("</b>, AVX10 <b>");
    avx10_text(out, page.base.avx10);
    out.text("</b>, <b>-march=").text(MarchSlotName(page.base.march)).text("</b> (");
    CompilerName(out, compiler);
    // Whether the vendors are mixed is asked first, because the value stands for the whole fleet
    // only when they agree.
    out.text("); vendor ").text(fleet.vendor.mixed() ? "mixed" : vendor_name(fleet.vendor.value)).text(".</p>\n");
    SplitBars(out, fleet, compiler);
    out.text("<h2>The hosts</h2>\n");
    page.table(out);
    out.text("<h2>Each row against the baseline</h2>\n");
    // In the order of the table above, so that the sections follow the rows.
    for (int k = 0; k < rows.count; ++k) page.difference(out, page.order[k]);
    out.text("</body>\n</html>\n");
}

}  // namespace quorix::fleet
