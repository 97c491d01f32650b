#!/usr/bin/env bash
# The hypervisor beneath, as QUORIX names it from CPUID, against the
# system's own view of this machine (systemd-detect-virt --vm, lscpu's
# "Hypervisor vendor"), and under qemu-user, whose TCG has its own signature.
#
# usage: tests/identity/hypervisor_peers.sh IDENTITY_PROGRAM
set -euo pipefail
program=$1
failed=0
ours=$("$program" | sed -n 's/^hypervisor: //p')
name=${ours% 0x*}
echo "here: $ours"

# systemd's and lscpu's words for the hypervisors QUORIX names.
systemd_word() {
    case $1 in
    KVM) echo kvm ;; "Microsoft Hyper-V") echo microsoft ;; VMware) echo vmware ;;
    Xen) echo xen ;; "QEMU (TCG)") echo qemu ;; bhyve) echo bhyve ;; ACRN) echo acrn ;;
    VirtualBox) echo oracle ;; Parallels) echo parallels ;; "Apple (Rosetta 2)") echo apple ;;
    none) echo none ;; *) echo "?" ;;
    esac
}
lscpu_word() {
    case $1 in
    KVM) echo KVM ;; "Microsoft Hyper-V") echo Microsoft ;; VMware) echo VMware ;; Xen) echo Xen ;;
    none) echo "" ;; *) echo "?" ;;
    esac
}

if command -v systemd-detect-virt >/dev/null; then
    theirs=$(systemd-detect-virt --vm 2>/dev/null || true)
    want=$(systemd_word "$name")
    # systemd reads DMI and /sys as well; only a hypervisor that CPUID shows
    # is compared (a container, or a VM whose hypervisor hides its bit, is
    # none to CPUID).
    if [[ $want != "?" && $theirs != "$want" ]]; then
        echo "FAIL systemd-detect-virt --vm says '$theirs', QUORIX '$name'"
        failed=1
    else
        echo "ok   systemd-detect-virt --vm: '$theirs'"
    fi
fi
if command -v lscpu >/dev/null; then
    theirs=$(lscpu | sed -n 's/^Hypervisor vendor: *//p')
    want=$(lscpu_word "$name")
    if [[ $want != "?" && $theirs != "$want" ]]; then
        echo "FAIL lscpu says '$theirs', QUORIX '$name'"
        failed=1
    else
        echo "ok   lscpu: '${theirs:-no hypervisor}'"
    fi
fi

# qemu-user answers the hypervisor range itself, with TCG's signature.
if command -v qemu-x86_64 >/dev/null; then
    for model in qemu64 Nehalem Haswell max; do
        got=$(qemu-x86_64 -cpu "$model" "$program" 2>/dev/null | sed -n 's/^hypervisor: //p')
        if [[ $got == "QEMU (TCG) "* ]]; then
            echo "ok   qemu-x86_64 -cpu $model: $got"
        else
            echo "FAIL qemu-x86_64 -cpu $model: '$got', not QEMU (TCG)"
            failed=1
        fi
    done
fi
exit $failed
