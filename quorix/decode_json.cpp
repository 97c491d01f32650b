// quorix --decode --json: {"processors": [{"processor": N, "leaves": [...]}]}
// with a member per leaf and sub-leaf: its registers, the table's title
// (null where no table decodes it), its fields and the reserved bits set.
// Layout and members: doc/quorix.md.
#include "cache_descriptor_text.h"
#include "decode_writers.h"
#include "field_value.h"
#include "json_emitter.h"
#include "leaf2_descriptors.h"
#include "leaf_tables.h"

namespace quorix {

namespace {

// The field's Show picks the JSON type: a boolean, a number or a string. Named gives the raw
// number here, and write_field adds the name beside it. PlusOne alone goes through shown_value, so
// its number is not the register's bits as they stand.
void write_value(JsonEmitter& json, const decode::Field& f, const RegSet& regs) {
    const std::uint32_t raw = decode::raw_value(f, regs);
    switch (f.show) {
    case decode::Show::Flag:
        json.boolean(raw != 0);
        return;
    case decode::Show::Number:
    case decode::Show::Named:
        json.number(raw);
        return;
    case decode::Show::PlusOne:
        json.number(decode::shown_value(f, regs));
        return;
    case decode::Show::Hex:
        // The digits the field's width needs, rounded up: bits 31:24 give (31 - 24 + 4) / 4 = 2, a
        // single bit gives 1. Leading zeros thus show the width.
        json.hex_string(raw, (f.high - f.low + 4) / 4);
        return;
    case decode::Show::Text: {
        // Four characters and a fifth byte that stays zero, so the string ends even when all four
        // bytes of the register are used. The lowest byte comes first: 0x756E6547 reads "Genu".
        char text[5] = {};
        for (int b = 0; b < 4; ++b) text[b] = static_cast<char>(regs[f.reg] >> (8 * b) & 0xFFu);
        // A NUL ends the text: the registers' padding.
        json.string(text);
        return;
    }
    }
}

void write_field(JsonEmitter& json, const decode::Field& f, const RegSet& regs) {
    json.begin_object(JsonLayout::Inline);
    json.key("name").string(f.name).key("register").string(decode::register_name(f.reg));
    json.key("low").number(std::uint32_t{f.low}).key("high").number(std::uint32_t{f.high});
    json.key("value");
    write_value(json, f, regs);
    // Present for Named fields only, and null where the table has no name for the value, so a
    // reader can tell an unnamed value from a field that takes no names.
    if (f.show == decode::Show::Named) json.key("value_name").string_or_null(decode::value_name(f, regs));
    json.key("meaning").string(f.meaning);
    json.end_object();
}

// A leaf without a table keeps the same members: its registers are written, the title is null, and
// "fields" and "reserved_set" are empty arrays. Each use of table below therefore needs its own
// null check.
void write_leaf(JsonEmitter& json, const InfoRecord& r, const DecodeSpeakers& speakers) {
    const decode::LeafTable* table = decode::table_for(r.leaf, r.subleaf, speakers.vendor, speakers.hypervisor);
    json.begin_object();
    json.key("leaf").hex_string(r.leaf, 8).key_on_line("subleaf").number(r.subleaf);
    json.key("title").string_or_null(table != nullptr ? table->title : nullptr);
    constexpr const char* names[] = {"eax", "ebx", "ecx", "edx"};
    for (int reg = 0; reg < 4; ++reg) {
        if (reg == 0)
            json.key(names[reg]);
        else
            json.key_on_line(names[reg]);
        json.hex_string(r.regs[reg], 8);
    }
    json.key("fields").begin_array();
    if (table != nullptr)
        for (int i = 0; i < table->field_count; ++i) write_field(json, table->fields[i], r.regs);
    json.end_array();
    json.key("reserved_set").begin_array(JsonLayout::Inline);
    if (table != nullptr)
        for (int reg = 0; reg < 4; ++reg) {
            // One object per bit rather than a mask: a result of 0x5 for EAX gives two entries,
            // bit 0 and bit 2.
            const std::uint32_t reserved = decode::reserved_set(*table, r.regs, static_cast<Register>(reg));
            for (int bit = 0; bit < 32; ++bit)
                if ((reserved >> bit & 1u) != 0) {
                    json.begin_object(JsonLayout::Inline);
                    json.key("register").string(decode::register_name(static_cast<Register>(reg)));
                    json.key("bit").number(static_cast<std::uint32_t>(bit)).end_object();
                }
        }
    json.end_array();
    // Outside the table checks, so leaf 2 gets its descriptors even where no table decodes it.
    // Other leaves have no such member.
    if (r.leaf == 0x2) {
        json.key("descriptors").begin_array();
        for (const std::uint8_t byte : leaf2_descriptors(r.regs)) {
            json.begin_object(JsonLayout::Inline).key("byte").hex_string(byte, 2);
            const char* meaning = CacheDescriptorText[byte];
            // An empty entry in the text table means no known meaning, and becomes null instead of
            // an empty string.
            json.key("meaning").string_or_null(meaning[0] != '\0' ? meaning : nullptr).end_object();
        }
        json.end_array();
    }
    json.end_object();
}

}  // namespace

void WriteDecodeJson(LineBlock& out, const DecodeRequest& request) {
    JsonEmitter json(out);
    json.begin_object();
    json.key("processors").begin_array();
    for (int p = 0; p < request.count; ++p) {
        const DecodedProcessor& proc = request.processors[p];
        // Taken from each processor's own records, since vendor and hypervisor decide which table
        // decodes a leaf.
        const DecodeSpeakers speakers = SpeakersOf(proc);
        // Only when all processors are asked for are the later ones cut down to what differs. The
        // first is written whole, as the reference the others are read against, and
        // "differences_only" tells the reader which kind of list follows.
        const bool differences = p > 0 && request.all;
        json.begin_object();
        json.key("processor").number(proc.number);
        json.key("differences_only").boolean(differences);
        json.key("leaves").begin_array();
        for (int i = 0; i < proc.count; ++i)
            if (!differences || DiffersFromFirst(proc.records[i], request.processors[0]))
                write_leaf(json, proc.records[i], speakers);
        json.end_array();
        json.end_object();
    }
    json.end_array();
    // Written only when all processors are asked for. It is true for a single processor, as there
    // is nothing to differ.
    if (request.all) json.key("same_on_every_processor").boolean(!AnyDifference(request));
    json.end_object();
    out.character('\n');
}

}  // namespace quorix
