// What the machine derives from its processors' records: the cache
// instances, the totals, the sets of each processor and those of all, and
// the leaves that differ between processors.
#include "caches.h"
#include "isa_rules.h"
#include "machine.h"
#include "topology.h"

namespace quorix {

namespace {

// A processor as the instruction-set rules read it.
struct ProcessorView {
    const LogicalProcessor& processor;
    RegSet regs(std::uint32_t leaf, std::uint32_t subleaf) const {
        return processor.regs(leaf, subleaf);
    }
    std::uint64_t xcr0() const { return processor.xcr0; }
    bool tile_grantable() const { return processor.tile_grantable; }
};

// The bits that name the processor rather than describe it: the APIC IDs.
std::uint32_t identity_bits(std::uint32_t leaf, Register reg) {
    switch (leaf) {
    case 0x1:
        return reg == EBX ? 0xFF000000u : 0;
    case 0xB:
    case 0x1F:
    case 0x80000026:
        return reg == EDX ? 0xFFFFFFFFu : 0;
    case 0x8000001E:
        // the extended APIC ID, the core (compute unit) and node IDs
        return reg == EAX ? 0xFFFFFFFFu : reg == EDX ? 0 : 0xFFu;
    default:
        return 0;
    }
}

// Leaves in which processors of different core types differ by design:
// their caches, their core type, their topology counts.
bool normal_difference(std::uint32_t leaf) {
    switch (leaf) {
    case 0x2:
    case 0x4:
    case 0xB:
    case 0x1A:
    case 0x1F:
    case 0x80000005:
    case 0x80000006:
    case 0x8000001D:
    case 0x8000001E:
    case 0x80000026:
        return true;
    default:
        return false;
    }
}

constexpr Level min_level(Level a, Level b) {
    return {a.hardware < b.hardware ? a.hardware : b.hardware,
            a.usable < b.usable ? a.usable : b.usable};
}

}  // namespace

void Machine::DeriveCaches() {
    for (int i = 0; i < count_; ++i) {
        LogicalProcessor& p = processors_[i];
        p.cache_count = 0;
        if (!p.visited()) continue;
        CacheDescription found[ProcessorCacheCapacity];
        const int n = machine_detail::processor_caches(p, found, ProcessorCacheCapacity);
        for (int c = 0; c < n; ++c) {
            const std::uint32_t id = machine_detail::cache_instance_id(p.place, found[c]);
            // The instance of another processor with the same key: the
            // newest ones first, where a processor's siblings put theirs.
            int match = -1;
            for (int k = cache_count_ - 1; k >= 0 && match < 0; --k) {
                const CacheInstance& instance = caches_[k];
                if (instance.id == id && instance.package == p.place.package &&
                    same_cache(instance.cache, found[c]))
                    match = k;
            }
            if (match < 0) {
                if (cache_count_ >= CacheInstanceCapacity) {
                    cache_overflow_ = true;
                    continue;
                }
                match = cache_count_++;
                caches_[match] = CacheInstance{found[c], p.place.package, id, 0, i};
            }
            ++caches_[match].processors;
            p.caches[p.cache_count++] = match;
        }
    }
}

void Machine::DeriveTotals() {
    totals_ = MachineTotals{};
    for (int i = 0; i < count_; ++i) {
        const LogicalProcessor& p = processors_[i];
        if (!p.visited()) continue;
        ++totals_.threads;
        const auto type = static_cast<int>(p.place.core_type);
        ++totals_.threads_of[type];
        // Counted at the first processor of each package, die and core.
        bool new_package = true;
        bool new_die = p.place.die != NoId;
        bool new_core = true;
        for (int j = 0; j < i; ++j) {
            const LogicalProcessor& q = processors_[j];
            if (!q.visited() || q.place.package != p.place.package) continue;
            new_package = false;
            if (q.place.die == p.place.die) new_die = false;
            if (q.place.core == p.place.core) new_core = false;
        }
        totals_.packages += new_package ? 1 : 0;
        totals_.dies += new_die ? 1 : 0;
        totals_.cores += new_core ? 1 : 0;
        totals_.cores_of[type] += new_core ? 1 : 0;
    }
}

void Machine::DeriveSets() {
    bool first = true;
    for (int i = 0; i < count_; ++i) {
        LogicalProcessor& p = processors_[i];
        if (!p.visited()) continue;
        ProcessorView view{p};
        for (int s = 0; s < IsaSetCount; ++s) {
            if (isa_rules::set_support(view, IsaSets[s]).usable)
                p.usable_sets[s / 64] |= std::uint64_t{1} << (s % 64);
        }
        p.x8664_level = isa_rules::x8664_level(view);
        p.avx10 = isa_rules::avx10(view);
        x8664_everywhere_ = first ? p.x8664_level : min_level(x8664_everywhere_, p.x8664_level);
        avx10_everywhere_ = first ? p.avx10 : min_level(avx10_everywhere_, p.avx10);
        first = false;
    }
}

int Machine::UsableOn(const IsaSet& set) const {
    const int index = static_cast<int>(&set - IsaSets);
    if (index < 0 || index >= IsaSetCount) return 0;
    int n = 0;
    for (int i = 0; i < count_; ++i) n += processors_[i].visited() && processors_[i].usable(index) ? 1 : 0;
    return n;
}

bool Machine::UsableEverywhere(const IsaSet& set) const {
    return visited_ > 0 && UsableOn(set) == visited_;
}

ProcessorSet Machine::UsableWhere(const IsaSet& set) const {
    ProcessorSet where;
    const int index = static_cast<int>(&set - IsaSets);
    if (index < 0 || index >= IsaSetCount) return where;
    for (int i = 0; i < count_; ++i)
        if (processors_[i].visited() && processors_[i].usable(index)) where.add(i);
    return where;
}

// Each register of each record, on every processor against the first
// visited one; a record that only one of the two has differs in all of its
// bits.
void Machine::DeriveDifferences() {
    const LogicalProcessor* base = nullptr;
    for (int i = 0; i < count_ && base == nullptr; ++i)
        if (processors_[i].visited()) base = &processors_[i];
    if (base == nullptr) return;
    auto note = [this](std::uint32_t leaf, std::uint32_t subleaf, Register reg, std::uint32_t bits) {
        for (int d = 0; d < difference_count_; ++d) {
            LeafDifference& known = differences_[d];
            if (known.leaf == leaf && known.subleaf == subleaf && known.reg == reg) {
                known.bits |= bits;
                ++known.processors;
                return;
            }
        }
        if (difference_count_ >= LeafDifferenceCapacity) {
            difference_overflow_ = true;
            return;
        }
        differences_[difference_count_++] =
            LeafDifference{leaf, subleaf, reg, bits, normal_difference(leaf), 1};
    };
    auto compare = [&](const InfoRecord& record) {
        const RegSet mine = record.regs;
        const RegSet theirs = base->regs(record.leaf, record.subleaf);
        for (std::uint32_t r = EAX; r <= EDX; ++r) {
            const auto reg = static_cast<Register>(r);
            const std::uint32_t bits = (mine[r] ^ theirs[r]) & ~identity_bits(record.leaf, reg);
            if (bits != 0) note(record.leaf, record.subleaf, reg, bits);
        }
    };
    for (int i = 0; i < count_; ++i) {
        const LogicalProcessor& p = processors_[i];
        if (!p.visited() || &p == base) continue;
        for (int k = 0; k < p.record_count; ++k) compare(p.records[k]);
        // The base's records that this processor lacks.
        for (int k = 0; k < base->record_count; ++k) {
            const InfoRecord& record = base->records[k];
            if (find_record(p.records, p.record_count, record.leaf, record.subleaf) != nullptr)
                continue;
            for (std::uint32_t r = EAX; r <= EDX; ++r) {
                const auto reg = static_cast<Register>(r);
                const std::uint32_t bits = record.regs[r] & ~identity_bits(record.leaf, reg);
                if (bits != 0) note(record.leaf, record.subleaf, reg, bits);
            }
        }
    }
}

}  // namespace quorix
