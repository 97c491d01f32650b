// quorix --decode as text: a heading line per leaf and sub-leaf (the leaf,
// the sub-leaf, the table's title, the four registers), then a line per
// field: its name, its bits, its value as the table says it reads, and what
// it means; a set bit outside every field, as reserved.
#include <cstring>

#include "cache_descriptor_text.h"
#include "decode_writers.h"
#include "field_value.h"
#include "leaf2_descriptors.h"
#include "leaf_tables.h"

namespace quorix {

namespace {

// Widths of the first three columns of a field's line, blanks included. "EBX[31:24]" takes 10 of
// the 12 for the bits, which leaves two blanks. The meaning comes last and needs no width.
constexpr int NameColumn = 34;
constexpr int BitsColumn = 12;
constexpr int ValueColumn = 24;

// Blanks after `written` characters up to the column (one at least).
void pad(LineBlock& out, int written, int column) {
    // Text that fills or overruns its column still gets one blank: 40 characters in a column of 34
    // start the loop at 33, for one turn. 30 characters get four.
    for (int i = written < column ? written : column - 1; i < column; ++i) out.character(' ');
}

int length(const char* s) { return static_cast<int>(std::strlen(s)); }

// "EBX[31:24]" or "ECX[5]".
int write_bits(LineBlock& out, const decode::Field& f) {
    // Room for the longest form, a register name and two bit numbers of two digits each, as in
    // "EBX[31:24]". No terminator is stored, as the bytes go out by count.
    char text[16];
    int n = 0;
    for (const char* p = decode::register_name(f.reg); *p != '\0'; ++p) text[n++] = *p;
    text[n++] = '[';
    auto number = [&](unsigned v) {
        // Two digits are enough, since a bit number in a register is at most 31.
        if (v >= 10) text[n++] = static_cast<char>('0' + v / 10);
        text[n++] = static_cast<char>('0' + v % 10);
    };
    number(f.high);
    if (f.high != f.low) {
        text[n++] = ':';
        number(f.low);
    }
    text[n++] = ']';
    out.bytes(text, static_cast<std::size_t>(n));
    return n;
}

// Into text, the digits of v in base 10 or 16 (at least `least`).
int digits_of(char* text, std::uint64_t v, unsigned base, int least) {
    // A 64-bit value has at most 20 decimal digits or 16 hexadecimal ones, so 24 is enough while
    // `least` stays within it.
    char reversed[24];
    int d = 0;
    // The digits come out lowest first. The body runs before the test, so zero still gives one
    // digit, and `least` adds leading zeros: 5 in base 16 with a least of 2 is stored as '5', '0'
    // and turned round to "05".
    do {
        const auto digit = static_cast<unsigned>(v % base);
        reversed[d++] = static_cast<char>(digit < 10 ? '0' + digit : 'A' + (digit - 10));
        v /= base;
    } while (v != 0 || d < least);
    int n = 0;
    while (d > 0) text[n++] = reversed[--d];
    return n;
}

// The value as the field's Show says; returns the characters written.
int write_value(LineBlock& out, const decode::Field& f, const RegSet& regs) {
    char text[80];
    int n = 0;
    const std::uint32_t raw = decode::raw_value(f, regs);
    switch (f.show) {
    case decode::Show::Flag:
        // The count must match the word written on the next line, because the caller pads the
        // column by it.
        n = raw != 0 ? 4 : 5;
        out.text(raw != 0 ? "true" : "false");
        return n;
    case decode::Show::Number:
    case decode::Show::PlusOne:
        n = digits_of(text, decode::shown_value(f, regs), 10, 1);
        break;
    case decode::Show::Hex:
        text[n++] = '0';
        text[n++] = 'x';
        n += digits_of(text + n, raw, 16, (f.high - f.low + 4) / 4);
        break;
    case decode::Show::Text:
        text[n++] = '"';
        for (int b = 0; b < 4; ++b) {
            // A byte that is not printable ASCII shows as a dot, so the value is six characters
            // with its quotes whatever the register holds, and no control character reaches the
            // output.
            const char c = static_cast<char>(regs[f.reg] >> (8 * b) & 0xFFu);
            text[n++] = c >= ' ' && c <= '~' ? c : '.';
        }
        text[n++] = '"';
        break;
    case decode::Show::Named: {
        n = digits_of(text, raw, 10, 1);
        const char* name = decode::value_name(f, regs);
        if (name != nullptr) {
            // The name goes straight to out and not through text, so its length is not bound by
            // the buffer. The 3 added below is for " (" and ")": raw 2 with a name of five letters
            // writes 1 + 3 + 5 = 9 characters.
            out.bytes(text, static_cast<std::size_t>(n)).text(" (").text(name).character(')');
            return n + 3 + length(name);
        }
        // A value without a name falls through to the common write below and shows its number
        // alone.
        break;
    }
    }
    out.bytes(text, static_cast<std::size_t>(n));
    return n;
}

// Registers are written at a fixed eight digits, so headings can be compared by eye from one leaf
// to the next.
void write_heading(LineBlock& out, const InfoRecord& r, const decode::LeafTable* table) {
    out.prefixed_hex(r.leaf, 8).text(" sub-leaf ").decimal(r.subleaf).text(": ");
    out.text(table != nullptr ? table->title : "no table");
    for (int reg = 0; reg < 4; ++reg) {
        out.text(reg == 0 ? "  eax=" : reg == 1 ? " ebx=" : reg == 2 ? " ecx=" : " edx=");
        out.prefixed_hex(r.regs[reg], 8);
    }
    out.character('\n');
}

// Leaf 2's descriptor bytes, each with its meaning.
void write_descriptors(LineBlock& out, const RegSet& regs) {
    for (const std::uint8_t byte : leaf2_descriptors(regs)) {
        out.text("  descriptor ").prefixed_hex(byte, 2);
        const char* meaning = CacheDescriptorText[byte];
        out.text(": ").text(meaning[0] != '\0' ? meaning : "(no meaning known)").character('\n');
    }
}

void write_leaf(LineBlock& out, const InfoRecord& r, const DecodeSpeakers& speakers) {
    const decode::LeafTable* table = decode::table_for(r.leaf, r.subleaf, speakers.vendor, speakers.hypervisor);
    write_heading(out, r, table);
    // Without a table the heading, with its raw registers, is all that is written. This return
    // also comes before leaf 2's descriptors.
    if (table == nullptr) return;
    for (int i = 0; i < table->field_count; ++i) {
        const decode::Field& f = table->fields[i];
        out.text("  ").text(f.name);
        pad(out, length(f.name), NameColumn);
        // The argument is evaluated before pad runs, so the bits are written first and their count
        // then sets the blanks after them. The value's line below works the same way.
        pad(out, write_bits(out, f), BitsColumn);
        pad(out, write_value(out, f, r.regs), ValueColumn);
        out.text(f.meaning).character('\n');
    }
    for (int reg = 0; reg < 4; ++reg) {
        const std::uint32_t reserved = decode::reserved_set(*table, r.regs, static_cast<Register>(reg));
        for (int bit = 0; bit < 32; ++bit)
            if ((reserved >> bit & 1u) != 0)
                out.text("  ").text(decode::register_name(static_cast<Register>(reg))).text(": reserved bit ")
                    .decimal(static_cast<std::uint32_t>(bit)).text(" set\n");
    }
    if (r.leaf == 0x2) write_descriptors(out, r.regs);
}

}  // namespace

// The first processor is written in full, the others only by what differs from it, and only if the
// request asks for all.
void WriteDecodeText(LineBlock& out, const DecodeRequest& request) {
    // Must come before the reference to processors[0], which an empty request does not have.
    if (request.count == 0) return;
    const DecodedProcessor& first = request.processors[0];
    const DecodeSpeakers speakers = SpeakersOf(first);
    if (request.all) out.text("Processor ").decimal(first.number).text(":\n");
    for (int i = 0; i < first.count; ++i) write_leaf(out, first.records[i], speakers);
    if (!request.all || request.count < 2) return;
    // Asked before the loop, so that when nothing differs one sentence stands in place of the
    // per-processor parts.
    if (!AnyDifference(request)) {
        out.text("\nThe same leaves on every processor, but for their APIC IDs.\n");
        return;
    }
    for (int p = 1; p < request.count; ++p) {
        const DecodedProcessor& other = request.processors[p];
        // Set once a differing leaf is found, so a processor that matches the first gets no
        // heading at all.
        bool heading = false;
        for (int i = 0; i < other.count; ++i) {
            if (!DiffersFromFirst(other.records[i], first)) continue;
            if (!heading) {
                out.text("\nProcessor ").decimal(other.number).text(": the leaves that differ from processor ")
                    .decimal(first.number).text("'s\n");
                heading = true;
            }
            // Decoded with the other processor's own vendor and hypervisor, not the first's.
            write_leaf(out, other.records[i], SpeakersOf(other));
        }
    }
}

}  // namespace quorix
