#!/usr/bin/env bash
# One verdict on a file: quorixreplay and every mode of quorix --file (the
# summary, --json, --check, --march, --topology, --json --topology) read it
# the same way, so that each accepts it, or each refuses it with the same
# message after its own name. The files:
#   - the dump that quorix --dump writes, whole; cut in half; whole and then
#     64 MiB of other text (the dump ends where its header says);
#   - quorix --json of a fixture followed by 5 MB of blank lines, and the
#     --json --topology of a machine, whose differing leaves are no records;
#   - `cpuid -r` output and InstLatx64 sections in one file, either way
#     round; `cpuid -r` of 1100 processors;
#   - the shape of a Hygon's InstLatx64 file, whose walk stops before the
#     last extended leaf it announces, and the same cut in that walk;
#   - a Sapphire Rapids file whose leaf 7 line is in lower case (read, with
#     the answers of the original) or has a leaf of seven digits (refused).
#
# usage: one_verdict.sh REPLAY_PROGRAM QUORIX_PROGRAM MACHINE_RECORDS_PROGRAM FIXTURE_DIR SAMPLE_DIR
set -uo pipefail
replay=$1 quorix=$2 machine_records=$3 fixtures=$4 samples=$5
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

machines=$fixtures/machines
"$machine_records" "$machines/GenuineIntel0090672_AlderLake_03_CPUID.txt" > "$tmp/written.txt" || fail "no written dump"
head -c $(($(wc -c < "$tmp/written.txt") / 2)) "$tmp/written.txt" > "$tmp/written half.txt"
{ cat "$tmp/written.txt"; yes 'notes on the machine' | head -c $((64 * 1024 * 1024 + 100)); } > "$tmp/written and text.txt"
"$quorix" --json --file "$fixtures/GenuineIntel00B06D1_LunarLake_04_CPUID.txt" > "$tmp/json.txt" || fail "no JSON"
{ cat "$tmp/json.txt"; head -c $((5 * 1000 * 1000)) /dev/zero | tr '\0' '\n'; } > "$tmp/json 5 MB.txt"
"$quorix" --json --topology --file "$machines/GenuineIntel0090672_AlderLake_03_CPUID.txt" > "$tmp/topology.json" ||
    fail "no JSON of the topology"
cat "$samples/cpuid_r_two_cpus.txt" "$samples/GenuineIntel00B06E0_AlderLakeN_02_CPUID.aida64.txt" > "$tmp/cpuid then instlat.txt"
cat "$samples/GenuineIntel00B06E0_AlderLakeN_02_CPUID.aida64.txt" "$samples/cpuid_r_two_cpus.txt" > "$tmp/instlat then cpuid.txt"
# `cpuid -r` of 1100 processors, over 4 MiB: more than a machine holds.
awk '/^CPU [0-9]+:$/ { cpu = $2 + 0; next } { lines[cpu] = lines[cpu] $0 "\n" }
     END { printf "CPU 0:\n%s", lines[0]; for (n = 1; n < 1100; n++) printf "CPU %d:\n%s", n, lines[1] }' \
    "$samples/cpuid_r_two_cpus.txt" > "$tmp/1100 processors.txt"
hygon=$samples/hygon_walk_two_cpus.txt
awk '{ print } /^CPUID 8000001F/ && ++n == 2 { exit }' "$hygon" > "$tmp/hygon cut.txt"
sapphire=$machines/GenuineIntel00806F8_SapphireRapids_05_CPUID.txt
sed '0,/^CPUID 00000007:/s/^CPUID 00000007:/cpuid 00000007:/' "$sapphire" > "$tmp/sapphire lower case.txt"
sed '0,/^CPUID 00000007:/s/^CPUID 00000007:/CPUID 0000007:/' "$sapphire" > "$tmp/sapphire seven digits.txt"
seven_line=$(grep -n '^CPUID 0000007:' "$tmp/sapphire seven digits.txt" | cut -d: -f1)

