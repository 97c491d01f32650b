#!/usr/bin/env bash
# The independent peer: Debian's cpuid tool, run on the same processor as the
# program under test, its raw dump normalized to one line per result:
#   LEAF SUBLEAF EAX EBX ECX EDX   (hex, sub-leaf in decimal)
#
# usage: cpuid_peer.sh TARGET [LEAF SUBLEAF]
#   TARGET  host            this machine, pinned to the first processor
#                           that this process may use (targets.sh)
#           x86_64:MODEL    qemu-x86_64 -cpu MODEL
#           i386:MODEL      qemu-i386 -cpu MODEL
#           dump:FILE       the records of a recorded dump as the dump
#                           reader takes them (QUORIX_DUMP_RECORDS names
#                           the program that prints them); a leaf that it
#                           does not record answers zeros
#   LEAF SUBLEAF            one result only, executed whatever the largest
#                           leaf is; without them the whole dump
# Environment: QUORIX_CPUID (the x86-64 cpuid), QUORIX_CPUID32 (an i386
# build of cpuid, optional), QUORIX_QEMU_X86_64, QUORIX_QEMU_I386,
# QUORIX_DUMP_RECORDS.
#
# Under qemu-i386 the exact peer is an i386 cpuid. Without one, the x86-64
# cpuid runs under qemu-x86_64 with the same model: qemu's 32-bit target
# then differs only in long mode and what hangs on it, so the registers that
# carry it (0x80000001 EDX: LM, SYSCALL; 0x80000008 EAX: address sizes) are
# reported as unknown (????????). A model without long mode then has no
# peer, nor has max, which is another processor in each target: exit
# status 4.
set -euo pipefail

die() { echo "cpuid_peer: $1" >&2; exit "${2:-3}"; }

target=${1:?usage: cpuid_peer.sh TARGET [LEAF SUBLEAF]}
shift
leaf_args=()
if (($# == 2)); then leaf_args=(-l "0x${1#0x}" -s "$2"); fi

need() { command -v "$1" >/dev/null 2>&1 || die "$1 not found (install: $2)"; }

# A recorded processor: its records, normalized as below.
if [[ $target == dump:* ]]; then
  records=${QUORIX_DUMP_RECORDS:?cpuid_peer: QUORIX_DUMP_RECORDS names no program for dump targets}
  out=$("$records" "${target#dump:}") || die "$records ${target#dump:} failed"
  want=""
  if (($# == 2)); then want=$(printf '%08X %d' "$((16#${1#0x}))" "$2"); fi
  awk -v want="$want" '
    { split($1, k, /[][]/); line = substr(k[1], 3) " " (k[2] + 0) }
    want == "" || line == want { print line, $2, $3, $4, $5; found = 1 }
    END { if (want != "" && !found) print want, "00000000 00000000 00000000 00000000" }
  ' FS='\t' <<<"$out"
  exit 0
fi

need "${QUORIX_CPUID:-cpuid}" "apt-get install cpuid"
# qemu-user does not search PATH.
cpuid64=$(command -v "${QUORIX_CPUID:-cpuid}")
cpuid32=${QUORIX_CPUID32:-}
unknown_long_mode=0
case $target in
  host)
    need taskset "apt-get install util-linux"
    source "$(dirname "$0")/targets.sh"
    run=(taskset -c "$(first_cpu)" "$cpuid64") ;;
  x86_64:*)
    qemu=${QUORIX_QEMU_X86_64:-qemu-x86_64}
    need "$qemu" "apt-get install qemu-user"
    run=("$qemu" -cpu "${target#*:}" "$cpuid64") ;;
  i386:*)
    if [[ -n $cpuid32 ]]; then
      [[ -x $cpuid32 ]] || die "QUORIX_CPUID32=$cpuid32 is not an executable"
      qemu=${QUORIX_QEMU_I386:-qemu-i386}
      need "$qemu" "apt-get install qemu-user"
      run=("$qemu" -cpu "${target#*:}" "$cpuid32")
    else
      # qemu's max is the most its target emulates: the 32-bit target's is
      # another processor (another signature) than the 64-bit one's.
      [[ ${target#*:} == max* ]] &&
        die "model ${target#*:} of qemu-i386 is not qemu-x86_64's: no x86-64 peer (set QUORIX_CPUID32 to an i386 cpuid)" 4
      qemu=${QUORIX_QEMU_X86_64:-qemu-x86_64}
      need "$qemu" "apt-get install qemu-user"
      run=("$qemu" -cpu "${target#*:}" "$cpuid64")
      unknown_long_mode=1
    fi ;;
  *) die "unknown target $target" ;;
esac

# qemu's warnings about features that its TCG lacks go to stderr; keep them
# out of the way, but keep a failure's message.
err=$(mktemp)
trap 'rm -f "$err"' EXIT
if ! out=$("${run[@]}" -1 -r "${leaf_args[@]}" 2>"$err"); then
  if grep -q 'does not support 64 bit mode' "$err"; then
    die "model ${target#*:} has no long mode: no x86-64 peer (set QUORIX_CPUID32 to an i386 cpuid)" 4
  fi
  cat "$err" >&2
  die "${run[*]} failed"
fi

awk -v unknown_long_mode="$unknown_long_mode" '
  $1 ~ /^0x[0-9a-f]+$/ && $2 ~ /^0x[0-9a-f]+:$/ {
    leaf = toupper(substr($1, 3)); subleaf = substr($2, 3, length($2) - 3)
    sub_dec = 0
    for (i = 1; i <= length(subleaf); i++)
      sub_dec = sub_dec * 16 + index("0123456789abcdef", substr(subleaf, i, 1)) - 1
    for (r = 3; r <= 6; r++) { split($r, kv, "=0x"); v[r] = toupper(kv[2]) }
    if (unknown_long_mode && leaf == "80000001") v[6] = "????????"
    if (unknown_long_mode && leaf == "80000008") v[3] = "????????"
    print leaf, sub_dec, v[3], v[4], v[5], v[6]
  }' <<<"$out"
