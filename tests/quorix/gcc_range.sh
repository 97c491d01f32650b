#!/usr/bin/env bash
# The GCC releases of the -march table are stated once, in march/: the
# quorix program prints them in --help and in its error for a GCC outside
# them, and the README, the documents and the man page say the same range.
#
# usage: gcc_range.sh QUORIX SOURCE_DIR FIXTURE_DIR
set -uo pipefail
(($# == 3)) || { echo "usage: gcc_range.sh QUORIX SOURCE_DIR FIXTURE_DIR" >&2; exit 3; }
quorix=$1 source=$2 fixtures=$3
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

help=$("$quorix" --help)
read -r oldest newest < <(sed -n 's/.*for GCC N, \([0-9]*\) to \([0-9]*\) .*/\1 \2/p' <<< "$help")
if [[ -z ${oldest:-} || -z ${newest:-} ]] || ((oldest >= newest)); then
  echo "FAIL: quorix --help gives no GCC range"
  exit 1
fi
range="$oldest to $newest"
grep -q "GCC $range all take" <<< "$help" || fail "--help: the range of --gcc and of no --gcc differ"

# The ends are taken, the releases beside them refused with the range.
dump=$fixtures/AuthenticAMD0A10F11_K19_Genoa_01_CPUID.txt
for gcc in "$oldest" "$newest"; do
  "$quorix" --file "$dump" --march --gcc "$gcc" > /dev/null 2>&1 || fail "--gcc $gcc is refused"
done
for gcc in $((oldest - 1)) $((newest + 1)); do
  message=$("$quorix" --file "$dump" --march --gcc "$gcc" 2>&1 > /dev/null)
  [[ $message == *"the -march table covers GCC $range, not $gcc"* ]] || fail "--gcc $gcc: $message"
done

# Each text names the range, and no other range starting at the oldest.
for text in README.md doc/quorix.md doc/library.md man/quorix.1; do
  file=$source/$text
  grep -q "\b$range\b" "$file" || fail "$text does not say GCC $range"
  while read -r other; do
    [[ $other == "$range" ]] || fail "$text says $other, the table covers $range"
  done < <(grep -oE "\b$oldest to [0-9]+\b" "$file")
done

((failures == 0)) || { echo "$failures failures"; exit 1; }
echo "GCC $range: the program and the texts agree"
