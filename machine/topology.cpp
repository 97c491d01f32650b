#include "topology.h"

#include "signature.h"
#include "walk_plan.h"

namespace quorix::machine_detail {

namespace {

// Intel's level types of leaves 0xB and 0x1F (ECX 15..8).
enum IntelLevel : std::uint32_t { Smt = 1, Core = 2, Module = 3, Tile = 4, Die = 5, DieGroup = 6 };
// AMD's of 0x80000026.
enum AmdLevel : std::uint32_t { AmdCore = 1, AmdComplex = 2, AmdDie = 3, AmdSocket = 4 };

constexpr FieldCode Htt = field_bit(0x1, 0, EDX, 28);

// The levels one topology leaf reports, lowest first, each with the shift
// that its walk gives.
struct Levels {
    std::uint32_t type[MachineMaxSubleaf + 1];
    std::uint32_t shift[MachineMaxSubleaf + 1];
    int count;
    std::uint32_t x2apic;
    std::uint8_t doubts;
};

// A level's shift is EAX 4..0; a value above 31 in EAX (a level that spans
// the whole x2APIC ID, 32) does not fit the field and is taken as 32, not as
// its low five bits.
constexpr std::uint32_t ShiftField = 0x1Fu;
constexpr std::uint32_t WholeId = 32;

// The levels lowest first: a walk whose shifts fall is put in the order of
// its shifts, so that the widest is the package's.
Levels levels_of(const IndexedProcessor& p, std::uint32_t leaf) {
    Levels levels{};
    for (std::uint32_t s = 0; s <= MachineMaxSubleaf; ++s) {
        const RegSet regs = p.regs(leaf, s);
        if (walk::topology_ends_by_level_type(regs)) break;
        const std::uint32_t type = regs[ECX] >> 8 & 0xFFu;
        if (s == 0) levels.x2apic = regs[EDX];
        std::uint32_t shift = regs[EAX] & ShiftField;
        if (regs[EAX] > ShiftField) {
            shift = WholeId;
            levels.doubts |= ShiftTooWide;
        }
        int at = levels.count++;
        if (at > 0 && levels.shift[at - 1] > shift) levels.doubts |= LevelsOutOfOrder;
        for (; at > 0 && levels.shift[at - 1] > shift; --at) {
            levels.type[at] = levels.type[at - 1];
            levels.shift[at] = levels.shift[at - 1];
        }
        levels.type[at] = type;
        levels.shift[at] = shift;
    }
    return levels;
}

// Intel's shifts name the bits below the next level's ID: a level's ID is
// the APIC ID above the shift of the level below it, within the package.
void place_intel(Placement& out, const Levels& levels, Placement::Source source) {
    const std::uint32_t apic = levels.x2apic;
    out.apic_id = apic;
    out.source = source;
    out.doubts |= levels.doubts;
    out.package_shift = static_cast<std::uint8_t>(levels.shift[levels.count - 1]);
    std::uint32_t below = 0;  // the shift of the level below the current one
    for (int i = 0; i < levels.count; ++i) {
        const std::uint32_t id = shifted(low_bits(apic, out.package_shift), below);
        switch (levels.type[i]) {
        case Smt:
            out.thread_bits = static_cast<std::uint8_t>(levels.shift[i]);
            break;
        case Module:
            out.module = id;
            break;
        case Tile:
            out.tile = id;
            break;
        case Die:
            out.die = id;
            break;
        default:
            break;
        }
        below = levels.shift[i];
    }
}

// AMD's shifts name the bits below the level's own ID.
void place_amd(Placement& out, const Levels& levels) {
    const std::uint32_t apic = levels.x2apic;
    out.apic_id = apic;
    out.source = Placement::Source::AmdLeaf80000026;
    out.doubts |= levels.doubts;
    out.package_shift = static_cast<std::uint8_t>(levels.shift[levels.count - 1]);
    for (int i = 0; i < levels.count; ++i) {
        const std::uint32_t id = shifted(low_bits(apic, out.package_shift), levels.shift[i]);
        switch (levels.type[i]) {
        case AmdCore:
            out.thread_bits = static_cast<std::uint8_t>(levels.shift[i]);
            break;
        case AmdComplex:
            out.module = id;  // a core complex: the cores of one L3
            break;
        case AmdDie:
            out.die = id;
            break;
        default:
            break;
        }
    }
}

// Without topology leaves: the initial APIC ID, and the counts of IDs per
// package and per core.
void place_legacy(Placement& out, const IndexedProcessor& p) {
    const RegSet leaf1 = p.regs(0x1, 0);
    out.apic_id = leaf1[EBX] >> 24;
    out.source = Placement::Source::Legacy;
    if (extract_field(&leaf1, Htt) == 0) return;  // one logical processor per package
    std::uint32_t per_package = leaf1[EBX] >> 16 & 0xFFu;
    std::uint32_t per_core = 1;
    if (amd_like(p)) {
        const RegSet ext8 = p.regs(0x80000008, 0);
        const std::uint32_t core_id_size = ext8[ECX] >> 12 & 0xFu;
        if (core_id_size != 0) {
            per_package = std::uint32_t{1} << core_id_size;
        } else if (ext8[ECX] != 0) {
            per_package = (ext8[ECX] & 0xFFu) + 1;
        }
        const RegSet ext1e = p.regs(0x8000001E, 0);
        if (display_family(leaf1[EAX]) >= 0x17) per_core = (ext1e[EBX] >> 8 & 0xFFu) + 1;
    } else {
        // Without leaf 4 the package has one core (a Pentium 4 with
        // Hyper-Threading): its logical processors are that core's threads.
        // CPUID cannot tell that from cores of one thread (an emulator's
        // processors): the machine may take the system's answer.
        const RegSet leaf4 = p.regs(0x4, 0);
        const bool counts_cores = !walk::cache_list_ends(leaf4);
        const std::uint32_t cores = counts_cores ? (leaf4[EAX] >> 26) + 1 : 1;
        per_core = per_package > cores ? per_package / cores : 1;
        out.cores_unknown = !counts_cores && per_package > 1;
    }
    out.package_shift = static_cast<std::uint8_t>(id_bits(per_package));
    out.thread_bits = static_cast<std::uint8_t>(id_bits(per_core));
}

void core_type_of(Placement& out, const IndexedProcessor& p) {
    const RegSet leaf7 = p.regs(0x7, 0);
    const RegSet leaf1a = p.regs(0x1A, 0);
    if (extract_field(&leaf7, Hybrid) != 0 && leaf1a[EAX] != 0) {
        out.core_type_code = static_cast<std::uint8_t>(leaf1a[EAX] >> 24);
        out.native_model = leaf1a[EAX] & 0xFFFFFFu;
        if (out.core_type_code == IntelAtomCore) out.core_type = CoreType::Efficiency;
        if (out.core_type_code == IntelCoreCore) out.core_type = CoreType::Performance;
        return;
    }
    // AMD's core level of 0x80000026: EBX 31..28 the core type, 27..24 the
    // native mode. The machine keeps the types only where both occur.
    const RegSet amd = p.regs(0x80000026, 0);
    if (amd_like(p) && (amd[ECX] >> 8 & 0xFFu) == AmdCore) {
        const std::uint32_t type = amd[EBX] >> 28;
        out.core_type_code = static_cast<std::uint8_t>(type + 1);
        out.native_model = amd[EBX] >> 24 & 0xFu;
        if (type == 0) out.core_type = CoreType::Performance;
        if (type == 1) out.core_type = CoreType::Efficiency;
    }
}

}  // namespace

bool amd_like(const LogicalProcessor& processor) { return amd_lineage(vendor_of(processor)); }

bool centaur_like(const LogicalProcessor& processor) { return centaur_lineage(vendor_of(processor)); }

bool amd_like(const IndexedProcessor& processor) { return amd_lineage(vendor_of(processor)); }

Placement place(const IndexedProcessor& processor) {
    Placement out;
    // Without leaf 1 there is no APIC ID: CPUID does not place it.
    if (processor.regs(0x0, 0)[EAX] < 0x1) return out;
    const Levels leaf1f = levels_of(processor, 0x1F);
    const Levels amd = amd_like(processor) ? levels_of(processor, 0x80000026) : Levels{};
    const Levels leafb = levels_of(processor, 0xB);
    if (leaf1f.count > 0) {
        place_intel(out, leaf1f, Placement::Source::Leaf1F);
    } else if (amd.count > 0) {
        place_amd(out, amd);
    } else if (leafb.count > 0) {
        place_intel(out, leafb, Placement::Source::LeafB);
    } else {
        place_legacy(out, processor);
    }
    if (out.thread_bits > out.package_shift) {
        out.thread_bits = out.package_shift;
        out.doubts |= SmtAboveCore;
    }
    out.instance_id = out.apic_id;
    out.package = shifted(out.apic_id, out.package_shift);
    out.core = shifted(low_bits(out.apic_id, out.package_shift), out.thread_bits);
    out.thread = low_bits(out.apic_id, out.thread_bits);
    const RegSet ext1e = processor.regs(0x8000001E, 0);
    if (amd_like(processor) && ext1e != RegSet{}) out.amd_node = ext1e[ECX] & 0xFFu;
    core_type_of(out, processor);
    return out;
}

}  // namespace quorix::machine_detail
