#!/usr/bin/env bash
# Replays every fixture and sample and compares the report with its golden
# copy, golden/<name>.<width>.txt. A sample's name runs up to its first dot:
# samples/<fixture>.aida64.txt holds the fixture's processor in its original
# InstLatx64 / AIDA64 form (with a second processor after it) and must give
# the fixture's report; samples/cpuid_r_two_cpus.txt is `cpuid -r` output of
# two processors, of which the first counts.
#
# usage: golden.sh REPLAY_PROGRAM WIDTH FIXTURE_DIR SAMPLE_DIR GOLDEN_DIR
# With QUORIX_UPDATE_GOLDEN=1 a golden copy is first written from the first
# input that names it (fixtures before samples); after a deliberate change of
# the report, `QUORIX_UPDATE_GOLDEN=1 ctest -R replay_golden` rewrites them
# all. Review the differences before keeping them.
set -uo pipefail
replay=$1 width=$2 fixtures=$3 samples=$4 golden=$5

inputs=("$fixtures"/*.txt "$samples"/*.txt)
golden_of() {
    local base
    base=$(basename "$1")
    echo "$golden/${base%%.*}.$width.txt"
}

if [ "${QUORIX_UPDATE_GOLDEN:-0}" = 1 ]; then
    declare -A written=()
    for input in "${inputs[@]}"; do
        target=$(golden_of "$input")
        [ -n "${written[$target]:-}" ] && continue
        "$replay" "$input" > "$target" || { echo "FAIL replay of $input"; exit 1; }
        written[$target]=1
    done
fi

failures=0 checked=0
for input in "${inputs[@]}"; do
    target=$(golden_of "$input")
    checked=$((checked + 1))
    if [ ! -f "$target" ]; then
        echo "FAIL $input: no golden copy $target"
        failures=$((failures + 1))
    elif ! differences=$("$replay" "$input" 2>&1 | diff -u "$target" -); then
        echo "FAIL $input differs from $target:"
        head -n 40 <<<"$differences"
        failures=$((failures + 1))
    fi
done
echo "$checked reports compared, $failures failures"
[ "$checked" -gt 0 ] && [ "$failures" -eq 0 ]
