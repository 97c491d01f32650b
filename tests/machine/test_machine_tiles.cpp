// The machine asks the kernel for the tile data by the rule the snapshot
// and the direct functions ask it by: only where the processor reports a
// tile set and XSAVE enables the tile state (OSXSAVE, leaf 0xD and XCR0).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "fake_cpu.h"
#include "machine.h"
#include "machine_builder.h"
#include "quorix.h"

namespace {

constexpr std::uint32_t AmxTile = 1u << 24;       // leaf 7 EDX
constexpr std::uint32_t TileStates = 0x60000u;    // XCR0 bits 17 and 18

struct Case {
    const char* what;
    bool tile_set;       // leaf 7 reports AMX-TILE
    bool leaf_d_tiles;   // leaf 0xD supports the tile states
    bool xcr0_tiles;     // XCR0 enables them
    bool asked;
};

const Case Cases[] = {
    {"tiles reported, supported and enabled", true, true, true, true},
    {"XCR0 enables tiles the processor does not report", false, true, true, false},
    {"XCR0 enables tile states leaf 0xD does not support", true, false, true, false},
    {"tiles reported, XCR0 without them", true, true, false, false},
};

fake::Cpu processor_of(const Case& c) {
    machine_build::Processor p;
    p.amx = true;
    fake::Cpu cpu = machine_build::make(p);
    if (!c.tile_set) cpu.leaves[{0x7, 0}][quorix::EDX] &= ~AmxTile;
    if (!c.leaf_d_tiles) cpu.leaves[{0xD, 0}][quorix::EAX] &= ~TileStates;
    if (!c.xcr0_tiles) cpu.xcr0 &= ~std::uint64_t{TileStates};
    cpu.tile_grantable = true;
    return cpu;
}

TEST(MachineTiles, TheKernelIsAskedWhereTheSnapshotAsksIt) {
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.what);
        fake::install(processor_of(c));
        quorix::QUORIX snapshot;
        snapshot.Refresh();
        EXPECT_EQ(fake::cpu().tile_questions, c.asked ? 1 : 0);
        EXPECT_EQ(snapshot.TileGrantable(), c.asked);

        fake::install_machine(std::vector<fake::Cpu>{processor_of(c)});
        auto machine = std::make_unique<quorix::Machine>();
        machine->Refresh();
        ASSERT_EQ(machine->ProcessorCount(), 1);
        EXPECT_EQ(fake::machine().at(0).tile_questions, c.asked ? 1 : 0);
        EXPECT_EQ(machine->Processor(0).tile_grantable, c.asked);
        EXPECT_EQ(machine->Processor(0).tile_grantable, snapshot.TileGrantable());
    }
}

}  // namespace
