#!/usr/bin/env bash
# Debian's `cpuid -1 -r` as an independent peer: its dump of CPU 0, replayed,
# must give the summary and the records that testquorix prints on CPU 0.
# Both run pinned to CPU 0, since APIC IDs (leaf 1 EBX, leaf 0xB EDX, leaf
# 0x1F EDX, leaf 0x8000001E) differ from one logical processor to the next.
# A record that only one side has is not compared: the peer dumps what it
# chooses, and a leaf it leaves out replays as zeros.
#
# usage: cpuid_peer.sh TESTQUORIX_PROGRAM REPLAY_PROGRAM
# Exits 77 (skipped) without the cpuid or taskset commands.
set -uo pipefail
testquorix=$1 replay=$2
for tool in cpuid taskset; do
    command -v "$tool" > /dev/null || { echo "skip: no $tool command"; exit 77; }
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

taskset -c 0 cpuid -1 -r > "$tmp/peer.txt" || { echo "FAIL: cpuid -1 -r"; exit 1; }
taskset -c 0 "$testquorix" > "$tmp/native.txt" || { echo "FAIL: $testquorix"; exit 1; }
"$replay" "$tmp/peer.txt" > "$tmp/replayed.txt" || { echo "FAIL: replay of the cpuid dump"; exit 1; }

failures=0
if ! diff <(sed '/^== fields ==$/q' "$tmp/native.txt") <(sed '/^== fields ==$/q' "$tmp/replayed.txt"); then
    echo "FAIL: the summaries differ"
    failures=$((failures + 1))
fi

awk -F'\t' '
    FNR == NR { if (/^0x/) native[$1] = $0; next }
    /^0x/ {
        if (!($1 in native)) { replay_only++; next }
        both++
        if (native[$1] != $0) { print "FAIL record differs:\n  native:   " native[$1] "\n  replayed: " $0; bad++ }
        delete native[$1]
    }
    END {
        for (key in native) native_only++
        printf "%d records compared, %d differ; %d only in the native report, %d only in the replay\n",
            both, bad, native_only, replay_only
        exit (bad > 0 || both < 2)
    }' "$tmp/native.txt" "$tmp/replayed.txt" || failures=$((failures + 1))

[ "$failures" -eq 0 ]
