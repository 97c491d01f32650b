// A processor with every kind of walk the scan makes, the same on every core.
#include "fake_cpu.h"
#include "race_processor.h"

namespace race {

void prepare() {
    fake::Cpu& c = fake::install();
    c.set(0, fake::vendor_leaf(0xD, "GenuineIntel"));
    c.set(1, {0x000906EA, 0x00100800, 0x7FFAFBFF, 0xBFEBFBFF});  // SSE4.2, AVX, OSXSAVE
    c.set(7, {0, 0x029C67AF, 0, 0});                                // AVX2
    for (std::uint32_t s = 0; s < 4; ++s) c.set(4, s, {0x121u + 0x20u * s, 0x1C0003F, 63, 0});
    c.set(0xB, 0, {1, 2, 0x100, 0}).set(0xB, 1, {4, 8, 0x201, 0});
    c.set(0xD, 0, {0x1F, 0x440, 0x440, 0}).set(0xD, 1, {0xF, 0, 0, 0});
    c.set(0xD, 2, {0x100, 0x240, 0, 0}).set(0xD, 3, {0x40, 0x3C0, 0, 0});
    c.set(0x80000000, {0x80000008, 0, 0, 0});
    c.set(0x80000001, {0, 0, 0x121, 0x2C100800});
    fake::set_brand(c, "  Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz");
    c.xcr0 = 0x1F;
}

bool registers_alike_on_every_core() { return true; }

int work_done() {
    const fake::Cpu& c = fake::cpu();
    return c.total() + c.emms_probes + c.xorps_probes + c.xcr0_reads;
}

}  // namespace race
