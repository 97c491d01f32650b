// quorix --topology's writers on a machine that this one cannot show: a
// hybrid processor of one performance core (two threads) and two
// efficiency cores, made of a recorded Alder Lake performance core whose
// records are given each processor's APIC ID, and on the efficiency cores
// their core type, an L2 of their own and no BMI1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dump_file.h"
#include "json_check.h"
#include "line_block.h"
#include "machine.h"
#include "topology_writers.h"

using namespace quorix;

namespace {

// The sink's callback: context is the std::string whose address written() put in the Sink, and
// size alone bounds the bytes, so no terminator is needed.
void append(void* context, const char* bytes, std::size_t size) {
    static_cast<std::string*>(context)->append(bytes, size);
}

// Runs one writer and returns its whole output. The LineBlock lives in an inner scope, so it is
// gone before text is returned and nothing it passes to the sink at its end can be missed.
template <class Write>
std::string written(Write write) {
    std::string text;
    {
        LineBlock out(Sink{append, &text});
        write(out);
    }
    return text;
}

// What sets one made-up processor apart from the recording; with efficiency false only the APIC ID
// changes.
struct Processor {
    std::uint32_t apic_id;
    bool efficiency;
};

// Works on a copy, so the one recording serves all four processors unchanged.
std::vector<InfoRecord> records_of(const replay::ProcessorRecording& dump, const Processor& p) {
    std::vector<InfoRecord> records(dump.entries, dump.entries + dump.count);
    for (InfoRecord& r : records) {
        // The initial APIC ID is bits 31..24 of leaf 1 EBX: ID 10 gives 0x0A in the top byte. An
        // ID above 255 would lose its high bits here, and the leaf would disagree with the x2APIC
        // ID set below.
        if (r.leaf == 0x1) r.regs[EBX] = (r.regs[EBX] & 0x00FFFFFFu) | p.apic_id << 24;
        if (r.leaf == 0xB || r.leaf == 0x1F) r.regs[EDX] = p.apic_id;
        if (!p.efficiency) continue;
        // The top byte is the core type, 0x20 for an efficiency core; the low 24 bits, the native
        // model, stay as recorded.
        if (r.leaf == 0x1A) r.regs[EAX] = 0x20000000u | (r.regs[EAX] & 0xFFFFFFu);
        // x86-64-v3 requires BMI1, so without it these processors stop at v2, and the machine's
        // common level with them.
        if (r.leaf == 0x7 && r.subleaf == 0) r.regs[EBX] &= ~(1u << 3);  // BMI1
        // Bits 31..22 hold the ways less one. The line size and the 2048 sets stay, so the L2
        // grows from 10 * 64 * 2048 bytes (1.25 MiB) to 16 * 64 * 2048 (2 MiB).
        if (r.leaf == 0x4 && r.subleaf == 2) r.regs[EBX] = 15u << 22 | (r.regs[EBX] & 0x3FFFFFu);  // 16 ways
    }
    return records;
}

class HybridMachine : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite, and fills the machine that both tests print.
    static void SetUpTestSuite() {
        static replay::ProcessorRecording dump;
        const std::string path = QUORIX_FIXTURE_DIR "/GenuineIntel0090672_AlderLake_03_CPUID.txt";
        ASSERT_EQ(replay::read_dump_file(path.c_str(), dump).status, replay::ReadStatus::Ok);
        static std::vector<InfoRecord> records[4];
        // The IDs decide the sharing. The lowest bit is the thread, so 0 and 1 are one core, 8 is
        // core 4 and 10 is core 5. An L2 spans 8 IDs: 0 and 1 share one, 8 and 10 the next.
        const Processor processors[4] = {{0, false}, {1, false}, {8, true}, {10, true}};
        RecordedProcessor recorded[4];
        for (int i = 0; i < 4; ++i) {
            records[i] = records_of(dump, processors[i]);
            // The entry points into records[i], so that vector must not change afterwards. The
            // index i is the processor number that the output shows.
            recorded[i] = {static_cast<std::uint32_t>(i), records[i].data(),
                           static_cast<std::int32_t>(records[i].size()), RecordedSystem{}};
        }
        machine().RefreshFrom(recorded, 4);
    }
    static Machine& machine() {
        static Machine m;
        return m;
    }
};

