#!/usr/bin/env bash
# The fault guard under qemu-user, while other threads take faults of their
# own: two threads refresh snapshots for as long as two more threads take
# protection faults through the program's SIGSEGV handler (which leaves by
# siglongjmp, one thread on an alternate stack). qemu-user enters handlers
# with the stack off the ABI's alignment and emulates every signal itself;
# the guard must still pass every own fault to the program's handler, and on
# a processor without SSE (pentium2) catch the XORPS probe's invalid-opcode
# fault in every refresh.
#
# usage: probe_under_qemu.sh WIDTH PROBE_AMONG_FAULTS [MODEL...]
#   WIDTH 32 runs the program under qemu-i386, 64 under qemu-x86_64; the
#   models default to those below.
set -euo pipefail

(($# >= 2)) || { echo "usage: probe_under_qemu.sh 32|64 PROBE_AMONG_FAULTS [MODEL...]" >&2; exit 3; }
width=$1 program=$2
shift 2
case $width in
  32) qemu=${QUORIX_QEMU_I386:-qemu-i386} models=(pentium2 pentium3 Nehalem max) ;;
  64) qemu=${QUORIX_QEMU_X86_64:-qemu-x86_64} models=(Nehalem max) ;;
  *) echo "width 32 or 64, not $width" >&2; exit 3 ;;
esac
(($# > 0)) && models=("$@")
command -v "$qemu" >/dev/null || { echo "$qemu not found (apt-get install qemu-user)" >&2; exit 3; }

# Each faulting thread's own faults; the refreshing threads make at least 20
# refreshes each and go on until the faults are done.
refreshes=20 faults=5000
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

for model in "${models[@]}"; do
  fail() { echo "FAIL ($qemu -cpu $model): $1"; failed=1; }
  status=0
  "$qemu" -strace -cpu "$model" "$program" "$refreshes" "$faults" >"$work/out" 2>"$work/trace" ||
    status=$?
  sed "s/^/$model: /" "$work/out"
  ((status == 0)) || { fail "exit status $status: $(grep -v '^[0-9]' "$work/trace" | tail -n 2)"; continue; }
  made=$(sed -n 's/^refreshes: \([0-9]*\), 0 disagreeing$/\1/p' "$work/out")
  [[ -n $made ]] || fail "the refreshes disagree"
  grep -qxF "own faults: $((2 * faults)) of $((2 * faults)), 0 astray" "$work/out" ||
    fail "own faults went astray"
  # qemu's trace logs each signal it delivers: a protection fault for each of
  # the threads' own and, without SSE, an invalid-opcode fault for each
  # refresh. The threads' trace lines interleave, so a record may start
  # inside a line.
  ills=$( (grep -o -- '--- SIGILL ' "$work/trace" || true) | wc -l)
  segvs=$( (grep -o -- '--- SIGSEGV ' "$work/trace" || true) | wc -l)
  ((segvs == 2 * faults)) || fail "$segvs protection faults delivered, expected $((2 * faults))"
  # The program first refreshes once on each processor it may run on, to
  # keep to those alike.
  compared=$(sed -n 's/^processors: \([0-9]*\) refreshed, .*/\1/p' "$work/out")
  [[ -n $compared ]] || { fail "no line 'processors: ...'"; compared=0; }
  if [[ $model == pentium2 ]]; then
    grep -qxF "SSE: 0 hw: 0" "$work/out" || fail "usable SSE without SSE"
    expected=$((${made:-0} + compared))
    ((ills == expected)) || fail "$ills invalid-opcode faults delivered, expected $expected"
  else
    ((ills == 0)) || fail "$ills invalid-opcode faults delivered, expected none"
  fi
done

((failed == 0)) && echo "under $qemu: every own fault reached its handler, every probe fault was caught"
exit "$failed"
