/*
 * Answers the platform calls from one process-wide Machine, so a test decides what the processor
 * and the system say. Processor queries go to the Cpu at the machine's running index, and a
 * successful pin or affinity change moves that index, which changes who answers next. The
 * installers replace the machine's contents in place. The mutex is taken in the platform functions
 * and not in the helpers they call: it is not recursive, so a helper that locked it too would
 * deadlock.
 */
#include "fake_cpu.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform.h"

namespace fake {

namespace {

// Threads that refresh at once (the shared instance's first callers) execute
// on the one fake processor: each execution and its counting is one step.
std::mutex executing;

using quorix::platform::MaxProcessorNumbers;
using quorix::platform::ProcessorMask;

Machine one_processor(Cpu only) {
    Machine m;
    m.processors.push_back(Logical{0, std::move(only), true});
    return m;
}

// The range check comes first, so that no number indexes past the words. Number 70 is bit 6 of
// word 1.
bool in_mask(const ProcessorMask& mask, std::uint32_t n) {
    return n < MaxProcessorNumbers && (mask.words[n / 64] >> (n % 64) & 1u) != 0;
}

void to_mask(const std::vector<std::uint32_t>& numbers, ProcessorMask& out) {
    out = {};
    for (std::uint32_t n : numbers)
        if (n < MaxProcessorNumbers) out.words[n / 64] |= std::uint64_t{1} << (n % 64);
}

// The processor of the affinity that the thread moves to: where it runs if
// allowed there, else the first online one of the affinity.
int running_within(Machine& m) {
    // Works in two kinds of number: the affinity holds system numbers, while the result is an
    // index into processors.
    const std::vector<std::uint32_t>& a = m.affinity;
    const auto allowed = [&a](std::uint32_t n) { return std::find(a.begin(), a.end(), n) != a.end(); };
    // An index of -1 becomes the largest size_t and fails the bounds check below, which is how
    // install_machine forces a fresh search.
    const auto at = static_cast<std::size_t>(m.running);
    if (at < m.processors.size() && allowed(m.processors[at].number)) return m.running;
    for (std::size_t i = 0; i < m.processors.size(); ++i)
        if (m.processors[i].online && allowed(m.processors[i].number)) return static_cast<int>(i);
    // With no online processor in the affinity the index comes back unchanged, -1 included; the
    // caller deals with that.
    return m.running;
}

}  // namespace

// The pointer leads into the vector, so it lasts only until processors is changed or the machine
// replaced. Of two equal numbers the first is found.
Logical* Machine::find(std::uint32_t number) {
    for (Logical& p : processors)
        if (p.number == number) return &p;
    return nullptr;
}

std::vector<std::uint32_t> Machine::numbers() const {
    std::vector<std::uint32_t> out;
    for (const Logical& p : processors) out.push_back(p.number);
    std::sort(out.begin(), out.end());
    return out;
}

// The reference stays good across installs, since they assign to this same object; references to a
// Cpu inside it do not.
Machine& machine() {
    static Machine current = one_processor(Cpu());
    return current;
}

Cpu& cpu() {
    Machine& m = machine();
    return m.at(m.running);
}

Cpu& install(Cpu next) {
    install_machine(one_processor(std::move(next)));
    return cpu();
}

Machine& install_machine(Machine next) {
    Machine& m = machine();
    m = std::move(next);
    // cpu() indexes processors without a check, so there must be at least one.
    if (m.processors.empty()) m.processors.push_back(Logical{});
    // Comes after the processors are filled in, because numbers() reads them.
    if (m.affinity.empty()) m.affinity = m.numbers();
    std::sort(m.affinity.begin(), m.affinity.end());
    // Drops whatever index the caller's machine carried, so the choice depends on the affinity
    // alone.
    m.running = -1;
    m.running = running_within(m);
    if (m.running < 0) m.running = 0;
    return m;
}

Machine& install_machine(std::vector<Cpu> cpus, std::vector<std::uint32_t> numbers) {
    Machine m;
    for (std::size_t i = 0; i < cpus.size(); ++i) {
        // A short list numbers only the first processors: three Cpus with {5} become 5, 1, 2.
        const auto number = i < numbers.size() ? numbers[i] : static_cast<std::uint32_t>(i);
        m.processors.push_back(Logical{number, std::move(cpus[i]), true});
    }
    return install_machine(std::move(m));
}

// Packs four characters with the first in the lowest byte, as CPUID does: "Genu" gives 0x756E6547.
// The cast to unsigned char keeps a byte above 0x7F from sign-extending over the others.
static std::uint32_t word_of(const char* text) {
    std::uint32_t w = 0;
    for (int i = 3; i >= 0; --i) w = (w << 8) | static_cast<unsigned char>(text[i]);
    return w;
}

// CPUID spells the vendor in EBX, EDX, ECX, so the last four characters stand before the middle
// four: "GenuineIntel" is stored as "Genu", "ntel", "ineI".
quorix::RegSet vendor_leaf(std::uint32_t largest, const char* vendor12) {
    return {largest, word_of(vendor12), word_of(vendor12 + 8), word_of(vendor12 + 4)};
}

// Shorter text is padded with zeros and longer text cut at 48 bytes. Leaf 0x80000000 is left
// alone, so a test that needs it to cover these leaves sets it itself.
void set_brand(Cpu& c, const char* brand) {
    char text[48] = {};
    // A brand of 48 characters has no NUL of its own.
    // NOLINTNEXTLINE(bugprone-not-null-terminated-result)
    std::memcpy(text, brand, std::strlen(brand) < 48 ? std::strlen(brand) : 48);
    for (std::uint32_t i = 0; i < 3; ++i) {
        const char* part = text + 16 * i;
        c.set(0x80000002 + i,
              {word_of(part), word_of(part + 4), word_of(part + 8), word_of(part + 12)});
    }
}

}  // namespace fake

