#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <cctype>
#include <string>
#include <tuple>
#include <vector>

#include "cache_descriptor_text.h"
#include "descriptor_caches.h"
#include "legacy_caches.h"

namespace quorix::machine_detail {

bool operator==(const LegacyCache& a, const LegacyCache& b) {
    return a.level == b.level && a.type == b.type && a.ways == b.ways &&
           a.line_size == b.line_size && a.size == b.size;
}

void PrintTo(const LegacyCache& c, std::ostream* os) {
    const char* type = c.type == CacheType::Data          ? "data"
                       : c.type == CacheType::Instruction ? "instruction"
                                                          : "unified";
    *os << "L" << int{c.level} << " " << type << " " << c.size / 1024 << " KB, " << c.ways
        << "-way, " << c.line_size << "-byte line";
}

}  // namespace quorix::machine_detail

namespace {

using quorix::CacheDescriptorText;
using quorix::CacheType;
using quorix::RegSet;
using namespace quorix::machine_detail;

using Caches = std::vector<LegacyCache>;

constexpr std::uint64_t KB = 1024;
LegacyCache l1d(std::uint64_t kb, std::uint32_t ways, std::uint32_t line) {
    return {1, CacheType::Data, ways, line, kb * KB};
}
LegacyCache l1i(std::uint64_t kb, std::uint32_t ways, std::uint32_t line) {
    return {1, CacheType::Instruction, ways, line, kb * KB};
}
LegacyCache l2(std::uint64_t kb, std::uint32_t ways, std::uint32_t line) {
    return {2, CacheType::Unified, ways, line, kb * KB};
}
LegacyCache l3(std::uint64_t kb, std::uint32_t ways, std::uint32_t line) {
    return {3, CacheType::Unified, ways, line, kb * KB};
}

Caches decode_leaf2(const RegSet& regs, std::uint32_t family, std::uint32_t model) {
    LegacyCache out[Leaf2CacheMax];
    const int n = leaf2_caches(regs, family, model, out, Leaf2CacheMax);
    EXPECT_LE(n, Leaf2CacheMax);
    return Caches(out, out + std::min(n, Leaf2CacheMax));
}

Caches decode_amd(const RegSet& l5, const RegSet& l6) {
    LegacyCache out[AmdLegacyCacheMax];
    const int n = amd_legacy_caches(l5, l6, out, AmdLegacyCacheMax);
    EXPECT_LE(n, AmdLegacyCacheMax);
    return Caches(out, out + std::min(n, AmdLegacyCacheMax));
}

// The caches of leaf 4's sub-leaves, as the deterministic path reads them:
// an independent account of the same processor's caches.
Caches decode_leaf4(const std::vector<RegSet>& subleaves) {
    Caches caches;
    for (const RegSet& r : subleaves) {
        const std::uint32_t type = r[0] & 0x1F;
        const std::uint32_t ways = (r[1] >> 22) + 1;
        const std::uint32_t partitions = (r[1] >> 12 & 0x3FF) + 1;
        const std::uint32_t line = (r[1] & 0xFFF) + 1;
        const std::uint64_t sets = std::uint64_t{r[2]} + 1;
        caches.push_back({static_cast<std::uint8_t>(r[0] >> 5 & 7), static_cast<CacheType>(type),
                          ways, line, ways * partitions * line * sets});
    }
    return caches;
}

bool by_level_and_type(const LegacyCache& a, const LegacyCache& b) {
    return std::make_tuple(a.level, a.type, a.size) < std::make_tuple(b.level, b.type, b.size);
}

// Leaf 2 of real processors (the dumps of tests/dumps, first processor;
// family and model are leaf 1's display values) and the caches their vendors
// publish, or the AIDA64 summary recorded with the dump where it has one.
struct Leaf2Case {
    const char* dump;
    RegSet leaf2;
    std::uint32_t family, model;
    Caches caches;  // in the order of the descriptor bytes
};

const Leaf2Case Leaf2Cases[] = {
    // 8 KB + 8 KB L1, 256 KB L2 (4-way, 32-byte lines).
    {"GenuineIntel0000617_P6",
     {0x03020101, 0x00000000, 0x00000000, 0x06040A42}, 0x6, 0x1,
     {l2(256, 4, 32), l1d(8, 2, 32), l1i(8, 4, 32)}},
    // 16 KB + 16 KB L1, 512 KB L2 on the cartridge.
    {"GenuineIntel0000633_P2_Klamath",
     {0x03020101, 0x00000000, 0x00000000, 0x0C040843}, 0x6, 0x3,
     {l2(512, 4, 32), l1i(16, 4, 32), l1d(16, 4, 32)}},
    // The Celeron's 128 KB L2 on the die.
    {"GenuineIntel0000660_P2_Mendocino",
     {0x03020101, 0x00000000, 0x00000000, 0x0C040841}, 0x6, 0x6,
     {l2(128, 4, 32), l1i(16, 4, 32), l1d(16, 4, 32)}},
    // Celeron M 1300 (Banias-512): 32 KB + 32 KB L1, 512 KB L2.
    {"GenuineIntel0000695_PM_Banias",
     {0x02B3B001, 0x00000000, 0x00000000, 0x2C043086}, 0x6, 0x9,
     {l2(512, 4, 64), l1i(32, 8, 64), l1d(32, 8, 64)}},
    // 8 KB L1 data, 512 KB L2; the 12 K-uop trace cache (0x70) is no cache here.
    {"GenuineIntel0000F27_P4_Nortwood",
     {0x665B5101, 0x00000000, 0x00000000, 0x007B7040}, 0xF, 0x2,
     {l1d(8, 4, 64), l2(512, 8, 64)}},
    // The Extreme Edition's 2 MB L3 (sectored) beside the 512 KB L2.
    {"GenuineIntel0000F25_P4_Gallatin",
     {0x665B5001, 0x00000000, 0x00000000, 0x007B7025}, 0xF, 0x2,
     {l1d(8, 4, 64), l3(2048, 8, 64), l2(512, 8, 64)}},
    // EP80579: its 256 KB L2 is descriptor 0x3F, which the descriptor
    // table does not know; 0x80000006 describes it (see the AMD cases).
    {"GenuineIntel0010650_Tolapai",
     {0x02B3B001, 0x000000F0, 0x00000000, 0x2C04303F}, 0x6, 0x15,
     {l1i(32, 8, 64), l1d(32, 8, 64)}},
    // Pentium T4200: 32 KB + 32 KB L1, 1 MB L2 (4-way).
    {"GenuineIntel001067A_Penryn",
     {0x05B0B101, 0x005657F0, 0x00000000, 0x2CB43078}, 0x6, 0x17,
     {l2(1024, 4, 64), l1i(32, 8, 64), l1d(32, 8, 64)}},
    // AIDA64: L1D 32 KB 8-way, L1I 32 KB 4-way, L2 256 KB 8-way, L3 8192 KB 16-way.
    {"GenuineIntel00106A4_Bloomfield",
     {0x55035A01, 0x00F0B2E4, 0x00000000, 0x09CA212C}, 0x6, 0x1A,
     {l3(8192, 16, 64), l1d(32, 8, 64), l2(256, 8, 64), l1i(32, 4, 64)}},
    // AIDA64: L1D 24 KB 6-way, L1I 32 KB 8-way, L2 512 KB 8-way.
    {"GenuineIntel00106CA_PineviewD",
     {0x4FBA5901, 0x0E3080C0, 0x00000000, 0x00000000}, 0x6, 0x1C,
     {l2(512, 8, 64), l1i(32, 8, 64), l1d(24, 6, 64)}},
    // VIA Nano: the descriptors are those of a Core 2 (2 MB L2), not of
    // this processor's 64 KB + 64 KB L1 and 1 MB L2, which 0x80000005 and
    // 0x80000006 report (see the AMD cases).
    {"CentaurHauls00006F1_CNA_Isaiah",
     {0x02B3B001, 0x00000000, 0x00000000, 0x2C04307D}, 0x6, 0xF,
     {l2(2048, 8, 64), l1i(32, 8, 64), l1d(32, 8, 64)}},
    // 0xFF beside TLB and prefetch bytes: leaf 4 has the caches.
    {"CentaurHauls0040672_CNS_04",
     {0xB1036301, 0x00F0B2FF, 0x00000000, 0x00C30000}, 0x6, 0x47,
     {}},
};

TEST(Leaf2Caches, RealProcessors) {
    for (const Leaf2Case& c : Leaf2Cases)
        EXPECT_EQ(decode_leaf2(c.leaf2, c.family, c.model), c.caches) << c.dump;
}

// Where the processor has leaf 4 too, both leaves describe the same caches.
TEST(Leaf2Caches, AgreeWithLeaf4) {
    const struct {
        const char* dump;
        std::vector<RegSet> leaf4;
    } cases[] = {
        {"GenuineIntel001067A_Penryn",
         {{0x04000121, 0x01C0003F, 0x0000003F, 0x00000001},
          {0x04000122, 0x01C0003F, 0x0000003F, 0x00000001},
          {0x04004143, 0x00C0003F, 0x00000FFF, 0x00000001}}},
        {"GenuineIntel00106A4_Bloomfield",
         {{0x1C004121, 0x01C0003F, 0x0000003F, 0x00000000},
          {0x1C004122, 0x00C0003F, 0x0000007F, 0x00000000},
          {0x1C004143, 0x01C0003F, 0x000001FF, 0x00000000},
          {0x1C03C163, 0x03C0003F, 0x00001FFF, 0x00000002}}},
        {"GenuineIntel00106CA_PineviewD",
         {{0x04004121, 0x0140003F, 0x0000003F, 0x00000001},
          {0x04004122, 0x01C0003F, 0x0000003F, 0x00000001},
          {0x04004143, 0x01C0003F, 0x000003FF, 0x00000001}}},
    };
    for (const auto& c : cases) {
        const auto* const row = std::find_if(std::begin(Leaf2Cases), std::end(Leaf2Cases),
                                      [&](const Leaf2Case& l) { return std::string(l.dump) == c.dump; });
        ASSERT_NE(row, std::end(Leaf2Cases)) << c.dump;
        Caches from_leaf2 = decode_leaf2(row->leaf2, row->family, row->model);
        Caches from_leaf4 = decode_leaf4(c.leaf4);
        std::sort(from_leaf2.begin(), from_leaf2.end(), by_level_and_type);
        std::sort(from_leaf4.begin(), from_leaf4.end(), by_level_and_type);
        EXPECT_EQ(from_leaf2, from_leaf4) << c.dump;
    }
}

// 4 MB, 16-way: a Core 2 Duo E6600's L2 (family 6, model 0xF), a Pentium 4's
// L2 elsewhere in family 0xF, and the Xeon 7100's (family 0xF, model 6) L3.
TEST(Leaf2Caches, Descriptor49ByFamilyAndModel) {
    const RegSet conroe = {0x05B0B101, 0x005657F0, 0x00000000, 0x2CB43049};
    EXPECT_EQ(decode_leaf2(conroe, 0x6, 0xF),
              (Caches{l2(4096, 16, 64), l1i(32, 8, 64), l1d(32, 8, 64)}));
    const RegSet only49 = {0x00004901, 0, 0, 0};
    EXPECT_EQ(decode_leaf2(only49, 0xF, 0x4), Caches{l2(4096, 16, 64)});
    EXPECT_EQ(decode_leaf2(only49, 0xF, 0x6), Caches{l3(4096, 16, 64)});
    // Model 6 of another family is no Xeon MP.
    EXPECT_EQ(decode_leaf2(only49, 0x6, 0x6), Caches{l2(4096, 16, 64)});
}

TEST(Leaf2Caches, WhatDescribesNoCache) {
    // 0xFF makes the cache bytes beside it void.
    EXPECT_EQ(decode_leaf2({0x00FF2C01, 0, 0, 0x00000030}, 0x6, 0x3A), Caches{});
    EXPECT_EQ(decode_leaf2({0x616B6A01, 0x0000FF6D, 0, 0}, 0x6, 0x9A), Caches{});
    // The low byte of EAX counts executions: 0x06 there is no L1
    // instruction cache.
    EXPECT_EQ(decode_leaf2({0x00000006, 0, 0, 0}, 0x6, 0x1), Caches{});
    // Bit 31 set: the register carries no descriptors, whatever its bytes.
    EXPECT_EQ(decode_leaf2({0x802C3001, 0x0000002C, 0x802C3078, 0x00000000}, 0x6, 0xF),
              Caches{l1d(32, 8, 64)});
    EXPECT_EQ(decode_leaf2({0x00000001, 0x80000049, 0x00000000, 0x8000FF00}, 0x6, 0xF), Caches{});
    // Trace caches, prefetch sizes, TLBs, "no L2 or no L3" and null bytes.
    EXPECT_EQ(decode_leaf2({0x72717001, 0x00F1F040, 0x5B5001B0, 0}, 0xF, 0x3), Caches{});
}

TEST(Leaf2Caches, CapacityBound) {
    // 15 cache bytes: every descriptor place filled.
    const RegSet full = {0x09080601, 0x0E0D0C0A, 0x25232221, 0x41302C29};
    EXPECT_EQ(leaf2_caches(full, 0x6, 0xF, nullptr, 0), Leaf2CacheMax);
    EXPECT_EQ(decode_leaf2(full, 0x6, 0xF).size(), std::size_t{Leaf2CacheMax});

    const RegSet bloomfield = Leaf2Cases[8].leaf2;
    ASSERT_STREQ(Leaf2Cases[8].dump, "GenuineIntel00106A4_Bloomfield");
    const LegacyCache sentinel = {9, CacheType::Data, 99, 99, 99};
    LegacyCache out[4] = {sentinel, sentinel, sentinel, sentinel};
    EXPECT_EQ(leaf2_caches(bloomfield, 0x6, 0x1A, out, 2), 4);
    EXPECT_EQ(out[0], l3(8192, 16, 64));
    EXPECT_EQ(out[1], l1d(32, 8, 64));
    EXPECT_EQ(out[2], sentinel);
    EXPECT_EQ(out[3], sentinel);
    EXPECT_EQ(leaf2_caches(bloomfield, 0x6, 0x1A, out, -1), 4);
    EXPECT_EQ(out[0], l3(8192, 16, 64));
}

// A descriptor text: the level, the cache kind and its geometry.
struct TextGeometry {
    bool cache = false;
    int level = 0;
    CacheType type = CacheType::Unified;
    std::uint64_t size_kb = 0;
    std::uint32_t ways = 0;
    std::uint32_t line = 0;
};

// Reads "2nd-level cache: 3MByte, 12-way set associative, 64 byte line
// size[, 2 lines per sector][ (...)]" and the like; anything else is no
// cache text.
bool take(const std::string& text, std::size_t& at, const std::string& word) {
    if (text.compare(at, word.size(), word) != 0) return false;
    at += word.size();
    return true;
}

bool take_number(const std::string& text, std::size_t& at, double& value) {
    const std::size_t begin = at;
    while (at < text.size() && (std::isdigit(static_cast<unsigned char>(text[at])) != 0 || text[at] == '.')) ++at;
    if (at == begin) return false;
    value = std::stod(text.substr(begin, at - begin));
    return true;
}

TextGeometry parse_text(const std::string& text) {
    TextGeometry g;
    std::size_t at = 0;
    static const char* const Levels[] = {"1st-level ", "2nd-level ", "3rd-level "};
    for (int level = 1; level <= 3 && g.level == 0; ++level)
        if (take(text, at, Levels[level - 1])) g.level = level;
    if (g.level == 0) return {};
    if (take(text, at, "data cache: ")) {
        g.type = CacheType::Data;
    } else if (take(text, at, "instruction cache: ")) {
        g.type = CacheType::Instruction;
    } else if (!take(text, at, "cache: ")) {
        return {};
    }
    double size = 0;
    double ways = 0;
    double line = 0;
    if (!take_number(text, at, size)) return {};
    take(text, at, " ");
    bool megabytes = false;
    if (take(text, at, "KBytes") || take(text, at, "KByte")) {
    } else if (take(text, at, "MBytes") || take(text, at, "MByte") || take(text, at, "MB")) {
        megabytes = true;
    } else {
        return {};
    }
    if (!take(text, at, ", ") || !take_number(text, at, ways) ||
        !take(text, at, "-way set associative, ") || !take_number(text, at, line))
        return {};
    if (!take(text, at, "-")) take(text, at, " ");
    if (!take(text, at, "byte line size")) return {};
    take(text, at, ", 2 lines per sector");
    if (at != text.size() && text.compare(at, 2, " (") != 0) return {};
    g.cache = true;
    g.size_kb = static_cast<std::uint64_t>(size * (megabytes ? 1024 : 1));
    g.ways = static_cast<std::uint32_t>(ways);
    g.line = static_cast<std::uint32_t>(line);
    return g;
}

// The clauses of a text: 0x49's text describes two caches, "; " apart.
std::vector<std::string> clauses(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find("; ", start)) != std::string::npos; start = at + 2)
        parts.push_back(text.substr(start, at - start));
    parts.push_back(text.substr(start));
    return parts;
}

