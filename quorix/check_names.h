// The names that quorix --check takes, for --list and for the hint after a
// name it does not take: the sets, the x86-64 levels and the AVX10 names,
// from the tables that the checks read.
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

namespace check_names_detail {

constexpr char folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr bool separator(char c) { return c == '_' || c == '-' || c == '.'; }

// Equal but for letter case and the separators '_', '-' and '.', which
// /proc/cpuinfo, the kernel and the vendors' manuals place differently
// (sse4_2, avx512_vnni, amx_tile, x86_64_v3).
constexpr bool loosely_equal(const char* a, const char* b) {
    for (;;) {
        while (separator(*a)) ++a;
        while (separator(*b)) ++b;
        if (folded(*a) != folded(*b)) return false;
        if (*a == '\0') return true;
        ++a, ++b;
    }
}

// Names that /proc/cpuinfo gives a set whose GCC name differs in more than
// spelling.
struct OtherName {
    const char* other;
    const char* name;
};
inline constexpr OtherName OtherNames[] = {
    {"pni", "sse3"},   {"pclmulqdq", "pclmul"},  {"bmi1", "bmi"},     {"rdrand", "rdrnd"},
    {"sha_ni", "sha"}, {"cx8", "cmpxchg8b"},     {"cx16", "cmpxchg16b"}, {"fxsr", "fxsave"},
    {"3dnowext", "3dnowp"}, {"ospke", "pku"},
};

constexpr bool names_apart() {
    for (int i = 0; check_name(i) != nullptr; ++i)
        for (int j = i + 1; check_name(j) != nullptr; ++j)
            if (loosely_equal(check_name(i), check_name(j))) return false;
    return true;
}
// Whether a name is one of check_name's: known_check_name's answer, by the
// names alone (GCC's sanitizer builds cannot fold a comparison of a table
// row's address).
constexpr bool is_check_name(const char* name) {
    for (int i = 0; check_name(i) != nullptr; ++i)
        if (isa_detail::same_name(check_name(i), name)) return true;
    return false;
}
constexpr bool other_names_sound() {
    for (const OtherName& o : OtherNames)
        if (!is_check_name(o.name) || is_check_name(o.other)) return false;
    return true;
}

}  // namespace check_names_detail

static_assert(check_name(CheckNameCount - 1) != nullptr && check_name(CheckNameCount) == nullptr,
              "every check name, and no more");
// A hint names one name: no two check names differ only in case and
// separators.
static_assert(check_names_detail::names_apart(), "two check names differ only in spelling");
static_assert(check_names_detail::other_names_sound(),
              "another name stands for a check name and is none itself");

// The check name that an unknown name most likely means: the same but for
// letter case and separators ("AVX2", "sse4_2"), or the name of a set that
// /proc/cpuinfo calls otherwise ("pni"); null where none.
constexpr const char* meant_check_name(const char* unknown) {
    for (int i = 0; check_name(i) != nullptr; ++i)
        if (check_names_detail::loosely_equal(unknown, check_name(i))) return check_name(i);
    for (const check_names_detail::OtherName& o : check_names_detail::OtherNames)
        if (check_names_detail::loosely_equal(unknown, o.other)) return o.name;
    return nullptr;
}

}  // namespace quorix

#endif
