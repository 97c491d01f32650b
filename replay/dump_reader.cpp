#include "dump_reader.h"

#include <cstring>

#include "json_document.h"
#include "json_keys.h"
#include "json_recording.h"
#include "quorix.h"

namespace quorix::replay {

namespace {

// A read position inside one line; nothing is read at or past end.
class Cursor {
public:
    Cursor(const char* begin, const char* end) : p_(begin), end_(end) {}

    bool at_end() const { return p_ == end_; }
    char peek() const { return p_ == end_ ? '\0' : *p_; }
    bool blank_next() const { return !at_end() && (*p_ == ' ' || *p_ == '\t'); }

    bool literal(const char* text) {
        const char* q = p_;
        for (; *text != '\0'; ++text, ++q) {
            if (q == end_ || *q != *text) return false;
        }
        p_ = q;
        return true;
    }

    // The text with its letters in either case.
    bool literal_nocase(const char* text) {
        const char* q = p_;
        for (; *text != '\0'; ++text, ++q) {
            if (q == end_ || lower(*q) != lower(*text)) return false;
        }
        p_ = q;
        return true;
    }

    bool contains_nocase(const char* text) const {
        for (const char* start = p_; start != end_; ++start) {
            Cursor probe(start, end_);
            if (probe.literal_nocase(text)) return true;
        }
        return false;
    }

    void advance() {
        if (p_ != end_) ++p_;
    }

    // Skips spaces and tabs; returns how many.
    int skip_blanks() {
        int n = 0;
        while (blank_next()) {
            ++p_;
            ++n;
        }
        return n;
    }

    // Between min_digits and max_digits (at most 8) hexadecimal digits of
    // either case.
    bool hex(std::uint32_t& value, int min_digits, int max_digits) {
        std::uint64_t wide = 0;
        if (!hex64(wide, min_digits, max_digits)) return false;
        value = static_cast<std::uint32_t>(wide);
        return true;
    }
    // The same, up to 16 digits.
    bool hex64(std::uint64_t& value, int min_digits, int max_digits) {
        std::uint64_t v = 0;
        int n = 0;
        while (n < max_digits && !at_end()) {
            const int digit = hex_digit(*p_);
            if (digit < 0) break;
            v = (v << 4) | static_cast<std::uint64_t>(digit);
            ++p_;
            ++n;
        }
        if (n < min_digits) return false;
        value = v;
        return true;
    }

    // An unsigned decimal number that fits 32 bits.
    bool decimal(std::uint32_t& value) {
        std::uint64_t v = 0;
        int n = 0;
        while (!at_end() && *p_ >= '0' && *p_ <= '9') {
            v = v * 10 + static_cast<std::uint64_t>(*p_ - '0');
            if (v > 0xFFFFFFFFu) return false;
            ++p_;
            ++n;
        }
        if (n == 0) return false;
        value = static_cast<std::uint32_t>(v);
        return true;
    }

    // One decimal digit.
    bool decimal_digit() {
        if (at_end() || *p_ < '0' || *p_ > '9') return false;
        ++p_;
        return true;
    }

    bool contains(const char* text) const {
        Cursor probe = *this;
        return probe.skip_past(text);
    }

    // Moves past the first occurrence of the text; false where there is none.
    bool skip_past(const char* text) {
        for (const char* start = p_; start != end_; ++start) {
            Cursor probe(start, end_);
            if (probe.literal(text)) {
                p_ = probe.p_;
                return true;
            }
        }
        return false;
    }

    static char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

