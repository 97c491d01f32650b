#!/bin/bash
# The best -march name, compiled into a vectorized float loop and run: on
# this machine and under qemu-user's processor models, each with the GCC
# name of its microarchitecture. The program must not fault, and the next
# newer name of the line must not be one the rule lets the processor use.
# usage: safety.sh MARCH_LIVE VECTOR_LOOP.c [GCC]
set -u
live=$1 source=$2 cc=${3:-gcc}
major=$("$cc" -dumpversion | cut -d. -f1)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# runner model microarchitecture; runner "" is this machine.
check() {
    local model=$1 microarchitecture=$2 run=()
    [ -n "$model" ] && run=(qemu-x86_64 -cpu "$model")
    local answer best next usable
    answer=$("${run[@]}" "$live" "$microarchitecture" "$major" 2>"$work/why") || {
        echo "FAIL ${model:-host}: march_live failed"; failed=1; return; }
    read -r best next usable <<<"$answer"
    if [ "$best" = - ]; then echo "FAIL ${model:-host}: no name"; failed=1; return; fi
    [ -x "$work/$best" ] || "$cc" -O3 -march="$best" -static -o "$work/$best" "$source" || {
        echo "FAIL ${model:-host}: $cc -march=$best does not compile"; failed=1; return; }
    if ! "${run[@]}" "$work/$best" >/dev/null 2>&1; then
        echo "FAIL ${model:-host} ($microarchitecture): -march=$best faults"; failed=1
    elif [ "$usable" != no ]; then
        echo "FAIL ${model:-host} ($microarchitecture): $best, but $next is usable too"; failed=1
    else
        echo "ok   ${model:-host} ($microarchitecture): -march=$best, not $next" \
            "$(grep -o 'needs .*' "$work/why" | tr '\n' ' ')"
    fi
}

check "" -
if [ -n "${QUORIX_QEMU_SKIP:-}" ]; then
    echo "qemu models skipped: $QUORIX_QEMU_SKIP"
else
    check Nehalem nehalem
    check Haswell haswell
    check Haswell,-avx2 haswell
    check Haswell,-avx,-avx2 haswell
    check Skylake-Client skylake
    check Skylake-Client,-avx2 -
    check Icelake-Server icelake-server
    check EPYC znver1
    check EPYC-Rome znver2
    check max -
    # The control: the model does fault on what it lacks, so that a wrong
    # answer above would have shown.
    "$cc" -O3 -march=haswell -static -o "$work/control" "$source"
    if qemu-x86_64 -cpu Haswell,-avx,-avx2 "$work/control" >/dev/null 2>&1; then
        echo "FAIL the model without AVX runs -march=haswell's vector loop"; failed=1
    fi
    check qemu64 -
    check qemu64 k8
fi
exit $failed
