// The machine reads the family by the one decoder of the signature: the
// extended family counts above a base family of 0xF only, so a stray
// extended family beside a lower base family makes no Zen.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "fake_cpu.h"
#include "machine.h"
#include "machine_builder.h"

namespace {

// Two logical processors of AMD's leaves alone (no 0xB, no 0x80000026):
// 0x8000001E EBX 15..8 counts a core's threads from family 0x17 on.
std::vector<fake::Cpu> two_threads_of(std::uint32_t signature) {
    std::vector<machine_build::Processor> ps;
    for (std::uint32_t apic = 0; apic < 2; ++apic) {
        machine_build::Processor p;
        p.vendor = "AuthenticAMD";
        p.max_std = 0xD;
        p.max_ext = 0x8000001F;
        p.signature = signature;
        p.apic = apic;
        p.logical = 2;
        p.htt = true;
        p.ext8_ecx = 1u << 12 | 1u;
        p.ext1e_ebx = 1u << 8;  // two threads a core
        ps.push_back(p);
    }
    return machine_build::make_all(ps);
}

TEST(MachineSignature, ThreadsOfACoreFromTheDisplayFamily) {
    struct Case {
        const char* what;
        std::uint32_t signature;
        std::uint8_t thread_bits;
    };
    const Case cases[] = {
        {"Zen, family 0x17", 0x00800F11u, 1},
        {"base family 8 with an extended family of 0xF: family 8", 0x00F00811u, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fake::install_machine(two_threads_of(c.signature));
        auto m = std::make_unique<quorix::Machine>();
        m->Refresh();
        ASSERT_EQ(m->ProcessorCount(), 2);
        EXPECT_EQ(m->Processor(1).place.thread_bits, c.thread_bits);
    }
}

}  // namespace
