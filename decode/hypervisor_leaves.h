// The hypervisor range from 0x40000000: the signature leaf every hypervisor
// answers, KVM's features, Hyper-V's interface (as Microsoft documents its
// hypervisor's interface, the TLFS) and the timing leaf
// 0x40000010 that VMware defined and KVM and QEMU offer too. A bit no field
// covers is reserved: fields stand only where the hypervisor documents them.
#ifndef QUORIX_DECODE_HYPERVISOR_LEAVES_H
#define QUORIX_DECODE_HYPERVISOR_LEAVES_H

#include "leaf_table.h"
#include "walk_plan.h"

namespace quorix::decode {

// Leaf n of the hypervisor range.
constexpr std::uint32_t hypervisor_leaf(std::uint32_t n) { return HypervisorBase + n; }

namespace fields_40000000 {
// The twelve signature characters run through EBX, ECX and EDX in that order, unlike the
// processor's own vendor string in leaf 0, which runs EBX, EDX, ECX. Each register holds its first
// character in the lowest byte: KVM's "KVMKVMKVM" followed by three zero bytes arrives as EBX
// 0x4B4D564B, ECX 0x564B4D56, EDX 0x0000004D. KVM's special 0 in EAX is only described here:
// shown_value returns it as 0, so code that needs the last leaf has to make the substitution
// itself.
inline constexpr Field registers[] = {
    bits(EAX, 31, 0, "LARGEST_LEAF", "largest leaf of the range (KVM: 0 means 0x40000001)", Show::Hex),
    text(EBX, "SIGNATURE_0", "hypervisor signature, characters 0-3"),
    text(ECX, "SIGNATURE_1", "hypervisor signature, characters 4-7"),
    text(EDX, "SIGNATURE_2", "hypervisor signature, characters 8-11"),
};
}  // namespace fields_40000000

// KVM's paravirtual features; each says an MSR or hypercall is there.
namespace fields_40000001_kvm {
// The gaps are deliberate, because a set bit without a row is reported by reserved_set. The EAX
// rows cover 0x0103FEFF, so an EAX of 0x00000101 reads as CLOCKSOURCE with 0x100 left over as
// reserved. EBX and ECX have no rows at all, which makes covered_bits 0 for them and any set bit
// there reserved. Bits 0 and 3 both announce kvmclock but at different MSR pairs, so they must
// stay separate fields.
inline constexpr Field registers[] = {
    flag(EAX, 0, "CLOCKSOURCE", "kvmclock at MSRs 0x11 and 0x12"),
    flag(EAX, 1, "NOP_IO_DELAY", "no delay needed on port I/O"),
    flag(EAX, 2, "MMU_OP", "paravirtual MMU operations (gone)"),
    flag(EAX, 3, "CLOCKSOURCE2", "kvmclock at MSRs 0x4b564d00 and 0x4b564d01"),
    flag(EAX, 4, "ASYNC_PF", "asynchronous page faults"),
    flag(EAX, 5, "STEAL_TIME", "steal time"),
    flag(EAX, 6, "PV_EOI", "paravirtual end of interrupt"),
    flag(EAX, 7, "PV_UNHALT", "paravirtual spinlock kick (KVM_HC_KICK_CPU)"),
    flag(EAX, 9, "PV_TLB_FLUSH", "paravirtual TLB flush"),
    flag(EAX, 10, "ASYNC_PF_VMEXIT", "asynchronous page faults delivered at VM exit"),
    flag(EAX, 11, "PV_SEND_IPI", "paravirtual IPIs (KVM_HC_SEND_IPI)"),
    flag(EAX, 12, "POLL_CONTROL", "host-side halt polling control"),
    flag(EAX, 13, "PV_SCHED_YIELD", "paravirtual yield (KVM_HC_SCHED_YIELD)"),
    flag(EAX, 14, "ASYNC_PF_INT", "asynchronous page faults by interrupt"),
    flag(EAX, 15, "MSI_EXT_DEST_ID", "extended destination ID in MSI addresses"),
    flag(EAX, 16, "HC_MAP_GPA_RANGE", "KVM_HC_MAP_GPA_RANGE hypercall"),
    flag(EAX, 17, "MIGRATION_CONTROL", "migration control MSR"),
    flag(EAX, 24, "CLOCKSOURCE_STABLE_BIT", "kvmclock's stable bit may be trusted"),
    flag(EDX, 0, "REALTIME", "virtual CPUs never preempted for long"),
};
}  // namespace fields_40000001_kvm

namespace fields_40000001_hyperv {
// This describes the same leaf number as the KVM features above, but EAX is four characters here
// and a set of flags there, so the two layouts can't be merged. With the lowest byte first, "Hv#1"
// is the register value 0x31237648. The other three registers have no fields, so bits set in them
// count as reserved.
inline constexpr Field registers[] = {
    text(EAX, "INTERFACE", "hypervisor interface signature (\"Hv#1\")"),
};
}  // namespace fields_40000001_hyperv

namespace fields_40000002 {
// EBX and EDX each pack two numbers, and raw_value masks and shifts them apart: EBX 0x000A0003
// gives major version 10 and minor version 3, and EDX 0x02000005 gives service branch 2 and
// service number 5. The split in EDX is at bit 24, not bit 16. Together the rows cover all four
// registers completely, so this leaf never yields reserved bits.
inline constexpr Field registers[] = {
    bits(EAX, 31, 0, "BUILD_NUMBER", "build number"),
    bits(EBX, 15, 0, "MINOR_VERSION", "minor version"),
    bits(EBX, 31, 16, "MAJOR_VERSION", "major version"),
    bits(ECX, 31, 0, "SERVICE_PACK", "service pack"),
    bits(EDX, 23, 0, "SERVICE_NUMBER", "service number"),
    bits(EDX, 31, 24, "SERVICE_BRANCH", "service branch"),
};
}  // namespace fields_40000002

// The partition's privileges (EAX the low half of the mask, EBX the high),
// power management, and the features the hypervisor offers.
namespace fields_40000003 {
// EBX rows count from 0 within their register, so a bit's place in the 64-bit privilege mask is
// its row number plus 32: POST_MESSAGES, EBX bit 4, is mask bit 36. A privilege and a feature on
// the same subject are independent fields, as with the frequency MSRs in EAX bit 11 and EDX bit 8,
// and neither is derived from the other. ECX mixes a number with a flag: 0x12 reads as power state
// 2 (C2) with HPET_NEEDED_FOR_C3 set. EDX skips bits 16 and 22, so an EDX of 0x00410000 is
// entirely reserved.
inline constexpr Field registers[] = {
    flag(EAX, 0, "ACCESS_VP_RUNTIME_REG", "virtual processor run time MSR"),
    flag(EAX, 1, "ACCESS_PARTITION_REFERENCE_COUNTER", "partition reference counter MSR"),
    flag(EAX, 2, "ACCESS_SYNIC_REGS", "synthetic interrupt controller MSRs"),
    flag(EAX, 3, "ACCESS_SYNTHETIC_TIMER_REGS", "synthetic timer MSRs"),
    flag(EAX, 4, "ACCESS_INTR_CTRL_REGS", "APIC access MSRs (EOI, ICR, TPR)"),
    flag(EAX, 5, "ACCESS_HYPERCALL_MSRS", "hypercall MSRs (guest OS ID, hypercall page)"),
    flag(EAX, 6, "ACCESS_VP_INDEX", "virtual processor index MSR"),
    flag(EAX, 7, "ACCESS_RESET_REG", "reset MSR"),
    flag(EAX, 8, "ACCESS_STATS_REG", "statistics page MSRs"),
    flag(EAX, 9, "ACCESS_PARTITION_REFERENCE_TSC", "reference TSC page MSR"),
    flag(EAX, 10, "ACCESS_GUEST_IDLE_REG", "guest idle MSR"),
    flag(EAX, 11, "ACCESS_FREQUENCY_REGS", "TSC and APIC frequency MSRs"),
    flag(EAX, 12, "ACCESS_DEBUG_REGS", "debug MSRs"),
    flag(EAX, 13, "ACCESS_REENLIGHTENMENT_CONTROLS", "reenlightenment MSRs"),
    flag(EBX, 0, "CREATE_PARTITIONS", "create partitions"),
    flag(EBX, 1, "ACCESS_PARTITION_ID", "partition ID"),
    flag(EBX, 2, "ACCESS_MEMORY_POOL", "memory pool"),
    flag(EBX, 4, "POST_MESSAGES", "post messages"),
    flag(EBX, 5, "SIGNAL_EVENTS", "signal events"),
    flag(EBX, 6, "CREATE_PORT", "create ports"),
    flag(EBX, 7, "CONNECT_PORT", "connect ports"),
    flag(EBX, 8, "ACCESS_STATS", "statistics"),
    flag(EBX, 11, "DEBUGGING", "debugging"),
    flag(EBX, 12, "CPU_MANAGEMENT", "processor management"),
    flag(EBX, 16, "ACCESS_VSM", "virtual secure mode"),
    flag(EBX, 17, "ACCESS_VP_REGISTERS", "virtual processor registers"),
    flag(EBX, 20, "ENABLE_EXTENDED_HYPERCALLS", "extended hypercalls"),
    flag(EBX, 21, "START_VIRTUAL_PROCESSOR", "start virtual processors"),
    bits(ECX, 3, 0, "MAX_POWER_STATE", "deepest processor power state (C0 to C3)"),
    flag(ECX, 4, "HPET_NEEDED_FOR_C3", "C3 needs the HPET"),
    flag(EDX, 0, "MWAIT", "MWAIT (deprecated)"),
    flag(EDX, 1, "GUEST_DEBUGGING", "guest debugging"),
    flag(EDX, 2, "PERF_MONITOR", "performance monitoring"),
    flag(EDX, 3, "CPU_DYNAMIC_PARTITIONING", "physical processor dynamic partitioning events"),
    flag(EDX, 4, "HYPERCALL_XMM_INPUT", "hypercall input in XMM registers"),
    flag(EDX, 5, "GUEST_IDLE_STATE", "virtual guest idle state"),
    flag(EDX, 6, "HYPERVISOR_SLEEP_STATE", "hypervisor sleep state"),
    flag(EDX, 7, "NUMA_DISTANCE_QUERY", "NUMA distance query"),
    flag(EDX, 8, "TIMER_FREQUENCIES", "TSC and APIC timer frequencies in MSRs"),
    flag(EDX, 9, "SYNTHETIC_MC_INJECTION", "synthetic machine check injection"),
    flag(EDX, 10, "GUEST_CRASH_MSRS", "guest crash MSRs"),
    flag(EDX, 11, "DEBUG_MSRS", "debug MSRs"),
    flag(EDX, 12, "NPIEP", "non-privileged instruction execution prevention"),
    flag(EDX, 13, "DISABLE_HYPERVISOR", "the hypervisor can be disabled"),
    flag(EDX, 14, "EXTENDED_GVA_RANGES_FLUSH", "extended GVA ranges for address list flushes"),
    flag(EDX, 15, "HYPERCALL_XMM_OUTPUT", "hypercall output in XMM registers"),
    flag(EDX, 17, "SINT_POLLING_MODE", "synthetic interrupt source polling mode"),
    flag(EDX, 18, "HYPERCALL_MSR_LOCK", "hypercall MSR lock"),
    flag(EDX, 19, "DIRECT_SYNTHETIC_TIMERS", "direct synthetic timers"),
    flag(EDX, 20, "VSM_PAT", "PAT register for VSM"),
    flag(EDX, 21, "VSM_BNDCFGS", "BNDCFGS register for VSM"),
    flag(EDX, 23, "SYNTHETIC_TIME_UNHALTED_TIMER", "synthetic time-unhalted timer"),
};
}  // namespace fields_40000003

// What the hypervisor recommends the guest use.
namespace fields_40000004 {
// A set bit is not always advice to use something: bit 9 tells the guest to avoid auto-EOI, and
// bit 12 states where the hypervisor runs. Bit 16 has no row and shows up as reserved when set.
// SPINLOCK_RETRIES is shown in hex so that its special value 0xFFFFFFFF is easy to recognise;
// raw_value passes that value through unchanged, and a caller must not treat it as an ordinary
// count.
inline constexpr Field registers[] = {
    flag(EAX, 0, "HYPERCALL_ADDRESS_SPACE_SWITCH", "hypercall for address space switches"),
    flag(EAX, 1, "HYPERCALL_LOCAL_TLB_FLUSH", "hypercall for local TLB flushes"),
    flag(EAX, 2, "HYPERCALL_REMOTE_TLB_FLUSH", "hypercall for remote TLB flushes"),
    flag(EAX, 3, "MSR_APIC_ACCESS", "MSRs for EOI, ICR and TPR"),
    flag(EAX, 4, "MSR_SYSTEM_RESET", "MSR for system reset"),
    flag(EAX, 5, "RELAXED_TIMING", "relaxed timing (no watchdog timeouts)"),
    flag(EAX, 6, "DMA_REMAPPING", "DMA remapping"),
    flag(EAX, 7, "INTERRUPT_REMAPPING", "interrupt remapping"),
    flag(EAX, 8, "X2APIC_MSRS", "x2APIC MSRs"),
    flag(EAX, 9, "DEPRECATE_AUTO_EOI", "no auto-EOI"),
    flag(EAX, 10, "SYNTHETIC_CLUSTER_IPI", "HvCallSendSyntheticClusterIpi hypercall"),
    flag(EAX, 11, "EX_PROCESSOR_MASKS", "ExProcessorMasks interface"),
    flag(EAX, 12, "NESTED", "running in a nested partition"),
    flag(EAX, 13, "INT_FOR_MBEC_SYSCALLS", "INT for MBEC system calls"),
    flag(EAX, 14, "ENLIGHTENED_VMCS", "enlightened VMCS"),
    flag(EAX, 15, "SYNCED_TIMELINE", "synced timeline"),
    flag(EAX, 17, "DIRECT_LOCAL_FLUSH_ENTIRE", "direct local flush of the entire TLB"),
    flag(EAX, 18, "NO_NON_ARCH_CORE_SHARING", "no non-architectural core sharing"),
    bits(EBX, 31, 0, "SPINLOCK_RETRIES", "spinlock retries before notifying the hypervisor (0xFFFFFFFF: never)",
         Show::Hex),
};
}  // namespace fields_40000004

namespace fields_40000005 {
// Each limit fills a whole register, so field_mask takes its branch for widths of 32, where
// shifting 1u by the width would be undefined. The numbers are shown as the hypervisor gives them,
// without an added one. EDX has no field.
inline constexpr Field registers[] = {
    bits(EAX, 31, 0, "MAX_VIRTUAL_PROCESSORS", "virtual processors at most"),
    bits(EBX, 31, 0, "MAX_LOGICAL_PROCESSORS", "logical processors at most"),
    bits(ECX, 31, 0, "MAX_INTERRUPT_VECTORS", "physical interrupt vectors available for remapping"),
};
}  // namespace fields_40000005

// Hardware features the hypervisor uses.
namespace fields_40000006 {
// DMA_REMAPPING and INTERRUPT_REMAPPING also appear in leaf 0x40000004, at bits 6 and 7 instead of
// 4 and 5. There they are recommendations to the guest, here they report what the hypervisor uses,
// so a field name identifies a field only together with its leaf.
inline constexpr Field registers[] = {
    flag(EAX, 0, "APIC_OVERLAY_ASSIST", "APIC overlay assist"),
    flag(EAX, 1, "MSR_BITMAPS", "MSR bitmaps"),
    flag(EAX, 2, "ARCH_PERF_COUNTERS", "architectural performance counters"),
    flag(EAX, 3, "SLAT", "second-level address translation"),
    flag(EAX, 4, "DMA_REMAPPING", "DMA remapping"),
    flag(EAX, 5, "INTERRUPT_REMAPPING", "interrupt remapping"),
    flag(EAX, 6, "MEMORY_PATROL_SCRUBBER", "memory patrol scrubber"),
    flag(EAX, 7, "DMA_PROTECTION", "DMA protection"),
    flag(EAX, 8, "HPET_REQUESTED", "HPET requested"),
    flag(EAX, 9, "VOLATILE_SYNTHETIC_TIMERS", "synthetic timers are volatile"),
};
}  // namespace fields_40000006

// Processor management of the root partition.
namespace fields_40000007 {
// Bit 31 has a row of its own despite its name, so it counts as covered: an EAX of 0x80000001
// leaves nothing for reserved_set, whereas bits 3 to 30 would be reported.
inline constexpr Field registers[] = {
    flag(EAX, 0, "START_LOGICAL_PROCESSOR", "start logical processors"),
    flag(EAX, 1, "CREATE_ROOT_VIRTUAL_PROCESSOR", "create root virtual processors"),
    flag(EAX, 2, "PERFORMANCE_COUNTER_SYNC", "performance counter sync"),
    flag(EAX, 31, "RESERVED_IDENTITY_BIT", "reserved identity bit"),
    flag(EBX, 0, "PROCESSOR_POWER_MANAGEMENT", "processor power management"),
    flag(EBX, 1, "MWAIT_IDLE_STATES", "MWAIT idle states"),
    flag(EBX, 2, "LOGICAL_PROCESSOR_IDLING", "logical processor idling"),
    flag(ECX, 0, "REMAP_GUEST_UNCACHED", "remap guest uncached"),
};
}  // namespace fields_40000007

// Shared virtual memory.
namespace fields_40000008 {
// The PASID count starts at bit 11 and is shifted down before it is shown: an EAX of 0x00008001
// means the feature is present with a count of 16. Bits 1 to 10 between the two fields are
// reserved.
inline constexpr Field registers[] = {
    flag(EAX, 0, "SVM_SUPPORTED", "shared virtual memory"),
    bits(EAX, 31, 11, "MAX_PASID_SPACE_COUNT", "PASID spaces at most"),
};
}  // namespace fields_40000008

// What a nested hypervisor offers its guests.
namespace fields_40000009 {
// These rows resemble leaf 0x40000003 but are not a plain subset of it:
// ACCESS_REENLIGHTENMENT_CONTROLS is bit 12 here and bit 13 there, so rows can't be copied between
// the two without checking their positions.
inline constexpr Field registers[] = {
    flag(EAX, 2, "ACCESS_SYNIC_REGS", "synthetic interrupt controller MSRs"),
    flag(EAX, 4, "ACCESS_INTR_CTRL_REGS", "APIC access MSRs (EOI, ICR, TPR)"),
    flag(EAX, 5, "ACCESS_HYPERCALL_MSRS", "hypercall MSRs"),
    flag(EAX, 6, "ACCESS_VP_INDEX", "virtual processor index MSR"),
    flag(EAX, 12, "ACCESS_REENLIGHTENMENT_CONTROLS", "reenlightenment MSRs"),
    flag(EDX, 4, "HYPERCALL_XMM_INPUT", "hypercall input in XMM registers"),
    flag(EDX, 15, "HYPERCALL_XMM_OUTPUT", "hypercall output in XMM registers"),
    flag(EDX, 17, "SINT_POLLING_MODE", "synthetic interrupt source polling mode"),
};
}  // namespace fields_40000009

// Optimisations for nested virtualisation.
namespace fields_4000000A {
// The low 16 bits are a version range, one byte for each end, and flags begin at bit 17. An EAX of
// 0x00080101 therefore reads as lowest version 1, highest version 1 and ENLIGHTENED_MSR_BITMAP
// set. Bit 16 belongs to neither part and is reserved.
inline constexpr Field registers[] = {
    bits(EAX, 7, 0, "ENLIGHTENED_VMCS_VERSION_LOW", "lowest enlightened VMCS version"),
    bits(EAX, 15, 8, "ENLIGHTENED_VMCS_VERSION_HIGH", "highest enlightened VMCS version"),
    flag(EAX, 17, "DIRECT_VIRTUAL_FLUSH", "direct virtual flush hypercalls"),
    flag(EAX, 18, "FLUSH_GUEST_PHYSICAL", "HvFlushGuestPhysicalAddressSpace and List hypercalls"),
    flag(EAX, 19, "ENLIGHTENED_MSR_BITMAP", "enlightened MSR bitmaps"),
    flag(EAX, 20, "COMBINE_VIRT_EXCEPTIONS", "virtualisation exceptions in the page fault class"),
    flag(EBX, 0, "EVMCS_PERF_GLOBAL_CTRL", "PERF_GLOBAL_CTRL in the enlightened VMCS"),
};
}  // namespace fields_4000000A

// The timing leaf: frequencies the hypervisor measured for its guest.
namespace fields_40000010 {
// Both values are in kHz, so 2400000 means 2.4 GHz. Code that converts them to Hz needs 64-bit
// arithmetic, since 32 bits overflow just above 4.29 GHz.
inline constexpr Field registers[] = {
    bits(EAX, 31, 0, "TSC_KHZ", "TSC frequency, kHz"),
    bits(EBX, 31, 0, "BUS_KHZ", "bus (local APIC timer) frequency, kHz"),
};
}  // namespace fields_40000010

// Leaf 0x40000001 has two rows, so a leaf number alone does not pick a table; the Speaker argument
// tells the KVM layout from the Hyper-V one. The signature row names no speaker, as it is the leaf
// that reveals who is answering. Every field array is called registers, so only the namespace
// links a row to its fields, and the number and the namespace have to be kept in step by hand when
// a row is added. Leaves 0x4000000B to 0x4000000F have no row.
inline constexpr LeafTable HypervisorLeafTables[] = {
    leaf_table(hypervisor_leaf(0x0), "Hypervisor signature and largest leaf", fields_40000000::registers),
    leaf_table(hypervisor_leaf(0x1), "KVM features", fields_40000001_kvm::registers, Speaker::Kvm),
    leaf_table(hypervisor_leaf(0x1), "Hyper-V interface", fields_40000001_hyperv::registers, Speaker::HyperV),
    leaf_table(hypervisor_leaf(0x2), "Hyper-V version", fields_40000002::registers, Speaker::HyperV),
    leaf_table(hypervisor_leaf(0x3), "Hyper-V privileges and features", fields_40000003::registers, Speaker::HyperV),
    leaf_table(hypervisor_leaf(0x4), "Hyper-V recommendations", fields_40000004::registers, Speaker::HyperV),
    leaf_table(hypervisor_leaf(0x5), "Hyper-V limits", fields_40000005::registers, Speaker::HyperV),
    leaf_table(hypervisor_leaf(0x6), "Hyper-V hardware features in use", fields_40000006::registers, Speaker::HyperV),
    leaf_table(hypervisor_leaf(0x7), "Hyper-V processor management (root partition)", fields_40000007::registers,
               Speaker::HyperV),
    leaf_table(hypervisor_leaf(0x8), "Hyper-V shared virtual memory", fields_40000008::registers, Speaker::HyperV),
    leaf_table(hypervisor_leaf(0x9), "Hyper-V nested hypervisor features", fields_40000009::registers,
               Speaker::HyperV),
    leaf_table(hypervisor_leaf(0xA), "Hyper-V nested virtualisation optimisations", fields_4000000A::registers,
               Speaker::HyperV),
    leaf_table(hypervisor_leaf(0x10), "Timing: TSC and bus frequencies", fields_40000010::registers, Speaker::Vmware),
};
// The check runs while compiling, so a table that fails it stops the build instead of misreading a
// leaf at run time. The row count comes from the array's size, which means new rows are included
// without a number to update here.
static_assert(check::tables_sound(HypervisorLeafTables, static_cast<int>(sizeof HypervisorLeafTables / sizeof HypervisorLeafTables[0])));

}  // namespace quorix::decode

#endif
