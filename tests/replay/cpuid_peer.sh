#!/usr/bin/env bash
# Debian's `cpuid -1 -r` as an independent peer: its dump of a processor,
# replayed, must give the summary and the records that testquorix prints on
# that processor. The processors: this machine, both programs pinned to the
# same logical processor (APIC IDs in leaf 1 EBX, leaf 0xB EDX, leaf 0x1F EDX
# and leaf 0x8000001E differ from one to the next), and qemu-user's max
# model, with cpuid of the program's width under the same model (the 32-bit
# one where QUORIX_CPUID32 names an i386 cpuid).
# A record that only one side has is not compared: the peer dumps what it
# chooses, and a leaf it leaves out replays as zeros; where the two sides
# hold different records, their record counts are not compared either.
# The replay's XCR0 is the dump's leaf 0xD mask: where this machine's kernel
# left the AVX state off although the processor has it, the native summary
# says AVX is not usable and the replayed one must be read so.
#
# usage: cpuid_peer.sh TESTQUORIX_PROGRAM REPLAY_PROGRAM
# Exits 77 (skipped) without the cpuid or taskset commands. QUORIX_QEMU_SKIP
# (a reason) leaves out the qemu model.
set -uo pipefail
testquorix=$1 replay=$2
for tool in cpuid taskset; do
    command -v "$tool" > /dev/null || { echo "skip: no $tool command"; exit 77; }
done
source "$(dirname "$0")/../programs/targets.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

failures=0 compared=0
# compare TARGET: the native report there against the replay of the peer's dump.
compare() {
    local target=$1 peer
    on_target "$testquorix" "$target" || { failures=$((failures + 1)); return; }
    case $target in
        host) peer=(taskset -c "$(first_cpu)" cpuid) ;;
        *) if ((width == 64)); then peer=("${run[0]}" -cpu "$target" "$(command -v cpuid)")
           elif [[ -n ${QUORIX_CPUID32:-} ]]; then peer=("${run[0]}" -cpu "$target" "$QUORIX_CPUID32")
           else echo "skip $target: no 32-bit cpuid (QUORIX_CPUID32)"; return; fi ;;
    esac
    "${peer[@]}" -1 -r > "$tmp/peer.txt" 2> /dev/null || { echo "FAIL $target: cpuid -1 -r"; failures=$((failures + 1)); return; }
    "${run[@]}" > "$tmp/native.txt" 2> /dev/null || { echo "FAIL $target: $testquorix"; failures=$((failures + 1)); return; }
    "$replay" "$tmp/peer.txt" > "$tmp/replayed.txt" || { echo "FAIL $target: replay of the cpuid dump"; failures=$((failures + 1)); return; }
    compared=$((compared + 1))

    local same_keys=0
    awk -F'\t' -v target="$target" '
        FNR == NR { if (/^0x/) native[$1] = $0; next }
        /^0x/ {
            if (!($1 in native)) { replay_only++; next }
            both++
            if (native[$1] != $0) { print "FAIL " target ": record differs:\n  native:   " native[$1] "\n  replayed: " $0; bad++ }
            delete native[$1]
        }
        END {
            for (key in native) native_only++
            printf "%s: %d records compared, %d differ; %d only in the native report, %d only in the replay\n",
                target, both, bad, native_only, replay_only
            exit bad > 0 || both < 2 ? 1 : native_only + replay_only > 0 ? 2 : 0
        }' "$tmp/native.txt" "$tmp/replayed.txt"
    case $? in
        0) same_keys=1 ;;
        1) failures=$((failures + 1)) ;;
    esac

    # The summaries, read as this processor's operating system has them.
    sed '/^== fields ==$/q' "$tmp/native.txt" > "$tmp/native.summary"
    sed '/^== fields ==$/q' "$tmp/replayed.txt" > "$tmp/replayed.summary"
    if [[ $os_avx == 0 ]]; then sed -i 's/^QUORIX\.AVX:\t[0-9]*\t/QUORIX.AVX:\t0\t/' "$tmp/replayed.summary"; fi
    if ((!same_keys)); then sed -i '/^QUORIX\.InfoCount:/d' "$tmp/native.summary" "$tmp/replayed.summary"; fi
    if ! diff "$tmp/native.summary" "$tmp/replayed.summary"; then
        echo "FAIL $target: the summaries differ"
        failures=$((failures + 1))
    fi
}

compare host
if [[ -n ${QUORIX_QEMU_SKIP:-} ]]; then
    echo "skip the qemu model: $QUORIX_QEMU_SKIP"
else
    compare max
fi
((compared > 0 && failures == 0))
