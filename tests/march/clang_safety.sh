#!/usr/bin/env bash
# quorix --march --clang N, compiled and run: for each installed Clang 14 to
# 19, on this machine and under qemu-user's processor models, a vectorized
# float loop built by that Clang with the name quorix prints there
# (clang-N -O3 -march=NAME) runs there without a fault. Clang's own
# detection on the host (the target CPU that -march=native resolves to)
# stands beside it in the log. The control: a model faults on a vector set it lacks, so
# that a wrong answer would have shown.
# usage: clang_safety.sh QUORIX VECTOR_LOOP.c
set -u
quorix=$1 source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0 tested=0

clang_of() {
    if command -v "clang-$1" >/dev/null; then command -v "clang-$1"; return; fi
    if command -v clang >/dev/null && [ "$(clang -dumpversion | cut -d. -f1)" = "$1" ]; then command -v clang; fi
}

configurations=(host)
if [ -n "${QUORIX_QEMU_SKIP:-}" ]; then
    echo "qemu models skipped: $QUORIX_QEMU_SKIP"
elif command -v qemu-x86_64 >/dev/null; then
    configurations+=(qemu64 Opteron_G3 phenom Penryn Nehalem Westmere SandyBridge IvyBridge Haswell
        "Haswell,-avx2" "Haswell,-avx,-avx2" Broadwell Skylake-Client Skylake-Server Cascadelake-Server
        Cooperlake Icelake-Server Denverton Snowridge KnightsMill EPYC EPYC-Rome EPYC-Milan Dhyana max)
else
    echo "qemu models skipped: no qemu-x86_64"
fi

check() {  # MAJOR CLANG CONFIGURATION
    local major=$1 cc=$2 config=$3 run=()
    [ "$config" != host ] && run=(qemu-x86_64 -cpu "$config")
    local answer name native
    answer=$("${run[@]}" "$quorix" --march --clang "$major" 2>"$work/why") || {
        echo "FAIL Clang $major $config: quorix --march --clang $major: $(cat "$work/why")"; failed=1; return; }
    name=${answer#-march=}
    # Asked on the host alone: under qemu each driver run is emulated, and
    # the answer is for the log, not the check.
    native="not asked under qemu"
    [ "$config" = host ] && native=$("$cc" -march=native -### -x c /dev/null -fsyntax-only 2>&1 |
        sed -n 's/.*"-target-cpu" "\([^"]*\)".*/\1/p' | sed -n 1p)
    local program="$work/loop-$major-$name"
    [ -x "$program" ] || "$cc" -O3 -march="$name" -static -o "$program" "$source" 2>"$work/build" || {
        echo "FAIL Clang $major $config: -march=$name does not build: $(head -3 "$work/build")"; failed=1; return; }
    if ! "${run[@]}" "$program" >/dev/null 2>&1; then
        echo "FAIL Clang $major $config: -march=$name faults there"; failed=1
    else
        echo "ok   Clang $major $config: -march=$name runs (Clang's native detection: ${native:-none})"
    fi
}

for major in 14 15 16 17 18 19; do
    cc=$(clang_of "$major")
    if [ -z "$cc" ]; then
        echo "Clang $major: not installed, skipped"
        continue
    fi
    for config in "${configurations[@]}"; do check "$major" "$cc" "$config"; done
    tested=$((tested + 1))
done
[ "$tested" -gt 0 ] || { echo "skipped: no Clang 14 to 19 installed"; exit 77; }

if [ "${#configurations[@]}" -gt 1 ]; then
    cc=$(clang_of 19)
    [ -n "$cc" ] || cc=$(command -v clang)
    "$cc" -O3 -march=haswell -static -o "$work/control" "$source"
    if (qemu-x86_64 -cpu Haswell,-avx,-avx2 "$work/control") >/dev/null 2>&1; then
        echo "FAIL the model without AVX runs Clang's -march=haswell vector loop"; failed=1
    fi
fi
exit $failed
