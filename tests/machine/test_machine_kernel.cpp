// The real kernel's answer about shadow stacks in the machine's views: each
// processor that reports shstk has it usable where Linux lists user_shstk
// (which it does where it runs 64-bit processes with shadow stacks), as the
// snapshot of the processor the thread runs on has; ibt on none.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "machine.h"
#include "quorix.h"

namespace {

bool cpuinfo_flag(const std::string& flag) {
    std::ifstream cpuinfo("/proc/cpuinfo");
    for (std::string line; std::getline(cpuinfo, line);) {
        if (line.rfind("flags", 0) != 0) continue;
        std::istringstream words(line.substr(line.find(':') + 1));
        for (std::string word; words >> word;)
            if (word == flag) return true;
        return false;
    }
    return false;
}

int index_of(const quorix::IsaSet& set) { return static_cast<int>(&set - quorix::IsaSets); }

TEST(MachineKernel, ShadowStacksAreUsableWhereTheKernelListsUserShstk) {
#if defined(__linux__)
    if (!std::ifstream("/proc/cpuinfo").good()) GTEST_SKIP() << "no /proc/cpuinfo";
    const bool kernel_runs_them = cpuinfo_flag("user_shstk") && sizeof(void*) == 8;
    auto machine = std::make_unique<quorix::Machine>();
    machine->Refresh();
    ASSERT_GT(machine->VisitedCount(), 0);
    for (int i = 0; i < machine->ProcessorCount(); ++i) {
        const quorix::LogicalProcessor& p = machine->Processor(i);
        if (!p.visited()) continue;
        SCOPED_TRACE(p.number);
        const quorix::RegSet leaf7 = p.regs(0x7, 0);
        const bool reports = quorix::extract_field(&leaf7, quorix::isa::shstk.code) != 0;
        EXPECT_EQ(p.usable(index_of(quorix::isa::shstk)), reports && kernel_runs_them);
        EXPECT_FALSE(p.usable(index_of(quorix::isa::ibt)));
    }
    quorix::QUORIX here;
    here.Refresh();
    const quorix::Support shstk = here.SupportOf(quorix::isa::shstk);
    EXPECT_EQ(shstk.usable, shstk.hardware && kernel_runs_them);
#else
    GTEST_SKIP() << "the Linux kernel's answers";
#endif
}

}  // namespace
