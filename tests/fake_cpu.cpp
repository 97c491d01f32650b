#include "fake_cpu.h"

#include <cstring>
#include <mutex>

#include "platform.h"

namespace fake {

namespace {

// Threads that refresh at once (the shared instance's first callers) execute
// on the one fake processor: each execution and its counting is one step.
std::mutex executing;

}  // namespace

Cpu& cpu() {
    static Cpu current;
    return current;
}

Cpu& install(Cpu next) {
    cpu() = std::move(next);
    return cpu();
}

static std::uint32_t word_of(const char* text) {
    std::uint32_t w = 0;
    for (int i = 3; i >= 0; --i) w = (w << 8) | static_cast<unsigned char>(text[i]);
    return w;
}

quorix::RegSet vendor_leaf(std::uint32_t largest, const char* vendor12) {
    return {largest, word_of(vendor12), word_of(vendor12 + 8), word_of(vendor12 + 4)};
}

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
    c.executions[{leaf, subleaf}]++;
    c.order.push_back({leaf, subleaf});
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

}  // namespace quorix::platform
