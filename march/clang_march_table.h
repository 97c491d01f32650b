// Clang's -march names for x86-64 processors, Clang 14 to 19: for each name
// the first Clang version that knows it and the instruction sets it enables,
// as Clang's predefined feature macros show them (clang-N -march=NAME -dM
// -E -). The rule (march.h) asks it for the names of GCC's table, in GCC's
// lines and order; a GCC name without a row here is one Clang refuses (VIA's
// and Zhaoxin's names, Diamond Rapids). Clang's own names (penryn, skx)
// stand here for the comparison with the compilers. The rows follow LLVM's
// own chains of processors, each building on an older one; a row holds the
// sets of the first version that knows the name, ClangMarchChanges what
// later versions changed. tests/march/clang_rows.sh compares every row with
// each installed Clang.
//
// Clang 17 and 18 are read between their neighbours: a name is known to
// them only where 16 and 19 both know it, and a name enables the union of
// what 16 and 19 enable (an addition of 19 counts from 17 on, a removal
// from 19 on), so that the rule asks more of a processor rather than less.
#ifndef QUORIX_MARCH_CLANG_MARCH_TABLE_H
#define QUORIX_MARCH_CLANG_MARCH_TABLE_H

#include "march_compiler.h"
#include "march_table.h"

namespace quorix {

// The Clang major versions the table covers.
constexpr int ClangOldest = 14;
constexpr int ClangNewest = 19;

namespace clang_sets {
using namespace isa;
using march_sets::Base64;
using march_sets::V2;
using march_sets::V3;
using march_sets::V4;

// Intel, big cores. Clang's rows have no HLE.
constexpr IsaMask Nocona = Base64 | isa_mask(sse3, cmpxchg16b);
constexpr IsaMask Core2 = Nocona | isa_mask(ssse3, lahf_lm);
constexpr IsaMask Penryn = Core2 | isa_mask(sse4_1);
constexpr IsaMask Nehalem = Penryn | isa_mask(sse4_2, popcnt);
constexpr IsaMask Westmere = Nehalem | isa_mask(pclmul);
constexpr IsaMask SandyBridge = Westmere | isa_mask(avx, xsave, xsaveopt);
constexpr IsaMask IvyBridge = SandyBridge | isa_mask(fsgsbase, rdrnd, f16c);
constexpr IsaMask Haswell = IvyBridge | isa_mask(avx2, bmi, bmi2, lzcnt, fma, movbe);
constexpr IsaMask Broadwell = Haswell | isa_mask(adx, prfchw, rdseed);
constexpr IsaMask Skylake = Broadwell | isa_mask(aes, clflushopt, xsavec, xsaves, sgx);
constexpr IsaMask Avx512Base = isa_mask(avx512f, avx512cd, avx512vl, avx512bw, avx512dq, pku);
// Clang's server Skylakes have no SGX.
constexpr IsaMask SkylakeAvx512 = Skylake.without(isa_mask(sgx)) | Avx512Base | isa_mask(clwb);
constexpr IsaMask CascadeLake = SkylakeAvx512 | isa_mask(avx512vnni);
constexpr IsaMask CooperLake = CascadeLake | isa_mask(avx512bf16);
constexpr IsaMask CannonLake = Skylake | Avx512Base | isa_mask(avx512vbmi, avx512ifma, sha);
constexpr IsaMask IceLakeClient =
    CannonLake | isa_mask(gfni, rdpid, avx512vbmi2, vpclmulqdq, avx512bitalg, vaes, avx512vnni,
                          avx512vpopcntdq);
constexpr IsaMask RocketLake = IceLakeClient.without(isa_mask(sgx));
constexpr IsaMask IceLakeServer = IceLakeClient | isa_mask(pconfig, wbnoinvd, clwb);
constexpr IsaMask TigerLake =
    IceLakeClient | isa_mask(movdiri, movdir64b, clwb, avx512vp2intersect, kl, widekl, shstk);
// Clang 14 also enables VP2INTERSECT, which Sapphire Rapids does not have
// (ClangMarchChanges).
constexpr IsaMask SapphireRapids =
    IceLakeServer | isa_mask(cldemote, movdiri, movdir64b, enqcmd, tsxldtrk, waitpkg, serialize, uintr,
                             ptwrite, shstk, avxvnni, avx512fp16, avx512bf16, amx_bf16, amx_tile,
                             amx_int8, avx512vp2intersect);
constexpr IsaMask GraniteRapids =
    SapphireRapids.without(isa_mask(avx512vp2intersect)) | isa_mask(amx_fp16, prefetchi);
constexpr IsaMask GraniteRapidsD = GraniteRapids | isa_mask(amx_complex);

// Intel, Atom cores.
constexpr IsaMask Bonnell = Core2 | isa_mask(movbe);
constexpr IsaMask Silvermont = Westmere | isa_mask(movbe, rdrnd, prfchw);
constexpr IsaMask Goldmont =
    Silvermont | isa_mask(aes, sha, xsave, rdseed, xsavec, xsaves, clflushopt, xsaveopt, fsgsbase);
constexpr IsaMask GoldmontPlus = Goldmont | isa_mask(rdpid, sgx, ptwrite);
constexpr IsaMask Tremont = GoldmontPlus | isa_mask(clwb, gfni);
// The hybrid client processors stand in the big-core line, as in GCC's table.
constexpr IsaMask AlderLake =
    Tremont | isa_mask(adx, avx, avx2, bmi, bmi2, f16c, fma, lzcnt, pconfig, pku, vaes, vpclmulqdq,
                       serialize, hreset, kl, widekl, avxvnni, movdiri, movdir64b, cldemote, waitpkg,
                       shstk);
constexpr IsaMask AvxNeAdds = isa_mask(avxifma, avxvnniint8, avxneconvert, cmpccxadd);
// Clang 16's Sierra Forest and Grand Ridge; later versions add ENQCMD and
// UINTR and take Grand Ridge's RAO-INT away (ClangMarchChanges).
constexpr IsaMask SierraForest = AlderLake | AvxNeAdds;
constexpr IsaMask GrandRidge = SierraForest | isa_mask(raoint);
constexpr IsaMask ArrowLake = AlderLake | AvxNeAdds | isa_mask(uintr, enqcmd);
constexpr IsaMask ArrowLakeS = ArrowLake | isa_mask(avxvnniint16, sha512, sm3, sm4);
constexpr IsaMask PantherLake = ArrowLakeS | isa_mask(prefetchi);
constexpr IsaMask ClearwaterForest = PantherLake | isa_mask(usermsr);

// Intel, Xeon Phi: AES-NI, which GCC's rows lack, and no AVX512-4VNNIW or
// -4FMAPS; Clang 19 drops AVX512-ER, -PF and PREFETCHWT1.
constexpr IsaMask KnightsLanding =
    Broadwell | isa_mask(aes, avx512f, avx512cd, avx512er, avx512pf, prefetchwt1);
constexpr IsaMask KnightsMill = KnightsLanding | isa_mask(avx512vpopcntdq);

// AMD, K8 to Bobcat. Clang 19 drops 3DNow! and gives the K8 names
// PREFETCHW instead.
constexpr IsaMask K8 = Base64 | isa_mask(_3dnow, _3dnowp);
constexpr IsaMask K8Sse3 = K8 | isa_mask(sse3);
constexpr IsaMask AmdFam10 = K8Sse3 | isa_mask(cmpxchg16b, lzcnt, popcnt, prfchw, lahf_lm, sse4a);
constexpr IsaMask Bobcat =
    Base64 | isa_mask(sse3, ssse3, cmpxchg16b, lzcnt, popcnt, prfchw, lahf_lm, sse4a);
constexpr IsaMask Jaguar =
    Bobcat | isa_mask(sse4_1, sse4_2, aes, pclmul, avx, bmi, f16c, movbe, xsave, xsaveopt);

// AMD, Bulldozer family.
constexpr IsaMask Bulldozer =
    Base64 | isa_mask(sse3, ssse3, sse4_1, sse4_2, sse4a, cmpxchg16b, lzcnt, popcnt, prfchw, lahf_lm,
                      aes, pclmul, avx, fma4, xop, lwp, xsave);
constexpr IsaMask Piledriver = Bulldozer | isa_mask(bmi, tbm, f16c, fma);
constexpr IsaMask Steamroller = Piledriver | isa_mask(fsgsbase, xsaveopt);
constexpr IsaMask Excavator = Steamroller | isa_mask(avx2, bmi2, movbe, mwaitx, rdrnd);

// AMD, Zen.
constexpr IsaMask Zen1 =
    Base64 | isa_mask(sse3, ssse3, sse4_1, sse4_2, sse4a, cmpxchg16b, lzcnt, popcnt, prfchw, lahf_lm,
                      aes, pclmul, avx, avx2, bmi, bmi2, f16c, fma, fsgsbase, movbe, mwaitx, rdrnd,
                      adx, rdseed, sha, clflushopt, clzero, xsave, xsavec, xsaveopt, xsaves);
constexpr IsaMask Zen2 = Zen1 | isa_mask(clwb, rdpid, wbnoinvd);
constexpr IsaMask Zen3 = Zen2 | isa_mask(vaes, vpclmulqdq, pku);
constexpr IsaMask Zen4 =
    Zen3 | isa_mask(avx512f, avx512cd, avx512bw, avx512dq, avx512vl, avx512ifma, avx512vbmi,
                    avx512vbmi2, avx512vnni, avx512bitalg, avx512vpopcntdq, avx512bf16, gfni, shstk);
constexpr IsaMask Zen5 = Zen4 | isa_mask(avxvnni, movdiri, movdir64b, avx512vp2intersect, prefetchi);
}  // namespace clang_sets

struct ClangMarchRow {
    const char* name;
    const char* alias_of;      // the name it is another name for, or ""
    IsaMask sets;              // in its first version
    std::uint8_t first_clang;  // the first Clang major version that knows it
};

// What a later Clang version changed in a name's sets.
struct ClangMarchChange {
    const char* name;
    IsaMask added, removed;
    std::uint8_t clang;  // the first version with the change
};

namespace clang_march_detail {
constexpr ClangMarchRow row(const char* name, int first, const IsaMask& sets) {
    return {name, "", sets, static_cast<std::uint8_t>(first)};
}
constexpr ClangMarchRow alias(const char* name, const char* of, int first, const IsaMask& sets) {
    return {name, of, sets, static_cast<std::uint8_t>(first)};
}
}  // namespace clang_march_detail

inline constexpr ClangMarchRow ClangMarchRows[] = {
    // name[, alias of], first Clang (14: 14 or earlier), sets
    clang_march_detail::row("x86-64", 14, clang_sets::Base64),
    clang_march_detail::row("x86-64-v2", 14, clang_sets::V2),
    clang_march_detail::row("x86-64-v3", 14, clang_sets::V3),
    clang_march_detail::row("x86-64-v4", 14, clang_sets::V4),

    clang_march_detail::row("nocona", 14, clang_sets::Nocona),
    clang_march_detail::row("core2", 14, clang_sets::Core2),
    clang_march_detail::row("penryn", 14, clang_sets::Penryn),
    clang_march_detail::row("nehalem", 14, clang_sets::Nehalem),
    clang_march_detail::alias("corei7", "nehalem", 14, clang_sets::Nehalem),
    clang_march_detail::row("westmere", 14, clang_sets::Westmere),
    clang_march_detail::row("sandybridge", 14, clang_sets::SandyBridge),
    clang_march_detail::alias("corei7-avx", "sandybridge", 14, clang_sets::SandyBridge),
    clang_march_detail::row("ivybridge", 14, clang_sets::IvyBridge),
    clang_march_detail::alias("core-avx-i", "ivybridge", 14, clang_sets::IvyBridge),
    clang_march_detail::row("haswell", 14, clang_sets::Haswell),
    clang_march_detail::alias("core-avx2", "haswell", 14, clang_sets::Haswell),
    clang_march_detail::row("broadwell", 14, clang_sets::Broadwell),
    clang_march_detail::row("skylake", 14, clang_sets::Skylake),
    clang_march_detail::row("skylake-avx512", 14, clang_sets::SkylakeAvx512),
    clang_march_detail::alias("skx", "skylake-avx512", 14, clang_sets::SkylakeAvx512),
    clang_march_detail::row("cannonlake", 14, clang_sets::CannonLake),
    clang_march_detail::row("icelake-client", 14, clang_sets::IceLakeClient),
    clang_march_detail::row("cascadelake", 14, clang_sets::CascadeLake),
    clang_march_detail::row("icelake-server", 14, clang_sets::IceLakeServer),
    clang_march_detail::row("cooperlake", 14, clang_sets::CooperLake),
    clang_march_detail::row("tigerlake", 14, clang_sets::TigerLake),
    clang_march_detail::row("rocketlake", 14, clang_sets::RocketLake),
    clang_march_detail::row("sapphirerapids", 14, clang_sets::SapphireRapids),
    // Emerald Rapids' name enables Sapphire Rapids' sets in every version.
    clang_march_detail::alias("emeraldrapids", "sapphirerapids", 16,
                              clang_sets::SapphireRapids.without(isa_mask(isa::avx512vp2intersect))),
    clang_march_detail::row("alderlake", 14, clang_sets::AlderLake),
    // Gracemont's name, for Alder Lake-N, enables Alder Lake's sets.
    clang_march_detail::alias("gracemont", "alderlake", 19, clang_sets::AlderLake),
    clang_march_detail::row("raptorlake", 16, clang_sets::AlderLake),
    clang_march_detail::row("meteorlake", 16, clang_sets::AlderLake),
    clang_march_detail::row("graniterapids", 16, clang_sets::GraniteRapids),
    clang_march_detail::row("arrowlake", 19, clang_sets::ArrowLake),
    clang_march_detail::row("arrowlake-s", 19, clang_sets::ArrowLakeS),
    clang_march_detail::row("lunarlake", 19, clang_sets::ArrowLakeS),
    clang_march_detail::row("graniterapids-d", 19, clang_sets::GraniteRapidsD),
    clang_march_detail::row("pantherlake", 19, clang_sets::PantherLake),

    clang_march_detail::row("bonnell", 14, clang_sets::Bonnell),
    clang_march_detail::alias("atom", "bonnell", 14, clang_sets::Bonnell),
    clang_march_detail::row("silvermont", 14, clang_sets::Silvermont),
    clang_march_detail::alias("slm", "silvermont", 14, clang_sets::Silvermont),
    clang_march_detail::row("goldmont", 14, clang_sets::Goldmont),
    clang_march_detail::row("goldmont-plus", 14, clang_sets::GoldmontPlus),
    clang_march_detail::row("tremont", 14, clang_sets::Tremont),
    clang_march_detail::row("sierraforest", 16, clang_sets::SierraForest),
    clang_march_detail::row("grandridge", 16, clang_sets::GrandRidge),
    clang_march_detail::row("clearwaterforest", 19, clang_sets::ClearwaterForest),

    clang_march_detail::row("knl", 14, clang_sets::KnightsLanding),
    clang_march_detail::row("knm", 14, clang_sets::KnightsMill),

    clang_march_detail::row("k8", 14, clang_sets::K8),
    clang_march_detail::alias("opteron", "k8", 14, clang_sets::K8),
    clang_march_detail::alias("athlon64", "k8", 14, clang_sets::K8),
    clang_march_detail::alias("athlon-fx", "k8", 14, clang_sets::K8),
    clang_march_detail::row("k8-sse3", 14, clang_sets::K8Sse3),
    clang_march_detail::alias("opteron-sse3", "k8-sse3", 14, clang_sets::K8Sse3),
    clang_march_detail::alias("athlon64-sse3", "k8-sse3", 14, clang_sets::K8Sse3),
    clang_march_detail::row("amdfam10", 14, clang_sets::AmdFam10),
    clang_march_detail::alias("barcelona", "amdfam10", 14, clang_sets::AmdFam10),
    clang_march_detail::row("btver1", 14, clang_sets::Bobcat),
    clang_march_detail::row("btver2", 14, clang_sets::Jaguar),

    clang_march_detail::row("bdver1", 14, clang_sets::Bulldozer),
    clang_march_detail::row("bdver2", 14, clang_sets::Piledriver),
    clang_march_detail::row("bdver3", 14, clang_sets::Steamroller),
    clang_march_detail::row("bdver4", 14, clang_sets::Excavator),

    clang_march_detail::row("znver1", 14, clang_sets::Zen1),
    clang_march_detail::row("znver2", 14, clang_sets::Zen2),
    clang_march_detail::row("znver3", 14, clang_sets::Zen3),
    clang_march_detail::row("znver4", 16, clang_sets::Zen4),
    clang_march_detail::row("znver5", 19, clang_sets::Zen5),
};
constexpr int ClangMarchRowCount = static_cast<int>(sizeof ClangMarchRows / sizeof ClangMarchRows[0]);

// What later Clang versions changed; a change of a name holds for its
// aliases too.
inline constexpr ClangMarchChange ClangMarchChanges[] = {
    // Sapphire Rapids has no VP2INTERSECT; Clang 15 stopped enabling it.
    {"sapphirerapids", IsaMask{}, isa_mask(isa::avx512vp2intersect), 15},
    // Clang 19's additions count from 17 on, its removals from 19 on.
    {"sierraforest", isa_mask(isa::enqcmd, isa::uintr), IsaMask{}, 17},
    {"grandridge", isa_mask(isa::enqcmd, isa::uintr), IsaMask{}, 17},
    {"grandridge", IsaMask{}, isa_mask(isa::raoint), 19},
    {"knl", IsaMask{}, isa_mask(isa::avx512er, isa::avx512pf, isa::prefetchwt1), 19},
    {"knm", IsaMask{}, isa_mask(isa::avx512er, isa::avx512pf, isa::prefetchwt1), 19},
    {"k8", isa_mask(isa::prfchw), IsaMask{}, 17},
    {"k8", IsaMask{}, isa_mask(isa::_3dnow, isa::_3dnowp), 19},
    {"k8-sse3", isa_mask(isa::prfchw), IsaMask{}, 17},
    {"k8-sse3", IsaMask{}, isa_mask(isa::_3dnow, isa::_3dnowp), 19},
    {"amdfam10", IsaMask{}, isa_mask(isa::_3dnow, isa::_3dnowp), 19},
};

// Clang's rows enable the shadow stack from Tiger Lake and Zen 4 on, which
// GCC's do not: its instructions (RDSSP, INCSSP, ...) come only from
// intrinsics and the C library, so its row in isa_sets.h counts it among the
// intrinsic-only sets. The sets beyond ours that Clang's rows enable are of
// the same kind or within one of ours: INVPCID is for the kernel alone,
// RDPRU an intrinsic; CRC32 is SSE4.2's, EVEX512 the 512-bit form of AVX-512
// (AVX512F with its state).

// The index of a name's row in ClangMarchRows, or -1.
constexpr int clang_march_row_index(const char* name) {
    for (int i = 0; i < ClangMarchRowCount; ++i)
        if (isa_detail::same_name(ClangMarchRows[i].name, name)) return i;
    return -1;
}

constexpr bool is_alias(const ClangMarchRow& r) { return r.alias_of[0] != '\0'; }

namespace clang_march_detail {
constexpr bool knows(const ClangMarchRow& r, int major) { return major >= r.first_clang; }
constexpr IsaMask sets_in(const ClangMarchRow& r, int major) {
    IsaMask sets = r.sets;
    for (const ClangMarchChange& c : ClangMarchChanges)
        if (c.clang <= major && c.clang > r.first_clang &&
            (isa_detail::same_name(c.name, r.name) || isa_detail::same_name(c.name, r.alias_of)))
            sets = (sets | c.added).without(c.removed);
    return sets;
}
}  // namespace clang_march_detail

// Whether a Clang release knows a row's name; every release of the table
// (major 0) where each of them does. A minor release knows what its major
// does.
constexpr bool clang_knows(const ClangMarchRow& r, const Version& clang) {
    if (every_release(clang)) return clang_march_detail::knows(r, ClangOldest);
    return clang_march_detail::knows(r, clang.major);
}

// The sets a name enables in a Clang release; for every release, the union.
constexpr IsaMask clang_march_sets_of(const ClangMarchRow& r, const Version& clang) {
    if (!every_release(clang)) return clang_march_detail::sets_in(r, clang.major);
    IsaMask every{};
    for (int v = ClangOldest; v <= ClangNewest; ++v) every = every | clang_march_detail::sets_in(r, v);
    return every;
}

// The same by name, as the rule asks for the names of GCC's table: a name
// without a row is one no Clang of the table takes.
constexpr bool clang_march_known(const char* name, const Version& clang) {
    const int i = clang_march_row_index(name);
    return i >= 0 && clang_knows(ClangMarchRows[i], clang);
}
constexpr IsaMask clang_march_sets(const char* name, const Version& clang) {
    const int i = clang_march_row_index(name);
    return i >= 0 ? clang_march_sets_of(ClangMarchRows[i], clang) : IsaMask{};
}

namespace clang_march_detail {
constexpr bool names_unique() {
    for (int i = 0; i < ClangMarchRowCount; ++i)
        for (int j = i + 1; j < ClangMarchRowCount; ++j)
            if (isa_detail::same_name(ClangMarchRows[i].name, ClangMarchRows[j].name)) return false;
    return true;
}
constexpr bool versions_sane() {
    for (const ClangMarchRow& r : ClangMarchRows)
        if (r.first_clang < ClangOldest || r.first_clang > ClangNewest || !r.sets.contains(march_sets::Base64))
            return false;
    for (const ClangMarchChange& c : ClangMarchChanges) {
        const int i = clang_march_row_index(c.name);
        if (i < 0 || is_alias(ClangMarchRows[i]) || c.clang <= ClangMarchRows[i].first_clang ||
            c.clang > ClangNewest)
            return false;
    }
    return true;
}
// An alias is known from its name's first version or later, and from then
// on enables what its name does.
constexpr bool aliases_sound() {
    for (const ClangMarchRow& r : ClangMarchRows) {
        if (!is_alias(r)) continue;
        const int of = clang_march_row_index(r.alias_of);
        if (of < 0 || is_alias(ClangMarchRows[of]) || ClangMarchRows[of].first_clang > r.first_clang ||
            sets_in(ClangMarchRows[of], r.first_clang) != r.sets)
            return false;
    }
    return true;
}
// The x86-64 levels are the psABI's, as in GCC's table. (By index, not by
// address: GCC's sanitizer builds do not fold pointer comparisons in
// constant expressions.)
constexpr bool levels_as_gcc() {
    for (int level = 1; level <= MaxX8664Level; ++level) {
        const int gcc = march_row_index(X8664LevelName[level]);
        const int clang = clang_march_row_index(X8664LevelName[level]);
        if (gcc < 0 || clang < 0 || MarchRows[gcc].sets != ClangMarchRows[clang].sets) return false;
    }
    return true;
}
}  // namespace clang_march_detail

static_assert(clang_march_detail::names_unique(), "a name is looked up by its spelling");
static_assert(clang_march_detail::versions_sane(), "Clang 14 to 19, and every name has the x86-64 baseline");
static_assert(clang_march_detail::aliases_sound(), "an alias enables its name's sets");
static_assert(clang_march_detail::levels_as_gcc(), "one x86-64 level for both compilers");
static_assert(clang_march_known("znver4", Version{16}) && !clang_march_known("znver4", Version{15}));
static_assert(!clang_march_known("lujiazui", Version{19}) && !clang_march_known("diamondrapids", Version{19}));

}  // namespace quorix

#endif
