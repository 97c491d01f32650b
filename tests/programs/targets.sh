# Sourced by the checks that run a program on a processor and ask a peer
# about the same processor. A TARGET is one of
#   host        this machine, pinned to the first processor that this
#               process may use (not necessarily CPU 0: a container may be
#               given others), where the peer runs too
#   dump:FILE   the processor that a recorded dump holds: the program is a
#               build on the recorded processor (tests/recorded_cpu.cpp),
#               which reads FILE from QUORIX_RECORDED_DUMP
#   MODEL       a qemu-user processor model, knobs included (Haswell,-avx2),
#               under qemu-i386 or qemu-x86_64 by the program's ELF class
#
# first_cpu prints that first processor. on_target PROGRAM TARGET sets
#   run          the command that runs PROGRAM there
#   peer_target  the target of cpuid_peer.sh for the same processor
#   os_avx       whether the operating system enabled the SSE and AVX state:
#                1 or 0 on this machine, "leaf" where it is what leaf 0xD
#                sub-leaf 0 EAX reports
#   width        32 or 64, the program's pointer width
#   target_name  the target as messages name it (a dump by its file name)
# and returns 3 (after a message) where that cannot be done.

first_cpu() { taskset -pc $$ | sed -E 's/.*: *//; s/[-,].*//'; }

on_target() {
  local program=$1 target=$2 qemu peer_arch
  target_name=$target
  [[ -x $program ]] || { echo "no program at $program" >&2; return 3; }
  case $(od -An -tx1 -j4 -N1 "$program" | tr -d ' ') in
    01) width=32 qemu=${QUORIX_QEMU_I386:-qemu-i386} peer_arch=i386 ;;
    02) width=64 qemu=${QUORIX_QEMU_X86_64:-qemu-x86_64} peer_arch=x86_64 ;;
    *) echo "$program is not an ELF program" >&2; return 3 ;;
  esac
  case $target in
    host)
      command -v taskset >/dev/null || { echo "taskset not found (apt-get install util-linux)" >&2; return 3; }
      run=(taskset -c "$(first_cpu)" "$program")
      peer_target=host
      # The kernel lists avx only when it enabled the AVX register state in XCR0.
      if grep -m1 '^flags' /proc/cpuinfo | grep -qw avx; then os_avx=1; else os_avx=0; fi ;;
    dump:*)
      [[ -f ${target#dump:} ]] || { echo "no dump at ${target#dump:}" >&2; return 3; }
      run=(env QUORIX_RECORDED_DUMP="${target#dump:}" "$program")
      peer_target=$target
      target_name=$(basename "${target#dump:}")
      # The recorded processor's XCR0 is its leaf 0xD mask.
      os_avx=leaf ;;
    *)
      command -v "$qemu" >/dev/null || { echo "$qemu not found (apt-get install qemu-user)" >&2; return 3; }
      run=("$qemu" -cpu "$target" "$program")
      peer_target=$peer_arch:$target
      # qemu-user's XCR0 enables the state components that leaf 0xD reports.
      os_avx=leaf ;;
  esac
}
