// Turns a saved CPUID dump into a seed for the processor fuzz targets: the
// answers that a refresh on the dumped processor draws, in execution order,
// behind the header of fuzz_processor.h (probes pass, XCR0 is the supported
// mask of leaf 0xD).
//
// usage: make_seed DUMP SEED
#include <cstdio>

#include "dump_reader.h"
#include "fuzz_processor.h"
#include "platform.h"
#include "quorix.h"

namespace {

using quorix::replay::ProcessorRecording;

ProcessorRecording dump;
char dump_bytes[quorix::replay::MaxDumpBytes + 1];
quorix::QUORIX snapshot;

constexpr int SeedCapacity = quorix::MaxRefreshExecutions;
quorix::RegSet answers[SeedCapacity];
int answer_count = 0;

quorix::RegSet dumped(std::uint32_t leaf, std::uint32_t subleaf) {
    const quorix::InfoRecord* entry = quorix::replay::find_entry(dump, leaf, subleaf);
    return entry != nullptr ? entry->regs : quorix::RegSet{};
}

void put_word(std::FILE* out, std::uint32_t word) {
    for (int b = 0; b < 4; ++b) std::fputc(static_cast<int>((word >> (8 * b)) & 0xFFu), out);
}

}  // namespace

namespace quorix::platform {

void cpuid(RegSet& out, std::uint32_t leaf, std::uint32_t subleaf) {
    out = dumped(leaf, subleaf);
    if (answer_count < SeedCapacity) answers[answer_count++] = out;
}

std::uint64_t read_xcr0() { return dumped(0xD, 0)[EAX]; }

bool guarded_call(void (*body)(void*), void* arg) {
    body(arg);
    return true;
}

bool guarded_emms() { return sizeof(void*) == 4; }

bool guarded_xorps(std::uint32_t* first_word) {
    *first_word = 0;
    return true;
}

bool tile_data_grantable() { return true; }
bool request_tile_data() { return true; }
bool user_shadow_stacks() { return false; }
bool user_indirect_branch_tracking() { return false; }

// The dumped processor is the only one, numbered 0.
bool allowed_processors(ProcessorMask& out) {
    out = {};
    out.words[0] = 1;
    return true;
}
bool thread_affinity(ProcessorMask& out) { return allowed_processors(out); }
bool set_thread_affinity(const ProcessorMask& mask) { return (mask.words[0] & 1u) != 0; }
bool pin_thread(std::uint32_t processor) { return processor == 0; }
bool cpu_time_limit(CpuTimeLimit& out) {
    out = {};
    return false;
}

// The dumped system tells no verdicts on speculative execution.
bool vulnerability_names(VulnerabilityNames& out) {
    out.count = 0;
    out.left_out = 0;
    return false;
}
int vulnerability_text(const char*, char* text, int capacity) {
    if (capacity > 0) text[0] = '\0';
    return -1;
}

// The system tells no clock figures here.
bool processor_clocks(std::uint32_t, ProcessorClocks& out) {
    out = {};
    return false;
}

}  // namespace quorix::platform

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_seed DUMP SEED\n");
        return 2;
    }
    std::FILE* in = std::fopen(argv[1], "rb");
    if (in == nullptr) {
        std::perror(argv[1]);
        return 2;
    }
    const std::size_t size = std::fread(dump_bytes, 1, sizeof dump_bytes, in);
    std::fclose(in);
    const quorix::replay::ReadResult result = quorix::replay::read_dump(dump_bytes, size, dump);
    if (result.status != quorix::replay::ReadStatus::Ok) {
        std::fprintf(stderr, "%s: %s\n", argv[1], quorix::replay::status_text(result.status));
        return 1;
    }
    snapshot.Refresh();

    std::FILE* out = std::fopen(argv[2], "wb");
    if (out == nullptr) {
        std::perror(argv[2]);
        return 2;
    }
    static_assert(fuzz::HeaderBytes == 1 + 8, "probe byte and XCR0");
    std::fputc(0, out);  // every probe passes
    const std::uint64_t xcr0 = quorix::platform::read_xcr0();
    put_word(out, static_cast<std::uint32_t>(xcr0));
    put_word(out, static_cast<std::uint32_t>(xcr0 >> 32));
    for (int i = 0; i < answer_count; ++i)
        for (std::uint32_t reg : answers[i]) put_word(out, reg);
    return std::fclose(out) == 0 ? 0 : 2;
}
