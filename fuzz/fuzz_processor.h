// A processor made of fuzz input, behind the platform seam: every CPUID
// execution, the XCR0 read and the probes answer what the input says.
//
// Input layout:
//   byte 0      probe outcomes: bit 0 EMMS faults, bit 1 XORPS faults,
//               bit 2 unused (XGETBV, read only where OSXSAVE allows it,
//               cannot fault), bit 3 the XORPS store reads back non-zero,
//               bit 4 the kernel refuses the tile data, bit 5 shadow
//               stacks, bit 6 indirect branch tracking
//   bytes 1..8  XCR0, lowest byte first
//   bytes 9..   the answer stream: each execution takes the next 16 bytes as
//               EAX, EBX, ECX, EDX (each lowest byte first) and goes round to
//               the start of the stream when it runs out, so that even a short
//               input answers every leaf; an empty stream answers zeros.
// Missing header bytes read as 0.
//
// The machine it makes is one processor numbered 0 unless shape_machine
// says otherwise: several processors, numbered 0.., some refusing the pin,
// all of them answering from the one stream in turn.
#ifndef QUORIX_FUZZ_FUZZ_PROCESSOR_H
#define QUORIX_FUZZ_FUZZ_PROCESSOR_H

#include <cstddef>
#include <cstdint>

#include "field_code.h"

namespace fuzz {

constexpr std::size_t HeaderBytes = 9;
constexpr std::uint8_t EmmsFaults = 1u << 0;
constexpr std::uint8_t XorpsFaults = 1u << 1;
constexpr std::uint8_t XorpsStoreLost = 1u << 3;
constexpr std::uint8_t TileRefused = 1u << 4;
constexpr std::uint8_t ShadowStacksRefused = 1u << 5;
constexpr std::uint8_t IndirectBranchTrackingRefused = 1u << 6;

// The executions kept for inspection; later ones are only counted.
constexpr int LogCapacity = 2048;

// The most processors a fuzzed machine has.
constexpr int MaxMachineProcessors = 64;

struct MachineShape {
    int processors = 1;
    std::uint64_t refused = 0;  // bit n: processor n refuses the pin
    bool tells = true;          // false: neither the processors nor the affinity are told
    bool has_cpu_limit = false;
    std::uint64_t quota_us = 0;
    std::uint64_t period_us = 0;
};

struct ProcessorLog {
    quorix::InfoRecord executions[LogCapacity];  // as the seam answered them
    int count;        // every execution, also those beyond LogCapacity
    int xcr0_reads;
    bool xcr0_read_without_osxsave;  // an XGETBV that no OSXSAVE allowed
    // The pins that held, each with the executions made before it.
    int pins;
    std::uint32_t pinned[MaxMachineProcessors];
    int executions_before_pin[MaxMachineProcessors];
    std::uint64_t affinity;  // the thread's, one bit per processor
};

// Makes the input the processor; it must outlive every execution that follows.
// Clears the log.
void load(const std::uint8_t* data, std::size_t size);

// The machine that the following executions show; the thread's affinity
// becomes every processor of it, and the pins are forgotten.
void shape_machine(const MachineShape& shape);
// Every processor of the current shape, as an affinity.
std::uint64_t every_processor();

// The next 32 bits of the answer stream, taken as an execution would take
// them: for fuzzing the arguments of the callers as well.
std::uint32_t take_word();

const ProcessorLog& log();

// The answer of execution number n of the log.
inline const quorix::InfoRecord& execution(int n) { return log().executions[n]; }

}  // namespace fuzz

#endif
