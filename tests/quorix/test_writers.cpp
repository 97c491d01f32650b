// The quorix program's writers on processors that no model shows: the
// summary's reasons, the JSON's escaping, and the CPUID executions of the
// summary and the checks on the live processor.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fake_cpu.h"
#include "line_block.h"
#include "live_leaves.h"
#include "machine.h"
#include "quorix.h"
#include "snapshot_view.h"
#include "summary.h"
#include "topology_writers.h"

using namespace quorix;

namespace {

void append(void* context, const char* bytes, std::size_t size) {
    static_cast<std::string*>(context)->append(bytes, size);
}

constexpr std::uint32_t bits(std::initializer_list<unsigned> numbers) {
    std::uint32_t word = 0;
    for (unsigned n : numbers) word |= 1u << n;
    return word;
}

// Leaf 1 ECX: SSE3, PCLMULQDQ, SSSE3, FMA, CX16, SSE4.1, SSE4.2, MOVBE,
// POPCNT, AES, XSAVE, OSXSAVE, AVX, F16C; EDX: FPU, CX8, CMOV, MMX, FXSR, SSE,
// SSE2.
constexpr std::uint32_t Leaf1Ecx = bits({0, 1, 9, 12, 13, 19, 20, 22, 23, 25, 26, 27, 28, 29});
constexpr std::uint32_t Leaf1Edx = bits({0, 8, 15, 23, 24, 25, 26});
// Leaf 7: BMI1, AVX2, BMI2, AVX512F/DQ/CD/BW/VL; ECX PKU; EDX AMX-BF16,
// -TILE, -INT8.
constexpr std::uint32_t Leaf7Ebx = (1u << 3) | (1u << 5) | (1u << 8) | (1u << 16) | (1u << 17) |
                                   (1u << 28) | (1u << 30) | (1u << 31);
constexpr std::uint32_t Leaf7Ecx = 1u << 3;
constexpr std::uint32_t Leaf7Edx = (1u << 22) | (1u << 24) | (1u << 25);
// Leaf 0x24 EBX: AVX10.1 with vectors of 128, 256 and 512 bits.
constexpr std::uint32_t Avx10Ebx = 0x00070001;

// A server processor whose system enables AVX but neither AVX-512 nor the
// tiles nor protection keys, with AVX10.1 and a brand that the summary and
// JSON must escape.
fake::Cpu& server(std::uint64_t xcr0, bool tiles_grantable = true) {
    fake::Cpu& cpu = fake::install();
    cpu.set(0, fake::vendor_leaf(0x24, "GenuineIntel"));
    cpu.set(1, {0x000A06D1, 0, Leaf1Ecx, Leaf1Edx});
    cpu.set(7, 0, {1, Leaf7Ebx, Leaf7Ecx, Leaf7Edx});
    cpu.set(7, 1, {0, 0, 0, 1u << 19});
    cpu.set(0xD, 0, {0x000602E7, 0, 0, 0});
    cpu.set(0x24, 0, {0, Avx10Ebx, 0, 0});
    cpu.set(0x80000000, {0x80000008, 0, 0, 0});
    cpu.set(0x80000001, {0, 0, 0x21, 1u << 29});
    fake::set_brand(cpu, "  Xeon \"6\" \\ \x01 \xE9");
    cpu.xcr0 = xcr0;
    cpu.tile_grantable = tiles_grantable;
    return cpu;
}

std::string summary_of_live() {
    std::string text;
    LineBlock out(Sink{append, &text});
    LiveLeaves live;
    WriteSummary(out, live);
    out.flush();
    return text;
}

TEST(Writers, SummaryNamesWhatTheSystemRefusesAndWhy) {
    server(0x7);
    const std::string text = summary_of_live();
    EXPECT_EQ(text,
              "uarch:     Redwood Cove\n"
              "product:   Granite Rapids\n"
              "hypervisor: none\n"
              "vendor:    GenuineIntel\n"
              // Escaped: a dump's strings reach no terminal raw.
              "brand:     Xeon \"6\" \\\\ \\x01 \\xE9\n"
              "family:    6, model 173, stepping 1\n"
              "clocks:    none in CPUID\n"
              "os clocks: none (the system gives none)\n"
              "addresses: unknown (leaf 0x80000008 states none)\n"
              "x86-64:    x86-64-v3 (hardware x86-64-v4: XCR0 lacks bits 5, 6, 7 of the AVX-512 state)\n"
              "general:   sse sse2 sse3 ssse3 sse4.1 sse4.2 popcnt aes pclmul bmi bmi2 lzcnt\n"
              "           movbe lm cmov cmpxchg8b cmpxchg16b lahf_lm fxsave mmx osxsave abm\n"
              "           xsave\n"
              "           not usable: pku\n"
              "           (the operating system has not enabled protection keys: OSPKE is 0)\n"
              "AVX:       avx avx2 fma f16c\n"
              "AVX-512:   -\n"
              "           not usable: avx512f avx512dq avx512cd avx512bw avx512vl\n"
              "           (XCR0 lacks bits 5, 6, 7 of the AVX-512 state)\n"
              "AVX10:     -\n"
              "           not usable: version 1 (XCR0 lacks bits 5, 6, 7 of the AVX-512 state)\n"
              "AMX:       -\n"
              "           not usable: amx-bf16 amx-tile amx-int8\n"
              "           (XCR0 lacks bits 17, 18 of the AMX state)\n"
              "APX:       -\n");

    server(0x600E7, false);
    const std::string refused = summary_of_live();
    EXPECT_NE(refused.find("AVX-512:   avx512f avx512dq avx512cd avx512bw avx512vl\n"), std::string::npos);
    EXPECT_NE(refused.find("AVX10:     version 1\n"), std::string::npos);
    EXPECT_NE(refused.find("not usable: amx-bf16 amx-tile amx-int8\n"
                           "           (the kernel does not grant the tile data to processes)\n"),
              std::string::npos);
    server(0x600E7, true);
    EXPECT_NE(summary_of_live().find("AMX:       amx-bf16 amx-tile amx-int8\n"), std::string::npos);
}

// The summary reads only the leaves it shows, each once; a check only the
// leaves of its names.
TEST(Writers, SummaryAndChecksExecuteOnlyWhatTheyRead) {
    fake::Cpu& cpu = server(0x7);
    summary_of_live();
    std::set<std::pair<std::uint32_t, std::uint32_t>> executed(cpu.order.begin(), cpu.order.end());
    // Leaf 0x1E reports no sub-leaf 1, so that is not asked.
    const std::set<std::pair<std::uint32_t, std::uint32_t>> needed = {
        {0, 0}, {1, 0}, {7, 0}, {7, 1}, {0xD, 0}, {0xD, 1}, {0x14, 0}, {0x15, 0}, {0x16, 0}, {0x19, 0},
        {0x1E, 0}, {0x24, 0}, {0x80000000, 0}, {0x80000001, 0}, {0x80000002, 0}, {0x80000003, 0},
        {0x80000004, 0}, {0x80000008, 0}};
    EXPECT_EQ(executed, needed);
    EXPECT_EQ(cpu.total(), static_cast<int>(needed.size()));
    EXPECT_EQ(cpu.xcr0_reads, 1);

    struct Check {
        const char* names[2];
        int count;
        bool usable;
        int executions;
    };
    const Check checks[] = {
        {{"sse4.2"}, 1, true, 2},                 // 0, 1
        {{"avx2", "fma"}, 2, true, 4},            // 0, 7, 1, 0xD
        {{"x86-64-v3"}, 1, true, 6},              // 0, 1, 0x80000000, 0x80000001, 7, 0xD
        {{"x86-64-v4"}, 1, false, 6},
        {{"amx-tile", "sse2"}, 2, false, 4},      // 0, 7, 1, 0xD: refused, so sse2 is never asked
        {{"xsave"}, 1, true, 2},                  // 0, 1: no state in XCR0 to read
        {{"pku"}, 1, false, 2},                   // 0, 7: OSPKE is there too
        {{"avx10.1", "avx10.1-512"}, 2, false, 6},  // 0, 7, 7.1, 0x24, 1, 0xD
        {{"clzero"}, 1, false, 2},                // 0x80000000: no 0x80000008 to ask
    };
    for (const Check& c : checks) {
        fake::Cpu& fresh = server(0x7);
        LiveLeaves live;
        EXPECT_EQ(AllUsable(live, c.names, c.count) == CheckAnswer::Usable, c.usable) << c.names[0];
        EXPECT_EQ(fresh.total(), c.executions) << c.names[0];
    }
    fake::Cpu& fresh = server(0x7);
    LiveLeaves live;
    const char* const names[] = {"xsave", "sse4.2"};
    EXPECT_EQ(AllUsable(live, names, 2), CheckAnswer::Usable);
    EXPECT_EQ(fresh.xcr0_reads, 0);
}

std::string reasons(bool live, const std::vector<const char*>& names) {
    std::string text;
    LineBlock out(Sink{append, &text});
    bool usable = false;
    if (live) {
        LiveLeaves cpu;
        usable = AllUsable(cpu, names.data(), static_cast<int>(names.size()), &out) == CheckAnswer::Usable;
    } else {
        QUORIX q;
        q.Refresh();
        SnapshotView view{q};
        usable = AllUsable(view, names.data(), static_cast<int>(names.size()), &out) == CheckAnswer::Usable;
    }
    out.flush();
    return usable ? "all usable\n" + text : text;
}

// --check --verbose: a line for each name that is not usable, why, the same
// from the live processor and from a snapshot.
TEST(Writers, ReasonsForWhatIsNotUsable) {
    struct Case {
        const char* what;
        std::uint32_t leaf, subleaf;  // a leaf that the case changes
        RegSet regs;
        std::vector<const char*> names;
        const char* why;
    };
    const RegSet Leaf24Narrow = {0, 0x00030001, 0, 0};  // AVX10.1, 128 and 256 bits
    const RegSet Ext1NoLahf = {0, 0, 0x20, 1u << 29};
    const Case cases[] = {
        {"the processor as it is", 0x24, 0, {0, Avx10Ebx, 0, 0},
         {"avx2", "avx512f", "amx-fp16", "pku", "x86-64-v4", "avx10.1", "avx10.2", "sse4a", "x86-64-v3"},
         "avx512f: the processor reports it, but XCR0 lacks bits 5, 6, 7 of the AVX-512 state\n"
         "amx-fp16: the processor does not report it (CPUID leaf 0x7 sub-leaf 1 EAX bit 21)\n"
         "pku: the processor reports it, but the operating system has not enabled protection keys: "
         "OSPKE is 0\n"
         "x86-64-v4: the processor is x86-64-v4, but XCR0 lacks bits 5, 6, 7 of the AVX-512 state\n"
         "avx10.1: the processor reports AVX10 version 1, but XCR0 lacks bits 5, 6, 7 of the AVX-512 state\n"
         "avx10.2: the processor reports AVX10 version 1\n"
         "sse4a: the processor does not report it (CPUID leaf 0x80000001 ECX bit 6)\n"},
        {"AVX10 without 512-bit vectors", 0x24, 0, Leaf24Narrow, {"avx10.1-256", "avx10.1-512"},
         "avx10.1-256: the processor reports AVX10 version 1, but XCR0 lacks bits 5, 6, 7 of the AVX-512 state\n"
         "avx10.1-512: the processor reports no 512-bit AVX10 vectors (CPUID leaf 0x24 EBX bit 18)\n"},
        {"no LAHF in 64-bit mode", 0x80000001, 0, Ext1NoLahf, {"x86-64", "x86-64-v2", "x86-64-v4"},
         "x86-64-v2: the processor is x86-64, it lacks lahf_lm\n"
         "x86-64-v4: the processor is x86-64, it lacks lahf_lm\n"},
        {"no AVX10", 7, 1, {}, {"avx10.1", "avx2"},
         "avx10.1: the processor reports no AVX10 (CPUID leaf 0x7 sub-leaf 1 EDX bit 19, version in "
         "CPUID leaf 0x24)\n"},
        {"every name usable", 0x24, 0, {0, Avx10Ebx, 0, 0}, {"avx2", "x86-64-v3", "sse4.2"}, "all usable\n"},
    };
    for (const Case& c : cases) {
        for (bool live : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (live ? ", live" : ", snapshot"));
            server(0x7).set(c.leaf, c.subleaf, c.regs);
            EXPECT_EQ(reasons(live, c.names), c.why);
        }
    }
}