    static int hex_digit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    }

private:
    const char* p_;
    const char* end_;
};

// Text: a line of the format's own that is no register line, though it
// looks like one.
enum class LineKind { Other, Register, Malformed, Text };

struct RegisterLine {
    std::uint32_t leaf = 0;
    std::uint32_t subleaf = 0;
    bool explicit_subleaf = false;  // false: the sub-leaf follows from line order
    RegSet regs = {};
};

// "0x%.8X[%d]:\t%.8X\t%.8X\t%.8X\t%.8X", the raw line of our report.
LineKind parse_report_raw(Cursor c, RegisterLine& out) {
    if (!c.literal_nocase("0x") || !c.hex(out.leaf, 8, 8) || !c.literal("[")) return LineKind::Other;
    if (!c.decimal(out.subleaf) || !c.literal("]:")) return LineKind::Malformed;
    for (std::uint32_t& reg : out.regs) {
        if (!c.literal("\t") || !c.hex(reg, 8, 8)) return LineKind::Malformed;
    }
    c.skip_blanks();
    if (!c.at_end()) return LineKind::Malformed;
    out.explicit_subleaf = true;
    return LineKind::Register;
}

// "   0x00000004 0x01: eax=0x1c004122 ebx=0x01c0003f ecx=0x0000003f edx=0x00000000".
// The tool writes every register in eight digits; the sub-leaf in two or more.
// Blanks are blanks and letters may be of either case, as in its digits.
LineKind parse_cpuid_tool(Cursor c, RegisterLine& out) {
    c.skip_blanks();
    if (!c.literal_nocase("0x") || !c.hex(out.leaf, 8, 8) || c.skip_blanks() == 0) return LineKind::Other;
    if (!c.literal_nocase("0x") || !c.hex(out.subleaf, 1, 8) || !c.literal(":")) {
        return LineKind::Malformed;
    }
    static const char* const names[4] = {"eax=0x", "ebx=0x", "ecx=0x", "edx=0x"};
    for (int i = 0; i < 4; ++i) {
        if (c.skip_blanks() == 0 || !c.literal_nocase(names[i]) || !c.hex(out.regs[i], 8, 8)) {
            return LineKind::Malformed;
        }
    }
    c.skip_blanks();
    if (!c.at_end()) return LineKind::Malformed;
    out.explicit_subleaf = true;
    return LineKind::Register;
}

// "CPUID 00000004: 1C004121-01C0003F-0000003F-00000000 [SL 00] [L1D: 32 KB]".
// Files of older dumping programs write the same line with blanks before the
// colon, after it, on both sides or instead of it, join the registers with
// blanks instead of hyphens and leave the sub-leaf tag out. Other tags after
// the registers are text of the dumping program.
LineKind parse_instlat(Cursor c, RegisterLine& out) {
    c.skip_blanks();
    if (!c.literal_nocase("CPUID") || c.skip_blanks() == 0 || !c.hex(out.leaf, 8, 8)) {
        return LineKind::Other;
    }
    const int blanks_before = c.skip_blanks();
    if (!c.literal(":") && blanks_before == 0) return LineKind::Malformed;
    c.skip_blanks();
    for (int i = 0; i < 4; ++i) {
        if (i > 0 && !c.literal("-") && c.skip_blanks() == 0) return LineKind::Malformed;
        if (!c.hex(out.regs[i], 8, 8)) return LineKind::Malformed;
    }
    if (c.skip_blanks() == 0) return c.at_end() ? LineKind::Register : LineKind::Malformed;
    // With blanks between the registers, a fifth number of their shape would
    // make this a line of some other layout.
    Cursor fifth = c;
    std::uint32_t ignored = 0;
    if (fifth.hex(ignored, 8, 8) && (fifth.at_end() || fifth.blank_next() || fifth.peek() == '-')) {
        return LineKind::Malformed;
    }
    if (c.literal_nocase("[SL")) {
        if (c.skip_blanks() == 0 || !c.hex(out.subleaf, 1, 8) || !c.literal("]")) {
            return LineKind::Malformed;
        }
        out.explicit_subleaf = true;
    }
    return LineKind::Register;
}

// A JSON number that a record's member holds: an unsigned integer of 32
// bits, without a sign, fraction, exponent or leading zero.
bool json_register_value(Cursor& c, std::uint32_t& value) {
    if (c.literal("0")) {
        value = 0;
    } else if (!c.decimal(value)) {
        return false;
    }
    const char next = c.peek();
    return !(next >= '0' && next <= '9') && next != '.' && next != 'e' && next != 'E';
}

// Past a JSON string, number, true, false or null: a member's value that
// the reader does not take.
bool skip_json_scalar(Cursor& c) {
    if (c.literal("\"")) {
        while (!c.at_end() && c.peek() != '"') {
            if (c.literal("\\") && c.at_end()) return false;
            c.advance();
        }
        return c.literal("\"");
    }
    if (c.literal("true") || c.literal("false") || c.literal("null")) return true;
    c.literal("-");
    std::uint32_t ignored = 0;
    return c.decimal(ignored);
}

// The members of a record of quorix --json, in the order it writes them:
// the leaf, the sub-leaf, then the registers from EAX.
constexpr int JsonRecordMemberCount = static_cast<int>(json_keys::RecordMemberCount);
static_assert(JsonRecordMemberCount == 2 + 4, "a record is its leaf, its sub-leaf and four registers");

// '    {"leaf": 4, "subleaf": 1, "eax": 469778722, "ebx": 29360191, "ecx": 63,
// "edx": 0},' on one line: a record of quorix --json, the numbers in
// decimal; in any spacing and member order, as JSON allows. An object of one
// line with a "leaf" and none of the registers is another of its objects
// (the leaves that differ between processors); any other object with a
// "leaf" is a record that does not parse.
LineKind parse_quorix_json(Cursor c, RegisterLine& out) {
    c.skip_blanks();
    if (!c.literal("{")) return LineKind::Other;
    bool seen[JsonRecordMemberCount] = {};
    std::uint32_t values[JsonRecordMemberCount] = {};
    bool other_member = false;
    bool parsed = true;
    for (bool first = true;; first = false) {
        c.skip_blanks();
        if (first && c.literal("}")) break;
        int member = -1;
        if (!c.literal("\"")) {
            parsed = false;
            break;
        }
        for (int i = 0; i < JsonRecordMemberCount && member < 0; ++i) {
            Cursor name = c;
            if (name.literal(json_keys::RecordMembers[i]) && name.literal("\"")) {
                member = i;
                c = name;
            }
        }
        if (member < 0) {
            while (!c.at_end() && c.peek() != '"') c.advance();
            if (!c.literal("\"")) {
                parsed = false;
                break;
            }
        }
        c.skip_blanks();
        if (!c.literal(":")) {
            parsed = false;
            break;
        }
        c.skip_blanks();
        if (member >= 0) {
            if (seen[member] || !json_register_value(c, values[member])) {
                parsed = false;
                break;
            }
            seen[member] = true;
        } else if (skip_json_scalar(c)) {
            other_member = true;
        } else {
            parsed = false;
            break;
        }
        c.skip_blanks();
        if (c.literal("}")) break;
        if (!c.literal(",")) {
            parsed = false;
            break;
        }
    }
    if (parsed) {
        c.skip_blanks();
        c.literal(",");
        c.skip_blanks();
        parsed = c.at_end();
    }
    const bool any_register = seen[2] || seen[3] || seen[4] || seen[5];
    if (!seen[0]) return LineKind::Other;
    if (parsed && !any_register && other_member) return LineKind::Text;
    for (bool member_seen : seen) parsed = parsed && member_seen;
    if (!parsed || other_member) return LineKind::Malformed;
    out.leaf = values[0];
    out.subleaf = values[1];
    for (int i = 0; i < 4; ++i) out.regs[i] = values[2 + i];
    out.explicit_subleaf = true;
    return LineKind::Register;
}

// '  "xcr0": "0x00000000000002E7",', '  "tile_grantable": true,' and
// '  "user_shadow_stacks": false,' of quorix --json, before its records, in
// any spacing. Other lines are Other; one of these members with a value of
// another shape is Malformed.
LineKind take_json_system_line(Cursor c, ProcessorRecording& dump) {
    c.skip_blanks();
    const bool xcr0 = c.literal(json_keys::Xcr0.quoted);
    const bool shadow_stacks = !xcr0 && c.literal(json_keys::UserShadowStacks.quoted);
    if (!xcr0 && !shadow_stacks && !c.literal(json_keys::TileGrantable.quoted)) return LineKind::Other;
    c.skip_blanks();
    if (!c.literal(":")) return LineKind::Malformed;
    c.skip_blanks();
    std::uint64_t mask = 0;
    bool value = false;
    if (xcr0) {
        if (!c.literal("\"0x") || !c.hex64(mask, 16, 16) || !c.literal("\"")) return LineKind::Malformed;
    } else {
        value = c.literal("true");
        if (!value && !c.literal("false")) return LineKind::Malformed;
    }
    c.skip_blanks();
    c.literal(",");
    c.skip_blanks();
    if (!c.at_end()) return LineKind::Malformed;
    if (xcr0) {
        dump.has_xcr0 = true;
        dump.xcr0 = mask;
    } else if (shadow_stacks) {
        dump.has_user_shadow_stacks = true;
        dump.user_shadow_stacks = value;
    } else {
        dump.has_tile_grantable = true;
        dump.tile_grantable = value;
    }
    return LineKind::Register;
}

// Past the blanks and control bytes (a NUL, a stray CR) before a line's text.
Cursor text_start(Cursor c) {
    while (!c.at_end() && (static_cast<unsigned char>(c.peek()) <= ' ' || c.peek() == '\x7F')) c.advance();
    return c;
}

// A sign, then hexadecimal digits among which a decimal one: the leaf of
// a register line, though of the wrong length or sign.
bool leaf_like(Cursor& c) {
    if (!c.literal("-")) c.literal("+");
    bool decimal = false;
    int digits = 0;
    while (Cursor::hex_digit(c.peek()) >= 0) {
        decimal = decimal || (c.peek() >= '0' && c.peek() <= '9');
        c.advance();
        ++digits;
    }
    return digits > 0 && decimal;
}

// Whether the line looks like a register line of the format: what it starts
// with, whatever its digits, blanks and bytes before it. Such a line that
// does not parse is refused, never taken for text.
bool looks_like(DumpFormat format, Cursor c) {
    c = text_start(c);
    switch (format) {
        case DumpFormat::ReportRaw:
            if (!c.literal("-")) c.literal("+");
            return c.literal_nocase("0x") && leaf_like(c) && c.literal("[");
        case DumpFormat::CpuidTool:
            if (!c.literal("-")) c.literal("+");
            return c.literal_nocase("0x") && leaf_like(c) && c.contains_nocase("eax=");
        case DumpFormat::InstLat:
            return c.literal_nocase("CPUID") && c.skip_blanks() > 0 && leaf_like(c) &&
                   (c.at_end() || c.blank_next() || c.peek() == ':');
        case DumpFormat::QuorixJson: {
            if (!c.skip_past(json_keys::Leaf.quoted)) return false;
            c.skip_blanks();
            return c.literal(":");
        }
        case DumpFormat::None: break;
    }
    return false;
}

LineKind parse_line(DumpFormat format, Cursor c, RegisterLine& out) {
    switch (format) {
        case DumpFormat::ReportRaw: return parse_report_raw(c, out);
        case DumpFormat::CpuidTool: return parse_cpuid_tool(c, out);
        case DumpFormat::InstLat: return parse_instlat(c, out);
        case DumpFormat::QuorixJson: return parse_quorix_json(c, out);
        case DumpFormat::None: break;
    }
    return LineKind::Other;
}

constexpr DumpFormat KnownFormats[] = {DumpFormat::ReportRaw, DumpFormat::CpuidTool,
                                       DumpFormat::InstLat, DumpFormat::QuorixJson};

// quorix --dump's words after "CPU 3:": "processors=16 records=57
// xcr0=0x602e7 tile_grantable=true shstk=true", xcr0 left out where
// the processor had none (an older quorix wrote it in sixteen digits),
// shstk where an older quorix wrote the dump.
bool dump_writer_words(Cursor c, ProcessorHeader& header) {
    if (!c.literal("processors=") || !c.decimal(header.processors)) return false;
    if (!c.literal(" records=") || !c.decimal(header.records)) return false;
    if (c.literal(" xcr0=0x")) {
        if (!c.hex64(header.xcr0, 1, 16)) return false;
        header.has_xcr0 = true;
    }
    if (!c.literal(" tile_grantable=")) return false;
    header.tile_grantable = c.literal("true");
    if (!header.tile_grantable && !c.literal("false")) return false;
    header.has_tile_grantable = true;
    if (c.literal(" shstk=")) {
        header.user_shadow_stacks = c.literal("true");
        if (!header.user_shadow_stacks && !c.literal("false")) return false;
        header.has_user_shadow_stacks = true;
    }
    header.announces_records = true;
    c.skip_blanks();
    return c.at_end();
}

// "CPU:" or "CPU 3:", the line before each processor of `cpuid -r`, and
// "CPU 3: records=57 ..." of quorix --dump.
bool cpuid_tool_header(Cursor c, ProcessorHeader& header) {
    if (!c.literal("CPU")) return false;
    if (c.skip_blanks() > 0) {
        if (!c.decimal(header.number)) return false;
        header.numbered = true;
    }
    if (!c.literal(":")) return false;
    c.skip_blanks();
    return c.at_end() || (header.numbered && dump_writer_words(c, header));
}

// The processor that "Group: 0x01 Affinity mask: 0x0000000000000004" names:
// the mask's one bit, in the group's 64 processors.
bool affinity_number(Cursor group, Cursor mask, std::uint32_t& number) {
    std::uint32_t group_number = 0;
    std::uint64_t bits = 0;
    if (!group.skip_past("Group:")) return false;
    group.skip_blanks();
    if (!group.literal("0x") || !group.hex(group_number, 1, 8) || group_number > 0xFFFFu) return false;
    mask.skip_blanks();
    if (!mask.literal("0x") || !mask.hex64(bits, 1, 16)) return false;
    if (bits == 0 || (bits & (bits - 1)) != 0) return false;
    std::uint32_t bit = 0;
    for (; (bits >> bit & 1u) == 0; ++bit) {}
    number = group_number * 64 + bit;
    return true;
}

// "------[ Logical CPU #1 ]------", "------[ CPUID Registers / Logical CPU
// #1 ]------", "CPUID Registers (CPU #2):" and "Group: 0x00 Affinity mask:
// 0x...02" open the sections of InstLatx64 and AIDA64 files; "------[ MSR
// Registers / Logical CPU #1 ]------" a section of the model-specific
// registers, after every processor's CPUID section.
bool instlat_header(Cursor c, ProcessorHeader& header) {
    Cursor number = c;
    if (number.skip_past("CPU #")) {
        header.numbered = number.decimal(header.number);
        header.registers_elsewhere = c.contains("MSR");
        return true;
    }
    Cursor mask = c;
    if (!mask.skip_past("Affinity mask:")) return false;
    header.numbered = affinity_number(c, mask, header.number);
    return true;
}

bool format_header(DumpFormat format, Cursor c, ProcessorHeader& header) {
    switch (format) {
        case DumpFormat::CpuidTool: return cpuid_tool_header(c, header);
        case DumpFormat::InstLat: return instlat_header(c, header);
        case DumpFormat::ReportRaw:
        case DumpFormat::QuorixJson:
        case DumpFormat::None: break;
    }
    return false;
}

// A header of the dump's format; before the first register line, of any
// format that has headers (the first register line then tells whether it
// was its format's).
bool processor_header(DumpFormat format, Cursor c, ProcessorHeader& header) {
    for (DumpFormat candidate : {DumpFormat::CpuidTool, DumpFormat::InstLat}) {
        if (format != DumpFormat::None && format != candidate) continue;
        header = ProcessorHeader{};
        if (format_header(candidate, c, header)) {
            header.present = true;
            header.format = candidate;
            return true;
        }
    }
    return false;
}

// "allcpu: Package 0 / Core 3 / Thread 1: Valid, Virtual", the operating
// system's place of the processor of an InstLatx64 section; "allcpu: Valid"
// of a system that tells none is no place.
bool instlat_os_place(Cursor c, OsPlace& place) {
    OsPlace read;
    if (!c.literal("allcpu: Package ") || !c.decimal(read.package)) return false;
    if (!c.literal(" / Core ") || !c.decimal(read.core)) return false;
    if (!c.literal(" / Thread ") || !c.decimal(read.thread) || !c.literal(":")) return false;
    read.known = true;
    place = read;
    return true;
}

// "L1    Data Cache:    48 KB, 12-way Associative, 64-byte Line", "L1+L2
// Data Cache: ...", "L1  Instr. Cache: ...", "L2 Unified Cache: ...": the
// lines that InstLatx64's writer prints after it has walked a processor's
// leaves, before the next section.
bool instlat_cache_line(Cursor c) {
    auto level = [&c] { return c.literal("L") && c.decimal_digit(); };
    if (!level()) return false;
    if (c.literal("+") && !level()) return false;
    if (c.skip_blanks() == 0) return false;
    if (!c.literal("Data") && !c.literal("Instr.") && !c.literal("Unified")) return false;
    return c.skip_blanks() > 0 && c.literal("Cache:");
}

// "QUORIX.InfoCount:\t62", the line of our report's summary that tells how
// many records follow it.
bool report_record_count(Cursor c, std::uint32_t& count) {
    if (!c.literal("QUORIX.InfoCount:")) return false;
    c.skip_blanks();
    if (!c.decimal(count)) return false;
    c.skip_blanks();
    return c.at_end();
}

// The largest leaf of the range at base that its base leaf announces, where
// that is a range a scan walks; 0 where the dump announces none.
std::uint32_t announced_end(const ProcessorRecording& dump, std::uint32_t base) {
    const InfoRecord* head = find_entry(dump, base, 0);
    if (head == nullptr) return 0;
    const std::uint32_t largest = head->regs[EAX];
    return largest > base && largest - base <= MaxLeafOffset ? largest : 0;
}

// Whether the records go as far as this leaf: a record of it or of a later
// one.
bool reaches(const ProcessorRecording& dump, std::uint32_t leaf) {
    for (int i = 0; i < dump.count; ++i)
        if (dump.entries[i].leaf >= leaf) return true;
    return false;
}

constexpr std::uint32_t ExtendedBase = 0x80000000u;

// The leaf that a processor's records end before, by the dump's own
// announcements; 0 where they reach every one.
std::uint32_t missing_leaf(const ProcessorRecording& dump) {
    if (const std::uint32_t last = announced_end(dump, 0); last != 0 && !reaches(dump, last)) {
        return last;
    }
    if (dump.format == DumpFormat::CpuidTool && find_entry(dump, ExtendedBase, 0) == nullptr) {
        return ExtendedBase;
    }
    if (const std::uint32_t ext = announced_end(dump, ExtendedBase); ext != 0 && !reaches(dump, ext)) {
        return ext;
    }
    return 0;
}

// The sub-leaf of a line without a tag: the one after the highest sub-leaf
// of that leaf so far, so repeated lines of a leaf count 0, 1, 2, ...
std::uint32_t next_subleaf(const ProcessorRecording& dump, std::uint32_t leaf) {
    bool seen = false;
    std::uint32_t highest = 0;
    for (int i = 0; i < dump.count; ++i) {
        if (dump.entries[i].leaf != leaf) continue;
        if (!seen || dump.entries[i].subleaf > highest) highest = dump.entries[i].subleaf;
        seen = true;
    }
    return seen ? highest + 1 : 0;
}

// A line read in the dump's format; before its first register line, in
// the first format that reads the line as one (which becomes the dump's).
LineKind parse_in_format(DumpFormat& format, const Cursor& text, RegisterLine& parsed) {
    if (format != DumpFormat::None) return parse_line(format, text, parsed);
    LineKind kind = LineKind::Other;
    for (DumpFormat candidate : KnownFormats) {
        kind = parse_line(candidate, text, parsed);
        if (kind == LineKind::Other || kind == LineKind::Text) continue;
        if (kind == LineKind::Register) format = candidate;
        break;
    }
    return kind;  // of the last format tried where none reads it
}

// A line of a register line's shape is one, or refused: a leaf does not
// vanish as text. One of another format than the first register line's
// mixes two dumps, whose processors are no one machine's. Ok for a line of
// no register line's shape.
ReadStatus register_shaped_refusal(DumpFormat format, const Cursor& text) {
    for (DumpFormat candidate : KnownFormats) {
        if (!looks_like(candidate, text)) continue;
        RegisterLine other;
        const bool mixed = format != DumpFormat::None && candidate != format &&
                           parse_line(candidate, text, other) == LineKind::Register;
        return mixed ? ReadStatus::MixedFormats : ReadStatus::MalformedLine;
    }
    return ReadStatus::Ok;
}

}  // namespace

