// The -march name that GCC is best given for this processor: its own
// microarchitecture's name when the compiler knows it and the processor may
// use what the name lets the compiler emit; else the widest older name of
// the same vendor line that it may use; else the highest x86-64 level it
// may use.
#ifndef QUORIX_QUERY_MARCH_H
#define QUORIX_QUERY_MARCH_H

#include "identity_text.h"
#include "isa_rules.h"
#include "march_table.h"

namespace quorix {

class QUORIX;

// The sets that GCC emits only where the program calls their intrinsics or
// builtins: no C code compiles to them on its own, so a program that uses
// them checks for them as with any intrinsic, and -march only lets them
// compile. Firmware and kernels often switch them off where the processor
// has them (SGX, Key Locker, protection keys with OSPKE clear, TSX), and
// GCC's rows name some that the processor never had (Sapphire Rapids'
// VP2INTERSECT in GCC 12). HLE's prefixes and PREFETCHI are hints that
// processors without them ignore. Every other set of a row must be usable:
// the vector sets, bit manipulation, MOVBE, POPCNT, PCLMUL (GCC 15 folds CRC
// loops into it), PREFETCHW and the rest the compiler may choose itself.
constexpr IsaMask IntrinsicOnlySets = isa_mask(
    isa::aes, isa::sha, isa::sha512, isa::sm3, isa::sm4, isa::rdrnd, isa::rdseed, isa::clflushopt,
    isa::clwb, isa::clzero, isa::cldemote, isa::movdiri, isa::movdir64b, isa::movrs, isa::enqcmd,
    isa::wbnoinvd, isa::prefetchi, isa::hle, isa::rtm, isa::tsxldtrk, isa::fsgsbase, isa::rdpid,
    isa::mwaitx, isa::waitpkg, isa::serialize, isa::hreset, isa::uintr, isa::usermsr, isa::ptwrite,
    isa::sgx, isa::pconfig, isa::pku, isa::kl, isa::widekl, isa::xsave, isa::xsaveopt, isa::xsavec,
    isa::xsaves, isa::lwp, isa::avx512vp2intersect, isa::amx_bf16, isa::amx_tile, isa::amx_int8,
    isa::amx_fp16, isa::amx_complex, isa::amx_fp8, isa::amx_transpose, isa::amx_tf32, isa::amx_movrs,
    isa::amx_avx512);

// What a name asks of the processor in a GCC version.
struct MarchNeeds {
    IsaMask sets;  // each must be usable
    int avx10;     // the AVX10 version that must be usable, 0 for none
};

constexpr MarchNeeds march_needs(const MarchRow& row, int gcc_major) {
    return {march_sets_of(row, gcc_major).without(IntrinsicOnlySets), march_avx10(row, gcc_major)};
}

// Whether leaf 0's vendor is one whose processors the line holds; the x86-64
// levels belong to every vendor.
bool march_line_of_vendor(MarchLine line, const char* vendor);

template <class View>
bool march_sets_usable(View& view, const IsaMask& sets) {
    for (int i = 0; i < IsaSetCount; ++i)
        if (sets.has(i) && !isa_rules::set_support(view, IsaSets[i]).usable) return false;
    return true;
}

template <class View>
bool march_usable(View& view, const MarchRow& row, int gcc_major) {
    const MarchNeeds needs = march_needs(row, gcc_major);
    if (needs.avx10 > 0 && isa_rules::avx10(view).usable < needs.avx10) return false;
    return march_sets_usable(view, needs.sets);
}

// The name, or null when even the x86-64 baseline is not usable (a 32-bit
// processor). microarchitecture is GCC's name for the processor's
// microarchitecture, or null where none is known; an alias ("corei7")
// answers as itself. Of its line only names up to its own are considered,
// and only where the line's vendor is the processor's (leaf 0). A line
// holds client and server names by date, so of the usable names the one
// that lets the compiler use the most sets wins, the newer of equals: a
// Granite Rapids with a GCC that does not know it gets sapphirerapids, not
// the later but narrower alderlake.
template <class View>
const char* best_march(View& view, const char* microarchitecture, int gcc_major) {
    const MarchRow* own = microarchitecture != nullptr ? find_march_row(microarchitecture) : nullptr;
    if (own != nullptr && own->line != MarchLine::Generic) {
        char vendor[VendorLength + 1] = {};
        vendor_text(view, vendor);
        if (march_line_of_vendor(own->line, vendor)) {
            if (gcc_knows(*own, gcc_major) && march_usable(view, *own, gcc_major)) return own->name;
            const MarchRow* best = nullptr;
            int best_count = -1;
            for (const MarchRow& row : MarchRows) {
                if (row.line != own->line || is_alias(row) || row.order > own->order ||
                    !gcc_knows(row, gcc_major))
                    continue;
                const int count = march_needs(row, gcc_major).sets.count();
                if ((best == nullptr || count > best_count || (count == best_count && row.order > best->order)) &&
                    march_usable(view, row, gcc_major)) {
                    best = &row;
                    best_count = count;
                }
            }
            if (best != nullptr) return best->name;
        }
    }
    const int level = isa_rules::x8664_level(view).usable;
    return level >= 1 ? X8664LevelName[level] : nullptr;
}

// The same for a snapshot (a QUORIX would otherwise bind to the view).
const char* best_march_for(const QUORIX& snapshot, const char* microarchitecture, int gcc_major);

}  // namespace quorix

#endif
