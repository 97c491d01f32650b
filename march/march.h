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

// microarchitecture is GCC's name for the processor's microarchitecture, or
// null where none is known; an alias ("corei7") answers as itself. Of its
// line only names up to its own are considered, and only where the line's
// vendor is the processor's (leaf 0). A line holds client and server names
// by date, so of the usable names the one that lets the compiler use the
// most sets wins, the newer of equals: a Granite Rapids with a GCC that does
// not know it gets sapphirerapids, not the later but narrower alderlake.
// The line's name never gives less than the usable x86-64 level: where it
// lacks a set of the level (a Tremont whose model is given SSE4.2 and AVX2
// but whose line's usable names end at bonnell), the level is the answer
// and the line's name the tuning. The tuning is the processor's own name
// wherever the compiler knows it.
template <class View>
MarchChoice march_choice(View& view, const char* microarchitecture, const Compiler& compiler) {
    const MarchRow* own = microarchitecture != nullptr ? find_march_row(microarchitecture) : nullptr;
    const MarchRow* chosen = nullptr;
    const char* tune = nullptr;
    if (own != nullptr && own->line != MarchLine::Generic) {
        if (march_line_of_vendor(own->line, vendor_of(view))) {
            if (march_known(*own, compiler)) tune = own->name;
            if (march_known(*own, compiler) && march_usable(view, *own, compiler)) {
                chosen = own;
            } else {
                int best_count = -1;
                for (const MarchRow& row : MarchRows) {
                    if (row.line != own->line || is_alias(row) || row.order > own->order ||
                        !march_known(row, compiler))
                        continue;
                    const int count = march_needs(row, compiler).sets.count();
                    if ((chosen == nullptr || count > best_count ||
                         (count == best_count && row.order > chosen->order)) &&
                        march_usable(view, row, compiler)) {
                        chosen = &row;
                        best_count = count;
                    }
                }
            }
        }
    }
    if (chosen != nullptr && tune == nullptr) tune = chosen->name;
    const int level = isa_rules::x8664_level(view).usable;
    const MarchRow* level_row = level >= 1 ? find_march_row(X8664LevelName[level]) : nullptr;
    if (chosen != nullptr &&
        (level_row == nullptr ||
         march_enabled_sets(*chosen, compiler).contains(march_level_floor(*level_row, compiler))))
        return {chosen->name, tune};
    return {level_row != nullptr ? level_row->name : nullptr, tune};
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