DumpStream::DumpStream(ProcessorRecording& out) : out_(out) {
    out_.format = DumpFormat::None;
    start_processor();
}

DumpStream::DumpStream(ProcessorRecording& scratch, ProcessorHandler every_processor) : DumpStream(scratch) {
    every_processor_ = every_processor;
    byte_limit_ = MaxMachineDumpBytes;
}

// Empties the ProcessorRecording for the next processor; the format stays the dump's.
void DumpStream::start_processor() {
    out_.count = 0;
    out_.has_xcr0 = false;
    out_.xcr0 = 0;
    out_.has_tile_grantable = false;
    out_.tile_grantable = false;
    out_.has_user_shadow_stacks = false;
    out_.user_shadow_stacks = false;
    out_.os_place = OsPlace{};
    out_.walk_ended = false;
    header_ = ProcessorHeader{};
    first_record_line_ = 0;
    last_record_line_ = 0;
    records_announced_ = false;
    records_announced_count_ = 0;
}

bool DumpStream::fail(ReadStatus status, int line) {
    out_.count = 0;
    result_.status = status;
    result_.line = line;
    done_ = true;
    return false;
}

// Whether the processor has fewer records than its header announces; if
// so, the read fails at this line.
bool DumpStream::short_of_announced(int line) {
    if (!header_.announces_records || header_.records <= static_cast<std::uint32_t>(out_.count)) {
        return false;
    }
    result_.records_announced = header_.records;
    result_.records_found = out_.count;
    fail(ReadStatus::ShortOfProcessorRecords, line);
    return true;
}