modes=("" "--json" "--check sse2" "--march" "--topology" "--json --topology")
# verdict FILE: "accepted", or the one message that every program and mode
# gives after its name; "differ" (with each one's) where they disagree.
verdict() {
    local file=$1 mode status first="" message
    "$replay" "$file" > /dev/null 2> "$tmp/err"
    status=$?
    first=$( ([ "$status" = 2 ] && sed 's/^[^:]*: //' "$tmp/err") || ([ -s "$tmp/err" ] && echo "status $status: $(cat "$tmp/err")") || echo accepted)
    for mode in "${modes[@]}"; do
        # shellcheck disable=SC2086
        "$quorix" --file "$file" $mode > /dev/null 2> "$tmp/err"
        status=$?
        message=$( ([ "$status" = 2 ] && sed 's/^[^:]*: //' "$tmp/err") || ([ -s "$tmp/err" ] && echo "status $status: $(cat "$tmp/err")") || echo accepted)
        if [ "$message" != "$first" ]; then
            echo "differ: replay '$first', quorix $mode '$message'"
            return
        fi
    done
    echo "$first"
}

# FILE|EXPECTED: "accepted", the message without the program's name, or
# "refused": by all with one message, whichever it is.
cases=(
    "$tmp/written.txt|accepted"
    "$tmp/written half.txt|refused"
    "$tmp/written and text.txt|accepted"
    "$tmp/json 5 MB.txt|accepted"
    "$tmp/topology.json|accepted"
    "$tmp/cpuid then instlat.txt|$tmp/cpuid then instlat.txt:$(($(grep -n '^CPUID 00000000' "$tmp/cpuid then instlat.txt" | head -n 1 | cut -d: -f1))): CPUID register line of another format than the first one's"
    "$tmp/instlat then cpuid.txt|$tmp/instlat then cpuid.txt:$(grep -n '^   0x00000000 0x00:' "$tmp/instlat then cpuid.txt" | head -n 1 | cut -d: -f1): CPUID register line of another format than the first one's"
    "$tmp/1100 processors.txt|accepted"
    "$hygon|accepted"
    "$tmp/hygon cut.txt|$tmp/hygon cut.txt:$(wc -l < "$tmp/hygon cut.txt"): the dump ends early: no record of leaf 0x80000020 or later, the largest extended leaf that leaf 0x80000000 announces"
    "$tmp/sapphire lower case.txt|accepted"
    "$tmp/sapphire seven digits.txt|$tmp/sapphire seven digits.txt:$seven_line: malformed CPUID register line"
)
checked=0
for entry in "${cases[@]}"; do
    file=${entry%%|*} expected=${entry#*|}
    checked=$((checked + 1))
    got=$(verdict "$file")
    if [ "$got" = "$expected" ] ||
        { [ "$expected" = refused ] && [ "$got" != accepted ] && [ "${got#differ}" = "$got" ]; }; then
        echo "ok   $(basename "$file"): $got"
    else
        fail "$(basename "$file"): '$got', expected '$expected'"
    fi
done

# What is read gives the answers of the dump it holds.
same_answers() {  # NAME FILE ORIGINAL OPTIONS...
    local name=$1 file=$2 original=$3
    shift 3
    if ! cmp -s <("$quorix" --file "$file" "$@" 2>&1) <("$quorix" --file "$original" "$@" 2>&1); then
        fail "$name: quorix --file $* answers otherwise than for the dump it holds"
    fi
}
same_answers "the dump and text after it" "$tmp/written and text.txt" "$tmp/written.txt" --topology
same_answers "the JSON and blank lines" "$tmp/json 5 MB.txt" "$tmp/json.txt" --json
same_answers "the lower-case line" "$tmp/sapphire lower case.txt" "$sapphire"
same_answers "the lower-case line" "$tmp/sapphire lower case.txt" "$sapphire" --topology
"$quorix" --file "$tmp/sapphire lower case.txt" --check avx512f x86-64-v4 || fail "the lower-case leaf 7 loses AVX-512"

echo "$checked files judged, $failures failures"
[ "$failures" -eq 0 ]
