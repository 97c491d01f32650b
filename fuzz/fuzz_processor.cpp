#include "fuzz_processor.h"

#include "platform.h"

namespace fuzz {

namespace {

struct Input {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t position = 0;  // in the answer stream, which goes round
};

Input input;
ProcessorLog processor_log;
// OSXSAVE of the latest leaf-1 answer: what makes XGETBV legal.
bool osxsave_reported = false;
MachineShape machine_shape;

std::uint8_t header_byte(std::size_t n) { return n < input.size ? input.data[n] : 0; }

std::uint8_t stream_byte() {
    // Also keeps the modulo below from dividing by zero. With 12 input bytes the stream has length
    // 3, so one word takes bytes 9, 10, 11 and 9 again.
    if (input.size <= HeaderBytes) return 0;
    const std::size_t length = input.size - HeaderBytes;
    const std::uint8_t byte = input.data[HeaderBytes + input.position % length];
    input.position = (input.position + 1) % length;
    return byte;
}

std::uint64_t header_xcr0() {
    std::uint64_t value = 0;
    // Runs from byte 8 down so that byte 1 ends lowest: 07 in byte 1 and zeros after it give 7.
    for (std::size_t n = 8; n >= 1; --n) value = (value << 8) | header_byte(n);
    return value;
}

bool probe_faults(std::uint8_t bit) { return (header_byte(0) & bit) != 0; }

}  // namespace

void load(const std::uint8_t* data, std::size_t size) {
    input = Input{data, size, 0};
    processor_log.count = 0;
    processor_log.xcr0_reads = 0;
    processor_log.xcr0_read_without_osxsave = false;
    processor_log.pins = 0;
    processor_log.affinity = every_processor();
    osxsave_reported = false;
}

std::uint32_t take_word() {
    // Four bytes at once where the stream does not go round within them:
    // every execution takes four words, and byte by byte was most of a
    // visit's own time.
    const std::size_t length = input.size > HeaderBytes ? input.size - HeaderBytes : 0;
    if (input.position + 4 < length) {
        const std::uint8_t* p = input.data + HeaderBytes + input.position;
        input.position += 4;
        return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
               static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    }
    std::uint32_t word = 0;
    for (int b = 0; b < 4; ++b) word |= static_cast<std::uint32_t>(stream_byte()) << (8 * b);
    return word;
}

const ProcessorLog& log() { return processor_log; }

std::uint64_t every_processor() {
    const int n = machine_shape.processors;
    // Shifting a 64-bit value by 64 is undefined, so a full machine is handled apart. Three
    // processors give binary 111.
    return n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
}

void shape_machine(const MachineShape& shape) {
    machine_shape = shape;
    // The clamp to 1..64 comes before every_processor() and is what keeps the shifts here and in
    // pin_thread in range.
    if (machine_shape.processors < 1) machine_shape.processors = 1;
    if (machine_shape.processors > MaxMachineProcessors) machine_shape.processors = MaxMachineProcessors;
    processor_log.pins = 0;
    processor_log.affinity = every_processor();
}

}  // namespace fuzz

namespace quorix::platform {

void cpuid(RegSet& out, std::uint32_t leaf, std::uint32_t subleaf) {
    for (std::uint32_t& reg : out) reg = fuzz::take_word();
    // A later leaf 1 answer can withdraw OSXSAVE again, since the stream may answer the same leaf
    // differently each time.
    if (leaf == 1 && subleaf == 0) fuzz::osxsave_reported = extract_field(&out, code::OSXSAVE) != 0;
    fuzz::ProcessorLog& log = fuzz::processor_log;
    if (log.count < fuzz::LogCapacity) log.executions[log.count] = {leaf, subleaf, out};
    ++log.count;
}

std::uint64_t read_xcr0() {
    ++fuzz::processor_log.xcr0_reads;
    if (!fuzz::osxsave_reported) fuzz::processor_log.xcr0_read_without_osxsave = true;
    // XGETBV is legal wherever CPUID reports OSXSAVE, a copy of CR4.OSXSAVE:
    // an unguarded read answers; the log tells a read without OSXSAVE.
    return fuzz::header_xcr0();
}

bool guarded_call(void (*body)(void*), void* arg) {
    body(arg);
    return true;
}

bool guarded_emms() {
#if defined(__i386__)
    return !fuzz::probe_faults(fuzz::EmmsFaults);
#else
    return false;
#endif
}

bool guarded_xorps(std::uint32_t* first_word) {
    // Two ways to fail: a fault returns false, a lost store returns true with a non-zero word.
    // Callers must look at both.
    const bool faults = fuzz::probe_faults(fuzz::XorpsFaults);
    *first_word = faults || fuzz::probe_faults(fuzz::XorpsStoreLost) ? 0xFFFFFFFFu : 0;
    return !faults;
}

bool tile_data_grantable() { return !fuzz::probe_faults(fuzz::TileRefused); }
bool request_tile_data() { return !fuzz::probe_faults(fuzz::TileRefused); }
bool user_shadow_stacks() { return !fuzz::probe_faults(fuzz::ShadowStacksRefused); }
bool user_indirect_branch_tracking() {
    return !fuzz::probe_faults(fuzz::IndirectBranchTrackingRefused);
}


bool allowed_processors(ProcessorMask& out) {
    out = {};
    if (!fuzz::machine_shape.tells) return false;
    out.words[0] = fuzz::every_processor();
    return true;
}

bool thread_affinity(ProcessorMask& out) {
    out = {};
    if (!fuzz::machine_shape.tells) return false;
    out.words[0] = fuzz::processor_log.affinity;
    return true;
}

bool set_thread_affinity(const ProcessorMask& mask) {
    // Processors outside the machine are dropped. With three processors, binary 1100 becomes 100,
    // while 1000 leaves nothing and fails with the affinity unchanged.
    const std::uint64_t within = mask.words[0] & fuzz::every_processor();
    if (within == 0) return false;
    fuzz::processor_log.affinity = within;
    return true;
}

bool pin_thread(std::uint32_t processor) {
    const fuzz::MachineShape& shape = fuzz::machine_shape;
    if (processor >= static_cast<std::uint32_t>(shape.processors)) return false;
    if ((shape.refused >> processor & 1u) != 0) return false;
    fuzz::ProcessorLog& log = fuzz::processor_log;
    // Pins past the array's end still take effect on the affinity but are not recorded.
    if (log.pins < fuzz::MaxMachineProcessors) {
        log.pinned[log.pins] = processor;
        log.executions_before_pin[log.pins] = log.count;
        ++log.pins;
    }
    log.affinity = std::uint64_t{1} << processor;
    return true;
}

bool cpu_time_limit(CpuTimeLimit& out) {
    out = {fuzz::machine_shape.quota_us, fuzz::machine_shape.period_us};
    return fuzz::machine_shape.has_cpu_limit;
}

// A system that tells the processors places processor n at core n of
// package 0, so that the operating system's answer is reached too.
bool processor_place(std::uint32_t processor, ProcessorPlace& out) {
    out = {0, processor, 0};
    return fuzz::machine_shape.tells;
}

// Two nodes where it tells the places: the even processors' and the odd.
bool processor_node(std::uint32_t processor, std::uint32_t& node) {
    node = processor % 2;
    return fuzz::machine_shape.tells;
}

std::uint32_t system_processors() {
    return static_cast<std::uint32_t>(fuzz::machine_shape.processors);
}

// The fuzzed system tells no verdicts on speculative execution.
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