// Whether the processor's records end before what the dump announces; if
// so, the result says what is missing.
bool DumpStream::ends_early() {
    // The count of quorix --dump's header is exact; its records are what a
    // visit kept, which need not reach the largest leaves.
    if (header_.announces_records) return short_of_announced(last_record_line_);
    // InstLatx64's writer prints its cache lines once it has walked every
    // leaf it walks, which may stop short of what the processor announces
    // (a Hygon's last extended leaf): a file cut in the walk has none.
    if (const std::uint32_t missing = missing_leaf(out_); missing != 0 && !out_.walk_ended) {
        result_.leaf = missing;
        fail(ReadStatus::ShortOfLeaf, last_record_line_);
        return true;
    }
    if (out_.format == DumpFormat::ReportRaw && records_announced_ &&
        records_announced_count_ > static_cast<std::uint32_t>(out_.count)) {
        result_.records_announced = records_announced_count_;
        result_.records_found = out_.count;
        fail(ReadStatus::ShortOfRecords, last_record_line_);
        return true;
    }
    return false;
}

// The processor has ended, at a line of the next one or at the end of the
// bytes. Reading the first processor only, nothing more is read; reading
// every processor, it is handed over and the next one begins.
bool DumpStream::end_processor() {
    done_ = true;
    if (out_.count == 0) return fail(ReadStatus::NoRegisterLine, 0);
    if (find_entry(out_, 0, 0) == nullptr) return fail(ReadStatus::NoLeaf0, first_record_line_);
    if (ends_early()) return false;
    result_ = {ReadStatus::Ok, 0};
    return every_processor_.take != nullptr && hand_over();
}

