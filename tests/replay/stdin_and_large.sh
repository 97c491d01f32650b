#!/usr/bin/env bash
# Dumps on standard input and dumps of many processors. FILE "-" reads
# standard input, every processor of it, and the report is the first's, so
# that
#   - the real `cpuid -r`, piped in, replays as its saved output does;
#   - a `cpuid -r` file of 1100 processors (over 4 MiB, as a machine of a
#     thousand logical processors writes), made of the two-processor sample,
#     replays as the sample does: named, redirected and piped in.
#
# usage: stdin_and_large.sh REPLAY_PROGRAM WIDTH SAMPLE_DIR GOLDEN_DIR
set -uo pipefail
replay=$1 width=$2 samples=$3 golden=$4
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

failures=0 checked=0
# check NAME EXPECTED_FILE STATUS REPORT_FILE
check() {
    checked=$((checked + 1))
    if [ "$3" = 0 ] && cmp -s "$2" "$4"; then
        echo "ok   $1"
    else
        echo "FAIL $1: status $3"
        diff "$2" "$4" | head -n 10
        head -n 3 "$tmp/err"
        failures=$((failures + 1))
    fi
}

# The sample's CPU 0, then its CPU 1 as processors 1 to 1099; each later
# processor differs from the first in its APIC IDs.
sample=$samples/cpuid_r_two_cpus.txt
awk '
    /^CPU [0-9]+:$/ { cpu = $2 + 0; next }
    { lines[cpu] = lines[cpu] $0 "\n" }
    END {
        printf "CPU 0:\n%s", lines[0]
        for (n = 1; n < 1100; n++) printf "CPU %d:\n%s", n, lines[1]
    }' "$sample" > "$tmp/many.txt"
size=$(wc -c < "$tmp/many.txt")
if [ "$size" -le $((4 * 1024 * 1024)) ] || [ "$(grep -c '^CPU ' "$tmp/many.txt")" != 1100 ]; then
    echo "FAIL: the file of 1100 processors has $size bytes"
    failures=$((failures + 1))
fi
expected=$golden/cpuid_r_two_cpus.$width.txt

"$replay" "$tmp/many.txt" > "$tmp/out" 2> "$tmp/err"
check "1100 processors, $size bytes, as a file" "$expected" $? "$tmp/out"
"$replay" - < "$tmp/many.txt" > "$tmp/out" 2> "$tmp/err"
check "1100 processors, redirected to standard input" "$expected" $? "$tmp/out"
# Should the program stop reading early, cat may end by SIGPIPE: only the
# program's own status counts.
cat "$tmp/many.txt" | "$replay" - > "$tmp/out" 2> "$tmp/err"
check "1100 processors, piped in" "$expected" "${PIPESTATUS[1]}" "$tmp/out"

if command -v cpuid > /dev/null; then
    cpuid -r > "$tmp/cpuid.txt" || { echo "FAIL: cpuid -r"; exit 1; }
    "$replay" "$tmp/cpuid.txt" > "$tmp/saved_report.txt" 2> "$tmp/err" ||
        { echo "FAIL: replay of the saved cpuid -r output"; cat "$tmp/err"; exit 1; }
    cpuid -r | "$replay" - > "$tmp/out" 2> "$tmp/err"
    check "cpuid -r | $(basename "$replay") - ($(grep -c '^CPU ' "$tmp/cpuid.txt") processors)" \
        "$tmp/saved_report.txt" "${PIPESTATUS[1]}" "$tmp/out"
else
    echo "skip the real cpuid -r: no cpuid command"
fi

echo "$checked replays from standard input and of many processors, $failures failures"
[ "$checked" -gt 0 ] && [ "$failures" -eq 0 ]