std::string hex(int byte) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "0x%02X", static_cast<unsigned>(byte));
    return buffer;
}

// The geometry table and the descriptor texts say the same of every byte:
// each row's text names its level, kind, size, ways and line, and each text
// that names a data, instruction or unified cache has a row.
TEST(DescriptorCaches, AgreeWithTheTexts) {
    for (const DescriptorCache& row : DescriptorCaches) {
        const std::vector<std::string> parts = clauses(CacheDescriptorText[row.byte]);
        // 0x49: the Xeon MP's L3 first, the L2 of the others after it.
        const TextGeometry g = parse_text(parts.back());
        ASSERT_TRUE(g.cache) << hex(row.byte) << ": " << CacheDescriptorText[row.byte];
        EXPECT_EQ(g.level, row.level) << hex(row.byte);
        EXPECT_EQ(g.type, row.type) << hex(row.byte);
        EXPECT_EQ(g.size_kb, row.size_kb) << hex(row.byte);
        EXPECT_EQ(g.ways, row.ways) << hex(row.byte);
        EXPECT_EQ(g.line, row.line_size) << hex(row.byte);
        if (row.byte == L2OrXeonMpL3Descriptor) {
            ASSERT_EQ(parts.size(), 2u);
            const TextGeometry xeon_mp = parse_text(parts.front());
            ASSERT_TRUE(xeon_mp.cache) << parts.front();
            EXPECT_NE(parts.front().find("Family 0FH, Model 06H"), std::string::npos);
            EXPECT_EQ(xeon_mp.level, XeonMpL3Level);
            EXPECT_EQ(XeonMpFamily, 0xFu);
            EXPECT_EQ(XeonMpModel, 0x6u);
            EXPECT_EQ(xeon_mp.size_kb, row.size_kb);
            EXPECT_EQ(xeon_mp.ways, row.ways);
            EXPECT_EQ(xeon_mp.line, row.line_size);
        } else {
            EXPECT_EQ(parts.size(), 1u) << hex(row.byte);
        }
    }
    int cache_texts = 0;
    for (int byte = 0; byte < 256; ++byte) {
        const std::string text = CacheDescriptorText[byte];
        const bool names_level = text.rfind("1st-level", 0) == 0 ||
                                 text.rfind("2nd-level", 0) == 0 ||
                                 text.rfind("3rd-level", 0) == 0;
        if (names_level) ++cache_texts;
        EXPECT_EQ(descriptor_cache(static_cast<std::uint8_t>(byte)) != nullptr, names_level)
            << hex(byte) << ": " << text;
        if (names_level) {
            EXPECT_TRUE(parse_text(clauses(text).back()).cache) << text;
        }
    }
    EXPECT_EQ(cache_texts, DescriptorCacheCount);
    // The trace caches are caches of the texts, deliberately without a row.
    for (int byte : {0x70, 0x71, 0x72}) {
        EXPECT_EQ(std::string(CacheDescriptorText[byte]).rfind("Trace cache:", 0), 0u);
        EXPECT_EQ(descriptor_cache(static_cast<std::uint8_t>(byte)), nullptr);
    }
}

