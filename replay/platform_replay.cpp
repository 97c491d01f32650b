// The replayed processor: every leaf and sub-leaf answers the registers the
// dump records, and zeros where it records none. The probes pass, as on a
// processor whose operating system enables every state it supports, so XCR0
// reads as the supported mask of leaf 0xD, sub-leaf 0, EAX.
#include "platform.h"
#include "platform_replay.h"

namespace quorix::replay {

Dump& replayed_dump() {
    static Dump dump;
    return dump;
}

}  // namespace quorix::replay

namespace quorix::platform {

void cpuid(RegSet& out, std::uint32_t leaf, std::uint32_t subleaf) {
    const InfoRecord* entry = replay::find_entry(replay::replayed_dump(), leaf, subleaf);
    out = entry != nullptr ? entry->regs : RegSet{};
}

std::uint64_t read_xcr0() {
    RegSet leaf_d = {};
    cpuid(leaf_d, 0xD, 0);
    return leaf_d[EAX];
}

bool guarded_call(void (*body)(void*), void* arg) {
    body(arg);
    return true;
}

bool guarded_read_xcr0(std::uint64_t* xcr0) {
    *xcr0 = read_xcr0();
    return true;
}

// As the real seam: a 64-bit build has no MMX probe and answers false.
bool guarded_emms() { return sizeof(void*) == 4; }

bool guarded_xorps(std::uint32_t* first_word) {
    *first_word = 0;
    return true;
}

}  // namespace quorix::platform

namespace quorix::platform {

// A recorded processor's kernel grants the tiles that its XCR0 enables.
bool tile_data_grantable() { return true; }
bool request_tile_data() { return true; }

}  // namespace quorix::platform
