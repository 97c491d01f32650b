// A recorded processor behind the platform seam: a program linked with it
// runs on the processor of the dump that QUORIX_RECORDED_DUMP names instead
// of on this machine, so that the checks which compare a program with the
// registers of its processor reach processors that neither this machine
// nor qemu-user shows (AVX-512, AMX, hybrid cores, leaves of every size).
// It answers as QUORIX::RefreshFrom's recorded processor does: zeros for
// what the dump does not record, probes that pass (EMMS in 32-bit builds
// only), XCR0 from leaf 0xD sub-leaf 0 EDX:EAX or from the dump (a JSON
// file of quorix), tiles and user shadow stacks as the dump says or
// granted, no indirect branch tracking. A dump that does
// not read ends the program with status 3. The dump's processor is the
// machine's only one, numbered 0, with no limit of processor time.
#include <cstdio>
#include <cstdlib>

#include "dump_file.h"
#include "platform.h"
#include "processors.h"

namespace {

quorix::replay::ProcessorRecording dump;
quorix::RecordedSystem dump_system;

// The dump, read at the first question, and the answers it gives.
struct Loaded {
    quorix::processors::Recorded processor;
    bool emms;
    bool xorps;
    bool tiles;
};

const Loaded& recorded() {
    static const Loaded loaded = [] {
        const char* path = std::getenv("QUORIX_RECORDED_DUMP");
        if (path == nullptr) {
            std::fprintf(stderr, "recorded processor: QUORIX_RECORDED_DUMP names no dump\n");
            std::exit(3);
        }
        const quorix::replay::ReadResult result = quorix::replay::read_dump_file(path, dump);
        if (result.status != quorix::replay::ReadStatus::Ok) {
            char message[quorix::replay::ReadFailureBytes];
            quorix::replay::format_read_failure(message, sizeof message, path, result);
            std::fprintf(stderr, "recorded processor: %s\n", message);
            std::exit(3);
        }
        using quorix::processors::Recorded;
        dump_system = quorix::replay::recorded_system(dump);
        const Recorded processor{dump.entries, dump.count, &dump_system};
        return Loaded{processor, Recorded::emms(), Recorded::xorps(), processor.tile_grantable()};
    }();
    return loaded;
}

}  // namespace

namespace quorix::platform {

void cpuid(RegSet& out, std::uint32_t leaf, std::uint32_t subleaf) {
    recorded().processor.cpuid(out, leaf, subleaf);
}

std::uint64_t read_xcr0() { return recorded().processor.read_xcr0(); }

bool guarded_call(void (*body)(void*), void* arg) {
    body(arg);
    return true;
}

bool guarded_emms() { return recorded().emms; }

bool guarded_xorps(std::uint32_t* first_word) {
    *first_word = 0;
    return recorded().xorps;
}

bool tile_data_grantable() { return recorded().tiles; }

bool request_tile_data() { return recorded().tiles; }

bool user_shadow_stacks() { return recorded().processor.user_shadow_stacks(); }

bool user_indirect_branch_tracking() { return recorded().processor.user_indirect_branch_tracking(); }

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

bool processor_place(std::uint32_t, ProcessorPlace& out) {
    out = {};
    return false;
}

bool processor_node(std::uint32_t, std::uint32_t& node) {
    node = 0;
    return false;
}

std::uint32_t system_processors() { return 1; }

// A recording holds no verdicts of a kernel.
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
