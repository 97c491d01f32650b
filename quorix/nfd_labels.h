// The names of quorix --nfd's feature file, for node-feature-discovery's
// local source: one "name=value" a line, which NFD turns into the label
// feature.node.kubernetes.io/name=value. Every name and value keeps to
// Kubernetes' label rules: at most 63 characters, letters and digits at
// both ends, '-', '_' and '.' among them; a value may be empty. Names and
// values from the tables are checked here; a free text (a microarchitecture,
// "Golden Cove + Gracemont") is made legal by label_text.
#ifndef QUORIX_QUORIX_NFD_LABELS_H
#define QUORIX_QUORIX_NFD_LABELS_H

#include <cstddef>

#include "isa_sets.h"
#include "march32.h"
#include "march_table.h"
#include "uarch_table.h"

namespace quorix {

// What each line of the feature file answers, in the order written.
enum class NfdAnswer { Level, Avx10, March, Uarch, Hybrid, Set };

struct NfdLabel {
    NfdAnswer answer;
    const char* name;  // for Set, the prefix before the set's GCC name
};

// One name per answer; the sets each get a line, "quorix.isa.avx2=true".
inline constexpr NfdLabel NfdLabels[] = {
    {NfdAnswer::Level, "quorix.x86-64-level"},  // 0 to 4: the usable level, 0 below x86-64
    {NfdAnswer::Avx10, "quorix.avx10"},         // the usable AVX10 version, 0 for none
    {NfdAnswer::March, "quorix.march"},         // the best -march that GCC 12 to 15 all take
    {NfdAnswer::Uarch, "quorix.uarch"},         // the cores, by label_text: zen-3, golden-cove-gracemont
    {NfdAnswer::Hybrid, "quorix.hybrid"},       // true or false: performance and efficiency cores
    {NfdAnswer::Set, "quorix.isa."},            // one a usable set, =true
};
constexpr int NfdLabelCount = static_cast<int>(sizeof NfdLabels / sizeof NfdLabels[0]);

// The longest name or value Kubernetes takes (a name's part after its
// prefix, which these names have none of).
constexpr std::size_t LabelMax = 63;

namespace nfd_detail {

constexpr bool alphanumeric(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
constexpr bool inner(char c) { return alphanumeric(c) || c == '-' || c == '_' || c == '.'; }
constexpr std::size_t length(const char* s) {
    std::size_t n = 0;
    while (s[n] != '\0') ++n;
    return n;
}

// prefix and tail together as one label name or value: non-empty, at most
// LabelMax, alphanumeric at both ends, only inner characters between.
constexpr bool legal(const char* prefix, const char* tail) {
    const std::size_t p = length(prefix), n = p + length(tail);
    if (n == 0 || n > LabelMax) return false;
    for (std::size_t i = 0; i < n; ++i) {
        const char c = i < p ? prefix[i] : tail[i - p];
        if (!(i == 0 || i == n - 1 ? alphanumeric(c) : inner(c))) return false;
    }
    return true;
}

constexpr bool names_legal() {
    for (const NfdLabel& label : NfdLabels) {
        if (label.answer != NfdAnswer::Set && !legal(label.name, "")) return false;
        if (label.answer == NfdAnswer::Set)
            for (const IsaSet& set : IsaSets)
                if (!legal(label.name, set.name)) return false;
    }
    return true;
}
// Every -march name that --march may answer, 64-bit or 32-bit.
constexpr bool march_names_legal() {
    for (const MarchRow& row : MarchRows)
        if (!legal(row.name, "")) return false;
    for (const March32Row& row : March32Rows)
        if (!legal(row.name, "")) return false;
    return true;
}
constexpr bool one_row_per_answer() {
    for (int i = 0; i < NfdLabelCount; ++i)
        if (static_cast<int>(NfdLabels[i].answer) != i) return false;
    return true;
}

}  // namespace nfd_detail

// label_text: lower case; each run of characters that are not letters or
// digits becomes one '-', none at either end; cut to LabelMax characters
// and trimmed of a '-' the cut leaves at the end. "Golden Cove + Gracemont"
// is golden-cove-gracemont, "Zen 3" zen-3. Writes at most LabelMax + 1
// bytes, NUL included, and returns the length (0 where text has no letter
// or digit).
constexpr std::size_t label_text(const char* text, char* out) {
    std::size_t n = 0;
    bool gap = false;
    for (const char* p = text; *p != '\0' && n < LabelMax; ++p) {
        const char c = *p;
        if (!nfd_detail::alphanumeric(c)) {
            gap = n > 0;
            continue;
        }
        if (gap) {
            if (n + 1 >= LabelMax) break;  // a '-' would end it
            out[n++] = '-';
        }
        gap = false;
        out[n++] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    out[n] = '\0';
    return n;
}

namespace nfd_detail {
// Every microarchitecture text of the table comes out of label_text legal
// and not empty.
constexpr bool text_legal(const char* core, const char* efficiency) {
    char joined[2 * LabelMax + 4] = {};
    std::size_t n = 0;
    for (const char* p = core; *p != '\0' && n < 2 * LabelMax; ++p) joined[n++] = *p;
    for (const char* p = efficiency != nullptr ? " + " : ""; *p != '\0' && n < 2 * LabelMax; ++p) joined[n++] = *p;
    for (const char* p = efficiency != nullptr ? efficiency : ""; *p != '\0' && n < 2 * LabelMax; ++p)
        joined[n++] = *p;
    char out[LabelMax + 1] = {};
    return label_text(joined, out) > 0 && legal(out, "");
}
constexpr bool uarch_texts_legal() {
    for (const UarchRow& row : uarch_rows::Rows)
        if (!text_legal(row.performance_core, row.efficiency_core)) return false;
    return legal("a", "") && !legal("-a", "") && !legal("a ", "") && text_legal("Zen 3", nullptr);
}
}  // namespace nfd_detail

static_assert(nfd_detail::one_row_per_answer(), "one label per answer, in the order of NfdAnswer");
static_assert(nfd_detail::names_legal(), "every label name, each set's too, keeps to the label rules");
static_assert(nfd_detail::march_names_legal(), "every -march name is a legal label value");
static_assert(nfd_detail::uarch_texts_legal(), "label_text makes every microarchitecture a legal value");

}  // namespace quorix

#endif
