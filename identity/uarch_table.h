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
    one(I, 5, 0x1, "P5", "P5"),
    one(I, 5, 0x2, "P5", "P54C"),
    one(I, 5, 0x3, "P5", "P24T OverDrive"),
    one(I, 5, 0x4, "P5", "P55C"),
    one(I, 5, 0x7, "P5", "P54CS"),
    one(I, 5, 0x8, "P5", "Tillamook"),
    one(I, 5, 0x9, "Lakemont", "Quark"),
    // Family 6: P6 and its Pentium M descendants.
    one(I, 6, 0x01, "P6", "Pentium Pro"),
    one(I, 6, 0x03, "P6", "Klamath"),
    one(I, 6, 0x05, "P6", "Deschutes"),
    one(I, 6, 0x06, "P6", "Mendocino / Dixon"),
    one(I, 6, 0x07, "P6", "Katmai"),
    one(I, 6, 0x08, "P6", "Coppermine"),
    one(I, 6, 0x09, "Pentium M", "Banias"),
    one(I, 6, 0x0A, "P6", "Cascades"),
    one(I, 6, 0x0B, "P6", "Tualatin"),
    one(I, 6, 0x0D, "Pentium M", "Dothan"),
    one(I, 6, 0x0E, "Enhanced Pentium M", "Yonah"),
    one(I, 6, 0x0F, "Core", "Merom / Conroe / Woodcrest / Kentsfield / Clovertown / Tigerton"),
    one(I, 6, 0x15, "Pentium M", "Tolapai"),
    one(I, 6, 0x16, "Core", "Merom-L / Conroe-L"),
    one(I, 6, 0x17, "Penryn", "Penryn / Wolfdale / Yorkfield / Harpertown"),
    one(I, 6, 0x1A, "Nehalem", "Bloomfield / Gainestown"),
    one(I, 6, 0x1C, "Bonnell", "Silverthorne / Diamondville / Pineview"),
    one(I, 6, 0x1D, "Penryn", "Dunnington"),
    one(I, 6, 0x1E, "Nehalem", "Lynnfield / Clarksfield / Jasper Forest"),
    one(I, 6, 0x1F, "Nehalem", "Auburndale / Havendale"),
    one(I, 6, 0x25, "Westmere", "Clarkdale / Arrandale"),
    one(I, 6, 0x26, "Bonnell", "Lincroft"),
    one(I, 6, 0x27, "Saltwell", "Penwell"),
    one(I, 6, 0x2A, "Sandy Bridge", "Sandy Bridge"),
    one(I, 6, 0x2C, "Westmere", "Gulftown / Westmere-EP"),
    one(I, 6, 0x2D, "Sandy Bridge", "Sandy Bridge-E / EP"),
    one(I, 6, 0x2E, "Nehalem", "Beckton"),
    one(I, 6, 0x2F, "Westmere", "Westmere-EX"),
    one(I, 6, 0x35, "Saltwell", "Cloverview"),
    one(I, 6, 0x36, "Saltwell", "Cedarview"),
    one(I, 6, 0x37, "Silvermont", "Bay Trail"),
    one(I, 6, 0x3A, "Ivy Bridge", "Ivy Bridge"),
    one(I, 6, 0x3C, "Haswell", "Haswell"),
    one(I, 6, 0x3D, "Broadwell", "Broadwell"),
    one(I, 6, 0x3E, "Ivy Bridge", "Ivy Bridge-E / EP / EX"),
    one(I, 6, 0x3F, "Haswell", "Haswell-E / EP / EX"),
    one(I, 6, 0x45, "Haswell", "Haswell"),
    one(I, 6, 0x46, "Haswell", "Haswell"),
    one(I, 6, 0x47, "Broadwell", "Broadwell"),
    one(I, 6, 0x4A, "Silvermont", "Merrifield"),
    one(I, 6, 0x4C, "Airmont", "Cherry Trail / Braswell"),
    one(I, 6, 0x4D, "Silvermont", "Avoton / Rangeley"),
    one(I, 6, 0x4E, "Skylake", "Skylake"),
    one(I, 6, 0x4F, "Broadwell", "Broadwell-E / EP / EX"),
    // Model 0x55: the stepping tells the three server dies apart.
    stepped(I, 6, 0x55, 0x0, 0x4, "Skylake", "Skylake-SP / Skylake-X"),
    stepped(I, 6, 0x55, 0x5, 0x7, "Skylake", "Cascade Lake"),
    stepped(I, 6, 0x55, 0xA, 0xB, "Skylake", "Cooper Lake"),
    one(I, 6, 0x56, "Broadwell", "Broadwell-DE"),
    one(I, 6, 0x57, "Knights Landing", "Knights Landing"),
    one(I, 6, 0x5A, "Silvermont", "Moorefield"),
    one(I, 6, 0x5C, "Goldmont", "Apollo Lake"),
    one(I, 6, 0x5D, "Silvermont", "SoFIA"),
    one(I, 6, 0x5E, "Skylake", "Skylake"),
    one(I, 6, 0x5F, "Goldmont", "Denverton"),
    one(I, 6, 0x66, "Palm Cove", "Cannon Lake"),
    one(I, 6, 0x6A, "Sunny Cove", "Ice Lake-SP"),
    one(I, 6, 0x6C, "Sunny Cove", "Ice Lake-D"),
    // Linux and GCC (which gives it silvermont's -march) name model 0x75.
    one(I, 6, 0x75, "Airmont", "Lightning Mountain"),
    one(I, 6, 0x7A, "Goldmont Plus", "Gemini Lake"),
    one(I, 6, 0x7D, "Sunny Cove", "Ice Lake"),
    one(I, 6, 0x7E, "Sunny Cove", "Ice Lake"),
    one(I, 6, 0x85, "Knights Mill", "Knights Mill"),
    one(I, 6, 0x86, "Tremont", "Jacobsville / Snow Ridge"),
    hybrid(I, 6, 0x8A, "Sunny Cove", "Tremont", "Lakefield"),
    one(I, 6, 0x8C, "Willow Cove", "Tiger Lake"),
    one(I, 6, 0x8D, "Willow Cove", "Tiger Lake"),
    one(I, 6, 0x8E, "Skylake", "Kaby Lake / Amber Lake / Whiskey Lake / Coffee Lake / Comet Lake"),
    one(I, 6, 0x8F, "Golden Cove", "Sapphire Rapids"),
    one(I, 6, 0x96, "Tremont", "Elkhart Lake"),
    // Model 0x97: the 8+8 die (C0, stepping 2), and the die without
    // efficiency cores (H0, stepping 5).
    hybrid_stepped(I, 6, 0x97, 0x0, 0x4, "Golden Cove", "Gracemont", "Alder Lake"),
    stepped(I, 6, 0x97, 0x5, 0x5, "Golden Cove", "Alder Lake"),
    hybrid(I, 6, 0x9A, "Golden Cove", "Gracemont", "Alder Lake"),
    one(I, 6, 0x9C, "Tremont", "Jasper Lake"),
    // Linux and GCC (as icelake-client) name model 0x9D, the NNP-I's cores.
    one(I, 6, 0x9D, "Sunny Cove", "Ice Lake NNP-I"),
    // Model 0x9E: Kaby Lake at stepping 9, Coffee Lake after it.
    stepped(I, 6, 0x9E, 0x0, 0x9, "Skylake", "Kaby Lake"),
    stepped(I, 6, 0x9E, 0xA, 0xF, "Skylake", "Coffee Lake"),
    one(I, 6, 0xA5, "Skylake", "Comet Lake"),
    one(I, 6, 0xA6, "Skylake", "Comet Lake"),
    one(I, 6, 0xA7, "Cypress Cove", "Rocket Lake"),
    hybrid(I, 6, 0xAA, "Redwood Cove", "Crestmont", "Meteor Lake"),
    hybrid(I, 6, 0xAC, "Redwood Cove", "Crestmont", "Meteor Lake"),
    one(I, 6, 0xAD, "Redwood Cove", "Granite Rapids"),
    one(I, 6, 0xAE, "Redwood Cove", "Granite Rapids-D"),
    one(I, 6, 0xAF, "Crestmont", "Sierra Forest"),
    hybrid(I, 6, 0xB5, "Redwood Cove", "Crestmont", "Arrow Lake-U"),
    one(I, 6, 0xB6, "Crestmont", "Grand Ridge"),
    hybrid(I, 6, 0xB7, "Raptor Cove", "Gracemont", "Raptor Lake"),
    hybrid(I, 6, 0xBA, "Raptor Cove", "Gracemont", "Raptor Lake"),
    hybrid(I, 6, 0xBD, "Lion Cove", "Skymont", "Lunar Lake"),
    one(I, 6, 0xBE, "Gracemont", "Alder Lake-N"),
    hybrid(I, 6, 0xBF, "Raptor Cove", "Gracemont", "Raptor Lake"),
    hybrid(I, 6, 0xC5, "Lion Cove", "Skymont", "Arrow Lake-H"),
    hybrid(I, 6, 0xC6, "Lion Cove", "Skymont", "Arrow Lake"),
    hybrid(I, 6, 0xCC, "Cougar Cove", "Darkmont", "Panther Lake"),
    one(I, 6, 0xCF, "Raptor Cove", "Emerald Rapids"),
    hybrid(I, 6, 0xD5, "Cougar Cove", "Darkmont", "Wildcat Lake"),
    // Linux alone names model 0xD7: Raptor Cove cores without efficiency
    // cores.
    one(I, 6, 0xD7, "Raptor Cove", "Bartlett Lake"),
    one(I, 6, 0xDD, "Darkmont", "Clearwater Forest"),
    // Family 0xF: NetBurst.
    row(I, 0xF, 0x0, 0x1, "NetBurst", "Willamette / Foster"),
    one(I, 0xF, 0x2, "NetBurst", "Northwood / Prestonia / Gallatin"),
    one(I, 0xF, 0x3, "NetBurst", "Prescott / Nocona"),
    one(I, 0xF, 0x4, "NetBurst", "Prescott / Smithfield / Nocona / Irwindale / Paxville"),
    one(I, 0xF, 0x6, "NetBurst", "Cedar Mill / Presler / Dempsey / Tulsa"),
    // Families 0x12 and 0x13: Intel's numbering after family 6.
    hybrid(I, 0x12, 0x01, "Coyote Cove", "Arctic Wolf", "Nova Lake"),
    hybrid(I, 0x12, 0x03, "Coyote Cove", "Arctic Wolf", "Nova Lake"),
    one(I, 0x13, 0x01, "Panther Cove", "Diamond Rapids"),

    // AMD family 5: K5, K6 and the Geode LX.
    one(A, 5, 0x0, "K5", "SSA/5"),
    row(A, 5, 0x1, 0x3, "K5", "5k86"),
    one(A, 5, 0x6, "K6", "K6"),
    one(A, 5, 0x7, "K6", "Little Foot"),
    one(A, 5, 0x8, "K6", "K6-2"),
    one(A, 5, 0x9, "K6", "K6-III"),
    one(A, 5, 0xA, "Geode LX", "Geode LX"),
    one(A, 5, 0xD, "K6", "K6-2+ / K6-III+"),
    // Family 6: K7.
    one(A, 6, 0x1, "K7", "Argon"),
    one(A, 6, 0x2, "K7", "Pluto / Orion"),
    one(A, 6, 0x3, "K7", "Spitfire"),
    one(A, 6, 0x4, "K7", "Thunderbird"),
    one(A, 6, 0x6, "K7", "Palomino"),
    one(A, 6, 0x7, "K7", "Morgan"),
    one(A, 6, 0x8, "K7", "Thoroughbred / Applebred"),
    one(A, 6, 0xA, "K7", "Barton / Thorton"),
    // Family 0xF: K8. Its extended model is the revision (0 B and C, 1 D,
    // 2 E, 4 and 5 F, 6 and 7 G), its model the die and socket; only the
    // dies named for certain are listed.
    one(A, 0xF, 0x04, "K8", "ClawHammer"),
    one(A, 0xF, 0x05, "K8", "SledgeHammer"),
    one(A, 0xF, 0x1C, "K8", "Winchester / Palermo / Oakville"),
    one(A, 0xF, 0x1F, "K8", "Winchester / Palermo"),
    one(A, 0xF, 0x21, "K8", "Denmark / Italy / Egypt"),
    one(A, 0xF, 0x23, "K8", "Toledo / Denmark"),
    one(A, 0xF, 0x24, "K8", "Lancaster / Newark"),
    one(A, 0xF, 0x25, "K8", "Troy / Athens"),
    one(A, 0xF, 0x27, "K8", "San Diego / Venus"),
    one(A, 0xF, 0x2B, "K8", "Manchester"),
    one(A, 0xF, 0x2C, "K8", "Venice / Palermo / Roma"),
    one(A, 0xF, 0x2F, "K8", "Venice / Palermo"),
    one(A, 0xF, 0x41, "K8", "Santa Rosa"),
    one(A, 0xF, 0x43, "K8", "Windsor / Santa Ana"),
    one(A, 0xF, 0x48, "K8", "Taylor / Trinidad"),
    one(A, 0xF, 0x4B, "K8", "Windsor"),
    one(A, 0xF, 0x4F, "K8", "Orleans / Manila"),
    one(A, 0xF, 0x5F, "K8", "Orleans / Manila"),
    one(A, 0xF, 0x6B, "K8", "Brisbane"),
    one(A, 0xF, 0x7F, "K8", "Lima / Sparta"),
    // Family 0x10: K10.
    one(A, 0x10, 0x2, "K10", "Barcelona / Agena / Toliman / Kuma"),
    one(A, 0x10, 0x4, "K10", "Deneb / Shanghai / Heka / Callisto"),
    one(A, 0x10, 0x5, "K10", "Propus / Rana"),
    one(A, 0x10, 0x6, "K10", "Regor / Sargas"),
    one(A, 0x10, 0x8, "K10", "Istanbul / Lisbon"),
    one(A, 0x10, 0x9, "K10", "Magny-Cours"),
    one(A, 0x10, 0xA, "K10", "Thuban / Zosma"),
    // Family 0x11: K8's cores with K10's power management.
    row(A, 0x11, 0x00, 0x0F, "K8", "Griffin"),
    one(A, 0x12, 0x1, "K10", "Llano"),
    // Family 0x14 is Bobcat's alone.
    row(A, 0x14, 0x00, 0x0F, "Bobcat", "Ontario / Zacate / Desna"),
    // Family 0x15: Bulldozer and its successors.
    // Model 0: engineering samples of model 1.
    row(A, 0x15, 0x00, 0x01, "Bulldozer", "Zambezi / Interlagos / Valencia"),
    one(A, 0x15, 0x02, "Piledriver", "Vishera / Abu Dhabi / Seoul / Delhi"),
    row(A, 0x15, 0x10, 0x1F, "Piledriver", "Trinity / Richland"),
    row(A, 0x15, 0x30, 0x3F, "Steamroller", "Kaveri / Godavari / Bald Eagle"),
    row(A, 0x15, 0x60, 0x6F, "Excavator", "Carrizo / Bristol Ridge"),
    row(A, 0x15, 0x70, 0x7F, "Excavator", "Stoney Ridge"),
    // Family 0x16: Jaguar and Puma.
    row(A, 0x16, 0x00, 0x0F, "Jaguar", "Kabini / Temash / Kyoto"),
    one(A, 0x16, 0x26, "Jaguar", "Cato"),
    row(A, 0x16, 0x30, 0x3F, "Puma", "Beema / Mullins / Carrizo-L / Steppe Eagle"),
    // Family 0x17: Zen, Zen+ and Zen 2. Model 0: engineering samples.
    row(A, 0x17, 0x00, 0x07, "Zen", "Naples / Summit Ridge / Whitehaven"),
    row(A, 0x17, 0x08, 0x0F, "Zen+", "Pinnacle Ridge / Colfax"),
    one(A, 0x17, 0x11, "Zen", "Raven Ridge / Great Horned Owl"),
    one(A, 0x17, 0x18, "Zen+", "Picasso"),
    one(A, 0x17, 0x20, "Zen", "Dali"),
    one(A, 0x17, 0x31, "Zen 2", "Rome / Castle Peak"),
    // LLVM names models 0x47, 0x84-0x87 and 0x90-0x9F; GCC gives every
    // model from 0x30 on znver2.
    one(A, 0x17, 0x47, "Zen 2", "Cardinal"),
    one(A, 0x17, 0x60, "Zen 2", "Renoir"),
    one(A, 0x17, 0x68, "Zen 2", "Lucienne"),
    one(A, 0x17, 0x71, "Zen 2", "Matisse"),
    row(A, 0x17, 0x84, 0x87, "Zen 2", "Project X"),
    row(A, 0x17, 0x90, 0x97, "Zen 2", "Van Gogh"),
    row(A, 0x17, 0x98, 0x9F, "Zen 2", "Mero"),
    one(A, 0x17, 0xA0, "Zen 2", "Mendocino"),
    // Family 0x19: Zen 3, Zen 3+ and Zen 4.
    one(A, 0x19, 0x01, "Zen 3", "Milan"),
    one(A, 0x19, 0x08, "Zen 3", "Chagall"),
    one(A, 0x19, 0x11, "Zen 4", "Genoa"),
    one(A, 0x19, 0x18, "Zen 4", "Storm Peak"),
    one(A, 0x19, 0x21, "Zen 3", "Vermeer"),
    // LLVM names models 0x30-0x3F.
    row(A, 0x19, 0x30, 0x3F, "Zen 3", "Badami"),
    one(A, 0x19, 0x44, "Zen 3+", "Rembrandt"),
    one(A, 0x19, 0x50, "Zen 3", "Cezanne / Barcelo"),
    one(A, 0x19, 0x61, "Zen 4", "Raphael / Dragon Range"),
    // Models 0x70-0x77 (LLVM; GCC gives 0x60-0xAF znver4): model 0x74 is
    // Phoenix, the others Phoenix or its refresh Hawk Point.
    row(A, 0x19, 0x70, 0x73, "Zen 4", "Phoenix / Hawk Point"),
    one(A, 0x19, 0x74, "Zen 4", "Phoenix"),
    row(A, 0x19, 0x75, 0x77, "Zen 4", "Phoenix / Hawk Point"),
    hybrid(A, 0x19, 0x78, "Zen 4", "Zen 4c", "Phoenix 2"),
    hybrid_row(A, 0x19, 0x79, 0x7F, "Zen 4", "Zen 4c", "Phoenix 2 / Hawk Point 2"),
    row(A, 0x19, 0xA0, 0xAF, "Zen 4c", "Bergamo / Siena"),
    // Family 0x1A: Zen 5. Models 0x00-0x0F are Turin and the Threadripper
    // Shimada Peak, 0x20-0x3F Strix Point and its refreshes (Gorgon
    // Point), 0x60-0x6F Krackan Point and its refresh (LLVM; GCC znver5),
    // 0x70-0x77 Strix Halo, whose cores are Zen 5 alone.
    row(A, 0x1A, 0x00, 0x01, "Zen 5", "Turin / Shimada Peak"),
    one(A, 0x1A, 0x02, "Zen 5", "Turin"),
    row(A, 0x1A, 0x03, 0x0F, "Zen 5", "Turin / Shimada Peak"),
    one(A, 0x1A, 0x11, "Zen 5c", "Turin Dense"),
    hybrid_row(A, 0x1A, 0x20, 0x23, "Zen 5", "Zen 5c", "Strix Point / Gorgon Point"),
    hybrid(A, 0x1A, 0x24, "Zen 5", "Zen 5c", "Strix Point"),
    hybrid_row(A, 0x1A, 0x25, 0x3F, "Zen 5", "Zen 5c", "Strix Point / Gorgon Point"),
    one(A, 0x1A, 0x44, "Zen 5", "Granite Ridge"),
    hybrid_row(A, 0x1A, 0x60, 0x6F, "Zen 5", "Zen 5c", "Krackan Point / Gorgon Point"),
    row(A, 0x1A, 0x70, 0x77, "Zen 5", "Strix Halo"),

    // Hygon: AMD's Zen under licence. Models 1 and 2 are the Dhyana line's
    // later parts; GCC 16 alone names models 4 on (its c86-4g names).
    row(H, 0x18, 0x00, 0x02, "Zen", "Dhyana"),

    // Zhaoxin family 7.
    one(Z, 7, 0x1B, "Wudaokou", "KX-5000 / KH-20000"),
    one(Z, 7, 0x3B, "Lujiazui", "KX-6000 / KH-30000"),
    one(Z, 7, 0x5B, "Yongfeng", "KH-40000"),
    one(Z, 7, 0x6B, "Shijidadao", "KX-7000"),

    // Centaur family 5: IDT WinChip. Family 6: VIA C3, C7, Nano; Centaur CNS.
    one(C, 5, 0x4, "WinChip C6", "WinChip C6"),
    // Model 8, the C6+: the stepping tells the WinChip 2's revisions apart.
    stepped(C, 5, 0x8, 0x0, 0x6, "WinChip 2", "WinChip 2"),
    stepped(C, 5, 0x8, 0x7, 0x9, "WinChip 2", "WinChip 2A"),
    stepped(C, 5, 0x8, 0xA, 0xF, "WinChip 2", "WinChip 2B"),
    one(C, 6, 0x6, "Samuel", "C3"),
    stepped(C, 6, 0x7, 0x0, 0x7, "Samuel 2", "C3"),
    stepped(C, 6, 0x7, 0x8, 0xF, "Ezra", "C3"),
    one(C, 6, 0x8, "Ezra-T", "C3"),
    stepped(C, 6, 0x9, 0x0, 0x7, "Nehemiah", "C3"),
    stepped(C, 6, 0x9, 0x8, 0xF, "Nehemiah", "C3 / Antaur"),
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
