// The core microarchitecture and product line of a processor, from its
// vendor and its display family, model and stepping: one row per die (or
// per stepping range where the stepping tells dies apart). Hybrid parts
// name the core of each core type. A processor that no row names is
// unknown: a model is listed only where its name is certain.
//
// Family and model are the display values of signature.h, by each
// vendor's rule.
#ifndef QUORIX_IDENTITY_UARCH_TABLE_H
#define QUORIX_IDENTITY_UARCH_TABLE_H

#include <cstddef>
#include <cstdint>

#include "signature.h"

namespace quorix {

// The makers' rows are found by their VendorKind (signature.h): Zhaoxin's
// under "  Shanghai  " and, in family 7 and above, under "CentaurHauls".
//
// A model is named where the sources agree on it (the Linux kernel's
// intel-family.h, GCC's and LLVM's host processor tables, the vendors'
// revision guides); a row's comment says where fewer of them name it.
// Models they dispute are listed apart, unknown with the reason.
struct UarchRow {
    VendorKind vendor;
    std::uint16_t family;  // display family
    std::uint8_t model_low, model_high;  // display model, inclusive
    std::uint8_t stepping_low, stepping_high;  // inclusive; 0..0xF where it does not decide
    const char* performance_core;  // the core microarchitecture (of the performance cores)
    const char* efficiency_core;   // the efficiency cores' of a hybrid part, else null
    const char* product_line;
    // GCC's -march name for the die: a name of march_table.h, or for a
    // processor without long mode one of march32.h (-m32); empty where GCC
    // has none of its own (the -march rule then takes the widest usable name
    // of the vendor's line, or a generic one).
    const char* gcc_march = "";