bool DumpStream::hand_over() {
    const std::uint32_t number =
        header_.numbered ? header_.number : static_cast<std::uint32_t>(processors_ended_);
    if (!every_processor_.take(every_processor_.context, out_, number, first_record_line_, result_)) {
        return fail(result_.status, result_.line);
    }
    ++processors_ended_;
    done_ = false;
    start_processor();
    return true;
}

// The end of the bytes. Reading every processor, the bytes may end after a
// processor's records or after a section that holds none of them.
bool DumpStream::end_of_bytes() {
    if (every_processor_.take == nullptr || out_.count > 0 || processors_ended_ == 0) {
        if (!end_processor() && done_) return false;
    } else if (header_.announces_records) {
        if (short_of_announced(header_.line)) return false;
    } else if (header_.present && !header_.registers_elsewhere) {
        return fail(ReadStatus::HeaderWithoutRecords, header_.line);
    }
    done_ = true;
    if (every_processor_.take != nullptr &&
        processors_announced_ > static_cast<std::uint32_t>(processors_ended_)) {
        result_.processors_announced = processors_announced_;
        result_.processors_found = processors_ended_;
        return fail(ReadStatus::ShortOfProcessors, line_number_);
    }
    return false;
}

// A header: it ends the processor being read, or takes the place of an
// earlier header that no record followed (a section without CPUID
// records), unless that header announced records.
bool DumpStream::take_header(const ProcessorHeader& header) {
    if (out_.count > 0) {
        if (!end_processor()) return false;
    } else if (short_of_announced(header_.line)) {
        return false;
    }
    // The place an earlier section said belongs to that section.
    out_.os_place = OsPlace{};
    header_ = header;
    header_.line = line_number_;
    return true;
}