// 0x80000005 and 0x80000006 of real processors (zeros for a leaf the
// processor lacks), with the caches their vendors publish, or the AIDA64
// summary recorded with the dump where it has one.
struct AmdCase {
    const char* dump;
    RegSet leaf_80000005, leaf_80000006;
    Caches caches;
};

const AmdCase AmdCases[] = {
    // 8 KB data, 16 KB instruction; no 0x80000006.
    {"AuthenticAMD0000514_K5",
     {0x00000000, 0x04800000, 0x08040120, 0x10040120}, {0, 0, 0, 0},
     {l1d(8, 4, 32), l1i(16, 4, 32)}},
    // K6-III+: 32 KB + 32 KB L1, 256 KB L2 (4-way).
    {"AuthenticAMD00005D0_K63Plus",
     {0x00000000, 0x02800140, 0x20020220, 0x20020220},
     {0x00000000, 0x00000000, 0x01004220, 0x00000000},
     {l1d(32, 2, 32), l1i(32, 2, 32), l2(256, 4, 32)}},
    // Geode LX: 64 KB + 64 KB L1 (16-way), 128 KB L2.
    {"AuthenticAMD00005A2_GeodeLX",
     {0x00000000, 0xFF10FF10, 0x40100120, 0x40100120},
     {0x0000F004, 0x00002040, 0x00804120, 0x00000000},
     {l1d(64, 16, 32), l1i(64, 16, 32), l2(128, 4, 32)}},
    // Duron (model 3, stepping 0): 64 KB + 64 KB L1; its 64 KB L2 is
    // reported as 1 KB, the erratum that AMD's revision guide lists for
    // this stepping. The registers' value stands here.
    {"AuthenticAMD0000630_K7_Spitfire",
     {0x0408FF08, 0xFF18FF10, 0x40020140, 0x40020140},
     {0x00000000, 0x41004100, 0x00018140, 0x00000000},
     {l1d(64, 2, 64), l1i(64, 2, 64), l2(1, 16, 64)}},
    // Opteron 240 HE: 64 KB + 64 KB L1 (2-way), 1 MB L2 (16-way).
    {"AuthenticAMD0000F51_K8_Sledgehammer",
     {0xFF08FF08, 0xFF20FF20, 0x40020140, 0x40020140},
     {0x00000000, 0x42004200, 0x04008140, 0x00000000},
     {l1d(64, 2, 64), l1i(64, 2, 64), l2(1024, 16, 64)}},
    // Athlon II X2 245: 1 MB L2 per core, no L3.
    {"AuthenticAMD0100F62_K10_Regor",
     {0xFF30FF10, 0xFF30FF20, 0x40020140, 0x40020140},
     {0x20800000, 0x42004200, 0x04008140, 0x00000000},
     {l1d(64, 2, 64), l1i(64, 2, 64), l2(1024, 16, 64)}},
    // Bobcat: 32 KB 8-way data, 32 KB 2-way instruction, 512 KB 16-way L2.
    {"AuthenticAMD0500F01_K14_Bobcat",
     {0xFF08FF08, 0xFF280000, 0x20080140, 0x20020140},
     {0x00000000, 0x42004200, 0x02008140, 0x00000000},
     {l1d(32, 8, 64), l1i(32, 2, 64), l2(512, 16, 64)}},
    // Excavator: 96 KB 3-way instruction cache per module, 1 MB L2.
    {"AuthenticAMD0670F00_K15_StoneyRidge",
     {0xFF40FF18, 0xFF40FF30, 0x20080140, 0x60030140},
     {0x64006400, 0x64004200, 0x04008140, 0x00000000},
     {l1d(32, 8, 64), l1i(96, 3, 64), l2(1024, 16, 64)}},
    // AIDA64: L1D 32 KB 8-way, L1I 32 KB 8-way, L2 1 MB 8-way (code 6); the
    // L3's code 9 defers to 0x8000001D, and its size field is no instance's
    // (384 MB, the package's twelve 32 MB L3s together).
    {"AuthenticAMD0A10F11_K19_Genoa_01",
     {0xFF48FF40, 0xFF48FF40, 0x20080140, 0x20080140},
     {0x5C002200, 0x6C004200, 0x04006140, 0x0C009140},
     {l1d(32, 8, 64), l1i(32, 8, 64), l2(1024, 8, 64)}},
    // AIDA64: L1D 48 KB 12-way, L1I 32 KB 8-way, L2 1 MB 16-way; L3 as Genoa.
    {"AuthenticAMD0B00F21_K20_Turin_01",
     {0xFF60FF40, 0xFF60FF40, 0x300C0140, 0x20080140},
     {0x40802040, 0x60804040, 0x04008140, 0x08009140},
     {l1d(48, 12, 64), l1i(32, 8, 64), l2(1024, 16, 64)}},
    // VIA C3 (Nehemiah): 64 KB + 64 KB L1 (4-way), 64 KB L2 (16-way).
    {"CentaurHauls0000698_C5P_Nehemiah",
     {0x00000000, 0x08800880, 0x40040120, 0x40040120},
     {0x00000000, 0x00000000, 0x00408120, 0x00000000},
     {l1d(64, 4, 32), l1i(64, 4, 32), l2(64, 16, 32)}},
    // VIA Nano: 64 KB + 64 KB L1 (16-way), 1 MB L2 (16-way).
    {"CentaurHauls00006F1_CNA_Isaiah",
     {0x00000000, 0x08800880, 0x40100140, 0x40100140},
     {0x00000000, 0x00000000, 0x04008140, 0x00000000},
     {l1d(64, 16, 64), l1i(64, 16, 64), l2(1024, 16, 64)}},
    // AIDA64: L1D 32 KB 8-way, L1I 32 KB 8-way, L2 256 KB 16-way (no L3 here).
    {"CentaurHauls0040672_CNS_04",
     {0x04200420, 0x06600660, 0x20080140, 0x20080140},
     {0x00000000, 0x00000000, 0x01008140, 0x00000000},
     {l1d(32, 8, 64), l1i(32, 8, 64), l2(256, 16, 64)}},
    // Intel: 0x80000005 reserved (zeros), 0x80000006 ECX the L2.
    // EP80579: 256 KB, 2-way (its leaf 2 byte 0x3F is unknown).
    {"GenuineIntel0010650_Tolapai",
     {0, 0, 0, 0}, {0x00000000, 0x00000000, 0x01002040, 0x00000000},
     {l2(256, 2, 64)}},
    // AIDA64: L2 256 KB 8-way.
    {"GenuineIntel00106A4_Bloomfield",
     {0, 0, 0, 0}, {0x00000000, 0x00000000, 0x01006040, 0x00000000},
     {l2(256, 8, 64)}},
    // Code 7, Intel's "see leaf 4": the 10-way 1.25 MB L2 is described there.
    {"GenuineIntel0090672_AlderLake_03",
     {0, 0, 0, 0}, {0x00000000, 0x00000000, 0x05007040, 0x00000000},
     {}},
};

