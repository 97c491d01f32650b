#include "field_code.h"
#include "isa_rules.h"
#include "isa_sets.h"
#include "live_leaves.h"
#include "platform.h"
#include "quorix_direct.h"

using namespace quorix;

namespace {

RegSet read_leaf1() {
    RegSet regs{};
    query_leaf0(&regs, 1);
    return regs;
}

}  // namespace

extern "C" {

uint32_t query_field(uint32_t code) {
    RegSet regs{};
    query_leaf(&regs, field_leaf(code), field_subleaf(code));
    return extract_field(&regs, code);
}

int32_t query_vendor(char* buf) {
    if (buf == nullptr) return 0;
    RegSet regs{};
    query_leaf0(&regs, 0);
    const std::uint32_t text[3] = {regs[EBX], regs[EDX], regs[ECX]};
    registers_to_text(buf, text, 3);
    buf[12] = '\0';
    return 12;
}

int32_t query_brand(char* buf) {
    if (buf == nullptr) return 0;
    RegSet regs{};
    query_leaf0(&regs, 0x80000000u);
    if (regs[EAX] < 0x80000004u) return 0;
    for (std::uint32_t i = 0; i < 3; ++i) {
        query_leaf0(&regs, 0x80000002u + i);
        registers_to_text(buf + 16 * i, regs.data(), 4);
    }
    buf[48] = '\0';
    return 48;
}

int32_t mmx_level(int32_t* hw) {
    const int32_t level = leaf1::mmx_level_of(read_leaf1());
    if (hw != nullptr) *hw = level;
    return level;
}

int32_t sse_level(int32_t* hw) {
    const int32_t level = leaf1::sse_level_of(read_leaf1());
    if (hw != nullptr) *hw = level;
    return level;
}

int32_t avx_level(int32_t* hw) {
    int32_t level = 0;
    if (query_field(code::AVX) != 0) level = query_field(code::AVX2) != 0 ? 2 : 1;
    if (hw != nullptr) *hw = level;
    if (query_field(code::OSXSAVE) == 0) return 0;
    if ((query_field(code::XFeatureSupportedMaskLo) & XStateSseAvx) != XStateSseAvx) return 0;
    // Leaf 0xD tells what the processor supports, not what the operating
    // system enabled; XCR0 tells the latter. The guard, which belongs to the
    // calling thread alone, covers a processor that reports OSXSAVE wrongly.
    std::uint64_t xcr0 = 0;
    if (!platform::guarded_read_xcr0(&xcr0)) return 0;
    return (xcr0 & XStateSseAvx) == XStateSseAvx ? level : 0;
}

int32_t isa_set_usable(const char* name, int32_t* hw) {
    if (name == nullptr || !known_check_name(name)) return -1;
    LiveLeaves cpu;
    Support support{};
    isa_rules::check_name(cpu, name, support);
    if (hw != nullptr) *hw = support.hardware ? 1 : 0;
    return support.usable ? 1 : 0;
}

int32_t x86_64_level(int32_t* hw) {
    LiveLeaves cpu;
    const Level level = isa_rules::x8664_level(cpu);
    if (hw != nullptr) *hw = level.hardware;
    return level.usable;
}

int32_t avx10_version(int32_t* hw) {
    LiveLeaves cpu;
    const Level version = isa_rules::avx10(cpu);
    if (hw != nullptr) *hw = version.hardware;
    return version.usable;
}

int32_t request_amx_permission(void) {
    LiveLeaves cpu;
    const IsaSet& tiles = *find_isa_set("amx-tile");
    if (!isa_rules::has(cpu, tiles.code)) return 0;
    if (!isa_rules::has(cpu, code::OSXSAVE)) return 0;
    const std::uint64_t needed = os_state_xcr0(OsState::Tile);
    if ((cpu.xcr0() & needed) != needed) return 0;
    return platform::request_tile_data() ? 1 : 0;
}

}  // extern "C"