// The processor's first record: what its header says counts where the
// header is one of the dump's format.
void DumpStream::take_first_record() {
    first_record_line_ = line_number_;
    if (header_.present && header_.format != out_.format) header_ = ProcessorHeader{};
    if (out_.format != DumpFormat::InstLat) out_.os_place = OsPlace{};
    if (processors_ended_ == 0) processors_announced_ = header_.processors;
    if (header_.has_xcr0) {
        out_.has_xcr0 = true;
        out_.xcr0 = header_.xcr0;
    }
    if (header_.has_tile_grantable) {
        out_.has_tile_grantable = true;
        out_.tile_grantable = header_.tile_grantable;
    }
    if (header_.has_user_shadow_stacks) {
        out_.has_user_shadow_stacks = true;
        out_.user_shadow_stacks = header_.user_shadow_stacks;
    }
}

bool DumpStream::take_other_line(const char* begin, const char* end) {
    const Cursor text(begin, end);
    ProcessorHeader header;
    if (processor_header(out_.format, text, header)) return take_header(header);
    if (out_.format == DumpFormat::None || out_.format == DumpFormat::InstLat) {
        instlat_os_place(text, out_.os_place);
    }
    if (out_.format == DumpFormat::InstLat && out_.count > 0 && instlat_cache_line(text)) {
        out_.walk_ended = true;
    }
    if (out_.count == 0 && out_.format == DumpFormat::None &&
        report_record_count(text, records_announced_count_)) {
        records_announced_ = true;
    }
    if (out_.count == 0 && (out_.format == DumpFormat::None || out_.format == DumpFormat::QuorixJson) &&
        take_json_system_line(text, out_) == LineKind::Malformed) {
        return fail(ReadStatus::MalformedLine, line_number_);
    }
    return true;
}

// A line beyond the bytes that a dump may take.
bool DumpStream::fail_past_byte_limit() {
    // Without a register line so far there is no processor to end.
    if (out_.count == 0 && processors_ended_ == 0) return fail(ReadStatus::NoRegisterLineInLimit, 0);
    const bool every = every_processor_.take != nullptr;
    return fail(every ? ReadStatus::NoEndInLimit : ReadStatus::TooLarge, line_number_);
}

// One line, its LF removed; false once nothing more is to be read.
bool DumpStream::take_line(const char* begin, const char* end) {
    ++line_number_;
    if (line_start_ >= byte_limit_) return fail_past_byte_limit();
    line_start_ += static_cast<std::size_t>(end - begin) + 1;
    if (end > begin && end[-1] == '\r') --end;
    if (static_cast<std::size_t>(end - begin) > MaxLineBytes) {
        return fail(ReadStatus::LineTooLong, line_number_);
    }
    const Cursor text(begin, end);
    RegisterLine parsed;
    const LineKind kind = parse_in_format(out_.format, text, parsed);
    if (kind == LineKind::Other) {
        const ReadStatus refused = register_shaped_refusal(out_.format, text);
        if (refused != ReadStatus::Ok) return fail(refused, line_number_);
    }
    if (kind == LineKind::Malformed) return fail(ReadStatus::MalformedLine, line_number_);
    if (kind != LineKind::Register) return take_other_line(begin, end);
    return take_record(InfoRecord{parsed.leaf, parsed.subleaf, parsed.regs}, parsed.explicit_subleaf);
}

// A register line; without a sub-leaf of its own, the sub-leaf follows
// from the lines of its leaf before it.
bool DumpStream::take_record(InfoRecord record, bool explicit_subleaf) {
    // A second record of leaf 0 starts the next processor of a dump that
    // has no section headers.
    const bool names_leaf0 = record.leaf == 0 && (!explicit_subleaf || record.subleaf == 0);
    if (names_leaf0 && find_entry(out_, 0, 0) != nullptr && !end_processor()) return false;
    last_record_line_ = line_number_;
    out_.walk_ended = false;

    if (!explicit_subleaf) record.subleaf = next_subleaf(out_, record.leaf);
    // No dumping program writes a leaf and sub-leaf twice for a processor;
    // two records of one are two dumps in one, and either may be wrong.
    if (find_entry(out_, record.leaf, record.subleaf) != nullptr) {
        result_.leaf = record.leaf;
        result_.subleaf = record.subleaf;
        return fail(ReadStatus::DuplicateRecord, line_number_);
    }
    if (out_.count == RecordingCapacity) return fail(ReadStatus::TooManyRecords, line_number_);
    if (out_.count == 0) take_first_record();
    out_.entries[out_.count++] = record;
    return !ends_announced_dump() || end_announced_dump();
}