namespace quorix::platform {

void cpuid(RegSet& out, std::uint32_t leaf, std::uint32_t subleaf) {
    const std::lock_guard<std::mutex> step(fake::executing);
    fake::Cpu& c = fake::cpu();
    // Counted before the lookup, so a leaf with no entry shows in the counts as well.
    c.executions[{leaf, subleaf}]++;
    c.order.push_back({leaf, subleaf});
    // An exact leaf and sub-leaf wins over an any_subleaf entry, which lets a test override a
    // single sub-leaf.
    auto it = c.leaves.find({leaf, subleaf});
    if (it != c.leaves.end()) {
        out = it->second;
        return;
    }
    auto any = c.any_subleaf.find(leaf);
    out = any != c.any_subleaf.end() ? any->second : RegSet{};
}

std::uint64_t read_xcr0() {
    const std::lock_guard<std::mutex> step(fake::executing);
    fake::cpu().xcr0_reads++;
    return fake::cpu().xcr0;
}

// Runs the body directly and catches no fault. The mutex is not held here, since a body that calls
// cpuid would lock it a second time.
bool guarded_call(void (*body)(void*), void* arg) {
    body(arg);
    return true;
}

bool guarded_emms() {
    const std::lock_guard<std::mutex> step(fake::executing);
    fake::cpu().emms_probes++;
    return !fake::cpu().emms_faults;
}

bool guarded_xorps(std::uint32_t* first_word) {
    const std::lock_guard<std::mutex> step(fake::executing);
    fake::Cpu& c = fake::cpu();
    c.xorps_probes++;
    *first_word = c.xorps_faults ? 0xFFFFFFFFu : c.xorps_word;
    return !c.xorps_faults;
}

bool tile_data_grantable() {
    fake::cpu().tile_questions++;
    return fake::cpu().tile_grantable;
}

bool request_tile_data() {
    fake::cpu().tile_requests++;
    return fake::cpu().tile_grantable;
}

bool user_shadow_stacks() {
    fake::cpu().control_flow_questions++;
    return fake::cpu().user_shadow_stacks;
}

// Shares its counter with user_shadow_stacks, so asking both counts two.
bool user_indirect_branch_tracking() {
    fake::cpu().control_flow_questions++;
    return fake::cpu().user_indirect_branch_tracking;
}

bool allowed_processors(ProcessorMask& out) {
    const std::lock_guard<std::mutex> step(fake::executing);
    const fake::Machine& m = fake::machine();
    out = {};
    if (!m.tells_allowed) return false;
    // Offline processors are included: being allowed and being online are separate answers.
    fake::to_mask(m.numbers(), out);
    return true;
}

bool thread_affinity(ProcessorMask& out) {
    const std::lock_guard<std::mutex> step(fake::executing);
    const fake::Machine& m = fake::machine();
    out = {};
    if (!m.tells_affinity) return false;
    fake::to_mask(m.affinity, out);
    return true;
}

// As Linux: an affinity of no online processor is refused, and a thread
// outside its new affinity moves into it.
bool set_thread_affinity(const ProcessorMask& mask) {
    const std::lock_guard<std::mutex> step(fake::executing);
    fake::Machine& m = fake::machine();
    // Refused calls count too.
    ++m.affinity_sets;
    if (m.refuses_restore) return false;
    std::vector<std::uint32_t> next;
    bool online = false;
    for (const fake::Logical& p : m.processors) {
        // Walks the machine's processors rather than the mask, so bits for numbers it does not
        // have are dropped.
        if (!fake::in_mask(mask, p.number)) continue;
        next.push_back(p.number);
        online |= p.online;
    }
    // Returns before anything is stored, so a refused mask leaves the affinity and the running
    // processor as they were.
    if (!online) return false;
    std::sort(next.begin(), next.end());
    m.affinity = next;
    m.running = fake::running_within(m);
    return true;
}

bool pin_thread(std::uint32_t processor) {
    const std::lock_guard<std::mutex> step(fake::executing);
    fake::Machine& m = fake::machine();
    // Recorded before the check, so pins also lists the refused ones.
    m.pins.push_back(processor);
    const fake::Logical* p = m.find(processor);
    if (p == nullptr || !p->online) return false;
    m.affinity = {processor};
    // The pointer's offset gives the index: with processors numbered 4 and 7, pinning to 7 sets
    // running to 1.
    m.running = static_cast<int>(p - m.processors.data());
    return true;
}

bool processor_place(std::uint32_t processor, ProcessorPlace& out) {
    const std::lock_guard<std::mutex> step(fake::executing);
    fake::Machine& m = fake::machine();
    ++m.place_questions;
    const fake::Logical* p = m.find(processor);
    out = p != nullptr && p->place_known ? p->place : ProcessorPlace{};
    return p != nullptr && p->place_known;
}

bool processor_node(std::uint32_t processor, std::uint32_t& node) {
    const std::lock_guard<std::mutex> step(fake::executing);
    const fake::Logical* p = fake::machine().find(processor);
    // Node 0 can be a real answer, so only the return value tells it from an unknown one.
    node = p != nullptr && p->node_known ? p->node : 0;
    return p != nullptr && p->node_known;
}

std::uint32_t system_processors() {
    const std::lock_guard<std::mutex> step(fake::executing);
    const fake::Machine& m = fake::machine();
    return m.system_processors != 0 ? m.system_processors
                                    : static_cast<std::uint32_t>(m.processors.size());
}

bool cpu_time_limit(CpuTimeLimit& out) {
    const std::lock_guard<std::mutex> step(fake::executing);
    const fake::Machine& m = fake::machine();
    out = m.has_cpu_limit ? m.cpu_limit : CpuTimeLimit{};
    return m.has_cpu_limit;
}

// The fake system tells no verdicts on speculative execution.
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
