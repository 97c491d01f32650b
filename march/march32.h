// The -march name for 32-bit code (-m32) on a processor without long mode,
// where no x86-64 name applies: GCC's names of the 32-bit processors, by
// vendor line, and the three generic ones. Every compiler of the tables
// knows each of them (GCC since 3, Clang 14 to 19 alike).
#ifndef QUORIX_MARCH_MARCH32_H
#define QUORIX_MARCH_MARCH32_H

#include "isa_rules.h"
#include "march.h"
#include "march_compiler.h"
#include "march_of_uarch.h"
#include "march_table.h"
#include "signature.h"
#include "uarch_table.h"

namespace quorix {

enum class March32Line : std::uint8_t { Generic, Intel, Amd, Via };

struct March32Row {
    const char* name;
    IsaMask sets;  // what the name lets the compiler emit, each of them must be usable
    March32Line line;
    std::uint8_t order;  // newer is higher within the line
};

namespace march32_sets {
using namespace isa;
// A processor that executes CPUID is a 486 or later: i486 asks for nothing
// of our sets. i586 emits CMPXCHG8B (64-bit atomics), i686 CMOV as well.
constexpr IsaMask I486{};
constexpr IsaMask I586 = isa_mask(cmpxchg8b);
constexpr IsaMask I686 = I586 | isa_mask(cmov);
constexpr IsaMask PentiumMmx = I586 | isa_mask(mmx);
constexpr IsaMask Pentium2 = I686 | isa_mask(mmx, fxsave);
constexpr IsaMask Pentium3 = Pentium2 | isa_mask(sse);
constexpr IsaMask PentiumM = Pentium3 | isa_mask(sse2);
constexpr IsaMask Prescott = PentiumM | isa_mask(sse3);
// GCC's K6 has no CMOV, its Athlon and Geode have. Clang 19 enables
// PREFETCHW in place of 3DNow! (march32_sets_of).
constexpr IsaMask K6 = I586 | isa_mask(mmx);
constexpr IsaMask K62 = K6 | isa_mask(_3dnow);
constexpr IsaMask Athlon = I686 | isa_mask(mmx, _3dnow, _3dnowp);
constexpr IsaMask AthlonXp = Athlon | isa_mask(sse, fxsave);
constexpr IsaMask Geode = Athlon;
// The WinChips and the first C3 count as 486s: no CMPXCHG8B, no CMOV.
constexpr IsaMask WinChipC6 = isa_mask(mmx);
constexpr IsaMask WinChip2 = WinChipC6 | isa_mask(_3dnow);
constexpr IsaMask C32 = I686 | isa_mask(mmx, sse, fxsave);
}  // namespace march32_sets

namespace march32_detail {
constexpr March32Row row(const char* name, March32Line line, int order, const IsaMask& sets) {
    return {name, sets, line, static_cast<std::uint8_t>(order)};
}
constexpr March32Line Gen = March32Line::Generic, Intel = March32Line::Intel, Amd = March32Line::Amd,
                      Via = March32Line::Via;
}  // namespace march32_detail

inline constexpr March32Row March32Rows[] = {
    march32_detail::row("i486", march32_detail::Gen, 1, march32_sets::I486),
    march32_detail::row("i586", march32_detail::Gen, 2, march32_sets::I586),
    march32_detail::row("i686", march32_detail::Gen, 3, march32_sets::I686),

    march32_detail::row("pentium", march32_detail::Intel, 1, march32_sets::I586),
    march32_detail::row("pentium-mmx", march32_detail::Intel, 2, march32_sets::PentiumMmx),
    march32_detail::row("pentiumpro", march32_detail::Intel, 3, march32_sets::I686),
    march32_detail::row("pentium2", march32_detail::Intel, 4, march32_sets::Pentium2),
    march32_detail::row("pentium3", march32_detail::Intel, 5, march32_sets::Pentium3),
    march32_detail::row("pentium4", march32_detail::Intel, 6, march32_sets::PentiumM),
    march32_detail::row("pentium-m", march32_detail::Intel, 7, march32_sets::PentiumM),
    march32_detail::row("prescott", march32_detail::Intel, 8, march32_sets::Prescott),

    march32_detail::row("k6", march32_detail::Amd, 1, march32_sets::K6),
    march32_detail::row("k6-2", march32_detail::Amd, 2, march32_sets::K62),
    march32_detail::row("k6-3", march32_detail::Amd, 3, march32_sets::K62),
    march32_detail::row("athlon", march32_detail::Amd, 4, march32_sets::Athlon),
    march32_detail::row("athlon-xp", march32_detail::Amd, 5, march32_sets::AthlonXp),
    march32_detail::row("geode", march32_detail::Amd, 6, march32_sets::Geode),

    march32_detail::row("winchip-c6", march32_detail::Via, 1, march32_sets::WinChipC6),
    march32_detail::row("winchip2", march32_detail::Via, 2, march32_sets::WinChip2),
    march32_detail::row("c3", march32_detail::Via, 3, march32_sets::WinChip2),
    march32_detail::row("c3-2", march32_detail::Via, 4, march32_sets::C32),
};
constexpr int March32RowCount = static_cast<int>(sizeof March32Rows / sizeof March32Rows[0]);

// The 32-bit names of the microarchitecture table's rows are in its
// gcc_march column (uarch_table.h), beside the x86-64 ones. Lines without
// one (the K5, the Cyrix, Rise and Transmeta processors, Yonah, the 32-bit
// Atoms, Quark, whose lakemont means soft float) take the widest usable name
// of their vendor's line, or a generic one.

namespace march32_detail {
constexpr bool same(const char* a, const char* b) {
    while (*a != '\0' && *a == *b) ++a, ++b;
    return *a == *b;
}
constexpr int index_of(const char* name) {
    for (int i = 0; i < March32RowCount; ++i)
        if (same(March32Rows[i].name, name)) return i;
    return -1;
}
constexpr bool rows_sound() {
    for (int i = 0; i < March32RowCount; ++i) {
        if (March32Rows[i].sets.has(isa::lm)) return false;
        for (int j = i + 1; j < March32RowCount; ++j)
            if (same(March32Rows[i].name, March32Rows[j].name) ||
                (March32Rows[i].line == March32Rows[j].line && March32Rows[i].order >= March32Rows[j].order))
                return false;
        // No 32-bit name is one of the x86-64 table.
        if (march_row_index(March32Rows[i].name) >= 0) return false;
    }
    // A row's -march name is one of the x86-64 table or of this one.
    for (const UarchRow& uarch : uarch_rows::Rows)
        if (uarch.gcc_march[0] != '\0' && march_row_index(uarch.gcc_march) < 0 && index_of(uarch.gcc_march) < 0)
            return false;
    return true;
}
}  // namespace march32_detail
static_assert(march32_detail::rows_sound(),
              "32-bit names once each, without long mode, ascending in their line; each -march name of "
              "the microarchitecture table one of the x86-64 or the 32-bit names");

constexpr const March32Row* find_march32_row(const char* name) {
    if (name == nullptr) return nullptr;
    const int i = march32_detail::index_of(name);
    return i < 0 ? nullptr : &March32Rows[i];
}

// The 32-bit name of a product line, or null.
constexpr const char* march32_of_product_line(const char* product_line) {
    if (product_line == nullptr) return nullptr;
    const int i = march_detail::first_row_of_line(product_line);
    if (i < 0) return nullptr;
    const char* name = uarch_rows::Rows[i].gcc_march;
    return march32_detail::index_of(name) >= 0 ? name : nullptr;
}

// What a name lets the compiler emit: Clang 19 enables PREFETCHW for the
// 3DNow! names (and 3DNow! no more); 17 and 18, not measured, ask for both.
constexpr int ClangPrefetchwFor3dnow = 17;
constexpr IsaMask march32_sets_of(const March32Row& row, const Compiler& compiler) {
    if (compiler.kind == CompilerKind::Clang && row.sets.has(isa::_3dnow) &&
        (every_release(compiler.version) || compiler.version.major >= ClangPrefetchwFor3dnow))
        return row.sets | isa_mask(isa::prfchw);
    return row.sets;
}

// AMD's line holds the Geode too, National Semiconductor's before AMD's.
constexpr March32Line march32_line_of_vendor(VendorKind vendor) {
    switch (vendor) {
    case VendorKind::Intel:
        return March32Line::Intel;
    case VendorKind::Amd:
    case VendorKind::Nsc:
        return March32Line::Amd;
    case VendorKind::Centaur:
        return March32Line::Via;
    default:
        return March32Line::Generic;
    }
}

// The answer for 32-bit code and the name to tune for: the product line's
// own name where usable; else the widest usable name of the vendor's line
// (most sets, the newer of equals); never less than the widest usable
// generic name, which answers instead where the line's lacks one of its
// sets, the line's name then the tuning.
struct March32Choice {
    const char* march;
    const char* tune;  // null for none
};

template <class View>
March32Choice march32_choice(View& view, const char* product_line, const Compiler& compiler) {
    const March32Line line = march32_line_of_vendor(vendor_of(view));
    const March32Row* own = find_march32_row(march32_of_product_line(product_line));
    if (own != nullptr && own->line != line) own = nullptr;
    const auto usable = [&](const March32Row& row) {
        return march_sets_usable(view, march32_sets_of(row, compiler));
    };
    const auto widest = [&](March32Line of) {
        const March32Row* best = nullptr;
        for (const March32Row& row : March32Rows)
            if (row.line == of && usable(row) &&
                (best == nullptr || row.sets.count() > best->sets.count() ||
                 (row.sets.count() == best->sets.count() && row.order > best->order)))
                best = &row;
        return best;
    };
    const March32Row* chosen = own != nullptr && usable(*own) ? own : nullptr;
    if (chosen == nullptr && line != March32Line::Generic) chosen = widest(line);
    const March32Row* generic = widest(March32Line::Generic);
    const char* tune = own != nullptr ? own->name : chosen != nullptr ? chosen->name : nullptr;
    if (chosen != nullptr && (generic == nullptr || chosen->sets.contains(generic->sets)))
        return {chosen->name, tune};
    return {generic != nullptr ? generic->name : nullptr, tune};
}

// The -march for code of the processor's own width: the x86-64 answer, or
// on a processor without long mode (not even the x86-64 baseline usable)
// the 32-bit one. product_line is the microarchitecture table's, or null.
template <class View>
const char* march_of_width(View& view, const char* product_line, const Compiler& compiler) {
    if (const char* name = best_march(view, march_of_product_line(product_line), compiler)) return name;
    return march32_choice(view, product_line, compiler).march;
}

// The -mtune likewise; for a processor without long mode, its 32-bit
// line's name, else generic.
template <class View>
const char* mtune_of_width(View& view, const char* product_line, const Compiler& compiler) {
    if (isa_rules::x8664_level(view).usable >= 1) return best_mtune(view, march_of_product_line(product_line), compiler);
    const char* tune = march32_choice(view, product_line, compiler).tune;
    return tune != nullptr ? tune : "generic";
}

}  // namespace quorix

#endif
