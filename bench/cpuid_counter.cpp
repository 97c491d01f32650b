#include "cpuid_counter.h"

#include "platform.h"

// The linker's --wrap turns the library's calls of the seam's cpuid into
// calls of the wrapper and names the original __real_<symbol>. The symbol is
// the 64-bit mangling of quorix::platform::cpuid(RegSet&, uint32_t, uint32_t);
// a change of that signature makes the link fail instead of counting nothing.
#define QUORIX_CPUID_SYMBOL "_ZN6quorix8platform5cpuidERSt5arrayIjLm4EEjj"

void real_cpuid(quorix::RegSet& out, std::uint32_t leaf, std::uint32_t subleaf) __asm__(
    "__real_" QUORIX_CPUID_SYMBOL);
void counted_cpuid(quorix::RegSet& out, std::uint32_t leaf, std::uint32_t subleaf) __asm__(
    "__wrap_" QUORIX_CPUID_SYMBOL);

namespace bench {

namespace {
std::uint64_t executions = 0;
bool recording = false;
int recorded = 0;
CpuidVisit visits[RecordCapacity];

void note(std::uint32_t leaf, std::uint32_t subleaf) {
    ++executions;
    if (recording && recorded < RecordCapacity) visits[recorded++] = CpuidVisit{leaf, subleaf};
}
}  // namespace

std::uint64_t cpuid_executions() { return executions; }

void start_recording() {
    recording = true;
    recorded = 0;
}

const CpuidVisit* recorded_visits(int* count) {
    *count = recorded;
    return visits;
}

}  // namespace bench

void counted_cpuid(quorix::RegSet& out, std::uint32_t leaf, std::uint32_t subleaf) {
    bench::note(leaf, subleaf);
    real_cpuid(out, leaf, subleaf);
}
