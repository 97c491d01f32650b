#include "caches.h"

#include "legacy_caches.h"
#include "signature.h"
#include "topology.h"
#include "walk_plan.h"

namespace quorix::machine_detail {

namespace {

// Leaf 4 and 0x8000001D share their layout: EAX type 4..0, level 7..5,
// fully associative 9, IDs sharing 25..14 (+1); EBX ways 31..22, partitions
// 21..12, line size 11..0 (each +1); ECX sets (+1); EDX inclusive bit 1.
constexpr FieldCode TypeField = field_code(0x4, 0, EAX, 4, 0);
constexpr FieldCode LevelField = field_code(0x4, 0, EAX, 7, 5);
constexpr FieldCode FullyAssociative = field_bit(0x4, 0, EAX, 9);
constexpr FieldCode SharingField = field_code(0x4, 0, EAX, 25, 14);
constexpr FieldCode WaysField = field_code(0x4, 0, EBX, 31, 22);
constexpr FieldCode PartitionsField = field_code(0x4, 0, EBX, 21, 12);
constexpr FieldCode LineField = field_code(0x4, 0, EBX, 11, 0);
constexpr FieldCode Inclusive = field_bit(0x4, 0, EDX, 1);

CacheDescription deterministic(const RegSet& regs) {
    CacheDescription c;
    c.level = static_cast<std::uint8_t>(extract_field(&regs, LevelField));
    c.type = static_cast<CacheType>(extract_field(&regs, TypeField));
    c.source = CacheSource::Deterministic;
    c.fully_associative = extract_field(&regs, FullyAssociative) != 0;
    c.inclusive = static_cast<std::int8_t>(extract_field(&regs, Inclusive));
    c.sharing_ids = extract_field(&regs, SharingField) + 1;
    c.ways = extract_field(&regs, WaysField) + 1;
    c.partitions = extract_field(&regs, PartitionsField) + 1;
    c.line_size = extract_field(&regs, LineField) + 1;
    c.sets = regs[ECX] + 1;  // wraps to 0 on a hostile all-ones answer
    c.size = std::uint64_t{c.ways} * c.partitions * c.line_size * c.sets;
    return c;
}

int deterministic_caches(const IndexedProcessor& p, std::uint32_t leaf, CacheDescription* out,
                         int capacity) {
    int count = 0;
    for (std::uint32_t s = 0; s <= MachineMaxSubleaf && count < capacity; ++s) {
        const RegSet regs = p.regs(leaf, s);
        if (walk::cache_list_ends(regs)) break;
        const std::uint32_t type = extract_field(&regs, TypeField);
        if (type > 3) continue;  // a type the leaf does not define
        out[count++] = deterministic(regs);
    }
    return count;
}

// The cores of one compute unit of AMD's family 15h (0x8000001E EBX 15..8,
// +1), which share its instruction cache and L2; 1 elsewhere.
std::uint32_t compute_unit_cores(const IndexedProcessor& p) {
    if (display_family(p.regs(0x1, 0)[EAX]) != 0x15) return 1;
    return (p.regs(0x8000001E, 0)[EBX] >> 8 & 0xFFu) + 1;
}

// The legacy leaves say nothing of sharing: the first level (and the
// second, on AMD) serves one core, or one compute unit where its cores share
// it; the rest the package.
CacheDescription from_legacy(const LegacyCache& legacy, const Placement& place, bool amd,
                             std::uint32_t unit_cores) {
    CacheDescription c;
    c.level = legacy.level;
    c.type = legacy.type;
    c.source = amd ? CacheSource::AmdLegacy : CacheSource::Descriptors;
    c.fully_associative = legacy.ways == 0;
    c.ways = legacy.ways;
    c.line_size = legacy.line_size;
    c.size = legacy.size;
    const std::uint64_t per_way = std::uint64_t{legacy.ways} * legacy.line_size;
    c.sets = per_way != 0 ? static_cast<std::uint32_t>(legacy.size / per_way) : 1;
    const bool per_core = legacy.level == 1 || (amd && legacy.level == 2);
    // A package of the whole ID (a shift of 32) is every ID's.
    const std::uint32_t bits = per_core ? place.thread_bits : place.package_shift;
    c.sharing_ids = bits >= 32 ? 0xFFFFFFFFu : std::uint32_t{1} << bits;
    const bool per_unit = legacy.level == 2 || legacy.type == CacheType::Instruction;
    if (amd && per_core && per_unit) c.sharing_ids *= unit_cores;
    return c;
}

// The deterministic leaves: leaf 4, else, on AMD's and Hygon's, 0x8000001D.
int deterministic_leaf_caches(const IndexedProcessor& p, VendorKind vendor, CacheDescription* out,
                              int capacity) {
    const int count = deterministic_caches(p, 0x4, out, capacity);
    if (count != 0 || !amd_lineage(vendor)) return count;
    return deterministic_caches(p, 0x8000001D, out, capacity);
}

// The caches of the older leaves, and whether AMD's leaves described them
// (which implies their sharing).
struct LegacyCaches {
    LegacyCache caches[ProcessorCacheCapacity];
    int count;
    bool from_amd_leaves;
};

// AMD's 0x80000005 / 0x80000006 on AMD's lineage and on VIA's and Zhaoxin's,
// whose leaf 2 describes another processor's caches (a Nano reports a Core
// 2's) while their AMD-style leaves are their own; else, and where those
// describe none on VIA's, the leaf 2 descriptors.
LegacyCaches legacy_leaf_caches(const IndexedProcessor& p, VendorKind vendor) {
    LegacyCaches found{};
    const bool amd = amd_lineage(vendor);
    if (amd || centaur_lineage(vendor))
        found.count = amd_legacy_caches(p.regs(0x80000005, 0), p.regs(0x80000006, 0), found.caches,
                                        ProcessorCacheCapacity);
    found.from_amd_leaves = found.count > 0;
    if (found.count == 0 && !amd) {
        const Signature s = signature_of(vendor, p.regs(0x1, 0)[EAX]);
        found.count = leaf2_caches(p.regs(0x2, 0), s.family, s.model, found.caches, ProcessorCacheCapacity);
    }
    if (found.count > ProcessorCacheCapacity) found.count = ProcessorCacheCapacity;
    return found;
}

}  // namespace

int processor_caches(const IndexedProcessor& processor, CacheDescription* out, int capacity) {
    const VendorKind vendor = vendor_of(processor);
    const int count = deterministic_leaf_caches(processor, vendor, out, capacity);
    if (count != 0) return count;
    const LegacyCaches legacy = legacy_leaf_caches(processor, vendor);
    const std::uint32_t unit_cores = compute_unit_cores(processor);
    int written = 0;
    for (; written < legacy.count && written < capacity; ++written)
        out[written] = from_legacy(legacy.caches[written], processor.processor().place, legacy.from_amd_leaves, unit_cores);
    return written;
}

std::uint32_t cache_instance_id(const Placement& place, const CacheDescription& cache) {
    return shifted(place.instance_id, id_bits(cache.sharing_ids));
}

}  // namespace quorix::machine_detail
