// The real kernel's answer about the tile data: Linux lists amx_tile among a
// processor's flags in /proc/cpuinfo when the processor has the tiles and the
// kernel does not turn their state off; from Linux 5.16, which brought the
// permission requests, it then grants the tile data to a process. Older
// kernels list the flag and grant nothing.
//
// And about control-flow enforcement: Linux lists user_shstk where it runs
// processes (64-bit ones) with shadow stacks, and runs none with indirect
// branch tracking.
#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform.h"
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

bool kernel_requests_permissions() {
    struct utsname system {};
    if (uname(&system) != 0) return false;
    char* rest = nullptr;
    const long major = std::strtol(system.release, &rest, 10);
    const long minor = *rest == '.' ? std::strtol(rest + 1, nullptr, 10) : 0;
    return major > 5 || (major == 5 && minor >= 16);
}

TEST(Tiles, TheKernelCanGrantTheTileDataWhereItListsAmx) {
#if defined(__linux__)
    if (!std::ifstream("/proc/cpuinfo").good()) GTEST_SKIP() << "no /proc/cpuinfo";
    const bool grantable = quorix::platform::tile_data_grantable();
    EXPECT_EQ(grantable, cpuinfo_flag("amx_tile") && kernel_requests_permissions());
    // A kernel that cannot grant the tiles refuses the request too.
    if (!grantable) {
        EXPECT_FALSE(quorix::platform::request_tile_data());
    }
    // Asking twice is harmless: a permission once granted stays granted.
    if (grantable) {
        EXPECT_TRUE(quorix::platform::request_tile_data());
        EXPECT_TRUE(quorix::platform::request_tile_data());
    }
#else
    GTEST_SKIP() << "the tile permission is a Linux request";
#endif
}

TEST(ControlFlow, ShadowStacksAreUsableWhereTheKernelListsUserShstk) {
#if defined(__linux__)
    if (!std::ifstream("/proc/cpuinfo").good()) GTEST_SKIP() << "no /proc/cpuinfo";
    const bool kernel_runs_them = cpuinfo_flag("user_shstk") && sizeof(void*) == 8;
    EXPECT_EQ(quorix::platform::user_shadow_stacks(), kernel_runs_them);
    EXPECT_FALSE(quorix::platform::user_indirect_branch_tracking());
    quorix::QUORIX q;
    q.Refresh();
    const quorix::Support shstk = q.SupportOf(quorix::isa::shstk);
    EXPECT_EQ(shstk.usable, shstk.hardware && kernel_runs_them);
    EXPECT_EQ(q.RefusalOf(quorix::isa::shstk),
              shstk.usable ? quorix::StateRefusal::Granted : quorix::StateRefusal::NoShadowStacks);
    EXPECT_FALSE(q.SupportOf(quorix::isa::ibt).usable);
#else
    GTEST_SKIP() << "the Linux kernel's answers";
#endif
}

}  // namespace