TEST(Writers, JsonEscapesWhatTheProcessorSays) {
    server(0x7);
    QUORIX q;
    q.Refresh();
    std::string text;
    {
        LineBlock out(Sink{append, &text});
        WriteJson(out, q);
    }
    EXPECT_NE(text.find("\"brand\": \"Xeon \\\"6\\\" \\\\ \\u0001 \\u00E9\",\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"level\": {\"hardware\": 4, \"usable\": 3},\n"), std::string::npos);
    EXPECT_NE(text.find("\"avx10\": {\"hardware\": 1, \"usable\": 0},\n"), std::string::npos);
    EXPECT_NE(text.find("\"avx512f\": {\"hardware\": true, \"usable\": false, \"reason\": \"XCR0 lacks "
                        "bits 5, 6, 7 of the AVX-512 state\"}"),
              std::string::npos);
    EXPECT_NE(text.find("\"xcr0\": \"0x0000000000000007\",\n  \"tile_grantable\": false,\n"), std::string::npos);
    // Leaf 7 sub-leaf 1, which the sets read, follows leaf 7's sub-leaf 0.
    EXPECT_NE(text.find("\"subleaf\": 0, \"eax\": 1, \"ebx\": "), std::string::npos);
    EXPECT_NE(text.find("{\"leaf\": 7, \"subleaf\": 1, \"eax\": 0, \"ebx\": 0, \"ecx\": 0, \"edx\": 524288}"),
              std::string::npos);
    EXPECT_NE(text.find("{\"leaf\": 2147483649, \"subleaf\": 0, \"eax\": 0, \"ebx\": 0, \"ecx\": 33, "
                        "\"edx\": 536870912}"),
              std::string::npos);
    for (const IsaSet& set : IsaSets)
        EXPECT_NE(text.find(std::string("\"") + set.name + "\": {\"hardware\": "), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 7), "\n  ]\n}\n");
}

