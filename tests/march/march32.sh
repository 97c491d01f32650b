#!/usr/bin/env bash
# quorix --march on every recorded processor without long mode: a 32-bit
# name that GCC (-m32) and each installed Clang take, and whose every set
# the compiler would emit is usable on that processor by quorix --check:
# GCC's enabled options (-Q --help=target) and the CMOV and CMPXCHG8B it
# emits for a conditional and a 64-bit compare-and-swap; Clang's feature
# macros (-dM -E).
# usage: tests/march/march32.sh QUORIX GCC FIXTURE_DIR
set -uo pipefail
quorix=$1 gcc=$2 fixtures=$3
major=$("$gcc" -dumpversion | cut -d. -f1)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0 checked=0
cat >"$work/emit.c" <<'C'
int pick(int a, int b, int c) { return a < b ? c : b; }
long long swap(long long *p, long long o, long long n) { return __sync_val_compare_and_swap(p, o, n); }
C

# The sets NAME lets COMPILER emit, in quorix's names, one a line.
gcc_sets() {
    "$gcc" -m32 -march="$1" -Q --help=target 2>/dev/null | awk '$2 == "[enabled]" { print $1 }' |
        sed -n 's/^-m\(mmx\|sse\|sse2\|sse3\|ssse3\|3dnow\|3dnowa\|fxsr\|prfchw\)$/\1/p' |
        sed 's/^3dnowa$/3dnowp/; s/^fxsr$/fxsave/'
    "$gcc" -m32 -march="$1" -O2 -S -o - "$work/emit.c" 2>/dev/null |
        grep -oE '\b(cmov[a-z]*|cmpxchg8b)\b' | sed 's/^cmov.*/cmov/' | sort -u
}
clang_sets() {
    "$2" -m32 -march="$1" -dM -E -x c /dev/null 2>/dev/null |
        sed -n 's/^#define __\(MMX\|SSE\|SSE2\|SSE3\|SSSE3\|3dNOW\|3dNOW_A\|FXSR\|PRFCHW\)__ 1$/\1/p' |
        tr 'A-Z' 'a-z' | sed 's/^3dnow_a$/3dnowp/; s/^fxsr$/fxsave/'
    "$2" -m32 -march="$1" -O2 -S -o - "$work/emit.c" 2>/dev/null |
        grep -oE '\b(cmov[a-z]*|cmpxchg8b)\b' | sed 's/^cmov.*/cmov/' | sort -u
}

compilers=("gcc|--gcc $major")
for n in 14 15 16 17 18 19; do
    command -v "clang-$n" >/dev/null && compilers+=("clang-$n|--clang $n")
done

for file in "$fixtures"/*.txt; do
    "$quorix" --check x86-64 --file "$file" 2>/dev/null && continue
    for entry in "${compilers[@]}"; do
        cc=${entry%%|*} args=${entry#*|}
        # shellcheck disable=SC2086  # the options split
        out=$("$quorix" --march $args --file "$file" 2>&1)
        status=$?
        name=${out#-march=}
        if [ $status -ne 0 ] || [[ ! $out =~ ^-march=[a-z0-9-]+$ ]]; then
            echo "FAIL $(basename "$file") $args: '$out', exit $status"; failed=1; continue
        fi
        if [ "$cc" = gcc ]; then sets=$(gcc_sets "$name"); else sets=$(clang_sets "$name" "$cc"); fi
        if ! echo | "${cc/gcc/$gcc}" -m32 -march="$name" -E -x c - >/dev/null 2>&1; then
            echo "FAIL $(basename "$file") $args: $cc refuses -march=$name"; failed=1; continue
        fi
        lacking=""
        for set in $sets; do
            "$quorix" --check "$set" --file "$file" 2>/dev/null || lacking+=" $set"
        done
        if [ -n "$lacking" ]; then
            echo "FAIL $(basename "$file") $args: -march=$name lets $cc emit what is not usable:$lacking"; failed=1
        else
            echo "ok   $(basename "$file") $args: -march=$name ($(echo $sets | tr '\n' ' '))"
        fi
        checked=$((checked + 1))
    done
done
echo "$checked answers checked"
[ "$checked" -gt 0 ] || failed=1
exit $failed