TEST(AmdLegacyCaches, RealProcessors) {
    for (const AmdCase& c : AmdCases)
        EXPECT_EQ(decode_amd(c.leaf_80000005, c.leaf_80000006), c.caches) << c.dump;
}

TEST(AmdLegacyCaches, WaysCodes) {
    const std::pair<std::uint32_t, int> codes[] = {
        {0x1, 1},  {0x2, 2},  {0x3, 3},   {0x4, 4},   {0x5, 6},  {0x6, 8},
        {0x8, 16}, {0xA, 32}, {0xB, 48},  {0xC, 64},  {0xD, 96}, {0xE, 128},
        {0xF, 0},  // fully associative
        {0x0, -1}, {0x7, -1}, {0x9, -1},  // disabled; described by leaf 4 / 0x8000001D
    };
    for (const auto& [code, ways] : codes) {
        // 2 MB L2 and 4 MB L3, 64-byte lines.
        const RegSet l6 = {0, 0, 0x08000040u | code << 12, 0x00200040u | code << 12};
        const Caches got = decode_amd({0, 0, 0, 0}, l6);
        if (ways < 0) {
            EXPECT_EQ(got, Caches{}) << "code " << code;
        } else {
            const auto w = static_cast<std::uint32_t>(ways);
            EXPECT_EQ(got, (Caches{l2(2048, w, 64), l3(4096, w, 64)})) << "code " << code;
        }
    }
}