    // The row with its -march name: one(...).gcc("haswell").
    constexpr UarchRow gcc(const char* march) const {
        UarchRow with = *this;
        with.gcc_march = march;
        return with;
    }
};

namespace uarch_rows {

constexpr UarchRow row(VendorKind v, std::uint16_t family, std::uint8_t model_low,
                       std::uint8_t model_high, const char* core, const char* line) {
    return UarchRow{v, family, model_low, model_high, 0, 0xF, core, nullptr, line};
}
constexpr UarchRow one(VendorKind v, std::uint16_t family, std::uint8_t model, const char* core,
                       const char* line) {
    return row(v, family, model, model, core, line);
}
constexpr UarchRow stepped(VendorKind v, std::uint16_t family, std::uint8_t model,
                           std::uint8_t stepping_low, std::uint8_t stepping_high,
                           const char* core, const char* line) {
    return UarchRow{v, family, model, model, stepping_low, stepping_high, core, nullptr, line};
}
constexpr UarchRow hybrid(VendorKind v, std::uint16_t family, std::uint8_t model,
                          const char* performance, const char* efficiency, const char* line) {
    return UarchRow{v, family, model, model, 0, 0xF, performance, efficiency, line};
}
constexpr UarchRow hybrid_row(VendorKind v, std::uint16_t family, std::uint8_t model_low,
                              std::uint8_t model_high, const char* performance,
                              const char* efficiency, const char* line) {
    return UarchRow{v, family, model_low, model_high, 0, 0xF, performance, efficiency, line};
}
constexpr UarchRow hybrid_stepped(VendorKind v, std::uint16_t family, std::uint8_t model,
                                  std::uint8_t stepping_low, std::uint8_t stepping_high,
                                  const char* performance, const char* efficiency,
                                  const char* line) {
    return UarchRow{v, family, model, model, stepping_low, stepping_high, performance,
                    efficiency, line};
}

constexpr VendorKind I = VendorKind::Intel;
constexpr VendorKind A = VendorKind::Amd;
constexpr VendorKind H = VendorKind::Hygon;
constexpr VendorKind Z = VendorKind::Zhaoxin;
constexpr VendorKind C = VendorKind::Centaur;
constexpr VendorKind X = VendorKind::Cyrix;
constexpr VendorKind R = VendorKind::Rise;
constexpr VendorKind T = VendorKind::Transmeta;

// Sorted by vendor, family, model and stepping.
inline constexpr UarchRow Rows[] = {
    // Intel family 4: the 486.
    one(I, 4, 0x0, "80486", "i486DX"),
    one(I, 4, 0x1, "80486", "i486DX"),
    one(I, 4, 0x2, "80486", "i486SX"),
    one(I, 4, 0x3, "80486", "i486DX2"),
    one(I, 4, 0x4, "80486", "i486SL"),
    one(I, 4, 0x5, "80486", "i486SX2"),
    one(I, 4, 0x7, "80486", "i486DX2 write-back"),
    one(I, 4, 0x8, "80486", "IntelDX4"),
    one(I, 4, 0x9, "80486", "IntelDX4 write-back"),
    // Family 5: the Pentium, and Quark's Lakemont core. Model 3 is the
    // OverDrive for 486 sockets, model 7 the mobile P54CS; the OverDrives
    // of models 5 and 6 have no name that the sources share.
    one(I, 5, 0x1, "P5", "P5").gcc("pentium"),
    one(I, 5, 0x2, "P5", "P54C").gcc("pentium"),
    one(I, 5, 0x3, "P5", "P24T OverDrive").gcc("pentium"),
    one(I, 5, 0x4, "P5", "P55C").gcc("pentium-mmx"),
    one(I, 5, 0x7, "P5", "P54CS").gcc("pentium"),
    one(I, 5, 0x8, "P5", "Tillamook").gcc("pentium-mmx"),
    one(I, 5, 0x9, "Lakemont", "Quark"),
    // Family 6: P6 and its Pentium M descendants.
    one(I, 6, 0x01, "P6", "Pentium Pro").gcc("pentiumpro"),
    one(I, 6, 0x03, "P6", "Klamath").gcc("pentium2"),
    one(I, 6, 0x05, "P6", "Deschutes").gcc("pentium2"),
    one(I, 6, 0x06, "P6", "Mendocino / Dixon").gcc("pentium2"),
    one(I, 6, 0x07, "P6", "Katmai").gcc("pentium3"),
    one(I, 6, 0x08, "P6", "Coppermine").gcc("pentium3"),
    one(I, 6, 0x09, "Pentium M", "Banias").gcc("pentium-m"),
    one(I, 6, 0x0A, "P6", "Cascades").gcc("pentium3"),
    one(I, 6, 0x0B, "P6", "Tualatin").gcc("pentium3"),
    one(I, 6, 0x0D, "Pentium M", "Dothan").gcc("pentium-m"),
    one(I, 6, 0x0E, "Enhanced Pentium M", "Yonah"),
    one(I, 6, 0x0F, "Core", "Merom / Conroe / Woodcrest / Kentsfield / Clovertown / Tigerton").gcc("core2"),
    one(I, 6, 0x15, "Pentium M", "Tolapai").gcc("pentium-m"),
    one(I, 6, 0x16, "Core", "Merom-L / Conroe-L").gcc("core2"),
    one(I, 6, 0x17, "Penryn", "Penryn / Wolfdale / Yorkfield / Harpertown").gcc("core2"),
    one(I, 6, 0x1A, "Nehalem", "Bloomfield / Gainestown").gcc("nehalem"),
    one(I, 6, 0x1C, "Bonnell", "Silverthorne / Diamondville / Pineview").gcc("bonnell"),
    one(I, 6, 0x1D, "Penryn", "Dunnington").gcc("core2"),
    one(I, 6, 0x1E, "Nehalem", "Lynnfield / Clarksfield / Jasper Forest").gcc("nehalem"),
    one(I, 6, 0x1F, "Nehalem", "Auburndale / Havendale").gcc("nehalem"),
    one(I, 6, 0x25, "Westmere", "Clarkdale / Arrandale").gcc("westmere"),
    one(I, 6, 0x26, "Bonnell", "Lincroft").gcc("bonnell"),
    one(I, 6, 0x27, "Saltwell", "Penwell").gcc("bonnell"),
    one(I, 6, 0x2A, "Sandy Bridge", "Sandy Bridge").gcc("sandybridge"),
    one(I, 6, 0x2C, "Westmere", "Gulftown / Westmere-EP").gcc("westmere"),
    one(I, 6, 0x2D, "Sandy Bridge", "Sandy Bridge-E / EP").gcc("sandybridge"),
    one(I, 6, 0x2E, "Nehalem", "Beckton").gcc("nehalem"),
    one(I, 6, 0x2F, "Westmere", "Westmere-EX").gcc("westmere"),
    one(I, 6, 0x35, "Saltwell", "Cloverview").gcc("bonnell"),
    one(I, 6, 0x36, "Saltwell", "Cedarview").gcc("bonnell"),
    one(I, 6, 0x37, "Silvermont", "Bay Trail").gcc("silvermont"),
    one(I, 6, 0x3A, "Ivy Bridge", "Ivy Bridge").gcc("ivybridge"),
    one(I, 6, 0x3C, "Haswell", "Haswell").gcc("haswell"),
    one(I, 6, 0x3D, "Broadwell", "Broadwell").gcc("broadwell"),
    one(I, 6, 0x3E, "Ivy Bridge", "Ivy Bridge-E / EP / EX").gcc("ivybridge"),
    one(I, 6, 0x3F, "Haswell", "Haswell-E / EP / EX").gcc("haswell"),
    one(I, 6, 0x45, "Haswell", "Haswell").gcc("haswell"),
    one(I, 6, 0x46, "Haswell", "Haswell").gcc("haswell"),
    one(I, 6, 0x47, "Broadwell", "Broadwell").gcc("broadwell"),
    one(I, 6, 0x4A, "Silvermont", "Merrifield").gcc("silvermont"),
    one(I, 6, 0x4C, "Airmont", "Cherry Trail / Braswell").gcc("silvermont"),
    one(I, 6, 0x4D, "Silvermont", "Avoton / Rangeley").gcc("silvermont"),
    one(I, 6, 0x4E, "Skylake", "Skylake").gcc("skylake"),
    one(I, 6, 0x4F, "Broadwell", "Broadwell-E / EP / EX").gcc("broadwell"),
    // Model 0x55: the stepping tells the three server dies apart.
    stepped(I, 6, 0x55, 0x0, 0x4, "Skylake", "Skylake-SP / Skylake-X").gcc("skylake-avx512"),
    stepped(I, 6, 0x55, 0x5, 0x7, "Skylake", "Cascade Lake").gcc("cascadelake"),
    stepped(I, 6, 0x55, 0xA, 0xB, "Skylake", "Cooper Lake").gcc("cooperlake"),
    one(I, 6, 0x56, "Broadwell", "Broadwell-DE").gcc("broadwell"),
    one(I, 6, 0x57, "Knights Landing", "Knights Landing").gcc("knl"),
    one(I, 6, 0x5A, "Silvermont", "Moorefield").gcc("silvermont"),
    one(I, 6, 0x5C, "Goldmont", "Apollo Lake").gcc("goldmont"),
    one(I, 6, 0x5D, "Silvermont", "SoFIA").gcc("silvermont"),
    one(I, 6, 0x5E, "Skylake", "Skylake").gcc("skylake"),
    one(I, 6, 0x5F, "Goldmont", "Denverton").gcc("goldmont"),
    one(I, 6, 0x66, "Palm Cove", "Cannon Lake").gcc("cannonlake"),
    one(I, 6, 0x6A, "Sunny Cove", "Ice Lake-SP").gcc("icelake-server"),
    one(I, 6, 0x6C, "Sunny Cove", "Ice Lake-D").gcc("icelake-server"),
    // Linux and GCC (which gives it silvermont's -march) name model 0x75.
    one(I, 6, 0x75, "Airmont", "Lightning Mountain").gcc("silvermont"),
    one(I, 6, 0x7A, "Goldmont Plus", "Gemini Lake").gcc("goldmont-plus"),
    one(I, 6, 0x7D, "Sunny Cove", "Ice Lake").gcc("icelake-client"),
    one(I, 6, 0x7E, "Sunny Cove", "Ice Lake").gcc("icelake-client"),
    one(I, 6, 0x85, "Knights Mill", "Knights Mill").gcc("knm"),
    one(I, 6, 0x86, "Tremont", "Jacobsville / Snow Ridge").gcc("tremont"),
    hybrid(I, 6, 0x8A, "Sunny Cove", "Tremont", "Lakefield"),
    one(I, 6, 0x8C, "Willow Cove", "Tiger Lake").gcc("tigerlake"),
    one(I, 6, 0x8D, "Willow Cove", "Tiger Lake").gcc("tigerlake"),
    one(I, 6, 0x8E, "Skylake", "Kaby Lake / Amber Lake / Whiskey Lake / Coffee Lake / Comet Lake")
        .gcc("skylake"),
    one(I, 6, 0x8F, "Golden Cove", "Sapphire Rapids").gcc("sapphirerapids"),
    one(I, 6, 0x96, "Tremont", "Elkhart Lake").gcc("tremont"),
    // Model 0x97: the 8+8 die (C0, stepping 2), and the die without
    // efficiency cores (H0, stepping 5).
    hybrid_stepped(I, 6, 0x97, 0x0, 0x4, "Golden Cove", "Gracemont", "Alder Lake").gcc("alderlake"),
    stepped(I, 6, 0x97, 0x5, 0x5, "Golden Cove", "Alder Lake").gcc("alderlake"),
    hybrid(I, 6, 0x9A, "Golden Cove", "Gracemont", "Alder Lake").gcc("alderlake"),
    one(I, 6, 0x9C, "Tremont", "Jasper Lake").gcc("tremont"),
    // Linux and GCC (as icelake-client) name model 0x9D, the NNP-I's cores.
    one(I, 6, 0x9D, "Sunny Cove", "Ice Lake NNP-I").gcc("icelake-client"),
    // Model 0x9E: Kaby Lake at stepping 9, Coffee Lake after it.
    stepped(I, 6, 0x9E, 0x0, 0x9, "Skylake", "Kaby Lake").gcc("skylake"),
    stepped(I, 6, 0x9E, 0xA, 0xF, "Skylake", "Coffee Lake").gcc("skylake"),
    one(I, 6, 0xA5, "Skylake", "Comet Lake").gcc("skylake"),
    one(I, 6, 0xA6, "Skylake", "Comet Lake").gcc("skylake"),
    one(I, 6, 0xA7, "Cypress Cove", "Rocket Lake").gcc("rocketlake"),
    hybrid(I, 6, 0xAA, "Redwood Cove", "Crestmont", "Meteor Lake").gcc("meteorlake"),
    hybrid(I, 6, 0xAC, "Redwood Cove", "Crestmont", "Meteor Lake").gcc("meteorlake"),
    one(I, 6, 0xAD, "Redwood Cove", "Granite Rapids").gcc("graniterapids"),
    one(I, 6, 0xAE, "Redwood Cove", "Granite Rapids-D").gcc("graniterapids-d"),
    one(I, 6, 0xAF, "Crestmont", "Sierra Forest").gcc("sierraforest"),
    hybrid(I, 6, 0xB5, "Redwood Cove", "Crestmont", "Arrow Lake-U").gcc("arrowlake"),
    one(I, 6, 0xB6, "Crestmont", "Grand Ridge").gcc("grandridge"),
    hybrid(I, 6, 0xB7, "Raptor Cove", "Gracemont", "Raptor Lake").gcc("raptorlake"),
    hybrid(I, 6, 0xBA, "Raptor Cove", "Gracemont", "Raptor Lake").gcc("raptorlake"),
    hybrid(I, 6, 0xBD, "Lion Cove", "Skymont", "Lunar Lake").gcc("lunarlake"),
    one(I, 6, 0xBE, "Gracemont", "Alder Lake-N").gcc("gracemont"),
    hybrid(I, 6, 0xBF, "Raptor Cove", "Gracemont", "Raptor Lake").gcc("raptorlake"),
    hybrid(I, 6, 0xC5, "Lion Cove", "Skymont", "Arrow Lake-H").gcc("arrowlake"),
    hybrid(I, 6, 0xC6, "Lion Cove", "Skymont", "Arrow Lake").gcc("arrowlake"),
    hybrid(I, 6, 0xCC, "Cougar Cove", "Darkmont", "Panther Lake").gcc("pantherlake"),
    one(I, 6, 0xCF, "Raptor Cove", "Emerald Rapids").gcc("emeraldrapids"),
    // Wildcat Lake has Panther Lake's cores.
    hybrid(I, 6, 0xD5, "Cougar Cove", "Darkmont", "Wildcat Lake").gcc("pantherlake"),
    // Linux alone names model 0xD7: Raptor Cove cores without efficiency
    // cores.
    one(I, 6, 0xD7, "Raptor Cove", "Bartlett Lake"),
    one(I, 6, 0xDD, "Darkmont", "Clearwater Forest").gcc("clearwaterforest"),
    // Family 0xF: NetBurst.
    row(I, 0xF, 0x0, 0x1, "NetBurst", "Willamette / Foster").gcc("pentium4"),
    one(I, 0xF, 0x2, "NetBurst", "Northwood / Prestonia / Gallatin").gcc("pentium4"),
    one(I, 0xF, 0x3, "NetBurst", "Prescott / Nocona").gcc("prescott"),
    one(I, 0xF, 0x4, "NetBurst", "Prescott / Smithfield / Nocona / Irwindale / Paxville").gcc("prescott"),
    one(I, 0xF, 0x6, "NetBurst", "Cedar Mill / Presler / Dempsey / Tulsa").gcc("prescott"),
    // Families 0x12 and 0x13: Intel's numbering after family 6.
    hybrid(I, 0x12, 0x01, "Coyote Cove", "Arctic Wolf", "Nova Lake"),
    hybrid(I, 0x12, 0x03, "Coyote Cove", "Arctic Wolf", "Nova Lake"),
    one(I, 0x13, 0x01, "Panther Cove", "Diamond Rapids").gcc("diamondrapids"),

    // AMD family 5: K5, K6 and the Geode LX.
    one(A, 5, 0x0, "K5", "SSA/5"),
    row(A, 5, 0x1, 0x3, "K5", "5k86"),
    one(A, 5, 0x6, "K6", "K6").gcc("k6"),
    one(A, 5, 0x7, "K6", "Little Foot").gcc("k6"),
    one(A, 5, 0x8, "K6", "K6-2").gcc("k6-2"),
    one(A, 5, 0x9, "K6", "K6-III").gcc("k6-3"),
    one(A, 5, 0xA, "Geode LX", "Geode LX").gcc("geode"),
    one(A, 5, 0xD, "K6", "K6-2+ / K6-III+").gcc("k6-3"),
    // Family 6: K7.
    one(A, 6, 0x1, "K7", "Argon").gcc("athlon"),
    one(A, 6, 0x2, "K7", "Pluto / Orion").gcc("athlon"),
    one(A, 6, 0x3, "K7", "Spitfire").gcc("athlon"),
    one(A, 6, 0x4, "K7", "Thunderbird").gcc("athlon"),
    one(A, 6, 0x6, "K7", "Palomino").gcc("athlon-xp"),
    one(A, 6, 0x7, "K7", "Morgan").gcc("athlon-xp"),
    one(A, 6, 0x8, "K7", "Thoroughbred / Applebred").gcc("athlon-xp"),
    one(A, 6, 0xA, "K7", "Barton / Thorton").gcc("athlon-xp"),
    // Family 0xF: K8. Its extended model is the revision (0 B and C, 1 D,
    // 2 E, 4 and 5 F, 6 and 7 G), its model the die and socket; only the
    // dies named for certain are listed. From revision E on a K8 has SSE3
    // (k8-sse3).
    one(A, 0xF, 0x04, "K8", "ClawHammer").gcc("k8"),
    one(A, 0xF, 0x05, "K8", "SledgeHammer").gcc("k8"),
    one(A, 0xF, 0x1C, "K8", "Winchester / Palermo / Oakville").gcc("k8"),
    one(A, 0xF, 0x1F, "K8", "Winchester / Palermo").gcc("k8"),
    one(A, 0xF, 0x21, "K8", "Denmark / Italy / Egypt").gcc("k8-sse3"),
    one(A, 0xF, 0x23, "K8", "Toledo / Denmark").gcc("k8-sse3"),
    one(A, 0xF, 0x24, "K8", "Lancaster / Newark").gcc("k8-sse3"),
    one(A, 0xF, 0x25, "K8", "Troy / Athens").gcc("k8-sse3"),
    one(A, 0xF, 0x27, "K8", "San Diego / Venus").gcc("k8-sse3"),
    one(A, 0xF, 0x2B, "K8", "Manchester").gcc("k8-sse3"),
    one(A, 0xF, 0x2C, "K8", "Venice / Palermo / Roma").gcc("k8-sse3"),
    one(A, 0xF, 0x2F, "K8", "Venice / Palermo").gcc("k8-sse3"),
    one(A, 0xF, 0x41, "K8", "Santa Rosa").gcc("k8-sse3"),
    one(A, 0xF, 0x43, "K8", "Windsor / Santa Ana").gcc("k8-sse3"),
    one(A, 0xF, 0x48, "K8", "Taylor / Trinidad").gcc("k8-sse3"),
    one(A, 0xF, 0x4B, "K8", "Windsor").gcc("k8-sse3"),
    one(A, 0xF, 0x4F, "K8", "Orleans / Manila").gcc("k8-sse3"),
    one(A, 0xF, 0x5F, "K8", "Orleans / Manila").gcc("k8-sse3"),
    one(A, 0xF, 0x6B, "K8", "Brisbane").gcc("k8-sse3"),
    one(A, 0xF, 0x7F, "K8", "Lima / Sparta").gcc("k8-sse3"),
    // Family 0x10: K10.
    one(A, 0x10, 0x2, "K10", "Barcelona / Agena / Toliman / Kuma").gcc("amdfam10"),
    one(A, 0x10, 0x4, "K10", "Deneb / Shanghai / Heka / Callisto").gcc("amdfam10"),
    one(A, 0x10, 0x5, "K10", "Propus / Rana").gcc("amdfam10"),
    one(A, 0x10, 0x6, "K10", "Regor / Sargas").gcc("amdfam10"),
    one(A, 0x10, 0x8, "K10", "Istanbul / Lisbon").gcc("amdfam10"),
    one(A, 0x10, 0x9, "K10", "Magny-Cours").gcc("amdfam10"),
    one(A, 0x10, 0xA, "K10", "Thuban / Zosma").gcc("amdfam10"),
    // Family 0x11: K8's cores with K10's power management.
    // Griffin's cores are a K8's.
    row(A, 0x11, 0x00, 0x0F, "K8", "Griffin").gcc("k8-sse3"),
    one(A, 0x12, 0x1, "K10", "Llano").gcc("amdfam10"),
    // Family 0x14 is Bobcat's alone.
    row(A, 0x14, 0x00, 0x0F, "Bobcat", "Ontario / Zacate / Desna").gcc("btver1"),
    // Family 0x15: Bulldozer and its successors.
    // Model 0: engineering samples of model 1.
    row(A, 0x15, 0x00, 0x01, "Bulldozer", "Zambezi / Interlagos / Valencia").gcc("bdver1"),
    one(A, 0x15, 0x02, "Piledriver", "Vishera / Abu Dhabi / Seoul / Delhi").gcc("bdver2"),
    row(A, 0x15, 0x10, 0x1F, "Piledriver", "Trinity / Richland").gcc("bdver2"),
    row(A, 0x15, 0x30, 0x3F, "Steamroller", "Kaveri / Godavari / Bald Eagle").gcc("bdver3"),
    row(A, 0x15, 0x60, 0x6F, "Excavator", "Carrizo / Bristol Ridge").gcc("bdver4"),
    row(A, 0x15, 0x70, 0x7F, "Excavator", "Stoney Ridge").gcc("bdver4"),
    // Family 0x16: Jaguar and Puma.
    row(A, 0x16, 0x00, 0x0F, "Jaguar", "Kabini / Temash / Kyoto").gcc("btver2"),
    one(A, 0x16, 0x26, "Jaguar", "Cato").gcc("btver2"),
    row(A, 0x16, 0x30, 0x3F, "Puma", "Beema / Mullins / Carrizo-L / Steppe Eagle").gcc("btver2"),
    // Family 0x17: Zen, Zen+ and Zen 2. Model 0: engineering samples.
    row(A, 0x17, 0x00, 0x07, "Zen", "Naples / Summit Ridge / Whitehaven").gcc("znver1"),
    row(A, 0x17, 0x08, 0x0F, "Zen+", "Pinnacle Ridge / Colfax").gcc("znver1"),
    one(A, 0x17, 0x11, "Zen", "Raven Ridge / Great Horned Owl").gcc("znver1"),
    one(A, 0x17, 0x18, "Zen+", "Picasso").gcc("znver1"),
    one(A, 0x17, 0x20, "Zen", "Dali").gcc("znver1"),
    one(A, 0x17, 0x31, "Zen 2", "Rome / Castle Peak").gcc("znver2"),
    // LLVM names models 0x47, 0x84-0x87 and 0x90-0x9F; GCC gives every
    // model from 0x30 on znver2.
    one(A, 0x17, 0x47, "Zen 2", "Cardinal").gcc("znver2"),
    one(A, 0x17, 0x60, "Zen 2", "Renoir").gcc("znver2"),
    one(A, 0x17, 0x68, "Zen 2", "Lucienne").gcc("znver2"),
    one(A, 0x17, 0x71, "Zen 2", "Matisse").gcc("znver2"),
    row(A, 0x17, 0x84, 0x87, "Zen 2", "Project X").gcc("znver2"),
    row(A, 0x17, 0x90, 0x97, "Zen 2", "Van Gogh").gcc("znver2"),
    row(A, 0x17, 0x98, 0x9F, "Zen 2", "Mero").gcc("znver2"),
    one(A, 0x17, 0xA0, "Zen 2", "Mendocino").gcc("znver2"),
    // Family 0x19: Zen 3, Zen 3+ and Zen 4.
    one(A, 0x19, 0x01, "Zen 3", "Milan").gcc("znver3"),
    one(A, 0x19, 0x08, "Zen 3", "Chagall").gcc("znver3"),
    one(A, 0x19, 0x11, "Zen 4", "Genoa").gcc("znver4"),
    one(A, 0x19, 0x18, "Zen 4", "Storm Peak").gcc("znver4"),
    one(A, 0x19, 0x21, "Zen 3", "Vermeer").gcc("znver3"),
    // LLVM names models 0x30-0x3F.
    row(A, 0x19, 0x30, 0x3F, "Zen 3", "Badami").gcc("znver3"),
    one(A, 0x19, 0x44, "Zen 3+", "Rembrandt").gcc("znver3"),
    one(A, 0x19, 0x50, "Zen 3", "Cezanne / Barcelo").gcc("znver3"),
    one(A, 0x19, 0x61, "Zen 4", "Raphael / Dragon Range").gcc("znver4"),
    // Models 0x70-0x77 (LLVM; GCC gives 0x60-0xAF znver4): model 0x74 is
    // Phoenix, the others Phoenix or its refresh Hawk Point.
    row(A, 0x19, 0x70, 0x73, "Zen 4", "Phoenix / Hawk Point").gcc("znver4"),
    one(A, 0x19, 0x74, "Zen 4", "Phoenix").gcc("znver4"),
    row(A, 0x19, 0x75, 0x77, "Zen 4", "Phoenix / Hawk Point").gcc("znver4"),
    hybrid(A, 0x19, 0x78, "Zen 4", "Zen 4c", "Phoenix 2").gcc("znver4"),
    hybrid_row(A, 0x19, 0x79, 0x7F, "Zen 4", "Zen 4c", "Phoenix 2 / Hawk Point 2").gcc("znver4"),
    row(A, 0x19, 0xA0, 0xAF, "Zen 4c", "Bergamo / Siena").gcc("znver4"),
    // Family 0x1A: Zen 5. Models 0x00-0x0F are Turin and the Threadripper
    // Shimada Peak, 0x20-0x3F Strix Point and its refreshes (Gorgon
    // Point), 0x60-0x6F Krackan Point and its refresh (LLVM; GCC znver5),
    // 0x70-0x77 Strix Halo, whose cores are Zen 5 alone.
    row(A, 0x1A, 0x00, 0x01, "Zen 5", "Turin / Shimada Peak").gcc("znver5"),
    one(A, 0x1A, 0x02, "Zen 5", "Turin").gcc("znver5"),
    row(A, 0x1A, 0x03, 0x0F, "Zen 5", "Turin / Shimada Peak").gcc("znver5"),
    one(A, 0x1A, 0x11, "Zen 5c", "Turin Dense").gcc("znver5"),
    hybrid_row(A, 0x1A, 0x20, 0x23, "Zen 5", "Zen 5c", "Strix Point / Gorgon Point").gcc("znver5"),
    hybrid(A, 0x1A, 0x24, "Zen 5", "Zen 5c", "Strix Point").gcc("znver5"),
    hybrid_row(A, 0x1A, 0x25, 0x3F, "Zen 5", "Zen 5c", "Strix Point / Gorgon Point").gcc("znver5"),
    one(A, 0x1A, 0x44, "Zen 5", "Granite Ridge").gcc("znver5"),
    hybrid_row(A, 0x1A, 0x60, 0x6F, "Zen 5", "Zen 5c", "Krackan Point / Gorgon Point").gcc("znver5"),
    row(A, 0x1A, 0x70, 0x77, "Zen 5", "Strix Halo").gcc("znver5"),

    // Hygon: AMD's Zen under licence. Models 1 and 2 are the Dhyana line's
    // later parts; GCC 16 alone names models 4 on (its c86-4g names).
    row(H, 0x18, 0x00, 0x02, "Zen", "Dhyana").gcc("znver1"),

    // Zhaoxin family 7.
    one(Z, 7, 0x1B, "Wudaokou", "KX-5000 / KH-20000"),
    one(Z, 7, 0x3B, "Lujiazui", "KX-6000 / KH-30000").gcc("lujiazui"),
    one(Z, 7, 0x5B, "Yongfeng", "KH-40000").gcc("yongfeng"),
    one(Z, 7, 0x6B, "Shijidadao", "KX-7000").gcc("shijidadao"),

    // Centaur family 5: IDT WinChip. Family 6: VIA C3, C7, Nano; Centaur CNS.
    one(C, 5, 0x4, "WinChip C6", "WinChip C6").gcc("winchip-c6"),
    // Model 8, the C6+: the stepping tells the WinChip 2's revisions apart.
    stepped(C, 5, 0x8, 0x0, 0x6, "WinChip 2", "WinChip 2"),
    stepped(C, 5, 0x8, 0x7, 0x9, "WinChip 2", "WinChip 2A"),
    stepped(C, 5, 0x8, 0xA, 0xF, "WinChip 2", "WinChip 2B"),
    one(C, 6, 0x6, "Samuel", "C3").gcc("c3"),
    stepped(C, 6, 0x7, 0x0, 0x7, "Samuel 2", "C3").gcc("c3"),
    stepped(C, 6, 0x7, 0x8, 0xF, "Ezra", "C3").gcc("c3"),
    one(C, 6, 0x8, "Ezra-T", "C3").gcc("c3"),
    // The C3s from Samuel to Ezra-T have 3DNow!, Nehemiah SSE instead: c3
    // is not usable on the first Nehemiahs, and the line gives c3-2.
    stepped(C, 6, 0x9, 0x0, 0x7, "Nehemiah", "C3").gcc("c3"),
    stepped(C, 6, 0x9, 0x8, 0xF, "Nehemiah", "C3 / Antaur").gcc("c3-2"),
    one(C, 6, 0xA, "Esther", "C7"),
    one(C, 6, 0xD, "Esther", "C7"),
    // Model 0xF: Nano up to stepping 0xD, the CNR die (Eden X4) at 0xE.
    stepped(C, 6, 0xF, 0x0, 0xD, "Isaiah", "Nano"),
    stepped(C, 6, 0xF, 0xE, 0xE, "Isaiah", "CNR"),
    one(C, 6, 0x47, "CNS", "CHA"),

    // Cyrix.
    row(X, 5, 0x2, 0x3, "M1", "6x86"),
    one(X, 5, 0x4, "MediaGX", "MediaGX"),
    one(X, 6, 0x0, "M2", "6x86MX / MII"),

    // Rise made the mP6 alone.
    row(R, 5, 0x0, 0xF, "mP6", "mP6"),

    // Transmeta: code-morphing VLIW cores.
    one(T, 5, 0x4, "Crusoe", "Crusoe"),
    row(T, 0xF, 0x2, 0x3, "Efficeon", "Efficeon"),
};

inline constexpr std::size_t RowCount = sizeof(Rows) / sizeof(Rows[0]);

constexpr bool nonempty(const char* s) { return s != nullptr && s[0] != '\0'; }

// a comes before b: vendor, family, first model, first stepping.
constexpr bool before(const UarchRow& a, const UarchRow& b) {
    if (a.vendor != b.vendor) return a.vendor < b.vendor;
    if (a.family != b.family) return a.family < b.family;
    if (a.model_low != b.model_low) return a.model_low < b.model_low;
    return a.stepping_low < b.stepping_low;
}

// Sorted rows of one vendor and family either cover disjoint models, or
// the same models with disjoint steppings: no processor matches two rows.
constexpr bool disjoint_from_next(const UarchRow& a, const UarchRow& b) {
    if (a.vendor != b.vendor || a.family != b.family) return true;
    if (a.model_high < b.model_low) return true;
    return a.model_low == b.model_low && a.model_high == b.model_high &&
           a.stepping_high < b.stepping_low;
}

constexpr bool sound(const UarchRow& r) {
    // Family 0 stands for a processor without a signature: no row has it.
    return r.vendor != VendorKind::Unknown && r.family != 0 && r.model_low <= r.model_high &&
           r.stepping_low <= r.stepping_high && r.stepping_high <= 0xF &&
           nonempty(r.performance_core) && nonempty(r.product_line) &&
           (r.efficiency_core == nullptr || nonempty(r.efficiency_core)) &&
           // Only where the vendor's rule gives the model an extended nibble
           // does it reach past 0xF.
           (r.model_high <= 0xF || has_extended_model(r.vendor, base_family_of_display(r.family)));
}

constexpr bool table_sound() {
    for (std::size_t i = 0; i < RowCount; ++i) {
        if (!sound(Rows[i])) return false;
        if (i + 1 < RowCount &&
            (!before(Rows[i], Rows[i + 1]) || !disjoint_from_next(Rows[i], Rows[i + 1])))
            return false;
    }
    return true;
}

static_assert(table_sound(), "rows sorted, disjoint, with names");

}  // namespace uarch_rows

// Models that the sources name differently: no row names them, and the
// unknown text gives the disagreement.
struct UarchDispute {
    VendorKind vendor;
    std::uint16_t family;                // display family
    std::uint8_t model_low, model_high;  // display model, inclusive
    const char* reason;
};

namespace uarch_rows {

inline constexpr UarchDispute Disputes[] = {
    // LLVM files these models with Zen 5; GCC 16 takes them for znver6.
    {A, 0x1A, 0x50, 0x5F, "disputed: Zen 5 to LLVM, Zen 6 to GCC 16"},
};

constexpr bool overlaps(const UarchDispute& d, const UarchRow& r) {
    return d.vendor == r.vendor && d.family == r.family && d.model_low <= r.model_high &&
           r.model_low <= d.model_high;
}

// A disputed model has a reason and no row.
constexpr bool disputes_sound() {
    for (const UarchDispute& d : Disputes) {
        if (!nonempty(d.reason) || d.family == 0 || d.model_low > d.model_high) return false;
        for (const UarchRow& r : Rows)
            if (overlaps(d, r)) return false;
    }
    return true;
}

static_assert(disputes_sound(), "disputed models have a reason and no row");

}  // namespace uarch_rows

// The row that names this processor, or null.
constexpr const UarchRow* find_uarch_row(VendorKind vendor, std::uint32_t family,
                                         std::uint32_t model, std::uint32_t stepping) {
    for (const UarchRow& r : uarch_rows::Rows) {
        if (r.vendor == vendor && r.family == family && r.model_low <= model &&
            model <= r.model_high && r.stepping_low <= stepping && stepping <= r.stepping_high)
            return &r;
    }
    return nullptr;
}

// Why the sources leave this model unnamed, or null.
constexpr const char* uarch_dispute(VendorKind vendor, std::uint32_t family, std::uint32_t model) {
    for (const UarchDispute& d : uarch_rows::Disputes) {
        if (d.vendor == vendor && d.family == family && d.model_low <= model && model <= d.model_high)
            return d.reason;
    }
    return nullptr;
}

}  // namespace quorix

#endif
