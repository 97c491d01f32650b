// The identity questions of the direct functions on the fake processor:
// the hypervisor by its signature, and the microarchitecture, each with the
// fewest CPUID executions.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "fake_cpu.h"
#include "hypervisor.h"
#include "march.h"
#include "march_of_uarch.h"
#include "quorix.h"
#include "quorix_direct.h"

namespace {

constexpr std::uint32_t HypervisorBit = 1u << 31;

// The registers of leaf 0x40000000 for a 12-character signature.
quorix::RegSet range_leaf(std::uint32_t largest, const char* signature) {
    std::uint32_t w[3] = {};
    std::memcpy(w, signature, 12);
    return {largest, w[0], w[1], w[2]};
}

struct HypervisorCase {
    const char* what;
    bool bit;
    quorix::RegSet base;  // leaf 0x40000000
    int present;
    const char* name;
    std::uint32_t largest;
};

TEST(DirectHypervisor, ByItsSignatureWithTheFewestExecutions) {
    const HypervisorCase cases[] = {
        {"no hypervisor bit: the range is not read", false, range_leaf(0x40000001, "KVMKVMKVM\0\0\0"), 0, "", 0},
        {"KVM", true, range_leaf(0x40000001, "KVMKVMKVM\0\0\0"), 1, "KVM", 0x40000001},
        {"KVM's EAX 0 is the base + 1", true, range_leaf(0, "KVMKVMKVM\0\0\0"), 1, "KVM", 0x40000001},
        {"qemu-user's TCG", true, range_leaf(0x40000001, "TCGTCGTCGTCG"), 1, "QEMU (TCG)", 0x40000001},
        {"Hyper-V", true, range_leaf(0x4000000B, "Microsoft Hv"), 1, "Microsoft Hyper-V", 0x4000000B},
        {"the bit without a range", true, quorix::RegSet{}, 1, "unknown (\"............\")", 0},
        {"a largest leaf out of the range", true, range_leaf(0x50000000, "VMwareVMware"), 1, "VMware", 0},
        {"an unknown signature", true, range_leaf(0x40000010, "NewVisor\x01\0\0\0"), 1,
         "unknown (\"NewVisor....\")", 0x40000010},
    };
    for (const HypervisorCase& c : cases) {
        SCOPED_TRACE(c.what);
        fake::Cpu& cpu = fake::install();
        cpu.set(0, fake::vendor_leaf(0xD, "GenuineIntel"));
        cpu.set(1, {0x000906A3, 0, c.bit ? HypervisorBit : 0, 0});
        cpu.set(0x40000000, c.base);
        char name[64];
        std::memset(name, 'x', sizeof name);
        std::uint32_t largest = 0xDEADu;
        EXPECT_EQ(query_hypervisor(name, sizeof name, &largest), c.present);
        if (c.present != 0) {
            EXPECT_STREQ(name, c.name);
            EXPECT_EQ(largest, c.largest);
            EXPECT_EQ(cpu.count(0x40000000), 1);
        } else {
            EXPECT_EQ(name[0], 'x');
            EXPECT_EQ(cpu.count(0x40000000), 0);
        }
        // Leaf 0 for the range, leaf 1 for the bit, and the range's base.
        EXPECT_EQ(cpu.total(), c.bit ? 3 : 2);
    }
}

TEST(DirectHypervisor, ANameIsCutToTheBuffer) {
    fake::Cpu& cpu = fake::install();
    cpu.set(0, fake::vendor_leaf(0xD, "GenuineIntel"));
    cpu.set(1, {0, 0, HypervisorBit, 0});
    cpu.set(0x40000000, range_leaf(0x40000005, "Microsoft Hv"));
    char name[8];
    EXPECT_EQ(query_hypervisor(name, sizeof name, nullptr), 1);
    EXPECT_STREQ(name, "Microso");
}

TEST(DirectMicroarchitecture, TwoExecutionsNameTheCoreAndTheLine) {
    fake::Cpu& cpu = fake::install();
    cpu.set(0, fake::vendor_leaf(0x20, "GenuineIntel"));
    cpu.set(1, {0x00090672, 0, 0, 0});  // Alder Lake, family 6 model 0x97 stepping 2
    char text[160];
    EXPECT_EQ(query_microarchitecture(text, sizeof text), 1);
    EXPECT_STREQ(text, "Golden Cove + Gracemont (Alder Lake)");
    EXPECT_EQ(cpu.total(), 2);

    fake::Cpu& unknown = fake::install();
    unknown.set(0, fake::vendor_leaf(0x20, "GenuineIntel"));
    unknown.set(1, {0x000E06F0, 0, 0, 0});  // family 6 model 0xEF: not in the table
    EXPECT_EQ(query_microarchitecture(text, sizeof text), 0);
    EXPECT_STREQ(text, "unknown (family 0x6, model 0xEF)");
}

// A Sapphire Rapids signature: the name of the rule on its registers, each
// leaf executed once; a GCC outside the table is refused before any
// execution.
TEST(DirectMarch, TheOwnNameWithEachLeafOnce) {
    fake::Cpu& cpu = fake::install();
    cpu.set(0, fake::vendor_leaf(0x1F, "GenuineIntel"));
    cpu.set(1, {0x000806F8, 0, 0x7FFAFBFFu, 0xBFEBFBFFu});
    cpu.set(7, 0, {2, 0xF3BFB7EFu, 0x1B415F6Eu, 0xBC18C412u});  // sub-leaf 0: through sub-leaf 2
    cpu.set(7, 1, {0x00001C30u, 0, 0, 0});
    cpu.set(0xD, 0, {0x000602E7u, 0, 0, 0});
    cpu.set(0x80000000, {0x80000008, 0, 0, 0});
    cpu.set(0x80000001, {0, 0, 0x00000121u, 0x2C100800u});
    cpu.xcr0 = 0x000602E7u;
    char name[32];
    EXPECT_EQ(query_march(9, name, sizeof name), -1);
    EXPECT_EQ(cpu.total(), 0);
    ASSERT_EQ(query_march(12, name, sizeof name), 1);
    for (const auto& [key, n] : cpu.executions) EXPECT_EQ(n, 1) << std::hex << key.first << "." << key.second;
    EXPECT_LE(cpu.total(), 14);
    // The snapshot's rule on the same registers gives the same name.
    quorix::QUORIX snapshot;
    snapshot.Refresh();
    const quorix::Microarchitecture m = snapshot.Microarch();
    EXPECT_STREQ(name, quorix::best_march_for(snapshot, quorix::march_of_product_line(m.product_line), 12));
    EXPECT_STREQ(m.product_line, "Sapphire Rapids");
}

// A buffer too small for the name: as much as fits and the size needed, as
// snprintf tells it; 1 only where the whole name is written.
TEST(DirectMarch, ATruncationReturnsTheSizeNeeded) {
    fake::Cpu& cpu = fake::install();
    cpu.set(0, fake::vendor_leaf(0x1F, "GenuineIntel"));
    cpu.set(1, {0x000806F8, 0, 0x7FFAFBFFu, 0xBFEBFBFFu});
    cpu.set(7, 0, {2, 0xF3BFB7EFu, 0x1B415F6Eu, 0xBC18C412u});
    cpu.set(7, 1, {0x00001C30u, 0, 0, 0});
    cpu.set(0xD, 0, {0x000602E7u, 0, 0, 0});
    cpu.set(0x80000000, {0x80000008, 0, 0, 0});
    cpu.set(0x80000001, {0, 0, 0x00000121u, 0x2C100800u});
    cpu.xcr0 = 0x000602E7u;
    char whole[QUORIX_MARCH_NAME_MAX + 1];
    ASSERT_EQ(query_march(12, whole, sizeof whole), 1);
    const auto needed = static_cast<std::int32_t>(std::strlen(whole) + 1);
    ASSERT_GT(needed, 4);
    struct Case {
        std::int32_t size;
        std::int32_t answer;
        std::int32_t kept;  // characters written before the NUL; -1: none written
    };
    for (const Case& c : {Case{4, needed, 3}, Case{1, needed, 0}, Case{0, needed, -1},
                          Case{needed - 1, needed, needed - 2}, Case{needed, 1, needed - 1}}) {
        char buffer[QUORIX_MARCH_NAME_MAX + 2];
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(query_march(12, buffer, c.size), c.answer) << "size " << c.size;
        if (c.kept < 0) {
            EXPECT_EQ(buffer[0], '#') << "size 0 writes nothing";
        } else {
            EXPECT_EQ(std::string(buffer), std::string(whole, static_cast<std::size_t>(c.kept)))
                << "size " << c.size;
        }
    }
    EXPECT_EQ(query_march(12, nullptr, 0), needed);
}

}  // namespace
