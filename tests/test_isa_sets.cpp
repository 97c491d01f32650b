// The register states, the AVX level, the instruction sets, AVX10 and the
// x86-64 levels on processors that no real one or qemu model shows: every
// case is answered three ways that must agree - a refresh, a snapshot filled
// from the same registers as records, and the direct functions - and the AVX
// level, the avx set and x86-64-v3 agree with each other.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_cpu.h"
#include "isa_rules.h"
#include "isa_sets.h"
#include "quorix.h"
#include "quorix_direct.h"
#include "snapshot_view.h"

using namespace quorix;

namespace {

// Works on 32 bits, so n must stay below 32. A mask for the upper half of XCR0 needs a 64-bit
// shift instead, as XcrLwp has.
constexpr std::uint32_t Bit(unsigned n) { return 1u << n; }

// Leaf 1: the baseline's and x86-64-v2's flags, and OSXSAVE.
constexpr std::uint32_t Leaf1EdxBaseline = Bit(0) | Bit(8) | Bit(15) | Bit(23) | Bit(24) | Bit(25) | Bit(26);
// x86-64-v2 also needs LAHF/SAHF, which is in 0x80000001 ECX and not here, so clearing that one
// bit drops the level to 1 while these flags stay set.
constexpr std::uint32_t Leaf1EcxV2 = Bit(0) | Bit(9) | Bit(13) | Bit(19) | Bit(20) | Bit(23);
// Named separately so that a case can clear it alone with & ~Osxsave. It is also part of
// Leaf1EcxV3, so clearing it lowers the hardware level to 2 and not just the usable one.
constexpr std::uint32_t Osxsave = Bit(27);
// AVX, F16C, FMA, MOVBE; leaf 7 EBX BMI1, AVX2, BMI2; 0x80000001 ECX LZCNT.
constexpr std::uint32_t Leaf1EcxV3 = Leaf1EcxV2 | Bit(28) | Bit(29) | Bit(12) | Bit(22) | Osxsave;
constexpr std::uint32_t Leaf7EbxV3 = Bit(3) | Bit(5) | Bit(8);
// AVX512F, DQ, CD, BW, VL.
constexpr std::uint32_t Leaf7EbxV4 = Leaf7EbxV3 | Bit(16) | Bit(17) | Bit(28) | Bit(30) | Bit(31);
// Bit 0 is LAHF/SAHF, which x86-64-v2 needs, and bit 5 is LZCNT, which x86-64-v3 needs.
constexpr std::uint32_t Ext1EcxLahfLzcnt = Bit(0) | Bit(5);
constexpr std::uint32_t Ext1EdxLm = Bit(29);
// Leaf 7 EDX: AMX-BF16, AMX-TILE, AMX-INT8. Sub-leaf 1 EDX: AVX10, APX_F.
constexpr std::uint32_t Leaf7EdxAmx = Bit(22) | Bit(24) | Bit(25);
constexpr std::uint32_t Sub1EdxAvx10 = Bit(19), Sub1EdxApx = Bit(21);
constexpr std::uint32_t Sub1EaxAvxVnni = Bit(4);

// XCR0 masks that cases combine with OR. 0x7 is x87, SSE and AVX (bits 0 to 2), 0xE7 adds the
// three AVX-512 parts (bits 5 to 7), 0x60000 is the two tile bits 17 and 18, and 0x80000 is bit 19
// for APX. The tile and APX masks carry no lower bits, so XcrAvx512 | XcrTiles gives 0x600E7.
constexpr std::uint64_t XcrAvx = 0x7, XcrAvx512 = 0xE7, XcrTiles = 0x60000, XcrApx = 0x80000;

// Leaf 7 ECX: PKU, OSPKE, KL; leaf 0x19 EBX: AESKLE, WIDE_KL.
constexpr std::uint32_t Leaf7EcxPku = Bit(3), Leaf7EcxOspke = Bit(4), Leaf7EcxKl = Bit(23);
constexpr std::uint32_t Leaf19EbxAeskle = Bit(0), Leaf19EbxWidekl = Bit(2);
// Leaf 1 ECX XSAVE; leaf 0xD sub-leaf 1 EAX XSAVEOPT, XSAVEC; leaf 0x1E
// sub-leaf 1 EAX AMX-FP8, AMX-AVX512; 0x80000001 ECX LWP; 0x80000008 EBX
// CLZERO; leaf 0x14 EBX PTWRITE.
constexpr std::uint32_t Leaf1EcxXsave = Bit(26), LeafD1EaxXsaveoptXsavec = Bit(0) | Bit(1);
constexpr std::uint32_t Sub1eEaxFp8 = Bit(4), Sub1eEaxAvx512 = Bit(7);
constexpr std::uint32_t Ext1EcxLwp = Bit(15), Ext8EbxClzero = Bit(0), Leaf14EbxPtwrite = Bit(4);

// In leaf 0xD this bit is in EDX: 62 - 32 = 30, so the register holds 0x40000000. A rule that
// looked at EAX alone would miss it.
constexpr std::uint64_t XcrLwp = std::uint64_t{1} << 62;

// Leaf 7 ECX CET_SS (shstk), EDX CET_IBT (ibt).
constexpr std::uint32_t Leaf7EcxShstk = Bit(7), Leaf7EdxIbt = Bit(20);

// An x86-64-v4 processor with every state enabled, which each case varies.
struct Processor {
    std::uint32_t largest = 0x24;
    std::uint32_t leaf1_ecx = Leaf1EcxV3, leaf1_edx = Leaf1EdxBaseline;
    std::uint32_t leaf7_eax = 1, leaf7_ebx = Leaf7EbxV4, leaf7_ecx = 0, leaf7_edx = 0;
    std::uint32_t sub1_eax = 0, sub1_edx = 0;
    std::uint32_t leafd1_eax = 0, leaf14_ebx = 0, leaf19_ebx = 0;
    std::uint32_t leaf1e_eax = 1, sub1e_eax = 0;
    std::uint32_t leaf24_ebx = 0;
    std::uint32_t largest_ext = 0x80000008, ext1_ecx = Ext1EcxLahfLzcnt, ext8_ebx = 0;
    std::uint64_t xcr0 = XcrAvx512;
    std::uint64_t supported = 0;  // leaf 0xD EDX:EAX; 0 for what XCR0 holds
    bool tiles_grantable = true;
    // The kernel's answers: it runs processes with shadow stacks, with
    // indirect branch tracking.
    bool shadow_stacks = true, indirect_branch_tracking = true;

