#!/usr/bin/env bash
# The baseline's -march is safe and no narrower than it must be: dumps of
# qemu-user models (quorix --dump under each), quorix --baseline --march for
# the installed GCC over them, and a vectorised program built with that
# name runs under every model of the fleet, with the sums of a build for
# x86-64. Then the fleet without its narrowest hosts (those of the lowest
# x86-64 level): a wider name, whose program faults with SIGILL on one of
# the hosts left out, and again runs under every host still in.
#
# usage: march_safety.sh QUORIX SOURCE_DIR   (exit 77: skipped, and why)
set -uo pipefail
(($# == 2)) || { echo "usage: march_safety.sh QUORIX SOURCE_DIR" >&2; exit 3; }
quorix=$1 program=$2/tests/engines/vectorised.cpp
if [[ -n ${QUORIX_QEMU_SKIP:-} ]]; then
  echo "skipped: the hosts are qemu-user models: $QUORIX_QEMU_SKIP"
  exit 77
fi
gcc_version=$(g++ -dumpfullversion)
if ! "$quorix" --help | grep -q -- '--baseline'; then
  echo "skipped: quorix has no --baseline"
  exit 77
fi
work=$(mktemp -d "$PWD/march_safety.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Each fleet from its narrowest host, and how often its name must widen as
# the narrowest leave: mixed lines, whose names are the levels' (x86-64
# without POPCNT, x86-64-v2 with AVX but no AVX2, x86-64-v3 of three
# lines), and Intel's line alone, whose names are its processors'.
fleets=(
  "2 Conroe Nehalem Skylake-Client,-avx2 Haswell EPYC-Rome Cascadelake-Server"
  "1 Nehalem SandyBridge Haswell Cascadelake-Server"
)
declare -A level
for f in "${fleets[@]}"; do
  for m in ${f#* }; do
    [[ -n ${level[$m]:-} ]] && continue
    qemu-x86_64 -cpu "$m" "$quorix" --dump >"$work/$m.dump" 2>/dev/null || fail "$m: quorix --dump"
    level[$m]=$("$quorix" --file "$work/$m.dump" --json |
      python3 -c 'import json, sys; print(json.load(sys.stdin)["level"]["usable"])')
  done
done
g++ -O3 -march=x86-64 -static -o "$work/prog-x86-64" "$program" || { echo "FAIL: g++ cannot build the program"; exit 1; }
expected=$("$work/prog-x86-64")

for f in "${fleets[@]}"; do
  read -r -a fleet <<<"${f#* }"
  left_out=()
  previous=
  widenings=0
  while ((${#fleet[@]})); do
    dumps=()
    for m in "${fleet[@]}"; do dumps+=("$work/$m.dump"); done
    answer=$("$quorix" --baseline "${dumps[@]}" --march --gcc "$gcc_version")
    name=${answer#-march=}
    if [[ $answer != -march=* ]]; then
      fail "${fleet[*]}: quorix --baseline --march: $answer"
      break
    fi
    [[ -x $work/prog-$name ]] || g++ -O3 -march="$name" -static -o "$work/prog-$name" "$program" ||
      { fail "g++ -march=$name cannot build the program"; break; }
    line="$name for ${fleet[*]}:"
    for m in "${fleet[@]}"; do
      out=$(qemu-x86_64 -cpu "$m" "$work/prog-$name" 2>/dev/null)
      status=$?
      line+=" $m $status"
      ((status == 0)) || fail "-march=$name, the baseline of ${fleet[*]}, faults on $m (exit $status)"
      [[ $status -ne 0 || $out == "$expected" ]] || fail "-march=$name on $m: sums $out, not $expected"
    done
    if [[ -n $previous && $name != "$previous" ]]; then
      widenings=$((widenings + 1))
      faults=0
      line+=" | left out:"
      for m in "${left_out[@]}"; do
        # The shell that waits reports the signal on its standard error.
        status=$(exec 2>/dev/null; qemu-x86_64 -cpu "$m" "$work/prog-$name" >/dev/null; echo $?)
        line+=" $m $status"
        ((status == 128 + 4)) && faults=$((faults + 1))  # SIGILL
      done
      ((faults)) || fail "-march=$name, wider than $previous, runs on every host left out (${left_out[*]})"
    fi
    echo "$line"
    previous=$name
    # Leave out the hosts of the lowest level; the last level ends it.
    lowest=9
    for m in "${fleet[@]}"; do ((level[$m] < lowest)) && lowest=${level[$m]}; done
    kept=() left_out=()
    for m in "${fleet[@]}"; do
      if ((level[$m] > lowest)); then kept+=("$m"); else left_out+=("$m"); fi
    done
    fleet=("${kept[@]}")
  done
  ((widenings >= ${f%% *})) || fail "${f#* }: the name widened $widenings times as the narrowest hosts left, not ${f%% *}"
done
((failures == 0)) || exit 1
echo "march safety: every baseline -march runs on its fleet; each wider one faults on a host left out"
