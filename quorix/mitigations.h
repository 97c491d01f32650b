// quorix --speculation: the controls of speculative execution that CPUID
// reports (mitigation_controls.h), beside the kernel's verdict on each
// vulnerability, as lscpu shows them.
#ifndef QUORIX_QUORIX_MITIGATIONS_H
#define QUORIX_QUORIX_MITIGATIONS_H

#include <cstdint>

#include "field_code.h"
#include "gaps.h"
#include "identity_text.h"
#include "line_block.h"
#include "platform.h"
#include "signature.h"
#include "mitigation_controls.h"
#include "walk_plan.h"

namespace quorix {

// What the processor answers for one control. Every control of the
// processor's own vendor is shown; another vendor's only where its bit is
// set (a hypervisor's doing), so that neither is taken for the other's.
struct ControlAnswer {
    bool shown;
    bool set;
    bool unknown;  // the recording lacks the leaf
    LeafKey lacking;
};

struct SpeculationAnswers {
    char vendor[13];
    VendorKind vendor_kind;
    ControlAnswer controls[SpeculationControlCount];
};

// The records of a dump as a view: a leaf beyond its range, or leaf 7
// beyond the sub-leaves that its sub-leaf 0 counts, reads as zeros, as the
// processor's own answer would be taken.
struct RecordsView {
    const InfoRecord* records;
    int count;
    RegSet regs(std::uint32_t leaf, std::uint32_t subleaf) const {
        const InfoRecord* base = find_record(records, count, leaf & walk::ExtendedBase, 0);
        if (base == nullptr || leaf > base->regs[EAX]) return {};
        if (leaf == speculation_leaves::Structured && subleaf > base_subleaves(leaf)) return {};
        const InfoRecord* found = find_record(records, count, leaf, subleaf);
        return found != nullptr ? found->regs : RegSet{};
    }

private:
    std::uint32_t base_subleaves(std::uint32_t leaf) const {
        const InfoRecord* first = find_record(records, count, leaf, 0);
        return first != nullptr ? first->regs[EAX] : 0;
    }
};

template <class View>
SpeculationAnswers speculation_answers(View& view, const Gaps& gaps) {
    SpeculationAnswers answers{};
    const RegSet leaf0 = view.regs(0, 0);
    vendor_text_of(leaf0, answers.vendor);
    answers.vendor_kind = vendor_kind(leaf0);
    const VendorKind own = speculation_vendor(answers.vendor_kind);
    for (int i = 0; i < SpeculationControlCount; ++i) {
        const FieldCode bit = SpeculationControls[i].bit;
        const Watched<bool> set = watched(view, gaps, [bit](auto& v) {
            const RegSet regs = v.regs(field_leaf(bit), field_subleaf(bit));
            return extract_field(&regs, bit) != 0;
        });
        ControlAnswer& answer = answers.controls[i];
        answer.set = set.value && !set.unknown;
        answer.unknown = set.unknown;
        answer.lacking = set.lacking;
        answer.shown = SpeculationControls[i].vendor == own || answer.set;
    }
    return answers;
}

// ---- The kernel's verdicts.

constexpr int VerdictTextBytes = 4096;  // a sysfs file's page
struct KernelVerdict {
    char name[platform::VulnerabilityNameBytes];   // the file's: spectre_v2
    char title[platform::VulnerabilityNameBytes];  // lscpu's: Spectre v2
    // The file's text without its last newline; empty where it could not
    // be read (readable false) or holds nothing.
    char text[VerdictTextBytes];
    bool readable;
};

enum class VerdictSource : std::uint8_t { Kernel, NotTold, Recording };

struct KernelVerdicts {
    VerdictSource source;
    int count;
    int left_out;  // files beyond the table, or of too long a name
    KernelVerdict verdicts[platform::MaxVulnerabilities];  // as the system lists them
    int order[platform::MaxVulnerabilities];               // lscpu's order of them
};

// Every file of the kernel's directory, through the platform seam, in
// lscpu's order: by title, byte by byte. One caller at a time: the names and
// a file's text pass through buffers of its own.
void ReadKernelVerdicts(KernelVerdicts& out);
// One file's verdict, its name's title and its text without the last
// newline; a null text is a file that could not be read.
void SetVerdict(KernelVerdict& verdict, const char* name, const char* text);
// The order of the verdicts: lscpu's, by title (then by name).
void SortVerdicts(KernelVerdicts& verdicts);

// lscpu's title of a file's name: each '_' a blank, the first letter upper
// case (spectre_v2: "Spectre v2", l1tf: "L1tf").
void VerdictTitle(const char* name, char* title, std::size_t capacity);
// lscpu's words of a verdict: a text that begins "Mitigation" has a ';' for
// the character after the word and loses every ':' ("Mitigation: Retpolines;
// IBPB: conditional" reads "Mitigation; Retpolines; IBPB conditional"); any
// other text is left as it is.
void VerdictWords(const char* text, char* words, std::size_t capacity);
// "Vulnerability Spectre v2: " then its words, the words beginning at column
// `column` at least (lscpu aligns them), a byte outside printable ASCII as
// \xhh as lscpu shows it.
void WriteVerdictLine(LineBlock& out, const KernelVerdict& verdict, std::size_t column);

// The answers as text, or as one JSON object.
void WriteSpeculation(LineBlock& out, const SpeculationAnswers& answers, const KernelVerdicts& verdicts);
void WriteSpeculationJson(LineBlock& out, const SpeculationAnswers& answers, const KernelVerdicts& verdicts);

}  // namespace quorix

#endif