    Processor with(std::uint32_t Processor::*field, std::uint32_t value) const {
        Processor p = *this;
        p.*field = value;
        return p;
    }
    Processor with_xcr0(std::uint64_t value) const {
        Processor p = *this;
        p.xcr0 = value;
        return p;
    }
    Processor supporting(std::uint64_t mask) const {
        Processor p = *this;
        p.supported = mask;
        return p;
    }
    Processor refusing_tiles() const {
        Processor p = *this;
        p.tiles_grantable = false;
        return p;
    }
    Processor with_cet() const { return with(&Processor::leaf7_ecx, Leaf7EcxShstk).with(&Processor::leaf7_edx, Leaf7EdxIbt); }
    Processor refusing_shadow_stacks() const {
        Processor p = *this;
        p.shadow_stacks = false;
        return p;
    }
    Processor refusing_indirect_branch_tracking() const {
        Processor p = *this;
        p.indirect_branch_tracking = false;
        return p;
    }
    // The kernel answers for the control-flow sets that the processor
    // reports as a recording without its answers counts: user shadow stacks
    // run, indirect branch tracking not.
    bool kernel_as_recorded() const {
        return ((leaf7_ecx & Leaf7EcxShstk) == 0 || shadow_stacks) &&
               ((leaf7_edx & Leaf7EdxIbt) == 0 || !indirect_branch_tracking);
    }
};
const Processor V4{};

fake::Cpu& install(const Processor& p) {
    fake::Cpu& cpu = fake::install();
    cpu.set(0, fake::vendor_leaf(p.largest, "GenuineIntel"));
    cpu.set(1, {0x000806F8, 0, p.leaf1_ecx, p.leaf1_edx});
    cpu.set(7, 0, {p.leaf7_eax, p.leaf7_ebx, p.leaf7_ecx, p.leaf7_edx});
    cpu.set(7, 1, {p.sub1_eax, 0, 0, p.sub1_edx});
    const std::uint64_t supported = p.supported != 0 ? p.supported : p.xcr0;
    cpu.set(0xD, 0, {static_cast<std::uint32_t>(supported), 0, 0, static_cast<std::uint32_t>(supported >> 32)});
    cpu.set(0xD, 1, {p.leafd1_eax, 0, 0, 0});
    cpu.set(0x14, 0, {0, p.leaf14_ebx, 0, 0});
    cpu.set(0x19, 0, {0, p.leaf19_ebx, 0, 0});
    cpu.set(0x1E, 0, {p.leaf1e_eax, 0, 0, 0});
    cpu.set(0x1E, 1, {p.sub1e_eax, 0, 0, 0});
    cpu.set(0x24, 0, {0, p.leaf24_ebx, 0, 0});
    cpu.set(0x80000000, {p.largest_ext, 0, 0, 0});
    cpu.set(0x80000001, {0, 0, p.ext1_ecx, Ext1EdxLm});
    cpu.set(0x80000008, {0, p.ext8_ebx, 0, 0});
    cpu.xcr0 = p.xcr0;
    cpu.tile_grantable = p.tiles_grantable;
    cpu.user_shadow_stacks = p.shadow_stacks;
    cpu.user_indirect_branch_tracking = p.indirect_branch_tracking;
    return cpu;
}

// In both levels the hardware's answer comes first and the usable one second, so {4, 3} is an
// x86-64-v4 processor on which only v3 may be used. AVX10 at {0, 0} means no version at all.
struct Expected {
    Level level;
    Level avx10;
    std::vector<std::pair<const char*, Support>> sets;
    // The default suits each case that leaves AVX2 usable; the others give the third value. {2, 0}
    // is AVX2 in hardware without its state, and {1, 0} is the case with largest leaf 6, where AVX
    // shows in leaf 1 but AVX2 in leaf 7 cannot be read.
    Level avx{2, 2};  // the AVX level
};

struct Case {
    const char* what;
    Processor cpu;
    Expected want;
};

// The hardware's bit first, then whether it can be used. Usable without the hardware bit is not a
// valid answer, so three values are enough.
constexpr Support Usable{true, true}, Refused{true, false}, Absent{false, false};

const Case Cases[] = {
    {"x86-64-v4 with every state enabled", V4, {{4, 4}, {0, 0},
        {{"avx512f", Usable}, {"avx2", Usable}, {"sse4.2", Usable}, {"amx-tile", Absent}}}},
    {"AVX-512 in leaf 0xD, not in XCR0", V4.with_xcr0(XcrAvx).supporting(XcrAvx512), {{4, 3}, {0, 0},
        {{"avx512f", Refused}, {"avx512vl", Refused}, {"avx2", Usable}, {"fma", Usable}}}},
    {"XCR0 enables AVX, leaf 0xD reports only x87 and SSE", V4.with_xcr0(XcrAvx).supporting(0x3), {{4, 2}, {0, 0},
        {{"avx", Refused}, {"avx2", Refused}, {"fma", Refused}, {"sse4.2", Usable}}, {2, 0}}},
    {"XCR0 enables AVX-512, leaf 0xD reports only AVX", V4.supporting(XcrAvx), {{4, 3}, {0, 0},
        {{"avx512f", Refused}, {"avx2", Usable}}}},
    {"no OSXSAVE: nothing of any state", V4.with(&Processor::leaf1_ecx, Leaf1EcxV3 & ~Osxsave), {{2, 2}, {0, 0},
        {{"avx", Refused}, {"avx512f", Refused}, {"sse4.2", Usable}, {"bmi2", Usable}}, {2, 0}}},
    {"AVX state off in XCR0", V4.with_xcr0(0x3).supporting(XcrAvx512), {{4, 2}, {0, 0},
        {{"avx", Refused}, {"f16c", Refused}, {"popcnt", Usable}}, {2, 0}}},
    {"tiles in hardware, tile state missing from XCR0",
     V4.with(&Processor::leaf7_edx, Leaf7EdxAmx).with_xcr0(XcrAvx512), {{4, 4}, {0, 0},
        {{"amx-tile", Refused}, {"amx-int8", Refused}, {"amx-bf16", Refused}}}},
    {"tiles enabled, the kernel refuses them",
     V4.with(&Processor::leaf7_edx, Leaf7EdxAmx).with_xcr0(XcrAvx512 | XcrTiles).refusing_tiles(),
     {{4, 4}, {0, 0}, {{"amx-tile", Refused}}}},
    {"tiles enabled and grantable",
     V4.with(&Processor::leaf7_edx, Leaf7EdxAmx).with_xcr0(XcrAvx512 | XcrTiles), {{4, 4}, {0, 0},
        {{"amx-tile", Usable}, {"amx-bf16", Usable}, {"amx-fp16", Absent}}}},
    {"APX with its state", V4.with(&Processor::sub1_edx, Sub1EdxApx).with_xcr0(XcrAvx512 | XcrApx), {{4, 4}, {0, 0},
        {{"apxf", Usable}}}},
    {"APX without its state", V4.with(&Processor::sub1_edx, Sub1EdxApx), {{4, 4}, {0, 0}, {{"apxf", Refused}}}},
    {"AVX10.2", V4.with(&Processor::sub1_edx, Sub1EdxAvx10).with(&Processor::leaf24_ebx, 0x00070002), {{4, 4}, {2, 2}, {}}},
    {"AVX10 without the AVX-512 state", V4.with(&Processor::sub1_edx, Sub1EdxAvx10).with(&Processor::leaf24_ebx, 1).with_xcr0(XcrAvx),
     {{4, 3}, {1, 0}, {}}},
    {"AVX10 flag, largest leaf below 0x24", V4.with(&Processor::largest, 0xD).with(&Processor::sub1_edx, Sub1EdxAvx10).with(&Processor::leaf24_ebx, 1),
     {{4, 4}, {0, 0}, {}}},
    {"leaf 7 EAX 0: sub-leaf 1 does not exist",
     V4.with(&Processor::leaf7_eax, 0).with(&Processor::sub1_eax, Sub1EaxAvxVnni).with(&Processor::sub1_edx, Sub1EdxApx).with_xcr0(XcrAvx512 | XcrApx),
     {{4, 4}, {0, 0}, {{"avxvnni", Absent}, {"apxf", Absent}, {"avx512f", Usable}}}},
    {"sub-leaf 1 present", V4.with(&Processor::sub1_eax, Sub1EaxAvxVnni), {{4, 4}, {0, 0}, {{"avxvnni", Usable}}}},
    {"largest leaf 6: leaf 7 and leaf 0xD read as zeros", V4.with(&Processor::largest, 6), {{2, 2}, {0, 0},
        {{"avx2", Absent}, {"bmi", Absent}, {"avx", Refused}}, {1, 0}}},
    // The baseline's own sets, and the 64-bit build's MMX: the hardware bit.
    {"the baseline's sets", V4, {{4, 4}, {0, 0},
        {{"lm", Usable}, {"cmov", Usable}, {"cmpxchg8b", Usable}, {"fxsave", Usable}, {"mmx", Usable},
         {"cmpxchg16b", Usable}, {"lahf_lm", Usable}, {"abm", Usable}, {"lzcnt", Usable}, {"osxsave", Usable},
         {"x86-64-v2", Usable}, {"x86-64-v4", Usable}, {"3dnow", Absent}}}},
    {"protection keys enabled", V4.with(&Processor::leaf7_ecx, Leaf7EcxPku | Leaf7EcxOspke), {{4, 4}, {0, 0},
        {{"pku", Usable}}}},
    {"protection keys, CR4.PKE clear", V4.with(&Processor::leaf7_ecx, Leaf7EcxPku), {{4, 4}, {0, 0},
        {{"pku", Refused}}}},
    {"Key Locker enabled", V4.with(&Processor::leaf7_ecx, Leaf7EcxKl).with(&Processor::leaf19_ebx, Leaf19EbxAeskle | Leaf19EbxWidekl),
     {{4, 4}, {0, 0}, {{"kl", Usable}, {"aeskle", Usable}, {"widekl", Usable}}}},
    {"Key Locker, CR4.KL clear", V4.with(&Processor::leaf7_ecx, Leaf7EcxKl).with(&Processor::leaf19_ebx, Leaf19EbxWidekl),
     {{4, 4}, {0, 0}, {{"kl", Refused}, {"aeskle", Absent}, {"widekl", Refused}}}},
    {"Key Locker above the largest leaf", V4.with(&Processor::largest, 0x14).with(&Processor::leaf7_ecx, Leaf7EcxKl).with(&Processor::leaf19_ebx, Leaf19EbxAeskle),
     {{4, 4}, {0, 0}, {{"kl", Refused}, {"aeskle", Absent}}}},
    {"XSAVE and its sub-leaf 1", V4.with(&Processor::leaf1_ecx, Leaf1EcxV3 | Leaf1EcxXsave).with(&Processor::leafd1_eax, LeafD1EaxXsaveoptXsavec),
     {{4, 4}, {0, 0}, {{"xsave", Usable}, {"xsaveopt", Usable}, {"xsavec", Usable}, {"xsaves", Absent}}}},
    {"XSAVE without OSXSAVE",
     V4.with(&Processor::leaf1_ecx, (Leaf1EcxV3 | Leaf1EcxXsave) & ~Osxsave).with(&Processor::leafd1_eax, LeafD1EaxXsaveoptXsavec),
     {{2, 2}, {0, 0}, {{"xsave", Refused}, {"xsavec", Refused}, {"osxsave", Absent}}, {2, 0}}},
    {"LWP with its XCR0 bit", V4.with(&Processor::ext1_ecx, Ext1EcxLahfLzcnt | Ext1EcxLwp).with_xcr0(XcrAvx512 | XcrLwp),
     {{4, 4}, {0, 0}, {{"lwp", Usable}}}},
    {"LWP without it", V4.with(&Processor::ext1_ecx, Ext1EcxLahfLzcnt | Ext1EcxLwp), {{4, 4}, {0, 0}, {{"lwp", Refused}}}},
    {"leaf 0x1E sub-leaf 1", V4.with(&Processor::sub1e_eax, Sub1eEaxFp8 | Sub1eEaxAvx512).with_xcr0(XcrAvx512 | XcrTiles),
     {{4, 4}, {0, 0}, {{"amx-fp8", Usable}, {"amx-avx512", Usable}, {"amx-tf32", Absent}}}},
    {"AMX-AVX512 needs the AVX-512 state too",
     V4.with(&Processor::sub1e_eax, Sub1eEaxFp8 | Sub1eEaxAvx512).with_xcr0(XcrAvx | XcrTiles),
     {{4, 3}, {0, 0}, {{"amx-fp8", Usable}, {"amx-avx512", Refused}}}},
    {"leaf 0x1E EAX 0: sub-leaf 1 does not exist",
     V4.with(&Processor::leaf1e_eax, 0).with(&Processor::sub1e_eax, Sub1eEaxFp8).with_xcr0(XcrAvx512 | XcrTiles),
     {{4, 4}, {0, 0}, {{"amx-fp8", Absent}}}},
    {"leaves 0x14 and 0x80000008", V4.with(&Processor::leaf14_ebx, Leaf14EbxPtwrite).with(&Processor::ext8_ebx, Ext8EbxClzero),
     {{4, 4}, {0, 0}, {{"ptwrite", Usable}, {"clzero", Usable}, {"wbnoinvd", Absent}}}},
    {"largest extended leaf 0x80000001: 0x80000008 reads as zeros",
     V4.with(&Processor::largest_ext, 0x80000001).with(&Processor::ext8_ebx, Ext8EbxClzero),
     {{4, 4}, {0, 0}, {{"clzero", Absent}, {"lm", Usable}}}},
    // AVX10 by name: the version, the vector lengths of GCC 14's names.
    {"AVX10.2 by name", V4.with(&Processor::sub1_edx, Sub1EdxAvx10).with(&Processor::leaf24_ebx, 0x00070002), {{4, 4}, {2, 2},
        {{"avx10.1", Usable}, {"avx10.2", Usable}, {"avx10.1-256", Usable}, {"avx10.1-512", Usable}}}},
    {"AVX10.1 of 256 bits by name", V4.with(&Processor::sub1_edx, Sub1EdxAvx10).with(&Processor::leaf24_ebx, 0x00030001),
     {{4, 4}, {1, 1}, {{"avx10.1", Usable}, {"avx10.2", Absent}, {"avx10.1-256", Usable}, {"avx10.1-512", Absent}}}},
    // Control-flow enforcement: the kernel's answer alone.
    {"shadow stacks and IBT, the kernel runs processes with both", V4.with_cet(), {{4, 4}, {0, 0},
        {{"shstk", Usable}, {"ibt", Usable}}}},
    {"shadow stacks and IBT, the kernel runs processes with neither",
     V4.with_cet().refusing_shadow_stacks().refusing_indirect_branch_tracking(), {{4, 4}, {0, 0},
        {{"shstk", Refused}, {"ibt", Refused}, {"avx512f", Usable}}}},
    {"shadow stacks without IBT", V4.with_cet().refusing_indirect_branch_tracking(), {{4, 4}, {0, 0},
        {{"shstk", Usable}, {"ibt", Refused}}}},
    {"AVX10 by name without the AVX-512 state",
     V4.with(&Processor::sub1_edx, Sub1EdxAvx10).with(&Processor::leaf24_ebx, 0x00070001).with_xcr0(XcrAvx),
     {{4, 3}, {1, 0}, {{"avx10.1", Refused}, {"avx10.1-512", Refused}, {"x86-64-v4", Refused}, {"x86-64-v3", Usable}}}},
};

// One processor seen three ways; each answers every expectation.
void expect_case(const Case& c) {
    SCOPED_TRACE(c.what);
    fake::Cpu& cpu = install(c.cpu);
    QUORIX refreshed;
    refreshed.Refresh();

    std::vector<InfoRecord> records(refreshed.Info, refreshed.Info + refreshed.RecordCount());
    QUORIX recorded;
    recorded.RefreshFrom(records.data(), static_cast<std::int32_t>(records.size()));

    for (const QUORIX* q : {&refreshed, &recorded}) {
        const bool live = q == &refreshed;
        SCOPED_TRACE(live ? "refreshed" : "recorded");
        // A recorded processor's XCR0 is its leaf 0xD mask, EDX:EAX, which the fake
        // sets to XCR0 unless the case says otherwise, and its kernel grants
        // the tiles and runs processes with shadow stacks, not with IBT.
        if (!live && (!c.cpu.tiles_grantable || !c.cpu.kernel_as_recorded() || c.cpu.largest < 0xD ||
                      (c.cpu.supported != 0 && c.cpu.supported != c.cpu.xcr0)))
            continue;
        EXPECT_EQ(q->X8664Level().hardware, c.want.level.hardware);
        EXPECT_EQ(q->X8664Level().usable, c.want.level.usable);
        EXPECT_EQ(q->AVX10().hardware, c.want.avx10.hardware);
        EXPECT_EQ(q->AVX10().usable, c.want.avx10.usable);
        EXPECT_EQ(q->HwAVX(), c.want.avx.hardware);
        EXPECT_EQ(q->AVX(), c.want.avx.usable);
        std::int32_t detected_hw = -1;
        EXPECT_EQ(q->DetectAVX(&detected_hw), c.want.avx.usable);
        EXPECT_EQ(detected_hw, c.want.avx.hardware);
        EXPECT_EQ(q->SupportOf(isa::avx).usable, c.want.avx.usable > 0);
        SnapshotView view{*q};
        for (const auto& [name, want] : c.want.sets) {
            Support got{};
            ASSERT_TRUE(isa_rules::check_name(view, name, got)) << name;
            EXPECT_EQ(got.hardware, want.hardware) << name;
            EXPECT_EQ(got.usable, want.usable) << name;
            if (const IsaSet* set = find_isa_set(name)) {
                EXPECT_EQ(q->SupportOf(*set).hardware, want.hardware) << name;
                EXPECT_EQ(q->SupportOf(*set).usable, want.usable) << name;
            }
        }
    }

    install(c.cpu);
    std::int32_t hw = -1;
    EXPECT_EQ(x86_64_level(&hw), c.want.level.usable);
    EXPECT_EQ(hw, c.want.level.hardware);
    EXPECT_EQ(avx10_version(&hw), c.want.avx10.usable);
    EXPECT_EQ(hw, c.want.avx10.hardware);
    EXPECT_EQ(avx_level(&hw), c.want.avx.usable);
    EXPECT_EQ(hw, c.want.avx.hardware);
    EXPECT_EQ(isa_set_usable("avx", nullptr), c.want.avx.usable > 0 ? 1 : 0);
    for (const auto& [name, want] : c.want.sets) {
        EXPECT_EQ(isa_set_usable(name, &hw), want.usable ? 1 : 0) << name;
        EXPECT_EQ(hw, want.hardware ? 1 : 0) << name;
    }
    (void)cpu;
}

TEST(IsaSets, SnapshotRecordsAndDirectFunctionsAgree) {
    for (const Case& c : Cases) expect_case(c);
}

TEST(IsaSets, NotEvenTheBaselineWithoutLongMode) {
    fake::Cpu& cpu = install(V4);
    // Replaces the leaf that install() filled, with EDX 0 and so no long mode. All the x86-64-v4
    // flags are still there, yet the level is 0, since each level requires the ones below it.
    cpu.set(0x80000001, {0, 0, Ext1EcxLahfLzcnt, 0});
    std::int32_t hw = -1;
    EXPECT_EQ(x86_64_level(&hw), 0);
    EXPECT_EQ(hw, 0);
    QUORIX q;
    q.Refresh();
    EXPECT_EQ(q.X8664Level().hardware, 0);
    // Without LAHF/SAHF in 64-bit mode the baseline holds, x86-64-v2 does not.
    cpu.set(0x80000001, {0, 0, Bit(5), Ext1EdxLm});
    // Bit 5 keeps LZCNT and leaves out LAHF/SAHF, so the level stops at 1. The answer changes
    // without a new install, which shows that the function reads the registers again on each call.
    EXPECT_EQ(x86_64_level(&hw), 1);
    EXPECT_EQ(hw, 1);
}

// Each direct function executes every leaf it reads once: the largest leaf
// of the range first, then the leaves themselves.
TEST(IsaSets, DirectFunctionsExecuteTheFewestLeaves) {
    struct Count {
        const char* name;
        int executions;
    };
    // Only CPUID executions are counted; reading XCR0 is not one. For avx2 that makes four: leaf 0
    // for the largest leaf, 7 for the flag, 1 for OSXSAVE and 0xD for the supported state. A set
    // without a state, such as bmi2, stops after the flag.
    const Count counts[] = {
        {"sse2", 2},     // 0, 1
        {"popcnt", 2},   // 0, 1
        {"avx", 3},      // 0, 1 (OSXSAVE is in leaf 1 too), 0xD
        {"bmi2", 2},     // 0, 7
        {"avx2", 4},     // 0, 7, 1, 0xD
        {"avxvnni", 5},  // 0, 7 (its EAX), 7.1, 1, 0xD
        {"lzcnt", 2},    // 0x80000000, 0x80000001
        {"xop", 2},      // 0x80000000, 0x80000001: the hardware does not report it
        {"xsave", 2},    // 0, 1 (OSXSAVE too; XCR0 is not read)
        {"xsavec", 3},   // 0, 0xD.1, 1
        {"pku", 2},      // 0, 7 (OSPKE too)
        {"kl", 3},       // 0, 7, 0x19
        {"amx-fp8", 5},  // 0, 0x1E (its EAX), 0x1E.1, 1, 0xD
        {"clzero", 2},   // 0x80000000, 0x80000008
        {"ptwrite", 2},  // 0, 0x14
        {"x86-64-v3", 6},
        {"avx10.1", 6},  // 0, 7, 7.1, 0x24, 1, 0xD
    };
    // Everything in the table but xop must be usable here, because a check may end early when the
    // hardware bit is missing. xop shows it: two executions and no question about a state. A new
    // row therefore needs its bits added to this processor.
    const Processor all = V4.with(&Processor::sub1_eax, Sub1EaxAvxVnni)
                              .with(&Processor::leaf1_ecx, Leaf1EcxV3 | Leaf1EcxXsave)
                              .with(&Processor::leafd1_eax, LeafD1EaxXsaveoptXsavec)
                              .with(&Processor::leaf7_ecx, Leaf7EcxPku | Leaf7EcxOspke | Leaf7EcxKl)
                              .with(&Processor::leaf19_ebx, Leaf19EbxAeskle)
                              .with(&Processor::sub1e_eax, Sub1eEaxFp8)
                              .with(&Processor::sub1_edx, Sub1EdxAvx10)
                              .with(&Processor::leaf24_ebx, 1)
                              .with(&Processor::leaf14_ebx, Leaf14EbxPtwrite)
                              .with(&Processor::ext8_ebx, Ext8EbxClzero)
                              .with_xcr0(XcrAvx512 | XcrTiles);
    for (const Count& c : counts) {
        // Installed anew for each name so that the counts start from zero.
        fake::Cpu& cpu = install(all);
        // All usable but xop, which the hardware does not report.
        EXPECT_EQ(isa_set_usable(c.name, nullptr), std::string(c.name) == "xop" ? 0 : 1) << c.name;
        EXPECT_EQ(cpu.total(), c.executions) << c.name;
        // The total alone would not notice one leaf executed twice and another left out.
        for (const auto& [key, n] : cpu.executions) EXPECT_EQ(n, 1) << c.name;
    }
    fake::Cpu& cpu = install(V4.with(&Processor::sub1_edx, Sub1EdxAvx10).with(&Processor::leaf24_ebx, 1));
    EXPECT_EQ(avx10_version(nullptr), 1);
    EXPECT_EQ(cpu.total(), 6);  // 0, 7, 7.1, 0x24, 1, 0xD
    install(V4);
    EXPECT_EQ(x86_64_level(nullptr), 4);
    EXPECT_EQ(fake::cpu().total(), 6);  // 0, 1, 0x80000000, 0x80000001, 7, 0xD
    // x86-64-v3 and v4 each need a register state, but one reading of XCR0 serves both.
    EXPECT_EQ(fake::cpu().xcr0_reads, 1);
}

TEST(IsaSets, TheKernelIsAskedOnlyWhereXcr0LeavesItOpen) {
    // The tile flags are set but XCR0 lacks the tile bits, so the answer is already no. Neither
    // the refresh nor the permission request may trouble the kernel.
    fake::Cpu& cpu = install(V4.with(&Processor::leaf7_edx, Leaf7EdxAmx).with_xcr0(XcrAvx512));
    EXPECT_EQ(isa_set_usable("amx-tile", nullptr), 0);
    QUORIX q;
    q.Refresh();
    EXPECT_EQ(cpu.tile_questions, 0);
    EXPECT_EQ(request_amx_permission(), 0);
    EXPECT_EQ(cpu.tile_requests, 0);

    // Now XCR0 has the tile bits and only the kernel can decide. The fake counts questions and
    // requests separately: the refresh asks whether tiles are grantable, and
    // request_amx_permission() makes the request, which is refused and returns 0.
    install(V4.with(&Processor::leaf7_edx, Leaf7EdxAmx).with_xcr0(XcrAvx512 | XcrTiles).refusing_tiles());
    q.Refresh();
    EXPECT_EQ(fake::cpu().tile_questions, 1);
    EXPECT_FALSE(q.TileGrantable());
    EXPECT_EQ(request_amx_permission(), 0);
    EXPECT_EQ(fake::cpu().tile_requests, 1);

    install(V4.with(&Processor::leaf7_edx, Leaf7EdxAmx).with_xcr0(XcrAvx512 | XcrTiles));
    EXPECT_EQ(request_amx_permission(), 1);
    EXPECT_EQ(fake::cpu().tile_requests, 1);
    // A processor without tiles asks nothing.
    install(V4);
    EXPECT_EQ(request_amx_permission(), 0);
    q.Refresh();
    // The sum is zero only if both counts are.
    EXPECT_EQ(fake::cpu().tile_questions + fake::cpu().tile_requests, 0);
}

// The kernel is asked about control-flow enforcement only for a processor
// that reports shstk or ibt, once a refresh and once a direct question.
TEST(IsaSets, TheKernelIsAskedAboutShadowStacksOnlyWhereTheProcessorHasThem) {
    fake::Cpu& plain = install(V4);
    QUORIX q;
    q.Refresh();
    EXPECT_EQ(isa_set_usable("shstk", nullptr), 0);
    EXPECT_EQ(plain.control_flow_questions, 0);
    EXPECT_FALSE(q.UserShadowStacks());

    fake::Cpu& cet = install(V4.with_cet().refusing_shadow_stacks());
    q.Refresh();
    EXPECT_EQ(cet.control_flow_questions, 2);
    EXPECT_FALSE(q.UserShadowStacks());
    EXPECT_TRUE(q.UserIndirectBranchTracking());
    EXPECT_EQ(q.RefusalOf(isa::shstk), StateRefusal::NoShadowStacks);
    EXPECT_EQ(q.RefusalOf(isa::ibt), StateRefusal::Granted);
    EXPECT_EQ(isa_set_usable("shstk", nullptr), 0);
    EXPECT_EQ(cet.control_flow_questions, 3);
    EXPECT_EQ(isa_set_refusal("shstk"), QUORIX_NO_SHADOW_STACKS);
}

// A recording that does not hold the kernel's answer for shadow stacks
// counts as a kernel that runs processes with them, as one without the tile
// answer counts as a kernel that grants the tiles; one that holds a refusal
// refuses. Indirect branch tracking, which no system runs in user code, is
// refused either way.
TEST(IsaSets, ARecordingWithoutTheKernelsAnswerRunsProcessesWithShadowStacks) {
    install(V4.with_cet().refusing_shadow_stacks());
    QUORIX live;
    live.Refresh();
    ASSERT_EQ(live.RefusalOf(isa::shstk), StateRefusal::NoShadowStacks);
    std::vector<InfoRecord> records(live.Info, live.Info + live.InfoCount());
    QUORIX recorded;
    recorded.RefreshFrom(records.data(), static_cast<std::int32_t>(records.size()));
    EXPECT_TRUE(recorded.UserShadowStacks());
    EXPECT_TRUE(recorded.SupportOf(isa::shstk).usable);
    EXPECT_EQ(recorded.RefusalOf(isa::ibt), StateRefusal::NoIndirectBranchTracking);
    RecordedSystem refusing;
    refusing.user_shadow_stacks = false;
    recorded.RefreshFrom(records.data(), static_cast<std::int32_t>(records.size()), refusing);
    EXPECT_TRUE(recorded.SupportOf(isa::shstk).hardware);
    EXPECT_EQ(recorded.RefusalOf(isa::shstk), StateRefusal::NoShadowStacks);
    EXPECT_FALSE(recorded.SupportOf(isa::ibt).usable);
}

// Why a set is refused, through the snapshot and the C function, for a
// refusal of each kind; both agree with SupportOf and isa_set_usable.
TEST(IsaSets, TheReasonOfARefusalIsPublic) {
    struct ReasonCase {
        const char* what;
        Processor cpu;
        const char* name;
        StateRefusal want;
    };
    const ReasonCase cases[] = {
        {"usable", V4, "avx512f", StateRefusal::Granted},
        {"a level that is usable", V4, "x86-64-v4", StateRefusal::Granted},
        {"no OSXSAVE", V4.with(&Processor::leaf1_ecx, Leaf1EcxV3 & ~Osxsave), "avx2", StateRefusal::NotEnabled},
        {"CR4.PKE clear", V4.with(&Processor::leaf7_ecx, Leaf7EcxPku), "pku", StateRefusal::NotEnabled},
        {"leaf 0xD lacks AVX-512", V4.supporting(XcrAvx), "avx512bw", StateRefusal::NotSupported},
        {"XCR0 lacks AVX-512", V4.with_xcr0(XcrAvx).supporting(XcrAvx512), "x86-64-v4", StateRefusal::Xcr0Lacks},
        {"AVX10 without the AVX-512 state",
         V4.with(&Processor::sub1_edx, Sub1EdxAvx10).with(&Processor::leaf24_ebx, 1).supporting(XcrAvx), "avx10.1",
         StateRefusal::NotSupported},
        {"the kernel refuses the tiles",
         V4.with(&Processor::leaf7_edx, Leaf7EdxAmx).with_xcr0(XcrAvx512 | XcrTiles).refusing_tiles(), "amx-int8",
         StateRefusal::NoTilePermission},
        {"no user shadow stacks", V4.with_cet().refusing_shadow_stacks(), "shstk", StateRefusal::NoShadowStacks},
        {"no user IBT", V4.with_cet().refusing_indirect_branch_tracking(), "ibt",
         StateRefusal::NoIndirectBranchTracking},
    };
    for (const ReasonCase& c : cases) {
        SCOPED_TRACE(c.what);
        install(c.cpu);
        QUORIX q;
        q.Refresh();
        const IsaSet* set = find_isa_set(c.name);
        const int level = x8664_level_of_name(c.name);
        const OsState state = set != nullptr ? set->state : level > 0 ? x8664_level_state(level) : Avx10State;
        EXPECT_EQ(q.RefusalOf(state), c.want);
        if (set != nullptr) {
            EXPECT_EQ(q.RefusalOf(*set), c.want);
            EXPECT_EQ(q.SupportOf(*set).usable, c.want == StateRefusal::Granted);
        }
        EXPECT_EQ(isa_set_refusal(c.name), static_cast<std::int32_t>(c.want));
        std::int32_t hw = 0;
        EXPECT_EQ(isa_set_usable(c.name, &hw), c.want == StateRefusal::Granted ? 1 : 0);
        EXPECT_EQ(hw, 1);
    }
    EXPECT_EQ(isa_set_refusal("avx513"), -1);
    EXPECT_EQ(isa_set_refusal(nullptr), -1);
}

// Sub-leaf 1 of leaf 7 is executed with the scan, only where leaf 7 EAX says
// it exists, and kept as a record after the scan's own.
TEST(IsaSets, RefreshExecutesLeaf7Subleaf1BeyondTheScansRecords) {
    fake::Cpu& cpu = install(V4.with(&Processor::sub1_eax, Sub1EaxAvxVnni));
    QUORIX q;
    q.Refresh();
    EXPECT_EQ(cpu.count(7, 1), 1);
    ASSERT_NE(q.FindRecord(7, 1), nullptr);
    EXPECT_GE(q.FindRecord(7, 1) - q.Info, q.InfoCount());
    EXPECT_EQ(q.Registers(7, 1)[EAX], Sub1EaxAvxVnni);
    EXPECT_EQ(q.Field(code::AVX10), 0u);
    const int executions = cpu.total();
    q.SupportOf(isa::avxvnni);
    q.X8664Level();
    EXPECT_EQ(cpu.total(), executions);

    fake::Cpu& without = install(V4.with(&Processor::leaf7_eax, 0));
    q.Refresh();
    EXPECT_EQ(without.count(7, 1), 0);
    EXPECT_EQ(q.Registers(7, 1), RegSet{});
}

// Each set has a constant of its own, the very row that the lookup by name
// finds; a misspelt constant does not compile.
static_assert(&isa::avx2 == find_isa_set("avx2") && &isa::sse4_1 == find_isa_set("sse4.1"));
// Hyphens and dots in a name become underscores in its constant, and 3dnow gets a leading one
// because an identifier cannot start with a digit.
static_assert(&isa::amx_tile == find_isa_set("amx-tile") && &isa::_3dnow == find_isa_set("3dnow"));
// A row's code combines leaf, sub-leaf, register and bit, here leaf 7, sub-leaf 0, EBX bit 16; its
// state says what the system must enable as well.
static_assert(isa::avx512f.code == field_bit(0x7, 0, EBX, 16) && isa::avx512f.state == OsState::Avx512);

TEST(IsaSets, LookupByName) {
    install(V4);
    // Matching is exact, so upper case, a trailing space and the empty string all fail. The first
    // x86-64 level is named "x86-64", not "x86-64-v1", and AVX10 has no name without a version.
    for (const char* unknown : {"no-such-set", "AVX2", "avx10", "avx10.3", "x86-64-v1", "sse4", "", "avx2 "}) {
        std::int32_t hw = 7;
        // -1 means an unknown name, as distinct from 0 for a known set that is not usable. The
        // output keeps its 7, so a caller must check the result before reading it.
        EXPECT_EQ(isa_set_usable(unknown, &hw), -1) << unknown;  // GCC's names are lower case
        EXPECT_EQ(hw, 7) << unknown;
        EXPECT_FALSE(known_check_name(unknown)) << unknown;
    }
    EXPECT_EQ(isa_set_usable(nullptr, nullptr), -1);
    // Every name the checks answer, the C function answers too.
    int names = 0;
    // V4 lacks many of the sets, so 0 is as good an answer as 1 here; only -1 would mean that the
    // name is unknown.
    auto answers = [&](const char* name) {
        std::int32_t hw = -1;
        EXPECT_GE(isa_set_usable(name, &hw), 0) << name;
        EXPECT_TRUE(hw == 0 || hw == 1) << name;
        EXPECT_TRUE(known_check_name(name)) << name;
        ++names;
    };
    for (const IsaSet& set : IsaSets) answers(set.name);
    // Levels count from 1, and the index into the names is the level itself.
    for (int n = 1; n <= MaxX8664Level; ++n) answers(X8664LevelName[n]);
    for (const Avx10Name& name : Avx10Names) answers(name.name);
    // Ties the constant to the three tables: a name added to any of them must be counted there
    // too.
    EXPECT_EQ(names, CheckNameCount);
    // Compares addresses, so the loop has to take each row by reference. It also shows that names
    // are unique: of two rows with one name, the lookup could return only one.
    for (const IsaSet& set : IsaSets) EXPECT_EQ(find_isa_set(set.name), &set);
    EXPECT_EQ(x8664_level_of_name("x86-64"), 1);
    EXPECT_EQ(x8664_level_of_name("x86-64-v4"), 4);
    EXPECT_EQ(x8664_level_of_name("x86-64-v5"), -1);
    EXPECT_STREQ(X8664LevelName[3], "x86-64-v3");
}

// The registers that the rule of a state reads, and whether it read XCR0.
struct StateView {
    std::uint32_t leaf1_ecx;
    std::uint64_t supported, xcr0_value;
    bool tiles;
    std::uint32_t leaf7_ecx = 0;
    int xcr0_reads = 0;
    bool control_flow = false;  // the kernel runs processes with shadow stacks and IBT