// Whether this record is the last of the last processor that quorix
// --dump's first header announces: there its dump ends, and whatever
// follows is not the dump's.
bool DumpStream::ends_announced_dump() const {
    return header_.announces_records && processors_announced_ != 0 &&
           static_cast<std::uint32_t>(processors_ended_) + 1 == processors_announced_ &&
           static_cast<std::uint32_t>(out_.count) == header_.records;
}

bool DumpStream::end_announced_dump() {
    end_processor();
    done_ = true;
    return false;
}

namespace {

bool json_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

bool DumpStream::feed(const char* data, std::size_t size) {
    if (done_) return false;
    if (layout_ == Layout::Json) return feed_json(data, size);
    if (layout_ == Layout::Undecided) {
        // Blanks, after a byte order mark at the very start.
        auto before_document = [this](char c) {
            const bool mark = mark_bytes_ == undecided_bytes_ && mark_bytes_ < Utf8ByteOrderMarkBytes &&
                              static_cast<unsigned char>(c) == Utf8ByteOrderMark[mark_bytes_];
            if (mark) ++mark_bytes_;
            return mark || json_blank(c);
        };
        const char* first = data;
        for (; first < data + size && before_document(*first); ++first) ++undecided_bytes_;
        const bool whole_mark = mark_bytes_ == 0 || mark_bytes_ == Utf8ByteOrderMarkBytes;
        if (first < data + size && *first == '{' && whole_mark) {
            // The blanks before it are blank lines to the line reader.
            if (!feed_lines(data, static_cast<std::size_t>(first - data))) return false;
            start_json();
            return feed_json(first, size - static_cast<std::size_t>(first - data));
        }
        if (first < data + size) layout_ = Layout::Lines;
    }
    return feed_lines(data, size);
}

void DumpStream::start_json() {
    layout_ = Layout::Json;
    out_.format = DumpFormat::QuorixJson;
    json_ = &start_json_bytes();
    json_line_ = line_number_ + 1;
    // Columns as an editor shows them: a byte order mark takes none.
    json_column_ = static_cast<int>(partial_size_ - (line_number_ == 0 ? mark_bytes_ : 0)) + 1;
    partial_size_ = 0;
}

// A JSON document is read whole, at its end; before that its bytes are
// kept, as far as a first processor may go, and the blank lines after it
// as far as the dump may go.
bool DumpStream::feed_json(const char* data, std::size_t size) {
    if (!json_->add(data, size)) return fail(ReadStatus::TooLarge, 0);
    if (json_->size() + json_->dropped() > byte_limit_) {
        return fail(every_processor_.take != nullptr ? ReadStatus::NoEndInLimit : ReadStatus::TooLarge, 0);
    }
    return true;
}

bool DumpStream::take_json_record(void* context, const InfoRecord& record, int line, int column) {
    DumpStream& self = *static_cast<DumpStream*>(context);
    self.line_number_ = line;
    // The document is one processor's: a second leaf 0 is no next processor.
    if (find_entry(self.out_, record.leaf, record.subleaf) != nullptr) {
        self.result_.leaf = record.leaf;
        self.result_.subleaf = record.subleaf;
        self.result_.column = column;
        return self.fail(ReadStatus::DuplicateRecord, line);
    }
    if (self.take_record(record, true)) return true;
    self.result_.column = column;  // TooManyRecords
    return false;
}

void DumpStream::read_json() {
    JsonText text(JsonBytes::text(), json_->size(), JsonStart{json_line_, json_column_});
    JsonRecordingReader reader(text, out_, JsonRecordSink{take_json_record, this});
    const ReadResult parsed = parse_json(text, reader);
    if (done_) return;  // a record refused (DuplicateRecord, TooManyRecords)
    if (parsed.status == ReadStatus::JsonRefused && reader.refused()) {
        fail(ReadStatus::MalformedLine, reader.refused_line());
        result_.column = reader.refused_column();
    } else if (parsed.status != ReadStatus::Ok) {
        result_ = parsed;
        fail(parsed.status, parsed.line);
    } else {
        line_number_ = text.line();
    }
}

bool DumpStream::feed_lines(const char* data, std::size_t size) {
    const char* const end = data + size;
    while (!done_ && data < end) {
        const char* eol = data;
        while (eol < end && *eol != '\n') ++eol;
        const std::size_t length = static_cast<std::size_t>(eol - data);
        // Too long already, whether or not it ends in this piece.
        if (partial_size_ + length > sizeof partial_) {
            return fail(ReadStatus::LineTooLong, line_number_ + 1);
        }
        // A line that began in an earlier piece is read from its copy; every
        // other one where it lies.
        if (eol == end) {
            std::memcpy(partial_ + partial_size_, data, length);
            partial_size_ += length;
            break;
        }
        if (partial_size_ == 0) {
            take_line(data, eol);
        } else {
            std::memcpy(partial_ + partial_size_, data, length);
            take_line(partial_, partial_ + partial_size_ + length);
            partial_size_ = 0;
        }
        data = eol + 1;
    }
    return !done_;
}

ReadResult DumpStream::finish() {
    if (layout_ == Layout::Json) {
        if (!done_) read_json();
    } else if (!done_ && partial_size_ > 0) {
        // The last line, without a line end.
        take_line(partial_, partial_ + partial_size_);
        partial_size_ = 0;
    }
    if (!done_) end_of_bytes();
    result_.byte_limit = byte_limit_;
    return result_;
}

ReadResult read_dump(const char* data, std::size_t size, ProcessorRecording& out) {
    DumpStream stream(out);
    stream.feed(data, size);
    return stream.finish();
}

const InfoRecord* find_entry(const ProcessorRecording& dump, std::uint32_t leaf, std::uint32_t subleaf) {
    return find_record(dump.entries, dump.count, leaf, subleaf);
}

RecordedSystem recorded_system(const ProcessorRecording& dump) {
    RecordedSystem system;
    system.has_xcr0 = dump.has_xcr0;
    system.xcr0 = dump.xcr0;
    system.tile_grantable = !dump.has_tile_grantable || dump.tile_grantable;
    system.user_shadow_stacks = !dump.has_user_shadow_stacks || dump.user_shadow_stacks;
    return system;
}

namespace {

// Whether the format writes every leaf of the ranges that the processor
// announces (sub-leaf 0, and the sub-leaves that the answers read), so that
// a leaf it lacks was lost, not zeros: `cpuid -r` (and quorix --dump) and
// quorix --json. InstLatx64 files leave out the leaves that are all zeros,
// and so may raw record lines: a report of ours, which writes every leaf,
// announces its count of records, and fewer are refused.
bool writes_every_leaf(DumpFormat format) {
    return format == DumpFormat::CpuidTool || format == DumpFormat::QuorixJson;
}

// A leaf that no processor answers with zeros: leaf 1, whose family is never 0.
bool never_all_zeros(std::uint32_t leaf, std::uint32_t subleaf) { return leaf == 0x1 && subleaf == 0; }

// Whether the processor that the dump records may have this leaf and
// sub-leaf among those that the answers read: in the range that its base
// leaf announces (a range whose base a format of every leaf lacks may be any
// size), and sub-leaf 0, sub-leaf 1 of 0xD or a sub-leaf beyond the scan's
// records that exists by its sub-leaf 0 (walk_plan.h).
bool may_have(const ProcessorRecording& dump, std::uint32_t leaf, std::uint32_t subleaf) {
    using walk::ExtendedBase;
    if (leaf >= HypervisorBase && leaf < ExtendedBase) return false;
    const std::uint32_t base = leaf >= ExtendedBase ? ExtendedBase : 0;
    if (leaf - base > MaxLeafOffset) return false;
    if (const InfoRecord* announcing = find_entry(dump, base, 0)) {
        if (leaf > announcing->regs[EAX]) return false;
    } else if (!writes_every_leaf(dump.format)) {
        return false;  // a processor from before the extended range
    }
    if (subleaf == 0 || walk::scan_always_records(leaf, subleaf)) return true;
    if (!walk::beyond_scan(leaf, subleaf) && !walk::visit_counts(leaf, subleaf)) return false;
    const InfoRecord* first = find_entry(dump, leaf, 0);
    return first != nullptr ? walk::subleaf_exists(leaf, subleaf, first->regs) : writes_every_leaf(dump.format);
}

}  // namespace

bool undecidable(const ProcessorRecording& dump, std::uint32_t leaf, std::uint32_t subleaf) {
    if (find_entry(dump, leaf, subleaf) != nullptr) return false;
    // The hypervisor's leaf exists where leaf 1 says one is present; a report
    // of ours holds it beyond the scan's records, which it does not print,
    // and other dumps may leave it out.
    const walk::Row* row = walk::row_of(leaf);
    if (row != nullptr && row->where == walk::Where::HypervisorAnnounced) {
        const InfoRecord* leaf1 = find_entry(dump, 0x1, 0);
        return subleaf == 0 && leaf1 != nullptr && extract_field(&leaf1->regs, walk::HypervisorPresent) != 0;
    }
    if (!may_have(dump, leaf, subleaf)) return false;
    // A report of ours prints the scan's records alone, never those beyond
    // nor the counted sub-leaves that only the visit reads.
    return writes_every_leaf(dump.format) || never_all_zeros(leaf, subleaf) ||
           (dump.format == DumpFormat::ReportRaw &&
            (walk::beyond_scan(leaf, subleaf) || walk::visit_counts(leaf, subleaf)));
}

const char* status_text(ReadStatus status) {
    switch (status) {
        case ReadStatus::Ok: return "ok";
        case ReadStatus::TooLarge: return "no end of the first processor";
        case ReadStatus::NoRegisterLine:
        case ReadStatus::NoRegisterLineInLimit: return "no CPUID register line of a known format";
        case ReadStatus::MalformedLine: return "malformed CPUID register line";
        case ReadStatus::MixedFormats: return "CPUID register line of another format than the first one's";
        case ReadStatus::DuplicateRecord: return "a second record of one leaf and sub-leaf";
        case ReadStatus::LineTooLong: return "line too long for a dump";
        case ReadStatus::NoLeaf0: return "the first processor has no record of leaf 0";
        case ReadStatus::TooManyRecords: return "too many CPUID records";
        case ReadStatus::ShortOfLeaf:
        case ReadStatus::ShortOfRecords: return "the dump ends early";
        case ReadStatus::CannotOpen: return "cannot open";
        case ReadStatus::CannotRead: return "cannot read";
        case ReadStatus::NoEndInLimit: return "no end of the dump";
        case ReadStatus::TooManyMachineRecords: return "too many CPUID records";
        case ReadStatus::HeaderWithoutRecords:
        case ReadStatus::ShortOfProcessorRecords:
        case ReadStatus::ShortOfProcessors: return "the dump ends early";
        case ReadStatus::InvalidJson: return "invalid JSON";
        case ReadStatus::JsonTooDeep: return "JSON nested too deeply";
        case ReadStatus::JsonRefused: return "a JSON value that the reader does not take";
    }
    return "unknown error";
}

}  // namespace quorix::replay