// Each text is searched for by itself, so the order of the entries is not checked, but lines
// joined in one entry must follow each other exactly.
TEST_F(HybridMachine, SummaryLines) {
    const std::string text = written([](LineBlock& out) { WriteTopology(out, machine()); });
    for (const char* line : {
             "machine:   1 package, 3 cores, 4 threads\n",
             "cores:     performance: 1 core, 2 threads (0-1)\n"
             "           efficiency: 2 cores, 2 threads (2-3)\n",
             "caches:    L1 data 48 KiB, 12-way, 64 B lines: 3 instances of 1 to 2 processors\n"
             "             (0-1 2 3)\n",
             "           L2 unified 1.25 MiB, 10-way, 64 B lines: 1 instance of 2 processors\n"
             "             (0-1)\n",
             "           L2 unified 2 MiB, 16-way, 64 B lines: 1 instance of 2 processors\n"
             "             (2-3)\n",
             "           L3 unified 25 MiB, 10-way, 64 B lines: 1 instance of 4 processors\n",
             "sets:      usable on some processors only: bmi (0-1)\n"
             "           x86-64: x86-64-v2 everywhere, x86-64-v3 on 0-1\n",
             "CPUID:     leaves 0x4, 0x1A differ between core types (normal)\n"
             "           leaf 0x7 EBX bits 0x00000008 differ on 2 processors\n",
         })
        EXPECT_NE(text.find(line), std::string::npos) << "no\n" << line << "in\n" << text;
    EXPECT_EQ(text.find("cgroup"), std::string::npos) << "a recording has no limit of the system's";
    EXPECT_EQ(text.find("refused"), std::string::npos);
}

TEST_F(HybridMachine, JsonMembers) {
    const std::string text = written([](LineBlock& out) { WriteTopologyJson(out, machine()); });
    for (const char* member : {
             "\"allowed\": 4, \"visited\": 4, \"capacity\": 1024, \"affinity_restored\": true",
             "\"packages\": 1, \"dies\": 0, \"cores\": 3, \"threads\": 4",
             "\"core_types\": [{\"type\": \"performance\", \"cores\": 1, \"threads\": 2}, "
             "{\"type\": \"efficiency\", \"cores\": 2, \"threads\": 2}]",
             "{\"number\": 3, \"status\": \"visited\", \"apic_id\": 10, \"package\": 0, \"die\": null, "
             "\"tile\": null, \"module\": null, \"core\": 5, \"thread\": 0, \"core_type\": \"efficiency\", "
             "\"native_model\": 1}",
             "\"ways\": 16, \"line_size\": 64, \"sets\": 2048, \"partitions\": 1, \"inclusive\": false, "
             "\"fully_associative\": false, \"source\": \"deterministic\", \"sharing_ids\": 8, "
             "\"processors\": [2, 3]}",
             "\"sets_somewhere\": [{\"name\": \"bmi\", \"processors\": [0, 1]}]",
             "\"x86_64_level_everywhere\": 2, \"avx10_everywhere\": 0",
             "{\"leaf\": 7, \"subleaf\": 0, \"register\": \"ebx\", \"bits\": \"0x00000008\", "
             "\"normal\": false, \"processors\": 2}",
             "\"cpu_time_limit\": null,\n",
             "\"system\": 4, \"places\": {\"source\": \"cpuid\", \"reason\": null},\n"
             "    \"inconsistencies\": [],\n    \"inconsistencies_overflow\": false\n  }",
         })
        EXPECT_NE(text.find(member), std::string::npos) << "no " << member << " in\n" << text;
    // And a strict JSON check takes it.
    const std::string document = "{\"topology\": " + text + "}\n";
    // The searches above would miss a stray comma or an unclosed brace; parsing the text as a
    // member's value finds them.
    EXPECT_TRUE(fuzz::valid_json(document.data(), document.size())) << text;
}

}  // namespace
