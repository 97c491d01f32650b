// The one decoder of who the processor is: the vendor of each leaf-0
// string, the display family, model and stepping by each vendor's rule,
// and its readers (the quorix program's identity, which its summary and
// JSON print, and the microarchitecture) giving the same values.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "identity.h"
#include "march.h"
#include "march32.h"
#include "microarchitecture.h"
#include "signature.h"

namespace {

using quorix::RegSet;
using quorix::VendorKind;

// Leaf 0 with a vendor string, leaf 1 with a signature, nothing else.
struct SignatureView {
    const char* vendor;
    std::uint32_t eax;
    RegSet regs(std::uint32_t leaf, std::uint32_t) const {
        if (leaf == 0) return {1, quorix::text_word(vendor), quorix::text_word(vendor + 8), quorix::text_word(vendor + 4)};
        if (leaf == 1) return {eax, 0, 0, 0};
        return {};
    }
};

struct Case {
    const char* vendor;
    std::uint32_t eax;
    std::uint32_t family, model, stepping;
    const char* why;
};

// Where the vendors' rules part: the extended model counts in base family 6
// for Intel, VIA and Zhaoxin, not for AMD; in family 7 for VIA and Zhaoxin
// only; the extended family only above a base family of 0xF.
const Case Cases[] = {
    {"GenuineIntel", 0x000906EAu, 0x6, 0x9E, 0xA, "Intel family 6: the extended model counts"},
    {"AuthenticAMD", 0x000906EAu, 0x6, 0x0E, 0xA, "AMD family 6: it does not"},
    {"AuthenticAMD", 0x00A20F10u, 0x19, 0x21, 0x0, "AMD base family 0xF: both count"},
    {"GenuineIntel", 0x00A20F10u, 0x19, 0x21, 0x0, "Intel base family 0xF alike"},
    {"AuthenticAMD", 0x00010681u, 0x6, 0x08, 0x1, "a K7 with a stray extended model"},
    {"HygonGenuine", 0x00010681u, 0x6, 0x08, 0x1, "Hygon follows AMD"},
    {"GenuineIntel", 0x00010681u, 0x6, 0x18, 0x1, "the same signature on Intel"},
    {"CentaurHauls", 0x00010681u, 0x6, 0x18, 0x1, "and on VIA"},
    {"CentaurHauls", 0x000006FEu, 0x6, 0x0F, 0xE, "VIA's Nano, family 6 model 0xF"},
    {"  Shanghai  ", 0x000107B5u, 0x7, 0x1B, 0x5, "Zhaoxin's family 7 takes the extended model"},
    {"CentaurHauls", 0x000307B1u, 0x7, 0x3B, 0x1, "under VIA's string too"},
    {"GenuineIntel", 0x000107B5u, 0x7, 0x0B, 0x5, "Intel's rule has no family 7"},
    {"AuthenticAMD", 0x000107B5u, 0x7, 0x0B, 0x5, "nor AMD's"},
    {"GenuineIntel", 0x00000F65u, 0xF, 0x06, 0x5, "Intel family 0xF model 6, the Xeon MP"},
    {"GenuineIntel", 0x00010F60u, 0xF, 0x16, 0x0, "its extended model counts"},
    {"HygonGenuine", 0x00900F01u, 0x18, 0x00, 0x1, "Hygon's family 0x18"},
    {"GenuineIntel", 0x00F00650u, 0x6, 0x05, 0x0, "the extended family counts above 0xF only"},
    {"AuthenticAMD", 0x00F00650u, 0x6, 0x05, 0x0, "for AMD too"},
    {"CyrixInstead", 0x00010540u, 0x5, 0x04, 0x0, "Cyrix: Intel's rule, family 5"},
    {"GenuineTMx86", 0x00010F20u, 0xF, 0x12, 0x0, "Transmeta's base family 0xF: Intel's rule"},
    {"Geode by NSC", 0x00000552u, 0x5, 0x05, 0x2, "National Semiconductor's Geode"},
    {"UnknownMaker", 0x00010681u, 0x6, 0x18, 0x1, "a vendor the table lacks: Intel's rule"},
    {"UnknownMaker", 0x000108A0u, 0x8, 0x0A, 0x0, "which has no family 8"},
};

TEST(Signature, DisplayValuesByTheVendorsRule) {
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.why);
        const SignatureView view{c.vendor, c.eax};
        const quorix::Signature s = quorix::signature(view);
        EXPECT_EQ(s.family, c.family);
        EXPECT_EQ(s.model, c.model);
        EXPECT_EQ(s.stepping, c.stepping);
        // The quorix program's identity (its JSON's family and model) and
        // the microarchitecture read the same values.
        const quorix::Identity id = quorix::identity_of(view);
        EXPECT_STREQ(id.vendor, c.vendor);
        EXPECT_EQ(id.family, c.family);
        EXPECT_EQ(id.model, c.model);
        EXPECT_EQ(id.stepping, c.stepping);
        const quorix::Microarchitecture m = quorix::microarchitecture(view);
        EXPECT_EQ(m.vendor, s.vendor);
        EXPECT_EQ(m.family, c.family);
        EXPECT_EQ(m.model, c.model);
        EXPECT_EQ(m.stepping, c.stepping);
    }
}

TEST(Signature, EveryVendorStringHasItsKind) {
    struct Named {
        const char* text;
        VendorKind kind;
    };
    const Named named[] = {
        {"GenuineIntel", VendorKind::Intel},     {"AuthenticAMD", VendorKind::Amd},
        {"HygonGenuine", VendorKind::Hygon},     {"  Shanghai  ", VendorKind::Zhaoxin},
        {"CentaurHauls", VendorKind::Centaur},   {"CyrixInstead", VendorKind::Cyrix},
        {"RiseRiseRise", VendorKind::Rise},      {"GenuineTMx86", VendorKind::Transmeta},
        {"TransmetaCPU", VendorKind::Transmeta}, {"Geode by NSC", VendorKind::Nsc},
        {"Genuineintel", VendorKind::Unknown},
    };
    for (const Named& n : named) {
        SCOPED_TRACE(n.text);
        const SignatureView view{n.text, 0};
        EXPECT_EQ(quorix::vendor_of(view), n.kind);
    }
}

// The -march lines by vendor kind: the Geode's string belongs to AMD's
// 32-bit line; Hygon to AMD's x86-64 lines; Zhaoxin's to VIA's.
TEST(Signature, MarchLinesByVendorKind) {
    using quorix::MarchLine;
    EXPECT_TRUE(quorix::march_line_of_vendor(MarchLine::AmdZen, VendorKind::Hygon));
    EXPECT_TRUE(quorix::march_line_of_vendor(MarchLine::Via, VendorKind::Zhaoxin));
    EXPECT_TRUE(quorix::march_line_of_vendor(MarchLine::IntelCore, VendorKind::Intel));
    EXPECT_FALSE(quorix::march_line_of_vendor(MarchLine::IntelCore, VendorKind::Amd));
    EXPECT_FALSE(quorix::march_line_of_vendor(MarchLine::AmdK8, VendorKind::Nsc));
    EXPECT_TRUE(quorix::march_line_of_vendor(MarchLine::Generic, VendorKind::Unknown));
    const SignatureView geode{"Geode by NSC", 0x552};
    EXPECT_EQ(quorix::march32_line_of_vendor(quorix::vendor_of(geode)), quorix::March32Line::Amd);
    EXPECT_EQ(quorix::march32_line_of_vendor(VendorKind::Centaur), quorix::March32Line::Via);
}

}  // namespace
