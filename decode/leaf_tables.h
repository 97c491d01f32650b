// Which table decodes a leaf and sub-leaf: the tables of the four ranges
// together, and the choice among them by the processor's vendor and the
// hypervisor beneath. A vendor's own table comes before the table every
// processor shares (Hygon reads AMD's, Zhaoxin Centaur's); a hypervisor
// leaf above 0x40000000 is decoded by the table of the hypervisor that the
// 0x40000000 signature names, and by no other.
#ifndef QUORIX_DECODE_LEAF_TABLES_H
#define QUORIX_DECODE_LEAF_TABLES_H

#include <cstdint>
#include <cstring>

#include "extended_leaves.h"
#include "hypervisor.h"
#include "hypervisor_leaves.h"
#include "leaf_table.h"
#include "signature.h"
#include "standard_high_leaves.h"
#include "standard_leaves.h"

namespace quorix::decode {

struct TableSet {
    const LeafTable* tables;
    int count;
};

template <int N>
constexpr TableSet table_set(const LeafTable (&tables)[N]) {
    return {tables, N};
}

inline constexpr TableSet AllTables[] = {
    table_set(StandardLeafTables),
    table_set(StandardHighLeafTables),
    table_set(ExtendedLeafTables),
    table_set(HypervisorLeafTables),
};
constexpr int TableSetCount = static_cast<int>(sizeof AllTables / sizeof AllTables[0]);

// Whose tables a processor of this vendor reads beside the shared ones.
constexpr Speaker vendor_speaker(VendorKind vendor) {
    if (vendor == VendorKind::Intel) return Speaker::Intel;
    if (amd_lineage(vendor)) return Speaker::Amd;
    if (centaur_lineage(vendor)) return Speaker::Centaur;
    return Speaker::Any;
}

// The hypervisors whose leaves have tables, by the name that
// identity/hypervisor.h gives their signature.
struct HypervisorSpeaker {
    const char* name;
    Speaker speaker;
};
inline constexpr HypervisorSpeaker HypervisorSpeakers[] = {
    {"KVM", Speaker::Kvm},
    {"KVM (Hyper-V interface)", Speaker::HyperV},
    {"Microsoft Hyper-V", Speaker::HyperV},
    {"VMware", Speaker::Vmware},
};

constexpr bool speakers_named() {
    for (const HypervisorSpeaker& s : HypervisorSpeakers) {
        bool found = false;
        for (const HypervisorSignature& row : HypervisorSignatures) found = found || same_text(row.name, s.name);
        if (!found || s.speaker == Speaker::Any) return false;
    }
    return true;
}
static_assert(speakers_named(), "every hypervisor with tables is one that a signature names");

// The speaker of the hypervisor's leaves; Any where none is present or it
// has no tables.
inline Speaker hypervisor_speaker(const Hypervisor& hypervisor) {
    if (!hypervisor.present || hypervisor.name == nullptr) return Speaker::Any;
    for (const HypervisorSpeaker& s : HypervisorSpeakers)
        if (std::strcmp(s.name, hypervisor.name) == 0) return s.speaker;
    return Speaker::Any;
}

// The hypervisor range's leaves above its first, whose tables are each
// hypervisor's own.
constexpr bool in_hypervisor_range(std::uint32_t leaf) { return leaf > HypervisorBase && leaf <= HypervisorLast; }
// The timing leaf that VMware defined and other hypervisors answer too.
constexpr std::uint32_t TimingLeaf = HypervisorBase + 0x10u;

// Where a table is, by set and index; set -1 for none. (Indexes rather than
// pointers: a comparison of pointers into the tables is no constant
// expression for some compilers.)
struct TablePlace {
    int set;
    int index;
};
constexpr TablePlace NoTable{-1, -1};

constexpr TablePlace place_of(const TableSet* sets, int set_count, std::uint32_t leaf, std::uint32_t subleaf,
                              Speaker speaker) {
    for (int s = 0; s < set_count; ++s)
        for (int i = 0; i < sets[s].count; ++i) {
            const LeafTable& t = sets[s].tables[i];
            if (t.leaf == leaf && t.speaker == speaker && subleaf >= t.first_subleaf && subleaf <= t.last_subleaf)
                return {s, i};
        }
    return NoTable;
}

// The place of the table that decodes the leaf and sub-leaf for a processor
// of the vendor under the hypervisor (Speaker::Any for none or one without
// tables).
constexpr TablePlace place_for(const TableSet* sets, int set_count, std::uint32_t leaf, std::uint32_t subleaf,
                               VendorKind vendor, Speaker hypervisor) {
    if (in_hypervisor_range(leaf)) {
        if (hypervisor == Speaker::Any) return NoTable;
        const TablePlace own = place_of(sets, set_count, leaf, subleaf, hypervisor);
        if (own.set >= 0 || leaf != TimingLeaf) return own;
        return place_of(sets, set_count, leaf, subleaf, Speaker::Vmware);
    }
    const Speaker speaker = vendor_speaker(vendor);
    if (speaker != Speaker::Any) {
        const TablePlace own = place_of(sets, set_count, leaf, subleaf, speaker);
        if (own.set >= 0) return own;
    }
    return place_of(sets, set_count, leaf, subleaf, Speaker::Any);
}

// The table that decodes the leaf and sub-leaf, or null.
inline const LeafTable* table_for(std::uint32_t leaf, std::uint32_t subleaf, VendorKind vendor, Speaker hypervisor) {
    const TablePlace p = place_for(AllTables, TableSetCount, leaf, subleaf, vendor, hypervisor);
    return p.set < 0 ? nullptr : &AllTables[p.set].tables[p.index];
}

namespace check {
namespace lookup_cases {
inline constexpr Field one[] = {flag(EAX, 0, "A", "a")};
inline constexpr LeafTable tables[] = {
    leaf_table(0x80000001, "shared", one),
    leaf_table(0x80000001, "AMD's", one, Speaker::Amd),
    leaf_table(0xC0000001, "Centaur's", one, Speaker::Centaur),
    leaf_table(0x40000001, "KVM's", one, Speaker::Kvm),
    leaf_table(0x40000010, "timing", one, Speaker::Vmware),
    leaf_table(0x40000010, "Hyper-V's", one, Speaker::HyperV),
};
inline constexpr TableSet sets[] = {table_set(tables)};
constexpr int found(std::uint32_t leaf, VendorKind vendor, Speaker hypervisor) {
    return place_for(sets, 1, leaf, 0, vendor, hypervisor).index;
}
}  // namespace lookup_cases
// The vendor's own table first, Hygon AMD's, Zhaoxin Centaur's; the shared
// one else; a hypervisor leaf by its hypervisor's table alone, the timing
// leaf by VMware's where the hypervisor has none of its own.
constexpr bool lookup_chooses() {
    using lookup_cases::found;
    return found(0x80000001, VendorKind::Amd, Speaker::Any) == 1 &&
           found(0x80000001, VendorKind::Hygon, Speaker::Kvm) == 1 &&
           found(0x80000001, VendorKind::Intel, Speaker::Any) == 0 &&
           found(0x80000001, VendorKind::Unknown, Speaker::Any) == 0 &&
           found(0xC0000001, VendorKind::Zhaoxin, Speaker::Any) == 2 &&
           found(0xC0000001, VendorKind::Intel, Speaker::Any) == -1 &&
           found(0x40000001, VendorKind::Intel, Speaker::Kvm) == 3 &&
           found(0x40000001, VendorKind::Intel, Speaker::HyperV) == -1 &&
           found(0x40000001, VendorKind::Intel, Speaker::Any) == -1 &&
           found(0x40000010, VendorKind::Intel, Speaker::Kvm) == 4 &&
           found(0x40000010, VendorKind::Intel, Speaker::HyperV) == 5 &&
           found(0x40000010, VendorKind::Intel, Speaker::Any) == -1;
}
static_assert(lookup_chooses(), "the vendor's table before the shared one, the hypervisor's alone");

// Every range's tables sound together: no two of one speaker claim a
// sub-leaf, across the headers too.
constexpr bool sets_disjoint() {
    for (int s = 0; s < TableSetCount; ++s)
        for (int i = 0; i < AllTables[s].count; ++i) {
            const LeafTable& t = AllTables[s].tables[i];
            for (int u = s + 1; u < TableSetCount; ++u)
                for (int j = 0; j < AllTables[u].count; ++j) {
                    const LeafTable& o = AllTables[u].tables[j];
                    if (o.leaf == t.leaf && o.speaker == t.speaker && o.first_subleaf <= t.last_subleaf &&
                        t.first_subleaf <= o.last_subleaf)
                        return false;
                }
        }
    return true;
}
static_assert(sets_disjoint(), "one table per leaf, sub-leaf and speaker over every range");
static_assert(place_for(AllTables, TableSetCount, 0x7, 1, VendorKind::Intel, Speaker::Any).index >= 0 &&
                  place_for(AllTables, TableSetCount, 0xD, 9, VendorKind::Amd, Speaker::Any).index >= 0 &&
                  place_for(AllTables, TableSetCount, 0x4, 5, VendorKind::Hygon, Speaker::Any).index >= 0,
              "the standard leaves are decoded for every vendor");
}  // namespace check

}  // namespace quorix::decode

#endif
