// The -march name GCC gives each product line of the microarchitecture
// table (uarch_table.h): one row a line, the name a row of march_table.h.
// Lines GCC has no name of its own for are absent (best_march then takes the
// newest name of the vendor's line, or an x86-64 level).
#ifndef QUORIX_MARCH_MARCH_OF_UARCH_H
#define QUORIX_MARCH_MARCH_OF_UARCH_H

#include "march_table.h"
#include "uarch_table.h"

namespace quorix {

struct ProductMarch {
    const char* product_line;
    const char* march;
};

inline constexpr ProductMarch ProductMarches[] = {
    // Intel's big cores.
    {"Merom / Conroe / Woodcrest / Kentsfield / Clovertown / Tigerton", "core2"},
    {"Merom-L / Conroe-L", "core2"},
    {"Penryn / Wolfdale / Yorkfield / Harpertown", "core2"}, {"Dunnington", "core2"},
    {"Bloomfield / Gainestown", "nehalem"}, {"Lynnfield / Clarksfield / Jasper Forest", "nehalem"},
    {"Auburndale / Havendale", "nehalem"},
    {"Beckton", "nehalem"},
    {"Clarkdale / Arrandale", "westmere"}, {"Gulftown / Westmere-EP", "westmere"},
    {"Westmere-EX", "westmere"},
    {"Sandy Bridge", "sandybridge"}, {"Sandy Bridge-E / EP", "sandybridge"},
    {"Ivy Bridge", "ivybridge"}, {"Ivy Bridge-E / EP / EX", "ivybridge"},
    {"Haswell", "haswell"}, {"Haswell-E / EP / EX", "haswell"},
    {"Broadwell", "broadwell"}, {"Broadwell-DE", "broadwell"}, {"Broadwell-E / EP / EX", "broadwell"},
    {"Skylake", "skylake"}, {"Kaby Lake", "skylake"}, {"Coffee Lake", "skylake"}, {"Comet Lake", "skylake"},
    {"Kaby Lake / Amber Lake / Whiskey Lake / Coffee Lake / Comet Lake", "skylake"},
    {"Skylake-SP / Skylake-X", "skylake-avx512"}, {"Cascade Lake", "cascadelake"},
    {"Cooper Lake", "cooperlake"}, {"Cannon Lake", "cannonlake"}, {"Ice Lake", "icelake-client"},
    {"Ice Lake NNP-I", "icelake-client"},
    {"Ice Lake-SP", "icelake-server"}, {"Ice Lake-D", "icelake-server"}, {"Tiger Lake", "tigerlake"},
    {"Rocket Lake", "rocketlake"}, {"Alder Lake", "alderlake"}, {"Alder Lake-N", "gracemont"},
    {"Raptor Lake", "raptorlake"}, {"Meteor Lake", "meteorlake"}, {"Arrow Lake", "arrowlake"},
    {"Arrow Lake-H", "arrowlake"}, {"Arrow Lake-U", "arrowlake"}, {"Lunar Lake", "lunarlake"},
    // Wildcat Lake has Panther Lake's cores.
    {"Panther Lake", "pantherlake"}, {"Wildcat Lake", "pantherlake"},
    {"Sapphire Rapids", "sapphirerapids"}, {"Diamond Rapids", "diamondrapids"},
    {"Emerald Rapids", "emeraldrapids"}, {"Granite Rapids", "graniterapids"},
    {"Granite Rapids-D", "graniterapids-d"}, {"Sierra Forest", "sierraforest"},
    {"Grand Ridge", "grandridge"}, {"Clearwater Forest", "clearwaterforest"},
    // Intel's Atoms and Xeon Phi.
    {"Silverthorne / Diamondville / Pineview", "bonnell"}, {"Lincroft", "bonnell"}, {"Cedarview", "bonnell"},
    {"Penwell", "bonnell"}, {"Cloverview", "bonnell"}, {"Bay Trail", "silvermont"},
    {"Avoton / Rangeley", "silvermont"}, {"Merrifield", "silvermont"}, {"Moorefield", "silvermont"},
    {"Cherry Trail / Braswell", "silvermont"}, {"Apollo Lake", "goldmont"},
    {"SoFIA", "silvermont"}, {"Lightning Mountain", "silvermont"}, {"Denverton", "goldmont"},
    {"Gemini Lake", "goldmont-plus"}, {"Elkhart Lake", "tremont"}, {"Jasper Lake", "tremont"},
    {"Jacobsville / Snow Ridge", "tremont"}, {"Knights Landing", "knl"}, {"Knights Mill", "knm"},
    // AMD.
    {"Naples / Summit Ridge / Whitehaven", "znver1"}, {"Pinnacle Ridge / Colfax", "znver1"},
    {"Raven Ridge / Great Horned Owl", "znver1"},
    {"Picasso", "znver1"}, {"Dali", "znver1"}, {"Dhyana", "znver1"},
    {"Rome / Castle Peak", "znver2"}, {"Matisse", "znver2"}, {"Renoir", "znver2"}, {"Lucienne", "znver2"},
    {"Van Gogh", "znver2"},
    {"Cardinal", "znver2"}, {"Project X", "znver2"}, {"Mero", "znver2"}, {"Mendocino", "znver2"},
    {"Milan", "znver3"}, {"Vermeer", "znver3"}, {"Cezanne / Barcelo", "znver3"}, {"Rembrandt", "znver3"},
    {"Chagall", "znver3"}, {"Badami", "znver3"},
    {"Genoa", "znver4"}, {"Raphael / Dragon Range", "znver4"}, {"Phoenix", "znver4"},
    {"Phoenix 2", "znver4"}, {"Phoenix / Hawk Point", "znver4"},
    {"Phoenix 2 / Hawk Point 2", "znver4"}, {"Bergamo / Siena", "znver4"}, {"Storm Peak", "znver4"},
    {"Turin", "znver5"}, {"Turin Dense", "znver5"}, {"Granite Ridge", "znver5"}, {"Strix Point", "znver5"},
    {"Turin / Shimada Peak", "znver5"}, {"Strix Point / Gorgon Point", "znver5"},
    {"Krackan Point / Gorgon Point", "znver5"}, {"Strix Halo", "znver5"},
    {"Zambezi / Interlagos / Valencia", "bdver1"}, {"Vishera / Abu Dhabi / Seoul / Delhi", "bdver2"},
    {"Trinity / Richland", "bdver2"},
    {"Kaveri / Godavari / Bald Eagle", "bdver3"}, {"Carrizo / Bristol Ridge", "bdver4"},
    {"Stoney Ridge", "bdver4"}, {"Ontario / Zacate / Desna", "btver1"},
    {"Kabini / Temash / Kyoto", "btver2"}, {"Beema / Mullins / Carrizo-L / Steppe Eagle", "btver2"},
    {"Cato", "btver2"},
    {"Barcelona / Agena / Toliman / Kuma", "amdfam10"}, {"Deneb / Shanghai / Heka / Callisto", "amdfam10"},
    {"Regor / Sargas", "amdfam10"}, {"Propus / Rana", "amdfam10"}, {"Thuban / Zosma", "amdfam10"},
    {"Istanbul / Lisbon", "amdfam10"}, {"Magny-Cours", "amdfam10"}, {"Llano", "amdfam10"},
    // K8 from revision E on has SSE3; Griffin's cores are a K8's.
    {"SledgeHammer", "k8"}, {"ClawHammer", "k8"}, {"Winchester / Palermo / Oakville", "k8"},
    {"Brisbane", "k8-sse3"}, {"Windsor / Santa Ana", "k8-sse3"}, {"Lima / Sparta", "k8-sse3"},
    {"Winchester / Palermo", "k8"}, {"Denmark / Italy / Egypt", "k8-sse3"},
    {"Toledo / Denmark", "k8-sse3"}, {"Lancaster / Newark", "k8-sse3"}, {"Troy / Athens", "k8-sse3"},
    {"San Diego / Venus", "k8-sse3"}, {"Manchester", "k8-sse3"}, {"Venice / Palermo / Roma", "k8-sse3"},
    {"Venice / Palermo", "k8-sse3"}, {"Santa Rosa", "k8-sse3"}, {"Taylor / Trinidad", "k8-sse3"},
    {"Windsor", "k8-sse3"}, {"Orleans / Manila", "k8-sse3"}, {"Griffin", "k8-sse3"},
    // Zhaoxin.
    {"KX-6000 / KH-30000", "lujiazui"}, {"KH-40000", "yongfeng"}, {"KX-7000", "shijidadao"},
};

namespace march_detail {
constexpr bool same(const char* a, const char* b) {
    while (*a != '\0' && *a == *b) ++a, ++b;
    return *a == *b;
}
constexpr bool product_line_known(const char* line) {
    for (const UarchRow& uarch : uarch_rows::Rows)
        if (same(uarch.product_line, line)) return true;
    return false;
}
// (By index, not by address: GCC's sanitizer builds do not fold pointer
// comparisons in constant expressions.)
constexpr bool rows_sound() {
    constexpr int n = static_cast<int>(sizeof ProductMarches / sizeof ProductMarches[0]);
    for (int i = 0; i < n; ++i) {
        if (!product_line_known(ProductMarches[i].product_line) || march_row_index(ProductMarches[i].march) < 0)
            return false;
        for (int j = i + 1; j < n; ++j)
            if (same(ProductMarches[i].product_line, ProductMarches[j].product_line)) return false;
    }
    return true;
}
}  // namespace march_detail
static_assert(march_detail::rows_sound(),
              "each row names a product line of the microarchitecture table once, and a -march name");

// The -march name of a product line, or null.
constexpr const char* march_of_product_line(const char* product_line) {
    if (product_line == nullptr) return nullptr;
    for (const ProductMarch& p : ProductMarches)
        if (march_detail::same(p.product_line, product_line)) return p.march;
    return nullptr;
}

}  // namespace quorix

#endif
