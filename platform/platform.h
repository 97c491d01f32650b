// The platform seam: everything that touches the processor or the operating
// system beyond plain computation. The shipped programs link the real
// implementation (platform_gnu.cpp for the instructions and the probes, and
// platform_posix.cpp or platform_windows.cpp for the fault guard); the tests
// and the fuzz targets link their own in its place, so the programs carry no
// indirection. A recorded processor needs no seam: QUORIX::RefreshFrom fills
// a snapshot from its records.
#ifndef QUORIX_PLATFORM_PLATFORM_H
#define QUORIX_PLATFORM_PLATFORM_H

#include <cstdint>

#include "reg_set.h"

namespace quorix::platform {

// One CPUID execution; ECX is loaded with subleaf every time.
void cpuid(RegSet& out, std::uint32_t leaf, std::uint32_t subleaf);

// XGETBV with ECX 0. Defined whenever CPUID leaf 1 reports OSXSAVE (a copy
// of CR4.OSXSAVE, which enables the instruction): callers check it first and
// read nothing when it is clear, so no guard is needed.
std::uint64_t read_xcr0();

// Runs body(arg) under the fault guard: returns false when the processor
// raised a fault inside it, after which execution goes on here. The guard is
// installed for the call alone and the previous handlers are restored.
bool guarded_call(void (*body)(void*), void* arg);

// The fault-guarded probes: each returns false when the processor faulted.
// EMMS once (32-bit builds only; a 64-bit build answers false at once).
bool guarded_emms();
// XORPS of one register with itself, stored to 16-byte aligned memory;
// first_word receives the stored register's first 32-bit word.
bool guarded_xorps(std::uint32_t* first_word);

// The tile data (XCR0 bit 18) is a state that Linux hands to a process only
// on request. Whether the kernel can grant it (ARCH_GET_XCOMP_SUPP; true on
// systems that enable it for every process), and the request itself
// (ARCH_REQ_XCOMP_PERM), true when granted.
bool tile_data_grantable();
bool request_tile_data();

// Control-flow enforcement in user space is the kernel's to enable for a
// process. Whether the kernel runs processes with shadow stacks (Linux:
// where arch_prctl(ARCH_SHSTK_STATUS) answers, as it does for 64-bit
// processes alone; Windows: the process's user shadow stack policy), and
// with indirect branch tracking (which no system enables in user space).
bool user_shadow_stacks();
bool user_indirect_branch_tracking();

// ---- The logical processors, for the visit of every one of them.

// A set of logical processors as the system numbers them: Linux's CPU
// numbers; on Windows 64 x the processor group + the number within it.
// 8192 bits, as many as Linux supports.
constexpr std::uint32_t MaxProcessorNumbers = 8192;
struct ProcessorMask {
    std::uint64_t words[MaxProcessorNumbers / 64];
};

// The processors this process may run on (Linux: the affinity mask of its
// main thread; Windows: its affinity in every processor group it may use).
// False, with the mask empty, when the system does not tell.
bool allowed_processors(ProcessorMask& out);
// The calling thread's own affinity, and the setting of it. False when the
// system refuses.
bool thread_affinity(ProcessorMask& out);
bool set_thread_affinity(const ProcessorMask& mask);
// Pins the calling thread to one processor and returns once it runs there;
// false when the processor cannot be used (offline, outside the process's
// cpuset, no such processor). Either way the caller puts its thread's
// affinity back when it is done.
bool pin_thread(std::uint32_t processor);

// Where the operating system places a processor (Linux's sysfs topology:
// physical_package_id, core_id, and the processor's rank among the core's
// thread_siblings_list). False where the system does not tell; no CPUID.
struct ProcessorPlace {
    std::uint32_t package;
    std::uint32_t core;
    std::uint32_t thread;
};
bool processor_place(std::uint32_t processor, ProcessorPlace& out);

// The NUMA node the operating system puts a processor in (Linux: sysfs's
// cpuN/nodeM link, sought among the online nodes; Windows:
// GetNumaProcessorNodeEx). False where the system does not tell; no CPUID.
bool processor_node(std::uint32_t processor, std::uint32_t& node);

// The logical processors the system has, also those the process may not
// run on (Linux: /sys/devices/system/cpu/present); 0 where it does not tell.
std::uint32_t system_processors();

// The processor time the operating system lets the process use, beside the
// processors it may run on: a cgroup's CPU bandwidth limit on Linux
// (cpu.max of cgroup v2, cpu.cfs_quota_us of v1; the tightest of the
// process's group and its ancestors), as quota microseconds per period.
// False when there is no limit or the system does not tell.
struct CpuTimeLimit {
    std::uint64_t quota_us;
    std::uint64_t period_us;
};
bool cpu_time_limit(CpuTimeLimit& out);

// ---- The kernel's verdicts on the processor's vulnerabilities to
// speculative execution: on Linux a file each in this directory, named for
// the vulnerability, holding one line ("Mitigation: Safe RET").
constexpr const char* VulnerabilitiesDirectory = "/sys/devices/system/cpu/vulnerabilities";
constexpr int MaxVulnerabilities = 64;
constexpr int VulnerabilityNameBytes = 64;
struct VulnerabilityNames {
    int count;
    // The names beyond MaxVulnerabilities, or too long for a slot, left out.
    int left_out;
    char names[MaxVulnerabilities][VulnerabilityNameBytes];
};
// The names of the directory's files, in the order the system lists them.
// False, with none, where the system does not tell (no such directory, not
// Linux).
bool vulnerability_names(VulnerabilityNames& out);
// The bytes of one file, NUL-ended, into text: how many (at most
// capacity - 1; a sysfs file holds at most a page), or -1 where it cannot
// be read or the name is not a file's of the directory.
int vulnerability_text(const char* name, char* text, int capacity);

// The clock figures the operating system gives a processor, in kHz, each 0
// where it gives none (Linux: cpufreq's cpuinfo_min_freq, cpuinfo_max_freq
// and base_frequency; Windows: the registry's ~MHz, as the base); source
// names where they come from. False where it gives none at all.
struct ProcessorClocks {
    std::uint32_t minimum_khz;
    std::uint32_t maximum_khz;
    std::uint32_t base_khz;
    const char* source;
};
bool processor_clocks(std::uint32_t processor, ProcessorClocks& out);

}  // namespace quorix::platform

#endif
