#!/usr/bin/env bash
# quorix --march never gives less than the x86-64 level that quorix finds
# usable on the same processor: every option that GCC's -march=x86-64-vN
# enables (gcc -Q --help=target) the printed name enables too. Here and
# under qemu-user models whose model number names a line (Tremont, Goldmont,
# K8) that lacks what the model offers.
# usage: tests/march/level_floor.sh QUORIX GCC
set -uo pipefail
quorix=$1 gcc=$2
major=$("$gcc" -dumpversion | cut -d. -f1)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

enabled() { "$gcc" -march="$1" -Q --help=target 2>/dev/null | awk '$2 == "[enabled]" { print $1 }' | sort; }

check() {  # MODEL ("" for this machine)
    local model=$1 run=() level=x86-64 n
    [ -n "$model" ] && run=(qemu-x86_64 -cpu "$model")
    for n in 4 3 2; do
        if "${run[@]}" "$quorix" --check "x86-64-v$n" 2>/dev/null; then level=x86-64-v$n; break; fi
    done
    local args
    for args in "" "--gcc $major"; do
        local printed name
        # shellcheck disable=SC2086  # the options split
        printed=$("${run[@]}" "$quorix" --march $args 2>/dev/null) || {
            echo "FAIL ${model:-host}: quorix --march $args failed"; failed=1; continue; }
        name=${printed#-march=}
        enabled "$level" >"$work/level"
        enabled "$name" >"$work/name"
        if [ ! -s "$work/name" ]; then
            echo "FAIL ${model:-host}: $gcc does not take -march=$name"; failed=1
        elif ! comm -23 "$work/level" "$work/name" >"$work/lost" || [ -s "$work/lost" ]; then
            echo "FAIL ${model:-host}: --march $args gives $name, which lacks of $level:" \
                "$(tr '\n' ' ' <"$work/lost")"
            failed=1
        else
            echo "ok   ${model:-host}: --march $args gives $name at $level"
        fi
    done
}

check ""
if [ -n "${QUORIX_QEMU_SKIP:-}" ]; then
    echo "qemu models skipped: $QUORIX_QEMU_SKIP"
else
    for model in Icelake-Server Denverton Snowridge max Cooperlake Opteron_G1 Opteron_G3 EPYC Dhyana; do
        check "$model"
    done
fi
exit $failed
