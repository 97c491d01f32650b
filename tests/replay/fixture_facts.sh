#!/usr/bin/env bash
# Replays every fixture and checks the report's summary against what the
# dump's own header states, independently of the library:
#   QUORIX.Vendor     = "CPUID Manufacturer" (or, without a header, the
#                       vendor string that begins every collected file's name)
#   QUORIX.BrandTrim  = "CPUID CPU Name", blank runs squeezed as that header
#                       prints them; empty where the header omits the name
#   hw MMX, SSE, AVX  = the sets listed in "Instruction Set"
#   usable SSE = hw SSE, usable MMX = hw MMX (0 in the 64-bit build) and the
#   usable AVX level is 0 or the hardware level: the replayed probes pass.
#
# usage: fixture_facts.sh REPLAY_PROGRAM WIDTH FIXTURE_DIR
set -uo pipefail
replay=$1 width=$2 dir=$3

failures=0 checked=0
fail() {
    echo "FAIL $name: $*"
    failures=$((failures + 1))
}

header() { sed -n "s/^# $1: //p" "$fixture" | head -n 1; }
summary() { awk -F'\t' -v key="$1" '$1 == key { print $2; exit }' <<<"$report"; }
hw_level() { awk -F'\t' -v key="$1" '$1 == key { sub(/^\/\/ hw: /, "", $3); print $3; exit }' <<<"$report"; }
squeeze() { sed -e 's/  */ /g' -e 's/^ //' -e 's/ $//' <<<"$1"; }

# The hardware level that a list of sets implies: the count of names of the
# ladder present from the bottom, as a level means every set below it.
ladder_level() {
    local sets=$1 level=0 name
    shift
    for name in "$@"; do
        grep -qxF "$name" <<<"$sets" || break
        level=$((level + 1))
    done
    echo "$level"
}

for fixture in "$dir"/*.txt; do
    name=$(basename "$fixture" .txt)
    if ! report=$("$replay" "$fixture" 2>&1); then
        fail "replay failed: $report"
        continue
    fi
    checked=$((checked + 1))

    vendor=$(header "CPUID Manufacturer")
    expected_vendor=${vendor:-${name:0:12}}
    [ "$(summary QUORIX.Vendor:)" = "$expected_vendor" ] ||
        fail "Vendor '$(summary QUORIX.Vendor:)', expected '$expected_vendor'"

    brand=$(squeeze "$(summary QUORIX.BrandTrim:)")
    if grep -q '^# CPUID CPU Name: ' "$fixture"; then
        expected_brand=$(squeeze "$(header "CPUID CPU Name")")
        [ "$brand" = "$expected_brand" ] || fail "BrandTrim '$brand', expected '$expected_brand'"
    elif [ -n "$vendor" ] && [ -n "$brand" ]; then
        fail "BrandTrim '$brand', but the header names no processor"
    fi

    sets=$(header "Instruction Set" | tr ',' '\n' | sed -e 's/^ *//' -e 's/ *$//')
    if [ -n "$sets" ]; then
        hw_mmx=$(ladder_level "$sets" MMX)
        hw_sse=$(ladder_level "$sets" SSE SSE2 SSE3 SSSE3 SSE4.1 SSE4.2)
        hw_avx=$(ladder_level "$sets" AVX AVX2)
        [ "$(hw_level QUORIX.MMX:)" = "$hw_mmx" ] || fail "hw MMX $(hw_level QUORIX.MMX:), expected $hw_mmx"
        [ "$(hw_level QUORIX.SSE:)" = "$hw_sse" ] || fail "hw SSE $(hw_level QUORIX.SSE:), expected $hw_sse"
        [ "$(hw_level QUORIX.AVX:)" = "$hw_avx" ] || fail "hw AVX $(hw_level QUORIX.AVX:), expected $hw_avx"
    fi

    mmx=$(summary QUORIX.MMX:) sse=$(summary QUORIX.SSE:) avx=$(summary QUORIX.AVX:)
    expected_mmx=$(hw_level QUORIX.MMX:)
    [ "$width" = 64 ] && expected_mmx=0
    [ "$mmx" = "$expected_mmx" ] || fail "usable MMX $mmx, expected $expected_mmx"
    [ "$sse" = "$(hw_level QUORIX.SSE:)" ] || fail "usable SSE $sse differs from hw"
    [ "$avx" = 0 ] || [ "$avx" = "$(hw_level QUORIX.AVX:)" ] || fail "usable AVX $avx"

done

[ "$checked" -gt 0 ] || fail "no fixture in $dir"
echo "$checked fixtures checked, $failures failures"
[ "$failures" -eq 0 ]