    RegSet regs(std::uint32_t leaf, std::uint32_t) const {
        if (leaf == 1) return {0, 0, leaf1_ecx, 0};
        if (leaf == 7) return {0, 0, leaf7_ecx, 0};
        if (leaf == 0xD) return {static_cast<std::uint32_t>(supported), 0, 0, static_cast<std::uint32_t>(supported >> 32)};
        return {};
    }
    std::uint64_t xcr0() {
        ++xcr0_reads;
        return xcr0_value;
    }
    bool tile_grantable() const { return tiles; }
    bool kernel_enables(OsState) const { return control_flow; }
};

// A view that does not tell the kernel's control-flow answer.
struct ViewWithoutKernelAnswer {
    static RegSet regs(std::uint32_t, std::uint32_t) { return {}; }
    static std::uint64_t xcr0() { return 0; }
    static bool tile_grantable() { return true; }
};

// A Linux flag answers as its set through the C functions, on processors
// with the set and without, its state enabled and refused (the flags that
// stand for a state: user_shstk for shadow stacks, ospke for protection
// keys).
TEST(IsaSets, LinuxFlagsAnswerAsTheirSets) {
    const Processor everything = V4.with(&Processor::leaf1_ecx, Leaf1EcxV3 | Bit(1))
                                     .with(&Processor::leaf7_ecx, Leaf7EcxPku | Leaf7EcxOspke | Leaf7EcxShstk | Bit(11))
                                     .with(&Processor::leaf7_edx, Leaf7EdxAmx)
                                     .with(&Processor::sub1_eax, Sub1EaxAvxVnni)
                                     .with_xcr0(XcrAvx512 | XcrTiles);
    const Processor cases[] = {
        V4,
        everything,
        everything.refusing_shadow_stacks().with(&Processor::leaf7_ecx, Leaf7EcxPku | Leaf7EcxShstk),
        everything.with_xcr0(XcrAvx),
        everything.refusing_tiles(),
    };
    int usable = 0, refused = 0;
    for (const Processor& c : cases) {
        install(c);
        for (const LinuxFlagName& row : LinuxFlagNames) {
            std::int32_t flag_hw = -1, set_hw = -1;
            const std::int32_t flag = isa_set_usable(row.flag, &flag_hw);
            EXPECT_EQ(flag, isa_set_usable(row.set, &set_hw)) << row.flag;
            EXPECT_EQ(flag_hw, set_hw) << row.flag;
            EXPECT_GE(flag, 0) << row.flag;
            EXPECT_EQ(isa_set_refusal(row.flag), isa_set_refusal(row.set)) << row.flag;
            EXPECT_EQ(find_isa_set(row.flag), find_isa_set(row.set)) << row.flag;
            usable += flag == 1 ? 1 : 0;
            refused += flag == 0 && flag_hw == 1 ? 1 : 0;
        }
    }
    // Each way shows: usable, and reported but refused by the system.
    EXPECT_GT(usable, 0);
    EXPECT_GT(refused, 0);
}

TEST(IsaSets, StateRefusalNamesTheFirstMissingCondition) {
    struct RefusalCase {
        StateView view;
        int xcr0_reads;
        OsState state;
        StateRefusal want;
    };
    const std::uint64_t All = ~0ull;
    RefusalCase cases[] = {
        {{0, 0, 0, false}, 0, OsState::None, StateRefusal::Granted},
        {{0, All, All, true}, 0, OsState::Avx, StateRefusal::NotEnabled},
        {{Osxsave, 0x3, All, true}, 0, OsState::Avx, StateRefusal::NotSupported},
        {{Osxsave, All, XcrAvx, true}, 1, OsState::Avx512, StateRefusal::Xcr0Lacks},
        {{Osxsave, All, XcrTiles, false}, 1, OsState::Tile, StateRefusal::NoTilePermission},
        {{Osxsave, All, 0x40000, false}, 1, OsState::Tile, StateRefusal::Xcr0Lacks},
        {{Osxsave, XcrApx, XcrApx, false}, 1, OsState::Apx, StateRefusal::Granted},
        {{Osxsave, std::uint64_t{1} << 32, All, false}, 0, OsState::Apx, StateRefusal::NotSupported},
        {{Osxsave, All, All, true}, 0, OsState::ProtectionKeys, StateRefusal::NotEnabled},
        {{0, 0, 0, false, Leaf7EcxOspke}, 0, OsState::ProtectionKeys, StateRefusal::Granted},
        {{Osxsave, 0, 0, false}, 0, OsState::Xsave, StateRefusal::Granted},
        {{Osxsave, All, XcrAvx512, true}, 1, OsState::Lwp, StateRefusal::Xcr0Lacks},
        {{Osxsave, All, XcrTiles | XcrAvx, true}, 1, OsState::TileAvx512, StateRefusal::Xcr0Lacks},
        {{Osxsave, All, XcrTiles | XcrAvx512, false}, 1, OsState::TileAvx512, StateRefusal::NoTilePermission},
        // The kernel's answer alone: no flag, no XCR0.
        {{0, 0, 0, false, 0, 0, true}, 0, OsState::ShadowStack, StateRefusal::Granted},
        {{Osxsave, All, All, true}, 0, OsState::ShadowStack, StateRefusal::NoShadowStacks},
        {{Osxsave, All, All, true}, 0, OsState::IndirectBranch, StateRefusal::NoIndirectBranchTracking},
    };
    for (RefusalCase& c : cases) {
        EXPECT_EQ(isa_rules::refusal(c.view, c.state), c.want) << os_state_family(c.state);
        EXPECT_EQ(c.view.xcr0_reads, c.xcr0_reads) << os_state_family(c.state);
    }
    ViewWithoutKernelAnswer silent;
    EXPECT_EQ(isa_rules::refusal(silent, OsState::ShadowStack), StateRefusal::NoShadowStacks);
}

}  // namespace
