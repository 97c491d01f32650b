// The hypervisor beneath, from CPUID alone: leaf 1 ECX bit 31 says one is
// present (a processor of its own never sets it), and the hypervisor range's
// first leaf, 0x40000000, names it by a 12-character signature in EBX, ECX,
// EDX and gives the range's largest leaf in EAX. Without the bit the range
// is not executed: a processor answers the highest basic leaf's data there.
#ifndef QUORIX_IDENTITY_HYPERVISOR_H
#define QUORIX_IDENTITY_HYPERVISOR_H

#include <cstdint>
#include <cstring>

#include "field_code.h"
#include "walk_plan.h"

namespace quorix {

namespace code {
constexpr FieldCode Hypervisor = walk::HypervisorPresent;
}  // namespace code

// HypervisorBase is the walk plan's (walk_plan.h), whose row of it says when
// it is executed.
// The largest leaf of the range that a walk may take: the base plus 0xFF.
constexpr std::uint32_t HypervisorLast = HypervisorBase + 0xFFu;

struct HypervisorSignature {
    const char* signature;  // 12 characters, NULs included where the hypervisor pads with them
    const char* name;
};

// The signatures hypervisors publish, one row each.
inline constexpr HypervisorSignature HypervisorSignatures[] = {
    {"KVMKVMKVM\0\0\0", "KVM"},
    {"Linux KVM Hv", "KVM (Hyper-V interface)"},
    {"Microsoft Hv", "Microsoft Hyper-V"},
    {"VMwareVMware", "VMware"},
    {"XenVMMXenVMM", "Xen"},
    {"TCGTCGTCGTCG", "QEMU (TCG)"},
    {"bhyve bhyve ", "bhyve"},
    {"BHyVE BHyVE ", "bhyve"},
    {"ACRNACRNACRN", "ACRN"},
    {"VBoxVBoxVBox", "VirtualBox"},
    {" lrpepyh  vr", "Parallels"},
    {"VirtualApple", "Apple (Rosetta 2)"},
    {"QNXQVMBSQG\0\0", "QNX Hypervisor"},
    {"Jailhouse\0\0\0", "Jailhouse"},
    {"HAXMHAXMHAXM", "Intel HAXM"},
    {"EVMMEVMMEVMM", "Intel KGT"},
    {"UnisysSpar64", "Unisys s-Par"},
    {"OpenBSDVMM58", "OpenBSD vmm"},
    {"MicrosoftXTA", "Microsoft x86 emulation on Arm"},
};

constexpr bool signature_rows_unique() {
    constexpr int n = static_cast<int>(sizeof HypervisorSignatures / sizeof HypervisorSignatures[0]);
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            bool same = true;
            for (int k = 0; k < 12; ++k)
                same = same && HypervisorSignatures[i].signature[k] == HypervisorSignatures[j].signature[k];
            if (same) return false;
        }
    return true;
}
static_assert(signature_rows_unique(), "each signature names one hypervisor");

struct Hypervisor {
    bool present = false;        // leaf 1 ECX bit 31
    bool range_valid = false;    // 0x40000000 EAX within the range (or 0: the base + 1, as KVM's)
    std::uint32_t largest_leaf = 0;
    char signature[13] = {};     // as the registers carry it, NULs kept until the end
    const char* name = nullptr;  // null where the signature is no known one's
};

// The hypervisor of a view (regs(leaf, subleaf)): leaf 1, and 0x40000000
// only where leaf 1 says a hypervisor is present. Two executions at most.
template <class View>
Hypervisor hypervisor_of(View& view) {
    Hypervisor out;
    const RegSet leaf1 = view.regs(0x1, 0);
    out.present = extract_field(&leaf1, code::Hypervisor) != 0;
    if (!out.present) return out;
    const RegSet base = view.regs(HypervisorBase, 0);
    const std::uint32_t words[3] = {base[EBX], base[ECX], base[EDX]};
    registers_to_text(out.signature, words, 3);
    out.signature[12] = '\0';
    for (const HypervisorSignature& row : HypervisorSignatures)
        if (std::memcmp(row.signature, out.signature, 12) == 0) out.name = row.name;
    // KVM documents EAX 0 as the base + 1; from an unknown signature, 0 is
    // no range at all.
    if (base[EAX] == 0 && out.name != nullptr) {
        out.range_valid = true;
        out.largest_leaf = HypervisorBase + 1;
    } else if (base[EAX] >= HypervisorBase && base[EAX] <= HypervisorLast) {
        out.range_valid = true;
        out.largest_leaf = base[EAX];
    }
    return out;
}

// "KVM", or "unknown (\"ABCDEFGHIJKL\")" with the signature's printable
// characters (others as '.'), or "none"; into text[size].
inline void hypervisor_text(const Hypervisor& h, char* text, std::size_t size) {
    if (size == 0) return;
    const char* fixed = !h.present ? "none" : h.name;
    if (fixed != nullptr) {
        std::size_t i = 0;
        for (; fixed[i] != '\0' && i + 1 < size; ++i) text[i] = fixed[i];
        text[i] = '\0';
        return;
    }
    char shown[13] = {};
    for (int i = 0; i < 12; ++i) {
        const char c = h.signature[i];
        shown[i] = c >= ' ' && c <= '~' ? c : '.';
    }
    std::size_t i = 0;
    for (const char* p = "unknown (\""; *p != '\0' && i + 1 < size; ++p) text[i++] = *p;
    for (int k = 0; k < 12 && i + 1 < size; ++k) text[i++] = shown[k];
    for (const char* p = "\")"; *p != '\0' && i + 1 < size; ++p) text[i++] = *p;
    text[i] = '\0';
}

}  // namespace quorix

#endif
