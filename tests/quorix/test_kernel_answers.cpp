// The kernel's answer for user shadow stacks, kept by what quorix writes:
// quorix --json and quorix --dump read back answer shstk as the run that
// wrote them, on a fake machine whose kernel runs processes with shadow
// stacks and on one whose kernel does not (no real kernel here does); and
// the machine's views take the same answer as the snapshot.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dump_reader.h"
#include "fake_cpu.h"
#include "line_block.h"
#include "live_dump.h"
#include "machine.h"
#include "machine_dump.h"
#include "quorix.h"
#include "summary.h"

using namespace quorix;

namespace {

void append(void* context, const char* bytes, std::size_t size) {
    static_cast<std::string*>(context)->append(bytes, size);
}

// Leaf 7: shstk (ECX bit 7) and ibt (EDX bit 20), beside BMI1 and AVX2.
constexpr std::uint32_t Leaf7Ebx = (1u << 3) | (1u << 5);
constexpr std::uint32_t Leaf7EcxShstk = 1u << 7;
constexpr std::uint32_t Leaf7EdxIbt = 1u << 20;

// Four processors with CET, told apart by their APIC IDs; the kernel runs
// processes with shadow stacks or not, and, as every system, none with
// indirect branch tracking.
fake::Machine& cet_machine(bool shadow_stacks) {
    std::vector<fake::Cpu> cpus;
    for (std::uint32_t apic = 0; apic < 4; ++apic) {
        fake::Cpu cpu;
        cpu.set(0, fake::vendor_leaf(0x7, "GenuineIntel"));
        cpu.set(1, {0x000B06A2, apic << 24 | 4u << 16, 1u << 0, (1u << 25) | (1u << 26) | (1u << 28)});
        cpu.set(7, 0, {0, Leaf7Ebx, Leaf7EcxShstk, Leaf7EdxIbt});
        cpu.set(0x80000000, {0x80000001, 0, 0, 0});
        cpu.set(0x80000001, {0, 0, 1u << 0, 1u << 29});
        cpu.user_shadow_stacks = shadow_stacks;
        cpu.user_indirect_branch_tracking = false;
        cpus.push_back(cpu);
    }
    return fake::install_machine(cpus);
}

int control_flow_questions(const fake::Machine& m) {
    int n = 0;
    for (const fake::Logical& l : m.processors) n += l.cpu.control_flow_questions;
    return n;
}

// Every set as the snapshot answers it, a '!' before those refused.
std::string sets_of(const QUORIX& q) {
    std::string text;
    for (const IsaSet& set : IsaSets) {
        const Support s = q.SupportOf(set);
        if (s.hardware) text += std::string(s.usable ? " " : " !") + set.name;
    }
    return text;
}

replay::ProcessorRecording dump;
replay::MachineRecording machine_dump;
RecordedProcessor recorded[MachineCapacity];

struct Kernel {
    const char* what;
    bool shadow_stacks;
};
const Kernel Kernels[] = {{"a kernel that runs processes with shadow stacks", true},
                          {"a kernel that does not", false}};

TEST(KernelAnswers, TheJsonReadBackAnswersShadowStacksAsTheRun) {
    for (const Kernel& k : Kernels) {
        SCOPED_TRACE(k.what);
        cet_machine(k.shadow_stacks);
        QUORIX live;
        live.Refresh();
        ASSERT_EQ(live.SupportOf(isa::shstk).usable, k.shadow_stacks);
        std::string json;
        {
            LineBlock out(Sink{append, &json});
            WriteJson(out, live);
        }
        EXPECT_NE(json.find(std::string("\"tile_grantable\": false,\n  \"user_shadow_stacks\": ") +
                            (k.shadow_stacks ? "true" : "false") + ",\n"),
                  std::string::npos);
        ASSERT_EQ(replay::read_dump(json.data(), json.size(), dump).status, replay::ReadStatus::Ok);
        QUORIX replayed;
        replayed.RefreshFrom(dump.entries, dump.count, replay::recorded_system(dump));
        EXPECT_EQ(sets_of(replayed), sets_of(live));
        EXPECT_EQ(replayed.RefusalOf(isa::shstk), live.RefusalOf(isa::shstk));
    }
}

TEST(KernelAnswers, TheDumpReadBackAnswersShadowStacksAsTheRun) {
    for (const Kernel& k : Kernels) {
        SCOPED_TRACE(k.what);
        cet_machine(k.shadow_stacks);
        QUORIX live;
        live.Refresh();
        std::string text;
        ASSERT_TRUE(WriteLiveDump(Sink{append, &text}));
        ASSERT_EQ(replay::read_machine_dump(text.data(), text.size(), machine_dump).status,
                  replay::ReadStatus::Ok);
        ASSERT_EQ(machine_dump.processor_count, 4);
        replay::first_processor(machine_dump, dump);
        QUORIX replayed;
        replayed.RefreshFrom(dump.entries, dump.count, replay::recorded_system(dump));
        EXPECT_EQ(sets_of(replayed), sets_of(live));
        // Every processor's, in the machine of the recording.
        const int count = replay::recorded_processors(machine_dump, recorded, MachineCapacity);
        auto machine = std::make_unique<Machine>();
        machine->RefreshFrom(recorded, count);
        EXPECT_EQ(machine->UsableOn(isa::shstk), k.shadow_stacks ? 4 : 0);
        EXPECT_EQ(machine->UsableOn(isa::ibt), 0);
    }
}

// The live machine asks the kernel once a visit, the process's answer for
// every processor, and its sets are the snapshot's.
TEST(KernelAnswers, TheMachineTakesTheKernelsAnswerAsTheSnapshotDoes) {
    for (const Kernel& k : Kernels) {
        SCOPED_TRACE(k.what);
        const fake::Machine& fm = cet_machine(k.shadow_stacks);
        auto machine = std::make_unique<Machine>();
        machine->Refresh();
        ASSERT_EQ(machine->VisitedCount(), 4);
        EXPECT_EQ(control_flow_questions(fm), 2);  // shadow stacks, indirect branch tracking
        QUORIX live;
        live.Refresh();
        for (const IsaSet& set : IsaSets) {
            SCOPED_TRACE(set.name);
            EXPECT_EQ(machine->UsableOn(set), live.SupportOf(set).usable ? 4 : 0);
        }
        EXPECT_EQ(machine->UsableEverywhere(isa::shstk), k.shadow_stacks);
    }
}

}  // namespace
