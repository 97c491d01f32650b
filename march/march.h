// The -march name that a compiler is best given for this processor: its own
// microarchitecture's name when the compiler knows it and the processor may
// use what the name lets the compiler emit; else the widest older name of
// the same vendor line that it may use; else the highest x86-64 level it
// may use.
#ifndef QUORIX_MARCH_MARCH_H
#define QUORIX_MARCH_MARCH_H

#include "clang_march_table.h"
#include "isa_rules.h"
#include "march_compiler.h"
#include "march_table.h"
#include "signature.h"

namespace quorix {

class QUORIX;

// The sets that a compiler emits only where the program calls their
// intrinsics or builtins (isa_sets.h): -march only lets them compile, so
// the processor need not have them for the name to be usable.
constexpr IsaMask IntrinsicOnlySets = isa_sets_emitted_by(Emitter::Intrinsics);

// What a compiler's table says of a name of MarchRows: whether that release
// knows it, the sets and the AVX10 version it enables. GCC's table is
// march_table.h. A second compiler's table plugs in here: a header of its
// own that answers the same three questions for the rows of MarchRows (the
// names it shares with GCC, in GCC's lines and order), called from its
// branch below; the rule itself does not change.
constexpr bool march_known(const MarchRow& row, const Compiler& compiler) {
    switch (compiler.kind) {
        case CompilerKind::Gcc: return gcc_knows(row, compiler.version);
        case CompilerKind::Clang: return clang_march_known(row.name, compiler.version);
    }
    return false;
}
constexpr IsaMask march_enabled_sets(const MarchRow& row, const Compiler& compiler) {
    switch (compiler.kind) {
        case CompilerKind::Gcc: return march_sets_of(row, compiler.version);
        case CompilerKind::Clang: return clang_march_sets(row.name, compiler.version);
    }
    return row.sets;
}
constexpr int march_enabled_avx10(const MarchRow& row, const Compiler& compiler) {
    switch (compiler.kind) {
        case CompilerKind::Gcc: return march_avx10(row, compiler.version);
        case CompilerKind::Clang: return 0;  // no Clang name of the table enables AVX10
    }
    return row.avx10;
}

// What a name asks of the processor with a compiler.
struct MarchNeeds {
    IsaMask sets;  // each must be usable
    int avx10;     // the AVX10 version that must be usable, 0 for none
};

// The sets a compiler emits only for their intrinsics: the same for GCC and
// Clang (of the sets Clang's rows enable beyond GCC's, the shadow stack is
// one; GCC's rows enable no shadow stack).
constexpr IsaMask march_intrinsic_only(const Compiler&) { return IntrinsicOnlySets; }

constexpr MarchNeeds march_needs(const MarchRow& row, const Compiler& compiler) {
    return {march_enabled_sets(row, compiler).without(march_intrinsic_only(compiler)),
            march_enabled_avx10(row, compiler)};
}
constexpr MarchNeeds march_needs(const MarchRow& row, Version gcc) {
    return march_needs(row, Compiler{CompilerKind::Gcc, gcc});
}

// Whether leaf 0's vendor is one whose processors the line holds; the x86-64
// levels belong to every vendor.
bool march_line_of_vendor(MarchLine line, VendorKind vendor);

template <class View>
bool march_sets_usable(View& view, const IsaMask& sets) {
    for (int i = 0; i < IsaSetCount; ++i)
        if (sets.has(i) && !isa_rules::set_support(view, IsaSets[i]).usable) return false;
    return true;
}

template <class View>
bool march_usable(View& view, const MarchRow& row, const Compiler& compiler) {
    const MarchNeeds needs = march_needs(row, compiler);
    if (needs.avx10 > 0 && isa_rules::avx10(view).usable < needs.avx10) return false;
    return march_sets_usable(view, needs.sets);
}
template <class View>
bool march_usable(View& view, const MarchRow& row, Version gcc) {
    return march_usable(view, row, Compiler{CompilerKind::Gcc, gcc});
}

// The sets of an x86-64 level that the name given for it must enable too:
// all of them but OSXSAVE, which the psABI lists and no compiler option
// names.
constexpr IsaMask march_level_floor(const MarchRow& level, const Compiler& compiler) {
    return march_enabled_sets(level, compiler).without(isa_mask(isa::osxsave));
}

// The -march answer and the name to tune for.
struct MarchChoice {
    const char* march;  // null when even the x86-64 baseline is not usable
    const char* tune;   // the line's name the answer stands for, null for none
};

namespace march_detail {
// The row of GCC's name for the processor's microarchitecture, where it
// stands in a vendor line of the processor's vendor (leaf 0); else null.
template <class View>
const MarchRow* own_row(View& view, const char* microarchitecture) {
    const MarchRow* own = microarchitecture != nullptr ? find_march_row(microarchitecture) : nullptr;
    if (own == nullptr || own->line == MarchLine::Generic) return nullptr;
    return march_line_of_vendor(own->line, vendor_of(view)) ? own : nullptr;
}

// Of the names of own's line up to own that the compiler knows and
// usable(row) allows, the one that lets the compiler use the most sets, the
// newer of equals; null for none. A line holds client and server names by
// date: a Granite Rapids with a GCC that does not know it gets
// sapphirerapids, not the later but narrower alderlake.
template <class Usable>
const MarchRow* widest_of_line(const MarchRow& own, const Compiler& compiler, Usable&& usable) {
    const MarchRow* widest = nullptr;
    int widest_count = -1;
    for (const MarchRow& candidate : MarchRows) {
        if (candidate.line != own.line || is_alias(candidate) || candidate.order > own.order ||
            !march_known(candidate, compiler))
            continue;
        const int count = march_needs(candidate, compiler).sets.count();
        const bool wider = widest == nullptr || count > widest_count ||
                           (count == widest_count && candidate.order > widest->order);
        if (wider && usable(candidate)) {
            widest = &candidate;
            widest_count = count;
        }
    }
    return widest;
}

// The row of the highest x86-64 level the processor may use, or null.
template <class View>
const MarchRow* usable_level_row(View& view) {
    const int level = isa_rules::x8664_level(view).usable;
    return level >= 1 ? find_march_row(X8664LevelName[level]) : nullptr;
}

// Whether a line's name enables each set of the usable level (null: none).
constexpr bool covers_level(const MarchRow& name, const MarchRow* level, const Compiler& compiler) {
    return level == nullptr || march_enabled_sets(name, compiler).contains(march_level_floor(*level, compiler));
}
}  // namespace march_detail

// The rule, over any question of which names are usable: own is the row of
// the microarchitecture's name (null where none is known; an alias,
// "corei7", answers as itself), usable(row) whether a name may be used,
// level_row() the row of the highest usable x86-64 level (null for none),
// asked last. The answer: own where the compiler knows it and it is usable;
// else the widest usable name of its line up to it; but never less than the
// usable x86-64 level: where the line's name lacks a set of the level (a
// Tremont whose model is given SSE4.2 and AVX2 but whose line's usable names
// end at bonnell), the level answers and the line's name is the tuning. The
// tuning is own's name wherever the compiler knows it.
template <class Usable, class LevelRow>
MarchChoice march_choice_of(const MarchRow* own, const Compiler& compiler, Usable&& usable, LevelRow&& level_row) {
    const bool own_known = own != nullptr && march_known(*own, compiler);
    const MarchRow* line_name = nullptr;
    if (own_known && usable(*own))
        line_name = own;
    else if (own != nullptr)
        line_name = march_detail::widest_of_line(*own, compiler, usable);
    const char* tune = own_known ? own->name : line_name != nullptr ? line_name->name : nullptr;

    const MarchRow* level = level_row();
    if (line_name != nullptr && march_detail::covers_level(*line_name, level, compiler))
        return {line_name->name, tune};
    return {level != nullptr ? level->name : nullptr, tune};
}

// For a processor: microarchitecture is GCC's name for its
// microarchitecture, or null; a name is usable where the processor may use
// every set it makes the compiler emit.
template <class View>
MarchChoice march_choice(View& view, const char* microarchitecture, const Compiler& compiler) {
    return march_choice_of(
        march_detail::own_row(view, microarchitecture), compiler,
        [&](const MarchRow& row) { return march_usable(view, row, compiler); },
        [&] { return march_detail::usable_level_row(view); });
}

// The -mtune name: the processor's own where the compiler knows it, else
// the line's name that the -march answer stands for; else "generic", or
// "intel" for an Intel processor where the compiler is GCC (which tunes
// for Intel's recent cores by it).
template <class View>
const char* best_mtune(View& view, const char* microarchitecture, const Compiler& compiler) {
    if (const char* tune = march_choice(view, microarchitecture, compiler).tune) return tune;
    if (compiler.kind == CompilerKind::Gcc) {
        if (vendor_of(view) == VendorKind::Intel) return "intel";
    }
    return "generic";
}

// The -march name alone.
template <class View>
const char* best_march(View& view, const char* microarchitecture, const Compiler& compiler) {
    return march_choice(view, microarchitecture, compiler).march;
}
// For a GCC release (a major alone: its first release).
template <class View>
const char* best_march(View& view, const char* microarchitecture, Version gcc) {
    return best_march(view, microarchitecture, Compiler{CompilerKind::Gcc, gcc});
}

// The same for a snapshot (a QUORIX would otherwise bind to the view).
const char* best_march_for(const QUORIX& snapshot, const char* microarchitecture, const Compiler& compiler);
inline const char* best_march_for(const QUORIX& snapshot, const char* microarchitecture, Version gcc) {
    return best_march_for(snapshot, microarchitecture, Compiler{CompilerKind::Gcc, gcc});
}

}  // namespace quorix

#endif
