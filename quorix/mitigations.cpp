/*
 * Gathers the kernel's verdicts on processor vulnerabilities and writes them, after the
 * speculation controls that CPUID reports, as text or as JSON. ReadKernelVerdicts fetches names
 * and texts from the platform layer, SetVerdict stores each with its derived title, and
 * SortVerdicts fills the index array through which both writers walk the verdicts. Verdicts that
 * are set one by one therefore need SortVerdicts before a writer sees them. The control answers
 * come from the caller, entry i belonging to entry i of the SpeculationControls table.
 */
#include "mitigations.h"

#include <algorithm>
#include <cstring>

#include "json_emitter.h"
#include "text_layout.h"

namespace quorix {

namespace {

// Indexed by field_register, so the order must stay that of the register numbers.
constexpr const char* RegisterNames[4] = {"EAX", "EBX", "ECX", "EDX"};

// "CPUID leaf 0x7 sub-leaf 2 EDX bit 4": where the processor reports a bit.
void BitSource(LineBlock& out, FieldCode code) {
    out.text("CPUID leaf ").prefixed_hex(field_leaf(code));
    // Sub-leaf 0 goes unnamed, so a bit of leaf 7 sub-leaf 0 reads "CPUID leaf 0x7 EDX bit 26".
    if (field_subleaf(code) != 0) out.text(" sub-leaf ").decimal(field_subleaf(code));
    out.character(' ').text(RegisterNames[field_register(code)]).text(" bit ").decimal(field_low_bit(code));
}

// Every kind but Intel reads "AMD": a control defined by a third vendor would need a case of its
// own here.
const char* DefinerName(VendorKind vendor) { return vendor == VendorKind::Intel ? "Intel" : "AMD"; }

// Writes nothing where the text already fills or exceeds the width; nothing is ever cut.
void Pad(LineBlock& out, std::size_t written, std::size_t width) {
    for (std::size_t n = written; n < width; ++n) out.character(' ');
}

// lscpu's order, and the name's where two titles are one.
bool Before(const KernelVerdict& a, const KernelVerdict& b) {
    // Two names can share a title, as "a_b" and "a b" do, since underscores become blanks; the
    // name then keeps the order fixed.
    const int titles = std::strcmp(a.title, b.title);
    return titles != 0 ? titles < 0 : std::strcmp(a.name, b.name) < 0;
}

// Whether lscpu shows the verdict: a file that holds nothing it leaves out.
bool Shown(const KernelVerdict& verdict) { return verdict.readable && verdict.text[0] != '\0'; }

constexpr char VerdictPrefix[] = "Vulnerability ";
// sizeof counts the terminating null, hence the 1 taken off: 14 here, and 10 for the word below.
constexpr std::size_t VerdictPrefixLength = sizeof VerdictPrefix - 1;
constexpr char MitigationWord[] = "Mitigation";
constexpr std::size_t MitigationLength = sizeof MitigationWord - 1;

}  // namespace

// "spec_store_bypass" becomes "Spec store bypass". A name too long for the buffer is cut, leaving
// room for the null; a capacity of 0 writes nothing at all.
void VerdictTitle(const char* name, char* title, std::size_t capacity) {
    if (capacity == 0) return;
    std::size_t n = 0;
    for (; name[n] != '\0' && n + 1 < capacity; ++n) title[n] = name[n] == '_' ? ' ' : name[n];
    title[n] = '\0';
    if (title[0] >= 'a' && title[0] <= 'z') title[0] = static_cast<char>(title[0] - 'a' + 'A');
}

// Rewrites a verdict that begins with "Mitigation": "Mitigation: A; B: C" becomes "Mitigation; A;
// B C", the character after the word replaced by a semicolon and later colons dropped. Other
// texts, such as "Not affected", are copied with their colons.
void VerdictWords(const char* text, char* words, std::size_t capacity) {
    if (capacity == 0) return;
    const bool mitigation = std::strncmp(text, MitigationWord, MitigationLength) == 0;
    std::size_t n = 0;
    for (std::size_t i = 0; n + 1 < capacity; ++i) {
        // Tested ahead of the end of the text and of the colon rule: a bare "Mitigation" still
        // gets its semicolon, and the colon after the word is replaced instead of dropped.
        if (mitigation && i == MitigationLength) {
            words[n++] = ';';  // in place of the character after the word, or after it at the end
            if (text[i] == '\0') break;
            continue;
        }
        if (text[i] == '\0') break;
        if (mitigation && text[i] == ':') continue;
        words[n++] = text[i];
    }
    words[n] = '\0';
}

void WriteVerdictLine(LineBlock& out, const KernelVerdict& verdict, std::size_t column) {
    out.text(VerdictPrefix).text(verdict.title).character(':');
    // The 1 is the colon: "Meltdown" takes 14 + 8 + 1 = 23 columns, and a wider column is filled
    // with blanks.
    Pad(out, VerdictPrefixLength + std::strlen(verdict.title) + 1, column);
    out.character(' ');
    char words[VerdictTextBytes];
    VerdictWords(verdict.text, words, sizeof words);
    for (const char* p = words; *p != '\0'; ++p) {
        // Unsigned, because a negative char shifted right would index before the digits. A tab
        // inside the text, for instance, comes out as \x09.
        const auto byte = static_cast<unsigned char>(*p);
        if (byte >= 0x20 && byte <= 0x7E) {
            out.character(*p);
        } else {
            constexpr char Digits[] = "0123456789abcdef";
            out.text("\\x").character(Digits[byte >> 4]).character(Digits[byte & 0xFu]);
        }
    }
    out.character('\n');
}

void SetVerdict(KernelVerdict& verdict, const char* name, const char* text) {
    std::strncpy(verdict.name, name, sizeof verdict.name - 1);
    // strncpy leaves no null when the source fills the space, so it is set by hand, and before the
    // title is made from the stored name.
    verdict.name[sizeof verdict.name - 1] = '\0';
    VerdictTitle(verdict.name, verdict.title, sizeof verdict.title);
    // A null text marks the file as unreadable, which stays distinct from one that was read and is
    // empty.
    verdict.readable = text != nullptr;
    std::strncpy(verdict.text, text != nullptr ? text : "", sizeof verdict.text - 1);
    verdict.text[sizeof verdict.text - 1] = '\0';
    const std::size_t length = std::strlen(verdict.text);
    // Only one trailing newline goes; any before it stays in the text.
    if (length > 0 && verdict.text[length - 1] == '\n') verdict.text[length - 1] = '\0';
}

// Sorts the indices in order and leaves the verdicts in place. Titles Mds, Gds, L1tf give order 0,
// then 1 0, then 1 2 0. Each round reads only the entries that earlier rounds wrote, so order
// needs no initial values.
void SortVerdicts(KernelVerdicts& verdicts) {
    // Insertion sort of a few dozen indices: no heap.
    for (int i = 0; i < verdicts.count; ++i) {
        int j = i;
        for (; j > 0 && Before(verdicts.verdicts[i], verdicts.verdicts[verdicts.order[j - 1]]); --j)
            verdicts.order[j] = verdicts.order[j - 1];
        verdicts.order[j] = i;
    }
}

void ReadKernelVerdicts(KernelVerdicts& out) {
    // Reset before the first return, so that a failed listing leaves no verdicts of an earlier
    // call.
    out.count = 0;
    out.left_out = 0;
    static platform::VulnerabilityNames names;  // 4 KB: kept off the stack
    if (!platform::vulnerability_names(names)) {
        out.source = VerdictSource::NotTold;
        return;
    }
    out.source = VerdictSource::Kernel;
    out.left_out = names.left_out;
    // One buffer serves every file and, like the names, every call: calls must not overlap.
    static char text[VerdictTextBytes];
    for (int i = 0; i < names.count && i < platform::MaxVulnerabilities; ++i) {
        const bool read = platform::vulnerability_text(names.names[i], text, VerdictTextBytes) >= 0;
        // After a failed read the buffer may hold the previous file's text, so null is passed in
        // its place.
        SetVerdict(out.verdicts[out.count++], names.names[i], read ? text : nullptr);
    }
    SortVerdicts(out);
}

void WriteSpeculation(LineBlock& out, const SpeculationAnswers& answers, const KernelVerdicts& verdicts) {
    out.text("Speculation controls that CPUID reports (").text(answers.vendor).text("):\n");
    // The columns as wide as the widest name and source shown.
    std::size_t name_width = 0;
    // A first pass only measures: each source is composed into a phrase for its size, and the rows
    // below compose it again to print it.
    std::size_t source_width = 0;
    for (int i = 0; i < SpeculationControlCount; ++i) {
        if (!answers.controls[i].shown) continue;
        name_width = std::max(name_width, std::strlen(SpeculationControls[i].name));
        const FieldCode bit = SpeculationControls[i].bit;
        source_width =
            std::max(source_width, text_layout::composed([bit](LineBlock& o) { BitSource(o, bit); }).size);
    }
    bool any = false;
    for (int i = 0; i < SpeculationControlCount; ++i) {
        const ControlAnswer& answer = answers.controls[i];
        if (!answer.shown) continue;
        any = true;
        const SpeculationControl& control = SpeculationControls[i];
        out.text("  ").text(control.name);
        Pad(out, std::strlen(control.name), name_width + 2);
        // Unknown is tested first, since a set flag means nothing when the recording lacks the
        // leaf. The width of 9 is "unknown" and two blanks.
        const char* state = answer.unknown ? "unknown" : answer.set ? "yes" : "no";
        out.text(state);
        Pad(out, std::strlen(state), 9);
        out.text(DefinerName(control.vendor));
        Pad(out, std::strlen(DefinerName(control.vendor)), 7);
        const text_layout::Phrase source = text_layout::composed([&](LineBlock& o) { BitSource(o, control.bit); });
        out.bytes(source.text, source.size);
        Pad(out, source.size, source_width + 2);
        out.text(control.meaning);
        if (answer.unknown) {
            out.text(" (");
            Gaps::why(out, answer.lacking);
            out.character(')');
        }
        out.character('\n');
    }
    if (!any) out.text("  none: the vendor defines none of these, and no bit of another's is set\n");
    out.character('\n');
    switch (verdicts.source) {
        case VerdictSource::Recording: out.text("The kernel's verdicts: none (a recording)\n"); return;
        case VerdictSource::NotTold: out.text("The kernel's verdicts: none (the system does not tell)\n"); return;
        case VerdictSource::Kernel: break;
    }
    // Only verdicts that will be shown widen the column.
    std::size_t column = 0;
    int shown = 0;
    for (int i = 0; i < verdicts.count; ++i) {
        if (!Shown(verdicts.verdicts[i])) continue;
        ++shown;
        column = std::max(column, VerdictPrefixLength + std::strlen(verdicts.verdicts[i].title) + 1);
    }
    if (shown == 0) {
        out.text("The kernel's verdicts: none (").text(platform::VulnerabilitiesDirectory).text(" names none)\n");
        return;
    }
    out.text("The kernel's verdicts (").text(platform::VulnerabilitiesDirectory).text("):\n");
    for (int i = 0; i < verdicts.count; ++i) {
        const KernelVerdict& verdict = verdicts.verdicts[verdicts.order[i]];
        if (Shown(verdict)) WriteVerdictLine(out, verdict, column);
    }
    // With 20 verdicts stored, 18 shown and 1 name left out of the table, this gives 20 - 18 + 1 =
    // 3.
    const int unshown = verdicts.count - shown + verdicts.left_out;
    if (unshown > 0) out.text("(and ").decimal(static_cast<std::uint32_t>(unshown)).text(" files empty, unreadable or beyond the table)\n");
}

void WriteSpeculationJson(LineBlock& out, const SpeculationAnswers& answers, const KernelVerdicts& verdicts) {
    JsonEmitter json(out);
    json.begin_object();
    json.key("vendor").string(answers.vendor);
    json.key("controls").begin_array();
    for (int i = 0; i < SpeculationControlCount; ++i) {
        const ControlAnswer& answer = answers.controls[i];
        if (!answer.shown) continue;
        const SpeculationControl& control = SpeculationControls[i];
        json.begin_object(JsonLayout::Inline);
        json.key("name").string(control.name).key("vendor").string(DefinerName(control.vendor));
        json.key("reported");
        // Null keeps an answer that cannot be told apart from false; "reason" then names the
        // lacking leaf.
        if (answer.unknown)
            json.null();
        else
            json.boolean(answer.set);
        json.key("leaf").number(field_leaf(control.bit)).key("subleaf").number(field_subleaf(control.bit));
        json.key("register").string(RegisterNames[field_register(control.bit)]);
        json.key("bit").number(field_low_bit(control.bit));
        json.key("source").string_of([&](LineBlock& text) { BitSource(text, control.bit); });
        if (answer.unknown) json.key("reason").string_of([&](LineBlock& text) { Gaps::why(text, answer.lacking); });
        json.key("meaning").string(control.meaning);
        json.end_object();
    }
    json.end_array();
    json.key("kernel_verdicts");
    if (verdicts.source != VerdictSource::Kernel) {
        json.null().key("kernel_verdicts_reason")
            .string(verdicts.source == VerdictSource::Recording ? "a recording" : "the system does not tell");
    } else {
        json.begin_array();
        // Unlike the text, the array keeps empty and unreadable files: an empty one has "" as its
        // text, an unreadable one null.
        for (int i = 0; i < verdicts.count; ++i) {
            const KernelVerdict& verdict = verdicts.verdicts[verdicts.order[i]];
            json.begin_object(JsonLayout::Inline);
            json.key("name").string(verdict.name).key("title").string(verdict.title);
            if (verdict.readable) {
                char words[VerdictTextBytes];
                VerdictWords(verdict.text, words, sizeof words);
                json.key("text").string(verdict.text).key("lscpu").string(words);
            } else {
                json.key("text").null().key("lscpu").null();
            }
            json.key("source").string_of([&](LineBlock& text) {
                text.text(platform::VulnerabilitiesDirectory).character('/').text(verdict.name);
            });
            json.end_object();
        }
        json.end_array();
    }
    json.end_object();
    out.character('\n');
}

}  // namespace quorix
