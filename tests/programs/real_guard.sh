#!/usr/bin/env bash
# The operating-system probes of testquorix on real instructions: qemu's
# pentium2 has MMX but no SSE and raises the invalid-opcode fault on XORPS,
# so the SSE probe faults there and the guard must carry the program on to
# its last record; where SSE exists the probe passes and the usable level is
# the hardware level; the 64-bit build never uses MMX, whose hardware level
# is leaf 1's EDX bit 23 wherever it runs.
#
# usage: real_guard.sh TESTQUORIX TESTQUORIX64
set -euo pipefail

(($# == 2)) || { echo "usage: real_guard.sh TESTQUORIX TESTQUORIX64" >&2; exit 3; }
report32=$1 report64=$2
qemu32=${QUORIX_QEMU_I386:-qemu-i386}
qemu64=${QUORIX_QEMU_X86_64:-qemu-x86_64}
for tool in "$qemu32" "$qemu64" taskset; do
  command -v "$tool" >/dev/null || { echo "$tool not found (apt-get install qemu-user util-linux)" >&2; exit 3; }
done

source "$(dirname "$0")/targets.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $label: $1"; failed=1; }

# Runs the program with qemu's system-call trace on stderr, which also logs
# every signal delivered to it. Sets out, trace, label.
run() {
  local qemu=$1 model=$2 program=$3 status=0
  label="$(basename "$program") on $model"
  if [[ $model == host ]]; then
    taskset -c "$(first_cpu)" "$program" >"$work/out" 2>"$work/trace" || status=$?
  else
    "$qemu" -strace -cpu "$model" "$program" >"$work/out" 2>"$work/trace" || status=$?
  fi
  ((status == 0)) || fail "exit status $status"
  faults=$(grep -c '^--- SIG' "$work/trace" || true)
}

line() { grep -m1 "^$1" "$work/out" || true; }

# Every record reached the output: as many raw lines as InfoCount.
runs_to_end() {
  local count raw
  count=$(line 'QUORIX.InfoCount:' | cut -f2)
  raw=$(grep -c '^0x[0-9A-F]*\[[0-9]*\]:' "$work/out" || true)
  [[ -n $count && $count == "$raw" ]] || fail "InfoCount ${count:-missing} but $raw records printed"
}

usable_is_hw() {  # LEVEL [MINIMUM]: usable equals hardware, at least MINIMUM (1)
  local l hw usable
  l=$(line "QUORIX.$1:")
  usable=$(cut -f2 <<<"$l"); hw=${l##*// hw: }
  [[ -n $l && $usable == "$hw" && $hw -ge ${2:-1} ]] || fail "expected usable $1 = hardware >= ${2:-1}, got '$l'"
}

# MMX as the processor reports it: leaf 1 EDX bit 23, from the record line.
hw_mmx() {
  local edx
  edx=$(line '0x00000001\[0\]:' | cut -f5)
  echo $(((16#${edx:-0} >> 23) & 1))
}

# No SSE: the probe faults once, is caught, and the dump goes on to the end.
run "$qemu32" pentium2 "$report32"
[[ $(line 'QUORIX.SSE:') == $'QUORIX.SSE:\t0\t// hw: 0' ]] || fail "SSE line is '$(line 'QUORIX.SSE:')'"
((faults == 1)) || fail "$faults faults delivered, expected the one of the SSE probe"
grep -q '^--- SIGILL' "$work/trace" || fail "the SSE probe raised no invalid-opcode fault"
[[ $(line 'QUORIX.MMX:') == $'QUORIX.MMX:\t1\t// hw: 1' ]] || fail "MMX line is '$(line 'QUORIX.MMX:')'"
runs_to_end

# SSE present: the probes pass without a fault.
for model in pentium3 Conroe Haswell EPYC max host; do
  run "$qemu32" "$model" "$report32"
  usable_is_hw SSE; usable_is_hw MMX "$(hw_mmx)"
  ((faults == 0)) || fail "$faults faults delivered"
  runs_to_end
done
for model in Conroe Haswell EPYC max host; do
  run "$qemu64" "$model" "$report64"
  usable_is_hw SSE
  [[ $(line 'QUORIX.MMX:') == "QUORIX.MMX:"$'\t'"0"$'\t'"// hw: $(hw_mmx)" ]] || fail "MMX line is '$(line 'QUORIX.MMX:')'"
  ((faults == 0)) || fail "$faults faults delivered"
  runs_to_end
done

((failed == 0)) && echo "real guard: the SSE probe faults only without SSE, and every run reaches its last record"
exit "$failed"
