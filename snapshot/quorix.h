// The snapshot class: one enumeration of every standard and extended CPUID
// leaf (with the sub-leaves of 0x4, 0xB, 0xD and 0x8000001D), kept inline,
// with the identity strings and the MMX, SSE and AVX levels derived from it.
// Every question after the scan is answered from the snapshot.
#ifndef QUORIX_SNAPSHOT_QUORIX_H
#define QUORIX_SNAPSHOT_QUORIX_H

#include <cstdint>

#include "field_code.h"
#include "hypervisor.h"
#include "isa_sets.h"
#include "microarchitecture.h"
#include "walk_plan.h"

namespace quorix {

constexpr int InfoCapacity = 256;

// Bounds of the scan, so that no answer of the processor can keep it going:
// a range is walked at most up to its base plus 0xFF (the leaves a field code
// can name), and each open-ended sub-leaf walk ends after sub-leaf 63. The
// walks and their ends are the plan's (walk_plan.h).
constexpr std::uint32_t MaxLeafOffset = 0xFF;
constexpr std::uint32_t MaxSubleaf = walk::ScanLastSubleaf;

// The most CPUID executions one scan can make, whatever the processor
// answers: in each range the base leaf and up to MaxLeafOffset leaves above
// it; the walks of 0x4, 0xB and 0x8000001D through sub-leaf MaxSubleaf at the
// most; and sub-leaves 1 to 63 of 0xD, which are executed every time.
constexpr int MaxScanExecutions = 2 * (1 + static_cast<int>(MaxLeafOffset)) + walk::ScanWalkExecutions;
static_assert(MaxScanExecutions == 764, "2 x 256 leaves and four walks of 63 sub-leaves");
// Beyond the scan's records, a refresh executes leaf 7 sub-leaf 1 and leaf
// 0x1E sub-leaf 1 for the instruction sets that they report, where sub-leaf
// 0 EAX says they exist, and the hypervisor range's first leaf, 0x40000000,
// where leaf 1 says a hypervisor is present. They are records like the
// scan's, kept after them.
constexpr int MaxRefreshExecutions = MaxScanExecutions + walk::BeyondScanRecords;
// The scan's records and those beyond them.
constexpr int RecordCapacity = InfoCapacity + walk::BeyondScanRecords;

// What a recording of a processor may hold beside its registers: the XCR0
// that was read, and the kernel's answers for the tile data and for
// control-flow enforcement. A recording that does not say counts as a
// system that enables what the processor has: XCR0 every state the
// processor supports, the tile data granted, user shadow stacks run. No
// system runs user code with indirect branch tracking, which is a fact of
// every system rather than a consent: no recording holds it.
struct RecordedSystem {
    bool has_xcr0 = false;  // else XCR0 is the records' leaf 0xD sub-leaf 0 EDX:EAX
    std::uint64_t xcr0 = 0;
    bool tile_grantable = true;
    bool user_shadow_stacks = true;
    bool user_indirect_branch_tracking = false;
};

// The level names, indexed by level. (Constant tables defined in the
// library; clang-tidy reads these declarations as dynamic initializations
// where a program is built without thread-safe statics.)
extern const char* const SseLevelText[7];  // NOLINT(bugprone-dynamic-static-initializers)
extern const char* const AvxLevelText[3];  // NOLINT(bugprone-dynamic-static-initializers)

class QUORIX {
public:
    constexpr QUORIX() = default;

    // The process-wide instance, refreshed on first use and never again. Any
    // number of threads may make the first call at once: one of them
    // refreshes, the others wait until it is done, and every caller gets the
    // complete instance. Afterwards a call reads one atomic value, which a
    // signal handler may do too; a handler must not make the first call
    // while its own thread may be inside it, which would wait for itself.
    // The instance must not be refreshed through the reference it returns.
    static QUORIX& Shared();

    void Refresh();
    // Fills the snapshot from recorded registers instead of the processor:
    // the scan is walked by the same rules, each execution answering the
    // record of its leaf and sub-leaf (zeros where there is none). The probes
    // pass; XCR0, the tile permission and the control-flow enforcement are
    // the recorded ones (RecordedSystem says what a recording without them
    // counts as).
    void RefreshFrom(const InfoRecord* records, std::int32_t count,
                     const RecordedSystem& system = RecordedSystem{});
    // The lookups see every record, the scan's and those beyond it: a leaf
    // and sub-leaf that no record holds reads as null, zeros and 0.
    const InfoRecord* FindRecord(std::uint32_t leaf, std::uint32_t subleaf) const;
    void CopyRegs(RegSet* out, std::uint32_t leaf, std::uint32_t subleaf) const;
    std::uint32_t Field(FieldCode code) const;

    std::int32_t DetectMMX(std::int32_t* hw) const;
    std::int32_t DetectSSE(std::int32_t* hw) const;
    std::int32_t DetectAVX(std::int32_t* hw) const;