TEST(AmdLegacyCaches, AbsentCaches) {
    // Zero sizes with ways and lines beside them describe no cache.
    EXPECT_EQ(decode_amd({0, 0, 0x00020140, 0x00020140}, {0, 0, 0x00008140, 0x0003F140}),
              Caches{});
    // L1 ways 0 is reserved; 0xFF is fully associative.
    EXPECT_EQ(decode_amd({0, 0, 0x40000140, 0x10FF0140}, {0, 0, 0, 0}), Caches{l1i(16, 0, 64)});
    // The largest sizes the fields hold.
    EXPECT_EQ(decode_amd({0, 0, 0, 0}, {0, 0, 0xFFFF8040, 0xFFFC8040}),
              (Caches{l2(0xFFFF, 16, 64), l3(std::uint64_t{0x3FFF} * 512, 16, 64)}));
}

TEST(AmdLegacyCaches, CapacityBound) {
    const AmdCase& stoney = AmdCases[7];
    ASSERT_STREQ(stoney.dump, "AuthenticAMD0670F00_K15_StoneyRidge");
    EXPECT_EQ(amd_legacy_caches(stoney.leaf_80000005, stoney.leaf_80000006, nullptr, 0), 3);
    const LegacyCache sentinel = {9, CacheType::Data, 99, 99, 99};
    LegacyCache out[2] = {sentinel, sentinel};
    EXPECT_EQ(amd_legacy_caches(stoney.leaf_80000005, stoney.leaf_80000006, out, 1), 3);
    EXPECT_EQ(out[0], l1d(32, 8, 64));
    EXPECT_EQ(out[1], sentinel);
    // Every cache the leaves can describe.
    EXPECT_EQ(amd_legacy_caches({0, 0, 0x20080140, 0x20080140}, {0, 0, 0x04008140, 0x02009140},
                                nullptr, 0),
              3);
    EXPECT_EQ(amd_legacy_caches({0, 0, 0x20080140, 0x20080140}, {0, 0, 0x04008140, 0x0200F140},
                                nullptr, 0),
              AmdLegacyCacheMax);
}

}  // namespace