// A node a processor, as the system tells it (-1: not told), and whether
// the system lets the thread run there.
struct NodeCase {
    const char* name;
    std::vector<int> nodes;
    std::vector<bool> online;
    bool tells_processors;
    const char* line;  // the NUMA line; null where there is none
    const char* json;  // the numa_nodes array on one line; null where none
};

template <class Write>
std::string written(Write write) {
    std::string text;
    {
        LineBlock out(Sink{append, &text});
        write(out);
    }
    return text;
}

// The nodes of a live machine through the seam, in the topology's line, its
// JSON and the list's NODE, ONLINE and ALLOWED columns: nodes out of order
// and with gaps, a processor of no node, a refused processor (whose node the
// system still tells), and a system that names no processors (whose one
// processor has no number to ask a node by).
TEST(TopologyNodes, TheSystemsNodesInTheLineTheJsonAndTheList) {
    const NodeCase cases[] = {
        {"two nodes", {0, 0, 1, 1}, {true, true, true, true}, true,
         "NUMA:      2 nodes: node 0 (0-1), node 1 (2-3)\n",
         "{\"node\": 0, \"processors\": [0, 1]}, {\"node\": 1, \"processors\": [2, 3]}"},
        {"gaps, one untold", {3, -1, 1, 3}, {true, true, true, true}, true,
         "NUMA:      2 nodes: node 1 (2), node 3 (0,3) (no node told for 1 processor)\n",
         "{\"node\": 1, \"processors\": [2]}, {\"node\": 3, \"processors\": [0, 3]}"},
        {"refused", {0, 1, 1}, {true, false, true}, true, "NUMA:      2 nodes: node 0 (0), node 1 (1-2)\n",
         "{\"node\": 0, \"processors\": [0]}, {\"node\": 1, \"processors\": [1, 2]}"},
        {"none told", {-1, -1}, {true, true}, true, nullptr, nullptr},
        {"no processors named", {0, 0}, {true, true}, false, nullptr, nullptr},
    };
    for (const NodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        fake::Machine next;
        next.tells_allowed = c.tells_processors;
        for (std::size_t i = 0; i < c.nodes.size(); ++i) {
            fake::Logical p;
            p.number = static_cast<std::uint32_t>(i);
            p.cpu.set(0, fake::vendor_leaf(1, "GenuineIntel"));
            p.cpu.set(1, {0x000906A3, static_cast<std::uint32_t>(i) << 24, 0, Leaf1Edx});
            p.online = c.online[i];
            p.node_known = c.nodes[i] >= 0;
            p.node = static_cast<std::uint32_t>(c.nodes[i] >= 0 ? c.nodes[i] : 0);
            next.processors.push_back(std::move(p));
        }
        fake::install_machine(std::move(next));
        auto machine = std::make_unique<Machine>();
        machine->Refresh();

        const std::string topology = written([&](LineBlock& out) { WriteTopology(out, *machine); });
        const std::size_t at = topology.find("NUMA:");
        if (c.line == nullptr) {
            EXPECT_EQ(at, std::string::npos) << topology;
        } else {
            ASSERT_NE(at, std::string::npos) << topology;
            EXPECT_EQ(topology.substr(at, topology.find('\n', at) + 1 - at), c.line);
        }
        const std::string json = written([&](LineBlock& out) { WriteTopologyJson(out, *machine); });
        if (c.json == nullptr)
            EXPECT_EQ(json.find("numa_nodes"), std::string::npos) << json;
        else
            EXPECT_NE(json.find(std::string("\"numa_nodes\": [\n      ") + std::string(c.json).replace(
                          std::string(c.json).find("}, {"), 4, "},\n      {")),
                      std::string::npos) << json;

        // The list: a row a processor held, NODE, ONLINE and ALLOWED last.
        std::istringstream list(written([&](LineBlock& out) { WriteTopologyList(out, *machine, true); }));
        std::string row;
        std::getline(list, row);
        EXPECT_EQ(row.substr(row.rfind(" NODE")), " NODE ONLINE ALLOWED");
        for (int i = 0; i < machine->ProcessorCount(); ++i) {
            ASSERT_TRUE(std::getline(list, row)) << i;
            std::istringstream words(row);
            std::vector<std::string> cells;
            for (std::string w; words >> w;) cells.push_back(w);
            ASSERT_EQ(cells.size(), 10u) << row;
            const bool named = c.tells_processors;
            const int node = named ? c.nodes[static_cast<std::size_t>(i)] : -1;
            const bool online = !named || c.online[static_cast<std::size_t>(i)];
            EXPECT_EQ(cells[0], named ? std::to_string(i) : "0") << row;
            EXPECT_EQ(cells[7], node >= 0 ? std::to_string(node) : "-") << row;
            EXPECT_EQ(cells[8], online ? "yes" : "-") << row;
            EXPECT_EQ(cells[9], online ? "yes" : "no") << row;
            EXPECT_EQ(cells[1], online ? std::to_string(i) : "-") << row << ": the package, where placed";
        }
        EXPECT_FALSE(std::getline(list, row)) << row;
    }
}

}  // namespace
