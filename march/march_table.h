// GCC's -march names for x86-64 processors, from GCC 12 to the newest GCC
// whose names or changes the rows hold (MarchOldestGcc, MarchNewestGcc: the
// range the programs print and check is these two): for each name the
// GCC releases (major.minor) that know it, its vendor line, its place in
// that line and the instruction sets it enables. A name's sets are those of
// its first GCC release; MarchChanges holds what a later release added or
// took away. Where sources disagree on the release, the later one counts.
// The sets follow GCC's own chains of processors (each builds on an older
// one), as GCC 12's -Q --help=target shows them; tests/march compares the
// GCC 12 rows with the installed compiler. Where the later versions are not
// known for sure, a row enables the union of what the versions may enable,
// so that the rule asks more of a processor rather than less.
#ifndef QUORIX_MARCH_MARCH_TABLE_H
#define QUORIX_MARCH_MARCH_TABLE_H

#include "isa_mask.h"
#include "march_compiler.h"

namespace quorix {

enum class MarchLine : std::uint8_t {
    IntelCore,
    IntelAtom,
    IntelPhi,
    AmdZen,
    AmdBulldozer,
    AmdK8,     // K8, K10 and Bobcat
    Generic,   // the x86-64 levels
    Via,       // VIA, Centaur and Zhaoxin
};

// The oldest GCC major the table covers; the newest follows from the rows
// (MarchNewestGcc, below them).
constexpr int MarchOldestGcc = 12;

// The first version of a name older than GCC 12 is as best known; only
// versions 12 and later are asked for.
struct MarchRow {
    const char* name;
    const char* alias_of;     // the name it is another name for, or ""
    IsaMask sets;
    std::uint8_t first_gcc;        // the first GCC release that knows it: major
    std::uint8_t first_gcc_minor;  // and minor
    std::uint8_t last_gcc;   // the last major that does, 0 while it is known
    MarchLine line;
    std::uint8_t order;       // newer is higher within the line; an alias shares its name's
    std::uint8_t avx10;       // the AVX10 version it enables, 0 for none
};

// What a later GCC version changed in a name's sets.
struct MarchChange {
    const char* name;
    IsaMask added, removed;
    std::uint8_t gcc, gcc_minor;  // the first release with the change
    std::uint8_t avx10;           // the AVX10 version from then on, 0: unchanged
};

namespace march_sets {
using namespace isa;
// Every x86-64 processor: long mode, CMOV, CMPXCHG8B, x87 FXSAVE, MMX, SSE, SSE2.
constexpr IsaMask Base64 = isa_mask(lm, cmov, cmpxchg8b, fxsave, mmx, sse, sse2);
constexpr IsaMask V2 = Base64 | isa_mask(cmpxchg16b, lahf_lm, popcnt, sse3, ssse3, sse4_1, sse4_2);
// The psABI lists OSXSAVE at level 3; GCC has no option for it.
constexpr IsaMask V3 = V2 | isa_mask(avx, avx2, bmi, bmi2, f16c, fma, lzcnt, movbe, xsave, osxsave);
constexpr IsaMask V4 = V3 | isa_mask(avx512f, avx512bw, avx512cd, avx512dq, avx512vl);

// Intel, big cores. Westmere's row lacks AES, which some Westmere parts lack.
constexpr IsaMask Nocona = Base64 | isa_mask(sse3, cmpxchg16b);
constexpr IsaMask Core2 = Nocona | isa_mask(ssse3, lahf_lm);
constexpr IsaMask Nehalem = Core2 | isa_mask(sse4_1, sse4_2, popcnt);
constexpr IsaMask Westmere = Nehalem | isa_mask(pclmul);
constexpr IsaMask SandyBridge = Westmere | isa_mask(avx, xsave, xsaveopt);
constexpr IsaMask IvyBridge = SandyBridge | isa_mask(fsgsbase, rdrnd, f16c);
constexpr IsaMask Haswell = IvyBridge | isa_mask(avx2, bmi, bmi2, lzcnt, fma, movbe, hle);
constexpr IsaMask Broadwell = Haswell | isa_mask(adx, prfchw, rdseed);
constexpr IsaMask Skylake = Broadwell | isa_mask(aes, clflushopt, xsavec, xsaves, sgx);
constexpr IsaMask Avx512Base = isa_mask(avx512f, avx512cd, avx512vl, avx512bw, avx512dq, pku);
constexpr IsaMask SkylakeAvx512 = Skylake | Avx512Base | isa_mask(clwb);
constexpr IsaMask CascadeLake = SkylakeAvx512 | isa_mask(avx512vnni);
constexpr IsaMask CooperLake = CascadeLake | isa_mask(avx512bf16);
constexpr IsaMask CannonLake = Skylake | Avx512Base | isa_mask(avx512vbmi, avx512ifma, sha);
constexpr IsaMask IceLakeClient =
    CannonLake | isa_mask(gfni, rdpid, avx512vbmi2, vpclmulqdq, avx512bitalg, vaes, avx512vnni,
                          avx512vpopcntdq);
constexpr IsaMask IceLakeServer = IceLakeClient | isa_mask(pconfig, wbnoinvd, clwb);
constexpr IsaMask TigerLake =
    IceLakeClient | isa_mask(movdiri, movdir64b, clwb, avx512vp2intersect, kl, widekl);
constexpr IsaMask RocketLake = IceLakeClient.without(isa_mask(sgx));
constexpr IsaMask SapphireRapidsAdds =
    isa_mask(movdiri, movdir64b, enqcmd, cldemote, ptwrite, waitpkg, serialize, tsxldtrk, amx_tile,
             amx_int8, amx_bf16, uintr, avxvnni, avx512fp16, avx512bf16);
// GCC 12 builds it on Cooper Lake and adds VP2INTERSECT, which Sapphire
// Rapids does not have; GCC 13 builds it on Ice Lake server without it.
constexpr IsaMask SapphireRapids = IceLakeServer | SapphireRapidsAdds | isa_mask(avx512vp2intersect);
constexpr IsaMask GraniteRapids =
    (IceLakeServer | SapphireRapidsAdds) | isa_mask(amx_fp16, prefetchi);
constexpr IsaMask GraniteRapidsD = GraniteRapids | isa_mask(amx_complex);

// Intel, Atom cores.
constexpr IsaMask Bonnell = Core2 | isa_mask(movbe);
constexpr IsaMask Silvermont = Westmere | isa_mask(movbe, rdrnd, prfchw);
constexpr IsaMask Goldmont =
    Silvermont | isa_mask(aes, sha, xsave, rdseed, xsavec, xsaves, clflushopt, xsaveopt, fsgsbase);
constexpr IsaMask GoldmontPlus = Goldmont | isa_mask(rdpid, sgx, ptwrite);
constexpr IsaMask Tremont = GoldmontPlus | isa_mask(clwb, gfni, movdir64b, movdiri, cldemote, waitpkg);
// The hybrid client processors stand in the big-core line: their names
// tune for both kinds of core.
constexpr IsaMask AlderLake =
    Tremont | isa_mask(adx, avx, avx2, bmi, bmi2, f16c, fma, lzcnt, pconfig, pku, vaes, vpclmulqdq,
                       serialize, hreset, kl, widekl, avxvnni);
constexpr IsaMask AvxNeAdds = isa_mask(avxifma, avxvnniint8, avxneconvert, cmpccxadd);
// Whether GCC 13 already added ENQCMD and UINTR to Sierra Forest is not
// certain; the row has them. Grand Ridge has no RAO-INT after all: GCC
// stopped enabling it on the 13 branch (MarchChanges).
constexpr IsaMask SierraForest = AlderLake | AvxNeAdds | isa_mask(enqcmd, uintr);
constexpr IsaMask GrandRidge = SierraForest | isa_mask(raoint);
constexpr IsaMask Avx2NewAdds = isa_mask(avxvnniint16, sha512, sm3, sm4);
constexpr IsaMask ClearwaterForest = SierraForest | Avx2NewAdds | isa_mask(usermsr, prefetchi);
constexpr IsaMask ArrowLake = AlderLake | AvxNeAdds | isa_mask(uintr);
constexpr IsaMask ArrowLakeS = ArrowLake | Avx2NewAdds;
constexpr IsaMask PantherLake = ArrowLakeS | isa_mask(prefetchi);
constexpr IsaMask DiamondRapids =
    GraniteRapidsD | AvxNeAdds | Avx2NewAdds |
    isa_mask(apxf, amx_avx512, amx_fp8, amx_tf32, amx_transpose, movrs, amx_movrs, usermsr);

// Intel, Xeon Phi.
constexpr IsaMask KnightsLanding =
    Broadwell | isa_mask(avx512pf, avx512er, avx512f, avx512cd, prefetchwt1);
constexpr IsaMask KnightsMill =
    KnightsLanding | isa_mask(avx5124vnniw, avx5124fmaps, avx512vpopcntdq);

// AMD, K8 to Bobcat. The first K8s lack LAHF in long mode and CMPXCHG16B.
constexpr IsaMask K8 = Base64 | isa_mask(_3dnow, _3dnowp);
constexpr IsaMask K8Sse3 = K8 | isa_mask(sse3);
constexpr IsaMask AmdFam10 =
    K8Sse3 | isa_mask(cmpxchg16b, abm, lzcnt, popcnt, prfchw, lahf_lm, sse4a);
constexpr IsaMask Bobcat = Base64 | isa_mask(sse3, ssse3, cmpxchg16b, abm, lzcnt, popcnt, prfchw,
                                             lahf_lm, sse4a, xsave);
constexpr IsaMask Jaguar =
    Bobcat | isa_mask(sse4_1, sse4_2, aes, pclmul, avx, bmi, f16c, movbe, xsaveopt);

// AMD, Bulldozer family.
constexpr IsaMask Bulldozer =
    Base64 | isa_mask(sse3, ssse3, sse4_1, sse4_2, sse4a, cmpxchg16b, abm, lzcnt, popcnt, prfchw,
                      lahf_lm, aes, pclmul, avx, fma4, xop, lwp, xsave);
constexpr IsaMask Piledriver = Bulldozer | isa_mask(bmi, tbm, f16c, fma);
constexpr IsaMask Steamroller = Piledriver | isa_mask(fsgsbase, xsaveopt);
constexpr IsaMask Excavator = Steamroller | isa_mask(avx2, bmi2, movbe, mwaitx, rdrnd);

// AMD, Zen.
constexpr IsaMask Zen1 =
    Base64 | isa_mask(sse3, ssse3, sse4_1, sse4_2, sse4a, cmpxchg16b, abm, lzcnt, popcnt, prfchw,
                      lahf_lm, aes, pclmul, avx, avx2, bmi, bmi2, f16c, fma, fsgsbase, movbe,
                      mwaitx, rdrnd, adx, rdseed, sha, clflushopt, clzero, xsave, xsavec,
                      xsaveopt, xsaves);
constexpr IsaMask Zen2 = Zen1 | isa_mask(clwb, rdpid, wbnoinvd);
constexpr IsaMask Zen3 = Zen2 | isa_mask(vaes, vpclmulqdq, pku);
constexpr IsaMask Zen4 =
    Zen3 | isa_mask(avx512f, avx512cd, avx512bw, avx512dq, avx512vl, avx512ifma, avx512vbmi,
                    avx512vbmi2, avx512vnni, avx512bitalg, avx512vpopcntdq, avx512bf16, gfni);
constexpr IsaMask Zen5 = Zen4 | isa_mask(avxvnni, movdiri, movdir64b, avx512vp2intersect, prefetchi);

// VIA: GCC 12 gives Eden X4 and Nano X4 no more than SSE4.1.
constexpr IsaMask EdenX2 = Base64 | isa_mask(sse3, lahf_lm);
constexpr IsaMask Nano = EdenX2 | isa_mask(ssse3);
constexpr IsaMask Nano3000 = Nano | isa_mask(sse4_1);

// Zhaoxin. GCC's lujiazui enables neither AVX nor F16C; yongfeng does.
constexpr IsaMask Lujiazui =
    Base64 | isa_mask(sse3, ssse3, sse4_1, sse4_2, cmpxchg16b, lahf_lm, abm, lzcnt, popcnt, aes,
                      pclmul, bmi, bmi2, prfchw, xsave, xsaveopt, fsgsbase, rdrnd, movbe, adx,
                      rdseed);
constexpr IsaMask Yongfeng = Lujiazui | isa_mask(avx, f16c, avx2, fma, sha);
}  // namespace march_sets

namespace march_detail {
constexpr MarchRow row(const char* name, Version first, int last, MarchLine line, int order,
                       const IsaMask& sets, int avx10 = 0) {
    return {name, "", sets, static_cast<std::uint8_t>(first.major), static_cast<std::uint8_t>(first.minor),
            static_cast<std::uint8_t>(last), line, static_cast<std::uint8_t>(order),
            static_cast<std::uint8_t>(avx10)};
}
constexpr MarchRow alias(const char* name, const char* of, Version first, MarchLine line, int order,
                         const IsaMask& sets) {
    MarchRow r = row(name, first, 0, line, order, sets);
    r.alias_of = of;
    return r;
}
constexpr MarchLine Core = MarchLine::IntelCore, Atom = MarchLine::IntelAtom, Phi = MarchLine::IntelPhi,
                    Zen = MarchLine::AmdZen, Bd = MarchLine::AmdBulldozer, K8 = MarchLine::AmdK8,
                    Gen = MarchLine::Generic, Via = MarchLine::Via;
}  // namespace march_detail

// Names that only 32-bit code takes (i686, pentium4, athlon-xp, ...) are
// not here: these are the names of x86-64 processors.
inline constexpr MarchRow MarchRows[] = {
    // name, first GCC, last GCC (0: still known), line, order, sets[, AVX10]
    march_detail::row("x86-64", 3, 0, march_detail::Gen, 1, march_sets::Base64),
    march_detail::row("x86-64-v2", 11, 0, march_detail::Gen, 2, march_sets::V2),
    march_detail::row("x86-64-v3", 11, 0, march_detail::Gen, 3, march_sets::V3),
    march_detail::row("x86-64-v4", 11, 0, march_detail::Gen, 4, march_sets::V4),

    march_detail::row("nocona", 3, 0, march_detail::Core, 1, march_sets::Nocona),
    march_detail::row("core2", 4, 0, march_detail::Core, 2, march_sets::Core2),
    march_detail::row("nehalem", 4, 0, march_detail::Core, 3, march_sets::Nehalem),
    march_detail::alias("corei7", "nehalem", 4, march_detail::Core, 3, march_sets::Nehalem),
    march_detail::row("westmere", 4, 0, march_detail::Core, 4, march_sets::Westmere),
    march_detail::row("sandybridge", 4, 0, march_detail::Core, 5, march_sets::SandyBridge),
    march_detail::alias("corei7-avx", "sandybridge", 4, march_detail::Core, 5, march_sets::SandyBridge),
    march_detail::row("ivybridge", 4, 0, march_detail::Core, 6, march_sets::IvyBridge),
    march_detail::alias("core-avx-i", "ivybridge", 4, march_detail::Core, 6, march_sets::IvyBridge),
    march_detail::row("haswell", 4, 0, march_detail::Core, 7, march_sets::Haswell),
    march_detail::alias("core-avx2", "haswell", 4, march_detail::Core, 7, march_sets::Haswell),
    march_detail::row("broadwell", 4, 0, march_detail::Core, 8, march_sets::Broadwell),
    march_detail::row("skylake", 6, 0, march_detail::Core, 9, march_sets::Skylake),
    march_detail::row("skylake-avx512", 6, 0, march_detail::Core, 10, march_sets::SkylakeAvx512),
    march_detail::row("cannonlake", 8, 0, march_detail::Core, 11, march_sets::CannonLake),
    march_detail::row("icelake-client", 8, 0, march_detail::Core, 12, march_sets::IceLakeClient),
    march_detail::row("cascadelake", 9, 0, march_detail::Core, 13, march_sets::CascadeLake),
    march_detail::row("icelake-server", 8, 0, march_detail::Core, 14, march_sets::IceLakeServer),
    march_detail::row("cooperlake", 10, 0, march_detail::Core, 15, march_sets::CooperLake),
    march_detail::row("tigerlake", 10, 0, march_detail::Core, 16, march_sets::TigerLake),
    march_detail::row("rocketlake", 11, 0, march_detail::Core, 17, march_sets::RocketLake),
    march_detail::row("sapphirerapids", 11, 0, march_detail::Core, 18, march_sets::SapphireRapids),
    // Which 13 or 14 release first took emeraldrapids and gracemont is not
    // certain: from 14.1, the later reading (the name they stand for
    // answers before, with the same sets and tuning).
    march_detail::alias("emeraldrapids", "sapphirerapids", 14, march_detail::Core, 18,
                        march_sets::SapphireRapids),
    march_detail::row("alderlake", 11, 0, march_detail::Core, 19, march_sets::AlderLake),
    march_detail::alias("gracemont", "alderlake", 14, march_detail::Core, 19, march_sets::AlderLake),
    march_detail::row("raptorlake", 13, 0, march_detail::Core, 20, march_sets::AlderLake),
    march_detail::row("meteorlake", 13, 0, march_detail::Core, 21, march_sets::AlderLake),
    march_detail::row("graniterapids", 13, 0, march_detail::Core, 22, march_sets::GraniteRapids),
    march_detail::row("arrowlake", 14, 0, march_detail::Core, 23, march_sets::ArrowLake),
    march_detail::row("arrowlake-s", 14, 0, march_detail::Core, 24, march_sets::ArrowLakeS),
    march_detail::row("lunarlake", 14, 0, march_detail::Core, 25, march_sets::ArrowLakeS),
    // The 13 branch took graniterapids-d after 13.1.
    march_detail::row("graniterapids-d", Version{13, 2}, 0, march_detail::Core, 26, march_sets::GraniteRapidsD),
    march_detail::row("pantherlake", 14, 0, march_detail::Core, 27, march_sets::PantherLake),
    march_detail::row("diamondrapids", 15, 0, march_detail::Core, 28, march_sets::DiamondRapids, 2),

    march_detail::row("bonnell", 4, 0, march_detail::Atom, 1, march_sets::Bonnell),
    march_detail::alias("atom", "bonnell", 4, march_detail::Atom, 1, march_sets::Bonnell),
    march_detail::row("silvermont", 4, 0, march_detail::Atom, 2, march_sets::Silvermont),
    march_detail::alias("slm", "silvermont", 4, march_detail::Atom, 2, march_sets::Silvermont),
    march_detail::row("goldmont", 9, 0, march_detail::Atom, 3, march_sets::Goldmont),
    march_detail::row("goldmont-plus", 9, 0, march_detail::Atom, 4, march_sets::GoldmontPlus),
    march_detail::row("tremont", 9, 0, march_detail::Atom, 5, march_sets::Tremont),
    march_detail::row("sierraforest", 13, 0, march_detail::Atom, 6, march_sets::SierraForest),
    march_detail::row("grandridge", 13, 0, march_detail::Atom, 7, march_sets::GrandRidge),
    march_detail::row("clearwaterforest", 14, 0, march_detail::Atom, 8, march_sets::ClearwaterForest),

    // GCC 15 no longer knows the Xeon Phi.
    march_detail::row("knl", 5, 14, march_detail::Phi, 1, march_sets::KnightsLanding),
    march_detail::row("knm", 8, 14, march_detail::Phi, 2, march_sets::KnightsMill),

    march_detail::row("k8", 3, 0, march_detail::K8, 1, march_sets::K8),
    march_detail::alias("opteron", "k8", 3, march_detail::K8, 1, march_sets::K8),
    march_detail::alias("athlon64", "k8", 3, march_detail::K8, 1, march_sets::K8),
    march_detail::alias("athlon-fx", "k8", 3, march_detail::K8, 1, march_sets::K8),
    march_detail::row("k8-sse3", 4, 0, march_detail::K8, 2, march_sets::K8Sse3),
    march_detail::alias("opteron-sse3", "k8-sse3", 4, march_detail::K8, 2, march_sets::K8Sse3),
    march_detail::alias("athlon64-sse3", "k8-sse3", 4, march_detail::K8, 2, march_sets::K8Sse3),
    march_detail::row("amdfam10", 4, 0, march_detail::K8, 3, march_sets::AmdFam10),
    march_detail::alias("barcelona", "amdfam10", 4, march_detail::K8, 3, march_sets::AmdFam10),
    march_detail::row("btver1", 4, 0, march_detail::K8, 4, march_sets::Bobcat),
    march_detail::row("btver2", 4, 0, march_detail::K8, 5, march_sets::Jaguar),

    march_detail::row("bdver1", 4, 0, march_detail::Bd, 1, march_sets::Bulldozer),
    march_detail::row("bdver2", 4, 0, march_detail::Bd, 2, march_sets::Piledriver),
    march_detail::row("bdver3", 4, 0, march_detail::Bd, 3, march_sets::Steamroller),
    march_detail::row("bdver4", 4, 0, march_detail::Bd, 4, march_sets::Excavator),

    march_detail::row("znver1", 6, 0, march_detail::Zen, 1, march_sets::Zen1),
    march_detail::row("znver2", 9, 0, march_detail::Zen, 2, march_sets::Zen2),
    march_detail::row("znver3", 11, 0, march_detail::Zen, 3, march_sets::Zen3),
    // Point releases: znver4 came to the 12 branch with 12.3; GCC's changes
    // list znver5 for 14.2 (other sources say 14.1: the later reading).
    march_detail::row("znver4", Version{12, 3}, 0, march_detail::Zen, 4, march_sets::Zen4),
    march_detail::row("znver5", Version{14, 2}, 0, march_detail::Zen, 5, march_sets::Zen5),

    march_detail::row("eden-x2", 4, 0, march_detail::Via, 1, march_sets::EdenX2),
    march_detail::row("nano", 4, 0, march_detail::Via, 2, march_sets::Nano),
    march_detail::row("nano-1000", 4, 0, march_detail::Via, 3, march_sets::Nano),
    march_detail::row("nano-2000", 4, 0, march_detail::Via, 4, march_sets::Nano),
    march_detail::row("nano-3000", 4, 0, march_detail::Via, 5, march_sets::Nano3000),
    march_detail::row("nano-x2", 4, 0, march_detail::Via, 6, march_sets::Nano3000),
    march_detail::row("eden-x4", 4, 0, march_detail::Via, 7, march_sets::Nano3000),
    march_detail::row("nano-x4", 4, 0, march_detail::Via, 8, march_sets::Nano3000),
    march_detail::row("lujiazui", 13, 0, march_detail::Via, 9, march_sets::Lujiazui),
    march_detail::row("yongfeng", 14, 0, march_detail::Via, 10, march_sets::Yongfeng),
    march_detail::row("shijidadao", 15, 0, march_detail::Via, 11, march_sets::Yongfeng),
};
constexpr int MarchRowCount = static_cast<int>(sizeof MarchRows / sizeof MarchRows[0]);

namespace march_detail {
constexpr MarchChange change(const char* name, const IsaMask& added, const IsaMask& removed, Version from,
                             int avx10 = 0) {
    return {name, added, removed, static_cast<std::uint8_t>(from.major), static_cast<std::uint8_t>(from.minor),
            static_cast<std::uint8_t>(avx10)};
}
}  // namespace march_detail

inline constexpr MarchChange MarchChanges[] = {
    // Sapphire Rapids has no VP2INTERSECT; GCC 13 stopped enabling it.
    march_detail::change("sapphirerapids", IsaMask{}, isa_mask(isa::avx512vp2intersect), 13),
    // GCC 14, the first that knows AVX10, enables AVX10.1 for Granite Rapids.
    march_detail::change("graniterapids", IsaMask{}, IsaMask{}, 14, 1),
    march_detail::change("graniterapids-d", IsaMask{}, IsaMask{}, 14, 1),
    // Grand Ridge has no RAO-INT: the 13 branch stopped enabling it (13.3,
    // the later of the releases it may have come with).
    march_detail::change("grandridge", IsaMask{}, isa_mask(isa::raoint), Version{13, 3}),
    // Clearwater Forest and Panther Lake have no Key Locker: GCC 15 stopped
    // enabling it.
    march_detail::change("clearwaterforest", IsaMask{}, isa_mask(isa::kl, isa::widekl), 15),
    march_detail::change("pantherlake", IsaMask{}, isa_mask(isa::kl, isa::widekl), 15),
    // GCC 15 no longer enables CLDEMOTE for Alder Lake and the client names
    // built on it.
    march_detail::change("alderlake", IsaMask{}, isa_mask(isa::cldemote), 15),
    march_detail::change("raptorlake", IsaMask{}, isa_mask(isa::cldemote), 15),
    march_detail::change("meteorlake", IsaMask{}, isa_mask(isa::cldemote), 15),
    march_detail::change("arrowlake", IsaMask{}, isa_mask(isa::cldemote), 15),
    march_detail::change("arrowlake-s", IsaMask{}, isa_mask(isa::cldemote), 15),
    march_detail::change("lunarlake", IsaMask{}, isa_mask(isa::cldemote), 15),
    march_detail::change("pantherlake", IsaMask{}, isa_mask(isa::cldemote), 15),
};
constexpr int MarchChangeCount = static_cast<int>(sizeof MarchChanges / sizeof MarchChanges[0]);

namespace march_detail {
// The newest GCC major the rows speak of: a name's first release, the
// release after a name's last, a change's release.
constexpr int newest_gcc_of_rows() {
    int newest = MarchOldestGcc;
    for (const MarchRow& r : MarchRows) {
        if (r.first_gcc > newest) newest = r.first_gcc;
        if (r.last_gcc != 0 && r.last_gcc + 1 > newest) newest = r.last_gcc + 1;
    }
    for (const MarchChange& c : MarchChanges)
        if (c.gcc > newest) newest = c.gcc;
    return newest;
}
}  // namespace march_detail

// The newest GCC major the table covers: a GCC name or change of a newer
// release, added to the rows, moves it, and with it the range that the
// quorix program and the C functions take and print.
constexpr int MarchNewestGcc = march_detail::newest_gcc_of_rows();

// Whether a row is another name for a processor that has a row of its own.
// (Strings and rows are not compared with null: GCC's sanitizer builds do
// not fold such comparisons in constant expressions.)
constexpr bool is_alias(const MarchRow& r) { return r.alias_of[0] != '\0'; }

// The index of a name's row in MarchRows, or -1.
constexpr int march_row_index(const char* name) {
    for (int i = 0; i < MarchRowCount; ++i)
        if (isa_detail::same_name(MarchRows[i].name, name)) return i;
    return -1;
}

// The row of a name, or null.
constexpr const MarchRow* find_march_row(const char* name) {
    const int i = march_row_index(name);
    return i < 0 ? nullptr : &MarchRows[i];
}

// A version that stands for every version of the table: a name all of them
// know, asking what it asks in any of them, so that one answer builds with
// each (GCC 12's names, but for the Xeon Phi's, which GCC 15 dropped).
constexpr int MarchEveryGcc = 0;

namespace march_detail {
constexpr Version first_of(const MarchRow& r) { return Version{r.first_gcc, r.first_gcc_minor}; }
constexpr Version from_of(const MarchChange& c) { return Version{c.gcc, c.gcc_minor}; }
// An alias changes with the name it stands for.
constexpr const char* own_name(const MarchRow& r) { return r.alias_of[0] != '\0' ? r.alias_of : r.name; }
constexpr bool knows(const MarchRow& r, Version v) {
    return first_of(r) <= v && (r.last_gcc == 0 || v.major <= r.last_gcc);
}
constexpr IsaMask sets_in(const MarchRow& r, Version v) {
    IsaMask sets = r.sets;
    for (const MarchChange& c : MarchChanges)
        if (from_of(c) <= v && isa_detail::same_name(c.name, own_name(r)))
            sets = (sets | c.added).without(c.removed);
    return sets;
}
constexpr int avx10_in(const MarchRow& r, Version v) {
    int version = r.avx10;
    for (const MarchChange& c : MarchChanges)
        if (from_of(c) <= v && c.avx10 != 0 && isa_detail::same_name(c.name, own_name(r))) version = c.avx10;
    return version;
}
// The releases of the table at which a row may differ: the oldest, and
// each change of it.
constexpr bool in_table(Version v) { return Version{MarchOldestGcc} <= v && v.major <= MarchNewestGcc; }
}  // namespace march_detail

// Whether a release after a major's first brings a name or changes one:
// the point releases whose answers may differ from their major's.
constexpr bool march_point_release(Version v) {
    if (v.minor <= 1) return false;
    for (const MarchRow& r : MarchRows)
        if (march_detail::first_of(r) == v) return true;
    for (const MarchChange& c : MarchChanges)
        if (march_detail::from_of(c) == v) return true;
    return false;
}
// The highest minor release of the table.
constexpr int MarchHighestMinor = 9;

// Whether this GCC release knows a name (a major alone: its first release;
// major 0: every release of the table).
constexpr bool gcc_knows(const MarchRow& r, Version gcc) {
    if (every_release(gcc))
        return march_detail::knows(r, Version{MarchOldestGcc}) &&
               march_detail::knows(r, Version{MarchNewestGcc, MarchHighestMinor});
    return march_detail::knows(r, gcc);
}

// The sets a name enables in this GCC release.
constexpr IsaMask march_sets_of(const MarchRow& r, Version gcc) {
    if (!every_release(gcc)) return march_detail::sets_in(r, gcc);
    IsaMask every = march_detail::sets_in(r, Version{MarchOldestGcc});
    for (const MarchChange& c : MarchChanges)
        if (march_detail::in_table(march_detail::from_of(c)))
            every = every | march_detail::sets_in(r, march_detail::from_of(c));
    return every;
}

// The AVX10 version a name enables in this GCC release.
constexpr int march_avx10(const MarchRow& r, Version gcc) {
    if (!every_release(gcc)) return march_detail::avx10_in(r, gcc);
    int highest = march_detail::avx10_in(r, Version{MarchNewestGcc, MarchHighestMinor});
    for (const MarchChange& c : MarchChanges)
        if (march_detail::in_table(march_detail::from_of(c)) &&
            march_detail::avx10_in(r, march_detail::from_of(c)) > highest)
            highest = march_detail::avx10_in(r, march_detail::from_of(c));
    return highest;
}

namespace march_detail {
constexpr bool names_unique() {
    for (int i = 0; i < MarchRowCount; ++i)
        for (int j = i + 1; j < MarchRowCount; ++j)
            if (isa_detail::same_name(MarchRows[i].name, MarchRows[j].name)) return false;
    return true;
}
constexpr bool versions_sane() {
    for (const MarchRow& r : MarchRows) {
        if (r.first_gcc < 3) return false;
        if (r.last_gcc != 0 && r.last_gcc < r.first_gcc) return false;
        if (!r.sets.contains(march_sets::Base64)) return false;
    }
    for (const MarchChange& c : MarchChanges) {
        const int i = march_row_index(c.name);
        if (i < 0 || from_of(c) <= first_of(MarchRows[i])) return false;
    }
    return true;
}
// Within a line the names that are no alias ascend strictly in the order of
// the table; an alias has its name's line, order, last version and sets,
// and a GCC knows it no earlier than its name.
constexpr bool lines_ascend() {
    for (int i = 0; i < MarchRowCount; ++i) {
        const MarchRow& r = MarchRows[i];
        const int of_index = is_alias(r) ? march_row_index(r.alias_of) : -1;
        if (is_alias(r)) {
            if (of_index < 0) return false;
            const MarchRow& of = MarchRows[of_index];
            if (is_alias(of) || of.line != r.line || of.order != r.order || of.last_gcc != r.last_gcc ||
                march_detail::first_of(r) < march_detail::first_of(of) || of.sets != r.sets)
                return false;
            continue;
        }
        for (int j = 0; j < i; ++j)
            if (!is_alias(MarchRows[j]) && MarchRows[j].line == r.line && MarchRows[j].order >= r.order)
                return false;
    }
    return true;
}
}  // namespace march_detail

static_assert(march_detail::names_unique(), "a name is looked up by its spelling");
static_assert(march_detail::versions_sane(), "GCC 3 on, and every name has the x86-64 baseline");
static_assert(march_detail::lines_ascend(), "newer names stand later and higher in their line");
static_assert(march_sets::V4.contains(march_sets::V3) && march_sets::V3.contains(march_sets::V2));

}  // namespace quorix

#endif