    // The records of the scan: Info[0] to Info[InfoCount() - 1], in scan
    // order, at most InfoCapacity (a full table drops further scan records).
    constexpr std::int32_t InfoCount() const { return info_count_; }
    // Every record: the scan's, then those beyond them (Info[InfoCount()] to
    // Info[RecordCount() - 1]), in the order the refresh executed them.
    constexpr std::int32_t RecordCount() const { return info_count_ + beyond_count_; }
    // Calls each(record) for every record in the order of the leaves: the
    // scan's in scan order, each record beyond them right after the last of
    // its leaf's scan records, or at the end where the scan has none.
    template <class Each>
    void ForEachRecord(Each&& each) const;
    constexpr std::uint32_t LFuncStd() const { return lfunc_std_; }
    constexpr std::uint32_t LFuncExt() const { return lfunc_ext_; }
    constexpr const char* Vendor() const { return vendor_; }
    constexpr const char* Brand() const { return brand_; }
    constexpr const char* BrandTrim() const { return brand_trim_; }
    constexpr std::int32_t MMX() const { return mmx_; }
    constexpr std::int32_t HwMMX() const { return hw_mmx_; }
    constexpr std::int32_t SSE() const { return sse_; }
    constexpr std::int32_t HwSSE() const { return hw_sse_; }
    constexpr std::int32_t AVX() const { return avx_; }
    constexpr std::int32_t HwAVX() const { return hw_avx_; }

    // The instruction sets and the x86-64 levels, from the stored registers.
    Support SupportOf(const IsaSet& set) const;
    // Why the system does not let a program use a set: the refusal of the
    // state it needs (set.state), by the one rule of SupportOf; Granted where
    // it lets a program use it. Whether the hardware reports the set is
    // SupportOf's hardware. RefusalOf(OsState) asks a state alone, such as
    // x8664_level_state(4) or Avx10State. The words of a state's rule are
    // state_rule(state): its flag, XCR0 bits and name.
    StateRefusal RefusalOf(const IsaSet& set) const;
    StateRefusal RefusalOf(OsState state) const;
    constexpr Level X8664Level() const { return x8664_level_; }
    constexpr Level AVX10() const { return avx10_; }  // the version; 0 when absent
    // The registers of a record (zeros where there is none), as CopyRegs.
    RegSet Registers(std::uint32_t leaf, std::uint32_t subleaf) const;
    // The microarchitecture and product line (leaves 0 and 1), and the
    // hypervisor beneath (leaf 1's bit and leaf 0x40000000).
    Microarchitecture Microarch() const;
    Hypervisor HypervisorBeneath() const;
    // XCR0 as the refresh read it; 0 when OSXSAVE is off.
    constexpr std::uint64_t XCR0() const { return xcr0_; }
    // Whether the kernel can grant the tile data; asked only when the
    // processor has tiles and XCR0 enables them.
    constexpr bool TileGrantable() const { return tile_grantable_; }
    // Whether the kernel runs processes with shadow stacks (Linux: 64-bit
    // processes of a kernel with user shadow stacks) and with indirect
    // branch tracking (no kernel does in user space); asked only when the
    // processor reports shstk, or ibt.
    constexpr bool UserShadowStacks() const { return user_shadow_stacks_; }
    constexpr bool UserIndirectBranchTracking() const { return user_indirect_branch_tracking_; }

    // The records: the first InfoCount() the scan's, in scan order; up to
    // RecordCount() the records beyond the scan. The rest are not valid.
    InfoRecord Info[RecordCapacity] = {};

private:
    void AppendRecord(std::uint32_t leaf, std::uint32_t subleaf, const RegSet& regs);
    void AppendBeyondScan(std::uint32_t leaf, std::uint32_t subleaf, const RegSet& regs);
    template <class Processor>
    void Fill(Processor& processor);
    template <class Processor>
    void ScanLeaves(Processor& processor);
    // The records beyond the scan's, held until the scan's are complete.
    struct Beyond {
        InfoRecord records[walk::BeyondScanRecords] = {};
        int count = 0;
    };
    template <class Processor>
    std::uint32_t ScanRange(Processor& processor, std::uint32_t base, Beyond& beyond);
    template <class Processor>
    void ScanSubleaves(Processor& processor, const walk::Row& row, const RegSet& subleaf0, Beyond& beyond);
    template <class Processor>
    void ScanHypervisorLeaf(Processor& processor);
    void DeriveStrings();

    std::int32_t info_count_ = 0;
    std::int32_t beyond_count_ = 0;
    std::uint32_t lfunc_std_ = 0;
    std::uint32_t lfunc_ext_ = 0;
    char vendor_[13] = {};
    char brand_[49] = {};
    const char* brand_trim_ = nullptr;
    std::int32_t mmx_ = 0;
    std::int32_t hw_mmx_ = 0;
    std::int32_t sse_ = 0;
    std::int32_t hw_sse_ = 0;
    std::int32_t avx_ = 0;
    std::int32_t hw_avx_ = 0;
    // Filled from a recording: the probes are the recorded processor's.
    bool recorded_ = false;
    std::uint64_t xcr0_ = 0;
    bool tile_grantable_ = false;
    bool user_shadow_stacks_ = false;
    bool user_indirect_branch_tracking_ = false;
    Level x8664_level_ = {};
    Level avx10_ = {};
};

template <class Each>
void QUORIX::ForEachRecord(Each&& each) const {
    const InfoRecord* beyond = Info + info_count_;
    auto beyond_of = [&](std::uint32_t leaf) {
        for (int k = 0; k < beyond_count_; ++k)
            if (beyond[k].leaf == leaf) each(beyond[k]);
    };
    for (std::int32_t i = 0; i < info_count_; ++i) {
        each(Info[i]);
        if (i + 1 == info_count_ || Info[i + 1].leaf != Info[i].leaf) beyond_of(Info[i].leaf);
    }
    for (int k = 0; k < beyond_count_; ++k)
        if (find_record(Info, info_count_, beyond[k].leaf, 0) == nullptr) each(beyond[k]);
}

}  // namespace quorix

#endif
