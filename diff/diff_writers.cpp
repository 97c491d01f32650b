// The differences as text, an item a line under its section's label, and
// as one JSON object with a member for each section.
#include "diff_items.h"
#include "host_diff.h"
#include "json_emitter.h"
#include "text_layout.h"

namespace quorix::diff {

namespace {

// Several megabytes: static storage, as the program's recordings.
// Built on the first --diff alone, as the sides' storage (diff_inputs.cpp).
Differences& differences() {
    // Each call returns this same object, still holding the last comparison, so WriteDiff resets
    // its sides and counters before it collects anything.
    static Differences found;
    return found;
}

constexpr const char* SideName[2] = {"a", "b"};

void Count(LineBlock& out, std::uint32_t n, const char* one, const char* many) {
    out.decimal(n).character(' ').text(n == 1 ? one : many);
}

// "(20 processors)", "(a baseline of 4 hosts, 60 processors)".
void Holds(LineBlock& out, const Side& side) {
    // Both kinds of side read their counts from the fleet, as a single recording is answered as a
    // fleet of one; AnswerSide must have run first.
    out.character('(');
    if (side.baseline()) {
        out.text("a baseline of ");
        Count(out, side.fleet->hosts, "host", "hosts");
        out.text(", ");
    }
    Count(out, side.fleet->processors, "processor", "processors");
    out.character(')');
}

// Whether both sides answer a section: a baseline holds the sets and
// levels alone.
bool compared(const Differences& d, int section) {
    // One baseline is enough to rule out the other sections for both sides. WriteDiff collects
    // under the same condition, and the two must agree: a section that was skipped there but
    // passes here would read as having no differences.
    const bool recorded = !d.side[0]->baseline() && !d.side[1]->baseline();
    return recorded || section == static_cast<int>(Section::Sets) || section == static_cast<int>(Section::Levels);
}

// "b", "a and b": the sides that are baselines.
void Baselines(LineBlock& out, const Differences& d) {
    const bool a = d.side[0]->baseline(), b = d.side[1]->baseline();
    // Meant for callers that have found a section not compared, so at least one side is a
    // baseline; with neither, the last choice would still name b.
    out.text(a && b ? "a and b are baselines" : a ? "a is a baseline" : "b is a baseline");
}

void WriteText(LineBlock& out, const Differences& d) {
    if (!d.any()) {
        out.text("no difference between ").escaped(d.side[0]->name).text(" and ").escaped(d.side[1]->name);
        // Identity stands for all the sections that a baseline lacks: if it was not compared, the
        // claim of no difference is narrowed to the sets and levels.
        if (!compared(d, static_cast<int>(Section::Identity))) {
            out.text(" in the sets and levels (");
            Baselines(out, d);
            out.character(')');
        }
        out.character('\n');
        return;
    }
    for (int s = 0; s < 2; ++s) {
        text_layout::Label(out, SideName[s]);
        out.escaped(d.side[s]->name).character(' ');
        Holds(out, *d.side[s]);
        out.character('\n');
    }
    for (int section = 0; section < SectionCount; ++section) {
        if (!compared(d, section)) {
            text_layout::Label(out, SectionLabel[section]);
            out.text("not compared: ");
            Baselines(out, d);
            out.text(d.side[0]->baseline() && d.side[1]->baseline() ? ", which hold no " : ", which holds no ");
            out.text(SectionHeld[section]).character('\n');
            continue;
        }
        // Null until the section's first item is written. The label therefore appears only when
        // there is an item to follow it, and a compared section without differences prints
        // nothing; later items get the indent instead.
        const char* lead = nullptr;
        // The whole list is scanned once for each section, so the output follows the section
        // numbers whatever order the items were added in.
        for (int i = 0; i < d.count; ++i) {
            const Item& item = d.items[i];
            if (static_cast<int>(item.section) != section) continue;
            if (lead == nullptr)
                text_layout::Label(out, SectionLabel[section]);
            else
                out.text(lead);
            lead = text_layout::Indent;
            out.bytes(item.name.text, item.name.size);
            for (int s = 0; s < 2; ++s) {
                out.text(s == 0 ? ": " : "; ").text(SideName[s]).character(' ');
                out.bytes(item.value[s].text, item.value[s].size);
                if (!item.reason[s].empty()) out.text(": ").bytes(item.reason[s].text, item.reason[s].size);
            }
            out.character('\n');
        }
    }
    if (d.dropped > 0)
        out.text("and ").signed_decimal(d.dropped).text(" more differences than the ").decimal(ItemCapacity)
            .text(" shown\n");
}

void JsonText(JsonEmitter& json, const char* key, const ItemText& text) {
    // Only the pointer is passed, not the size, so the text must end in a null character.
    json.key(key).string(text.text);
}

void JsonItem(JsonEmitter& json, const Item& item) {
    json.begin_object(JsonLayout::Inline);
    JsonText(json, "item", item.name);
    // Items of these two sections carry both reason members, null where a side gives no reason, so
    // their shape stays the same for a reader.
    const bool reasons = item.section == Section::Sets || item.section == Section::Levels;
    for (int s = 0; s < 2; ++s) {
        JsonText(json, SideName[s], item.value[s]);
        if (reasons) {
            json.key(s == 0 ? "a_reason" : "b_reason");
            if (item.reason[s].empty())
                json.null();
            else
                json.string(item.reason[s].text);
        }
    }
    if (item.section == Section::Registers) {
        // Numbers, as quorix --json writes its records.
        json.key("leaf").number(item.leaf).key("subleaf").number(item.subleaf);
        // Four names of three letters, each with its terminator, lie 4 bytes apart: register 2
        // gives offset 8, "ecx". The mask keeps the offset inside the literal.
        json.key("register").string(&"eax\0ebx\0ecx\0edx"[4 * (item.reg & 3)]);
        json.key("bits").number(item.bits);
        for (int s = 0; s < 2; ++s) {
            const RegisterValues& v = item.values[s];
            json.key(s == 0 ? "a_values" : "b_values").begin_array(JsonLayout::Inline);
            // The count includes one entry for "no record" when some processors lack the record,
            // and that entry has no element in values. With a count of 3 and none at 2, two values
            // are listed; ShownValues caps the list, as the array holds no more.
            const int shown = v.count - (v.none > 0 ? 1 : 0) < ShownValues ? v.count - (v.none > 0 ? 1 : 0)
                                                                           : ShownValues;
            for (int k = 0; k < shown; ++k) {
                json.begin_object(JsonLayout::Inline).key("value").number(v.values[k].value);
                json.key("processors").number(v.values[k].processors).end_object();
            }
            json.end_array();
            json.key(s == 0 ? "a_without_record" : "b_without_record").number(v.none);
        }
    }
    json.end_object();
}

void WriteJsonObject(LineBlock& out, const Differences& d) {
    JsonEmitter json(out);
    json.begin_object();
    for (int s = 0; s < 2; ++s) json.key(SideName[s]).string(d.side[s]->name);
    json.key("same").boolean(!d.any());
    json.key("processors").begin_object(JsonLayout::Inline);
    for (int s = 0; s < 2; ++s) json.key(SideName[s]).number(d.side[s]->fleet->processors);
    json.end_object();
    json.key("baseline").begin_object(JsonLayout::Inline);
    for (int s = 0; s < 2; ++s) json.key(SideName[s]).boolean(d.side[s]->baseline());
    json.end_object();
    // A section that a baseline does not hold is null.
    for (int section = 0; section < SectionCount; ++section) {
        if (!compared(d, section)) {
            json.key(SectionKey[section]).null();
            continue;
        }
        // An empty array means that the section was compared and nothing differs, unlike the null
        // above.
        json.key(SectionKey[section]).begin_array();
        for (int i = 0; i < d.count; ++i)
            if (static_cast<int>(d.items[i].section) == section) JsonItem(json, d.items[i]);
        json.end_array();
    }
    // Differences counted but not kept as items; 0 when the arrays are complete.
    json.key("more").number(d.dropped);
    json.end_object();
    out.character('\n');
}

}  // namespace

bool WriteDiff(LineBlock& out, Side& a, Side& b, const Compiler& compiler, bool json) {
    // The answers come first because the set comparison and both writers read each side's fleet.
    AnswerSide(a);
    AnswerSide(b);
    Differences& found = differences();
    // The static object keeps these pointers after the return, so they are good only during this
    // call and are set anew by the next.
    found.side[0] = &a;
    found.side[1] = &b;
    found.count = 0;
    found.dropped = 0;
    const bool recorded = !a.baseline() && !b.baseline();
    // The order of collection matters when the items run out of room: what is added last is
    // dropped first, so the registers, which can differ in great number, come at the end.
    if (recorded) IdentityDifferences(found);
    SetDifferences(found, compiler);
    if (recorded) {
        MachineDifferences(found);
        RegisterDifferences(found);
    }
    if (json)
        WriteJsonObject(out, found);
    else
        WriteText(out, found);
    return found.any();
}

}  // namespace quorix::diff
