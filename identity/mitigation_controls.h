// The controls of speculative execution that CPUID reports: each bit says
// that a mitigation's MSR or instruction behaviour exists, or that the part
// is not affected by a vulnerability. Intel defines its bits in leaf 7, AMD
// in leaves 0x80000008 and 0x80000021; a hypervisor may report one vendor's
// bits on the other's processor (KVM sets Intel's STIBP and SSBD on AMD
// hosts), so every bit keeps the vendor that defines it.
#ifndef QUORIX_IDENTITY_MITIGATION_CONTROLS_H
#define QUORIX_IDENTITY_MITIGATION_CONTROLS_H

#include <cstdint>

#include "field_code.h"
#include "signature.h"
#include "walk_plan.h"

namespace quorix {

struct SpeculationControl {
    const char* name;
    FieldCode bit;
    VendorKind vendor;  // Intel or Amd: the vendor that defines the bit
    const char* meaning;
};

namespace speculation_leaves {
constexpr std::uint32_t Structured = 0x7;
constexpr std::uint32_t ExtendedSizes = 0x80000008;
constexpr std::uint32_t ExtendedFeatures2 = 0x80000021;

constexpr FieldCode intel_7_edx(std::uint32_t bit) { return field_bit(Structured, 0, EDX, bit); }
constexpr FieldCode intel_7_2_edx(std::uint32_t bit) { return field_bit(Structured, 2, EDX, bit); }
constexpr FieldCode amd_sizes_ebx(std::uint32_t bit) { return field_bit(ExtendedSizes, 0, EBX, bit); }
constexpr FieldCode amd_features2_eax(std::uint32_t bit) { return field_bit(ExtendedFeatures2, 0, EAX, bit); }
constexpr FieldCode amd_features2_ecx(std::uint32_t bit) { return field_bit(ExtendedFeatures2, 0, ECX, bit); }
}  // namespace speculation_leaves

// In the order of leaf, register and bit.
inline constexpr SpeculationControl SpeculationControls[] = {
    // Intel, leaf 7 sub-leaf 0 EDX.
    {"SRBDS_CTRL", speculation_leaves::intel_7_edx(9), VendorKind::Intel,
     "IA32_MCU_OPT_CTRL: the special register buffer data sampling mitigation can be turned off"},
    {"MD_CLEAR", speculation_leaves::intel_7_edx(10), VendorKind::Intel,
     "VERW clears the CPU buffers (MDS, TAA, MMIO stale data)"},
    {"RTM_ALWAYS_ABORT", speculation_leaves::intel_7_edx(11), VendorKind::Intel,
     "every RTM transaction aborts: TSX is off"},
    {"TSX_FORCE_ABORT", speculation_leaves::intel_7_edx(13), VendorKind::Intel,
     "IA32_TSX_FORCE_ABORT: RTM can be made to abort"},
    {"SPEC_CTRL", speculation_leaves::intel_7_edx(26), VendorKind::Intel,
     "IBRS and IBPB: IA32_SPEC_CTRL and IA32_PRED_CMD"},
    {"STIBP", speculation_leaves::intel_7_edx(27), VendorKind::Intel,
     "single thread indirect branch predictors (IA32_SPEC_CTRL bit 1)"},
    {"L1D_FLUSH", speculation_leaves::intel_7_edx(28), VendorKind::Intel,
     "IA32_FLUSH_CMD: the L1 data cache written back and invalidated (L1TF)"},
    {"ARCH_CAPABILITIES", speculation_leaves::intel_7_edx(29), VendorKind::Intel,
     "IA32_ARCH_CAPABILITIES: the vulnerabilities the part is not affected by"},
    {"CORE_CAPABILITIES", speculation_leaves::intel_7_edx(30), VendorKind::Intel,
     "IA32_CORE_CAPABILITIES: model-specific core features"},
    {"SSBD", speculation_leaves::intel_7_edx(31), VendorKind::Intel,
     "speculative store bypass disable (IA32_SPEC_CTRL bit 2)"},
    // Intel, leaf 7 sub-leaf 2 EDX: further bits of IA32_SPEC_CTRL.
    {"PSFD", speculation_leaves::intel_7_2_edx(0), VendorKind::Intel,
     "fast store forwarding predictor disable (IA32_SPEC_CTRL bit 7)"},
    {"IPRED_CTRL", speculation_leaves::intel_7_2_edx(1), VendorKind::Intel,
     "indirect predictor restricted to the privilege level (IA32_SPEC_CTRL bits 3, 4)"},
    {"RRSBA_CTRL", speculation_leaves::intel_7_2_edx(2), VendorKind::Intel,
     "RET alternate predictions restricted (IA32_SPEC_CTRL bits 5, 6)"},
    {"DDPD_U", speculation_leaves::intel_7_2_edx(3), VendorKind::Intel,
     "data dependent prefetcher disable (IA32_SPEC_CTRL bit 8)"},
    {"BHI_CTRL", speculation_leaves::intel_7_2_edx(4), VendorKind::Intel,
     "branch history restricted to the privilege level (IA32_SPEC_CTRL bit 10)"},
    {"MCDT_NO", speculation_leaves::intel_7_2_edx(5), VendorKind::Intel,
     "not affected by MXCSR configuration dependent timing"},
    // AMD, leaf 0x80000008 EBX.
    {"IBPB", speculation_leaves::amd_sizes_ebx(12), VendorKind::Amd, "indirect branch prediction barrier"},
    {"IBRS", speculation_leaves::amd_sizes_ebx(14), VendorKind::Amd, "indirect branch restricted speculation"},
    {"STIBP", speculation_leaves::amd_sizes_ebx(15), VendorKind::Amd,
     "single thread indirect branch predictors"},
    {"IBRS_ALWAYS_ON", speculation_leaves::amd_sizes_ebx(16), VendorKind::Amd,
     "the processor prefers IBRS left on"},
    {"STIBP_ALWAYS_ON", speculation_leaves::amd_sizes_ebx(17), VendorKind::Amd,
     "the processor prefers STIBP left on"},
    {"IBRS_PREFERRED", speculation_leaves::amd_sizes_ebx(18), VendorKind::Amd,
     "IBRS is preferred over software mitigations"},
    {"IBRS_SAME_MODE", speculation_leaves::amd_sizes_ebx(19), VendorKind::Amd,
     "IBRS also guards against predictions made in the same mode"},
    {"SSBD", speculation_leaves::amd_sizes_ebx(24), VendorKind::Amd,
     "speculative store bypass disable in SPEC_CTRL"},
    {"VIRT_SSBD", speculation_leaves::amd_sizes_ebx(25), VendorKind::Amd,
     "speculative store bypass disable in VIRT_SPEC_CTRL, a hypervisor's"},
    {"SSB_NO", speculation_leaves::amd_sizes_ebx(26), VendorKind::Amd,
     "not affected by speculative store bypass"},
    {"PSFD", speculation_leaves::amd_sizes_ebx(28), VendorKind::Amd, "predictive store forwarding disable"},
    {"BTC_NO", speculation_leaves::amd_sizes_ebx(29), VendorKind::Amd, "not affected by branch type confusion"},
    {"IBPB_RET", speculation_leaves::amd_sizes_ebx(30), VendorKind::Amd,
     "IBPB also clears the return address predictor"},
    // AMD, leaf 0x80000021 EAX and ECX.
    {"LFENCE_ALWAYS_SERIALIZING", speculation_leaves::amd_features2_eax(2), VendorKind::Amd,
     "LFENCE always serializes dispatch"},
    {"VERW_CLEAR", speculation_leaves::amd_features2_eax(5), VendorKind::Amd,
     "VERW clears the CPU buffers (transient scheduler attacks)"},
    {"AUTOMATIC_IBRS", speculation_leaves::amd_features2_eax(8), VendorKind::Amd,
     "IBRS kept on for the privileged modes by EFER.AIBRSE"},
    {"SBPB", speculation_leaves::amd_features2_eax(27), VendorKind::Amd,
     "selective branch predictor barrier (PRED_CMD bit 7)"},
    {"IBPB_BRTYPE", speculation_leaves::amd_features2_eax(28), VendorKind::Amd,
     "IBPB flushes every branch type prediction"},
    {"SRSO_NO", speculation_leaves::amd_features2_eax(29), VendorKind::Amd,
     "not affected by speculative return stack overflow"},
    {"SRSO_USER_KERNEL_NO", speculation_leaves::amd_features2_eax(30), VendorKind::Amd,
     "not affected by speculative return stack overflow across user and kernel"},
    {"SRSO_MSR_FIX", speculation_leaves::amd_features2_eax(31), VendorKind::Amd,
     "BP_CFG's BpSpecReduce mitigates speculative return stack overflow for guests"},
    {"TSA_SQ_NO", speculation_leaves::amd_features2_ecx(1), VendorKind::Amd,
     "not affected by transient scheduler attacks through the store queue"},
    {"TSA_L1_NO", speculation_leaves::amd_features2_ecx(2), VendorKind::Amd,
     "not affected by transient scheduler attacks through the L1 data cache"},
};
constexpr int SpeculationControlCount =
    static_cast<int>(sizeof SpeculationControls / sizeof SpeculationControls[0]);

namespace speculation_detail {
constexpr bool same_text(const char* a, const char* b) {
    while (*a != '\0' && *a == *b) ++a, ++b;
    return *a == *b;
}
// Every row one bit; Intel's in the standard range, AMD's in the extended
// one, so that neither vendor's bit is shown as the other's.
constexpr bool rows_sound() {
    for (const SpeculationControl& c : SpeculationControls) {
        if (field_width(c.bit) != 1) return false;
        const bool extended = field_leaf(c.bit) >= walk::ExtendedBase;
        if (c.vendor == VendorKind::Intel ? extended : c.vendor != VendorKind::Amd || !extended) return false;
    }
    return true;
}
// No two rows of one bit, and no two of one name and vendor.
constexpr bool rows_distinct() {
    for (int i = 0; i < SpeculationControlCount; ++i)
        for (int j = i + 1; j < SpeculationControlCount; ++j) {
            const SpeculationControl& a = SpeculationControls[i];
            const SpeculationControl& b = SpeculationControls[j];
            if (a.bit == b.bit || (a.vendor == b.vendor && same_text(a.name, b.name))) return false;
        }
    return true;
}
// Ascending, as the writers list them.
constexpr bool rows_ordered() {
    for (int i = 1; i < SpeculationControlCount; ++i)
        if (SpeculationControls[i - 1].bit >= SpeculationControls[i].bit) return false;
    return true;
}
}  // namespace speculation_detail
static_assert(speculation_detail::rows_sound(), "a control is one bit of its vendor's range");
static_assert(speculation_detail::rows_distinct(), "no two controls name the same bit, or one name twice");
static_assert(speculation_detail::rows_ordered(), "controls in the order of leaf, register and bit");
static_assert(SpeculationControls[4].bit == 0x00700C1Au, "SPEC_CTRL: leaf 7 EDX bit 26");

// The vendor whose bits a processor of this vendor defines itself: Hygon
// builds on AMD's, Zhaoxin and Centaur on Intel's; none for the others.
constexpr VendorKind speculation_vendor(VendorKind vendor) {
    switch (vendor) {
        case VendorKind::Intel:
        case VendorKind::Zhaoxin:
        case VendorKind::Centaur: return VendorKind::Intel;
        case VendorKind::Amd:
        case VendorKind::Hygon: return VendorKind::Amd;
        default: return VendorKind::Unknown;
    }
}

}  // namespace quorix

#endif
