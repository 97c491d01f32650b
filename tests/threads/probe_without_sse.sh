#!/usr/bin/env bash
# The SSE probe on a processor without SSE while other threads run: under
# qemu-user's pentium2 the probe's XORPS raises the invalid-opcode fault in
# every refresh, on two threads at once, while two more threads take
# protection faults of their own through the program's SIGSEGV handler. The
# guard must catch each probe fault (usable SSE 0, the program goes on) and
# pass every other fault to the program's handler.
#
# usage: probe_without_sse.sh PROBE_AMONG_FAULTS  (the 32-bit, static build)
set -euo pipefail

(($# == 1)) || { echo "usage: probe_without_sse.sh PROBE_AMONG_FAULTS" >&2; exit 3; }
program=$1
qemu=${QUORIX_QEMU_I386:-qemu-i386}
command -v "$qemu" >/dev/null || { echo "$qemu not found (apt-get install qemu-user)" >&2; exit 3; }

# Modest counts: qemu-user emulates every thread and signal.
refreshes=20 faults=100
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
"$qemu" -strace -cpu pentium2 "$program" "$refreshes" "$faults" >"$work/out" 2>"$work/trace" ||
  status=$?
cat "$work/out"
failed=0
fail() { echo "FAIL: $1"; failed=1; }

((status == 0)) || fail "exit status $status"
expect() { grep -qxF "$1" "$work/out" || fail "no line '$1'"; }
expect "refreshes: $((2 * refreshes + 1)), 0 disagreeing"
expect "SSE: 0 hw: 0"
expect "MMX: 1 hw: 1"
expect "own faults: $((2 * faults)) of $((2 * faults)), 0 astray"
# qemu's trace logs each signal it delivers: one invalid-opcode fault for
# each refresh (the program's, and one on each processor it compares before),
# one protection fault for each of the threads' own. The threads' trace
# lines interleave, so a record may start inside a line.
compared=$(sed -n 's/^processors: \([0-9]*\) refreshed, .*/\1/p' "$work/out")
[[ -n $compared ]] || { fail "no line 'processors: ...'"; compared=0; }
ills=$(grep -o -- '--- SIGILL ' "$work/trace" | wc -l)
segvs=$(grep -o -- '--- SIGSEGV ' "$work/trace" | wc -l)
refreshed=$((2 * refreshes + 1 + compared))
((ills == refreshed)) || fail "$ills invalid-opcode faults delivered, expected $refreshed"
((segvs == 2 * faults)) || fail "$segvs protection faults delivered, expected $((2 * faults))"

((failed == 0)) && echo "probe without SSE: every probe fault caught, every other fault passed on"
exit "$failed"
