// The names that quorix --check takes, for --list and for the hint after a
// name it does not take: the sets, the x86-64 levels and the AVX10 names,
// from the tables that the checks read, and the sets' flags in /proc/cpuinfo
// where Linux spells them otherwise.
#ifndef QUORIX_QUORIX_CHECK_NAMES_H
#define QUORIX_QUORIX_CHECK_NAMES_H

#include "isa_sets.h"

namespace quorix {

// The check names in order: the sets as the table lists them, then the
// levels from x86-64 up, then the AVX10 names; null past the last.
constexpr const char* check_name(int index) {
    if (index < 0) return nullptr;
    if (index < IsaSetCount) return IsaSets[index].name;
    index -= IsaSetCount;
    if (index < MaxX8664Level) return X8664LevelName[index + 1];
    index -= MaxX8664Level;
    if (index < Avx10NameCount) return Avx10Names[index].name;
    return nullptr;
}

// Every name the checks take: the check names, then the Linux flags; null
// past the last.
constexpr const char* accepted_name(int index) {
    if (index < CheckNameCount) return check_name(index);
    index -= CheckNameCount;
    return index < LinuxFlagNameCount ? LinuxFlagNames[index].flag : nullptr;
}

namespace check_names_detail {

constexpr char folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr bool separator(char c) { return c == '_' || c == '-' || c == '.'; }

// A name without letter case and without the separators '_', '-' and '.',
// which /proc/cpuinfo, the kernel and the vendors' manuals place
// differently (sse4_2, avx512_vnni, amx_tile, x86_64_v3). Longer than
// Capacity: length -1 (no check name is near it).
struct Folded {
    static constexpr int Capacity = 40;
    char text[Capacity] = {};
    int length = 0;
};

constexpr Folded fold(const char* name) {
    Folded out;
    for (; *name != '\0'; ++name) {
        if (separator(*name)) continue;
        if (out.length == Folded::Capacity) return Folded{{}, -1};
        out.text[out.length++] = folded(*name);
    }
    return out;
}

constexpr int smallest(int a, int b) { return a < b ? a : b; }

// The edits that make one folded name the other: letters inserted, deleted,
// replaced, or two neighbours swapped (avx2 and axv2 are one apart).
// Above Far, Far: the hint wants only the near ones.
constexpr int Far = 3;
constexpr int edit_distance(const Folded& a, const Folded& b) {
    if (a.length < 0 || b.length < 0) return Far;
    if (a.length - b.length >= Far || b.length - a.length >= Far) return Far;
    // Three rows of the table of distances between the prefixes.
    int before[Folded::Capacity + 1] = {}, last[Folded::Capacity + 1] = {}, row[Folded::Capacity + 1] = {};
    for (int j = 0; j <= b.length; ++j) last[j] = j;
    for (int i = 1; i <= a.length; ++i) {
        row[0] = i;
        for (int j = 1; j <= b.length; ++j) {
            const int replace = last[j - 1] + (a.text[i - 1] == b.text[j - 1] ? 0 : 1);
            row[j] = smallest(replace, smallest(last[j], row[j - 1]) + 1);
            if (i > 1 && j > 1 && a.text[i - 1] == b.text[j - 2] && a.text[i - 2] == b.text[j - 1])
                row[j] = smallest(row[j], before[j - 2] + 1);
        }
        for (int j = 0; j <= b.length; ++j) before[j] = last[j], last[j] = row[j];
    }
    return smallest(last[b.length], Far);
}

// Equal once folded, by one walk of both (no copy of either).
constexpr bool loosely_equal(const char* a, const char* b) {
    for (;;) {
        while (separator(*a)) ++a;
        while (separator(*b)) ++b;
        if (folded(*a) != folded(*b)) return false;
        if (*a == '\0') return true;
        ++a, ++b;
    }
}

// Whether a name is one of check_name's: known_check_name's answer for the
// check names alone (GCC's sanitizer builds cannot fold a comparison of a
// table row's address).
constexpr bool is_check_name(const char* name) {
    for (int i = 0; check_name(i) != nullptr; ++i)
        if (isa_detail::same_name(check_name(i), name)) return true;
    return false;
}

// No two check names differ only in spelling; a Linux flag may differ so
// from its own set's name alone (sse4_2, amx_tile), never from another's.
constexpr bool names_apart() {
    for (int i = 0; check_name(i) != nullptr; ++i)
        for (int j = i + 1; check_name(j) != nullptr; ++j)
            if (loosely_equal(check_name(i), check_name(j))) return false;
    for (const LinuxFlagName& row : LinuxFlagNames)
        for (int i = 0; check_name(i) != nullptr; ++i)
            if (loosely_equal(row.flag, check_name(i)) && !isa_detail::same_name(row.set, check_name(i)))
                return false;
    return true;
}

}  // namespace check_names_detail

static_assert(check_name(CheckNameCount - 1) != nullptr && check_name(CheckNameCount) == nullptr,
              "every check name, and no more");
static_assert(accepted_name(CheckNameCount + LinuxFlagNameCount - 1) != nullptr &&
                  accepted_name(CheckNameCount + LinuxFlagNameCount) == nullptr,
              "every check name and every Linux flag");
// A hint names one name: no two names differ only in case and separators
// but a Linux flag and its set.
static_assert(check_names_detail::names_apart(), "two check names differ only in spelling");

// The name the checks take that an unknown name most likely means, or null
// where none is near: the nearest in letters, case and the separators '_',
// '-' and '.' aside ("AVX2", "sse4-2", "avx512-f"), two edits at most and
// no more than half the name's letters (xy is no hint at xop); where two
// are as near, the earlier of accepted_name's order, so a check name before
// a Linux flag ("SSE4_2": sse4.2).
constexpr const char* meant_check_name(const char* unknown) {
    const check_names_detail::Folded asked = check_names_detail::fold(unknown);
    const char* nearest = nullptr;
    int distance = check_names_detail::Far;
    for (int i = 0; accepted_name(i) != nullptr; ++i) {
        const check_names_detail::Folded name = check_names_detail::fold(accepted_name(i));
        const int d = check_names_detail::edit_distance(asked, name);
        if (d < distance && 2 * d <= name.length) distance = d, nearest = accepted_name(i);
    }
    return nearest;
}

// The Linux flags of the set IsaSets[set], one by one: the flag after
// index (start at -1), or -1 where none follows.
constexpr int next_linux_flag(int set, int index) {
    for (int i = index + 1; i < LinuxFlagNameCount; ++i)
        if (isa_detail::same_name(LinuxFlagNames[i].set, IsaSets[set].name)) return i;
    return -1;
}

}  // namespace quorix

#endif
