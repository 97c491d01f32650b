#!/usr/bin/env bash
# A saved report is a dump: `testquorix > saved.txt`, then replaying
# saved.txt must print saved.txt again, byte for byte. Done on this machine
# and, where qemu-user is installed, on a few of its processor models, whose
# leaves differ from this machine's and from each other.
#
# usage: roundtrip.sh TESTQUORIX_PROGRAM REPLAY_PROGRAM WIDTH
set -uo pipefail
testquorix=$1 replay=$2 width=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

failures=0 checked=0
# roundtrip NAME COMMAND...: COMMAND prints the report to replay.
roundtrip() {
    local name=$1
    shift
    if ! "$@" > "$tmp/saved.txt" 2> "$tmp/err"; then
        echo "skip $name: $(head -n 1 "$tmp/err")"
        return
    fi
    checked=$((checked + 1))
    if "$replay" "$tmp/saved.txt" > "$tmp/replayed.txt" &&
        cmp -s "$tmp/saved.txt" "$tmp/replayed.txt"; then
        echo "ok   $name: $(grep -c '^0x' "$tmp/saved.txt") records"
    else
        echo "FAIL $name: the replayed report differs"
        diff "$tmp/saved.txt" "$tmp/replayed.txt" | head -n 20
        failures=$((failures + 1))
    fi
}

roundtrip "this machine" "$testquorix"

if [ "$width" = 32 ]; then
    qemu=qemu-i386
    models="pentium3 Conroe Nehalem Haswell-v4 Opteron_G3 EPYC-Rome-v1 max"
else
    qemu=qemu-x86_64
    models="Conroe Nehalem Haswell-v4 Skylake-Client-v4 Opteron_G3 EPYC-Rome-v1 max"
fi
if [ -n "${QUORIX_QEMU_SKIP:-}" ]; then
    echo "skip the processor models: $QUORIX_QEMU_SKIP"
elif command -v "$qemu" > /dev/null; then
    for model in $models; do
        roundtrip "$qemu -cpu $model" "$qemu" -cpu "$model" "$testquorix"
    done
else
    echo "skip the processor models: no $qemu"
fi

echo "$checked round trips, $failures failures"
[ "$checked" -gt 0 ] && [ "$failures" -eq 0 ]
