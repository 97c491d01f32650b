/*
 * Answers each C call from CPUID executed during that call. Most functions build a local
 * LiveLeaves, hand it to the shared rules or to the identity and -march lookups, and flatten the
 * result into integers or a caller's buffer, so leaves are reused within one call and dropped at
 * its end. A single field and the MMX and SSE levels need one leaf and skip LiveLeaves. A null hw
 * or largest is passed over and the return value still answers.
 */
#include <cstddef>
#include <cstdint>

#include "field_code.h"
#include "hypervisor.h"
#include "identity_text.h"
#include "isa_rules.h"
#include "isa_sets.h"
#include "live_leaves.h"
#include "march.h"
#include "march_of_uarch.h"
#include "microarchitecture.h"
#include "platform.h"
#include "quorix_direct.h"

using namespace quorix;

namespace {

// The longest name that query_march may write: a -march row's or a level's.
constexpr std::size_t longest_march_name() {
    std::size_t longest = 0;
    for (const MarchRow& row : MarchRows) {
        std::size_t n = 0;
        while (row.name[n] != '\0') ++n;
        if (n > longest) longest = n;
    }
    return longest;
}
// Equality rather than an upper bound: a table whose longest name grows or shrinks stops the build
// until the macro follows, since callers size their buffers as the macro plus 1.
static_assert(longest_march_name() == QUORIX_MARCH_NAME_MAX,
              "QUORIX_MARCH_NAME_MAX is the length of the longest -march name");

// isa_set_refusal casts a StateRefusal straight to its return value, so without this check a
// renumbered enumerator would hand C callers the wrong reason.
static_assert(QUORIX_GRANTED == static_cast<int>(StateRefusal::Granted) &&
                  QUORIX_NOT_ENABLED == static_cast<int>(StateRefusal::NotEnabled) &&
                  QUORIX_NOT_SUPPORTED == static_cast<int>(StateRefusal::NotSupported) &&
                  QUORIX_XCR0_LACKS == static_cast<int>(StateRefusal::Xcr0Lacks) &&
                  QUORIX_NO_TILE_PERMISSION == static_cast<int>(StateRefusal::NoTilePermission) &&
                  QUORIX_NO_SHADOW_STACKS == static_cast<int>(StateRefusal::NoShadowStacks) &&
                  QUORIX_NO_INDIRECT_BRANCH_TRACKING ==
                      static_cast<int>(StateRefusal::NoIndirectBranchTracking),
              "the C reasons are the values of StateRefusal");

RegSet read_leaf1() {
    RegSet regs{};
    query_leaf0(&regs, 1);
    return regs;
}

// query_march's answer for a GCC release.
int32_t march_of_release(const Compiler& gcc, char* name, int32_t size) {
    LiveLeaves cpu;
    const Microarchitecture m = quorix::microarchitecture(cpu);
    // An unknown model leaves own null, and best_march then has no product line's name to start
    // from.
    const char* own = m.known ? march_of_product_line(m.product_line) : nullptr;
    const char* best = best_march(cpu, own, gcc);
    if (best == nullptr) return 0;
    std::int32_t length = 0;
    while (best[length] != '\0') ++length;
    if (name != nullptr && size > 0) {
        std::int32_t i = 0;
        // i + 1 < size keeps the last byte for the NUL. For "znver4" (length 6), size 4 writes
        // "znv" and returns 7, size 7 writes it whole and returns 1, and size 1 writes only the
        // NUL.
        for (; i < length && i + 1 < size; ++i) name[i] = best[i];
        name[i] = '\0';
    }
    // 1 where it fits; else the size it needs, more than 1 (no name is empty).
    return name != nullptr && length < size ? 1 : length + 1;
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
    LiveLeaves cpu;
    vendor_text(cpu, buf);
    return VendorLength;
}

int32_t query_brand(char* buf) {
    if (buf == nullptr) return 0;
    LiveLeaves cpu;
    return brand_text(cpu, buf);
}

// No operating system state is consulted, so the hardware level and the returned one are the same
// number.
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

// The two numbers part when the operating system has not enabled the AVX state: a processor with
// AVX2 then gives 2 through hw and returns 0.
int32_t avx_level(int32_t* hw) {
    LiveLeaves cpu;
    const Level level = isa_rules::avx_level(cpu);
    if (hw != nullptr) *hw = level.hardware;
    return level.usable;
}

int32_t isa_set_usable(const char* name, int32_t* hw) {
    if (name == nullptr) return -1;
    LiveLeaves cpu;
    Support support{};
    if (!isa_rules::check_name(cpu, name, support)) return -1;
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

int32_t query_hypervisor(char* name, int32_t size, uint32_t* largest) {
    LiveLeaves cpu;
    const Hypervisor h = hypervisor_of(cpu);
    if (!h.present) return 0;
    if (name != nullptr && size > 0) hypervisor_text(h, name, static_cast<std::size_t>(size));
    if (largest != nullptr) *largest = h.range_valid ? h.largest_leaf : 0;
    return 1;
}

int32_t query_microarchitecture(char* text, int32_t size) {
    LiveLeaves cpu;
    const Microarchitecture m = quorix::microarchitecture(cpu);
    // The text is written for an unknown model too, so a return of 0 still comes with a
    // description.
    if (text != nullptr && size > 0) microarchitecture_text(m, text, static_cast<std::size_t>(size));
    return m.known ? 1 : 0;
}

int32_t query_march(int32_t gcc_major, char* name, int32_t size) {
    if (gcc_major < MarchOldestGcc || gcc_major > MarchNewestGcc) return -1;
    return march_of_release(gcc_release(gcc_major), name, size);
}

int32_t query_march_release(int32_t gcc_major, int32_t gcc_minor, char* name, int32_t size) {
    if (gcc_major < MarchOldestGcc || gcc_major > MarchNewestGcc || gcc_minor < 0 || gcc_minor > 99) return -1;
    return march_of_release(gcc_release(gcc_major, gcc_minor), name, size);
}

int32_t isa_set_refusal(const char* name) {
    if (name == nullptr) return -1;
    // The name is resolved to the state it needs before any leaf is read, so an unknown name
    // returns -1 without executing CPUID. Only that state reaches refusal: QUORIX_GRANTED does not
    // say that the hardware has the set.
    OsState state = OsState::None;
    if (const IsaSet* set = find_isa_set(name)) {
        state = set->state;
    } else if (const int level = x8664_level_of_name(name); level > 0) {
        state = x8664_level_state(level);
    } else if (find_avx10_name(name) != nullptr) {
        state = Avx10State;
    } else {
        return -1;
    }
    LiveLeaves cpu;
    return static_cast<int32_t>(isa_rules::refusal(cpu, state));
}

int32_t request_amx_permission(void) {
    LiveLeaves cpu;
    // Without this test a processor that has no tiles would still send the kernel a request.
    if (!isa_rules::tile_permission_decides(cpu)) return 0;
    return platform::request_tile_data() ? 1 : 0;
}

}  // extern "C"
