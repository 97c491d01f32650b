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
# The other sets of "Instruction Set" that are one CPUID bit each are checked
# against the fixture's own registers: listed exactly where the bit is set.
# Some of them lie in records that the report does not show (leaf 7,
# sub-leaf 1). A name that is neither a level, nor a bit below, nor taken as
# given fails the check, so that each stated fact is mapped or named here.
#
# usage: fixture_facts.sh REPLAY_PROGRAM WIDTH FIXTURE_DIR
set -uo pipefail
replay=$1 width=$2 dir=$3

# Sets that are one CPUID bit: name, record, register, bit.
bit_sets=(
    "x86-64|0x80000001[0]|EDX|29"
    "3DNow!|0x80000001[0]|EDX|31"
    "SSE4A|0x80000001[0]|ECX|6"
    "AES|0x00000001[0]|ECX|25"
    "FMA|0x00000001[0]|ECX|12"
    "SHA|0x00000007[0]|EBX|29"
    "AVX-512|0x00000007[0]|EBX|16" # AVX512F, which every AVX-512 processor has
    "SHA512|0x00000007[1]|EAX|0"
    "SM3|0x00000007[1]|EAX|1"
    "SM4|0x00000007[1]|EAX|2"
)
# Taken as given: no CPUID bit states it, and any processor that runs the
# dumping program is one.
given_sets=(x86)
level_sets=(MMX SSE SSE2 SSE3 SSSE3 SSE4.1 SSE4.2 AVX AVX2)

failures=0 checked=0 bits_checked=0
fail() {
    echo "FAIL $name: $*"
    failures=$((failures + 1))
}

header() { sed -n "s/^# $1: //p" "$fixture" | head -n 1; }
summary() { awk -F'\t' -v key="$1" '$1 == key { print $2; exit }' <<<"$report"; }
hw_level() { awk -F'\t' -v key="$1" '$1 == key { sub(/^\/\/ hw: /, "", $3); print $3; exit }' <<<"$report"; }
# A register of a record of the fixture, as its raw line has it.
register_of() {
    awk -F'\t' -v key="$1:" -v column="$2" '
        $1 == key { print $(int((index("EAXEBXECXEDX", column) - 1) / 3) + 2); exit }' "$fixture"
}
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

        for entry in "${bit_sets[@]}"; do
            IFS='|' read -r set record register bit <<<"$entry"
            value=$(register_of "$record" "$register")
            set_bit=$(((0x${value:-0} >> bit) & 1))
            listed=0
            grep -qxF -- "$set" <<<"$sets" && listed=1
            [ "$listed" = "$set_bit" ] ||
                fail "'$set' listed: $listed, but $record $register bit $bit is $set_bit"
            bits_checked=$((bits_checked + 1))
        done
        while read -r set; do
            known=0
            for mapped in "${level_sets[@]}" "${given_sets[@]}" "${bit_sets[@]%%|*}"; do
                [ "$set" = "$mapped" ] && known=1
            done
            [ "$known" = 1 ] || fail "the header states '$set', which no check maps"
        done <<<"$sets"
    fi

    mmx=$(summary QUORIX.MMX:) sse=$(summary QUORIX.SSE:) avx=$(summary QUORIX.AVX:)
    expected_mmx=$(hw_level QUORIX.MMX:)
    [ "$width" = 64 ] && expected_mmx=0
    [ "$mmx" = "$expected_mmx" ] || fail "usable MMX $mmx, expected $expected_mmx"
    [ "$sse" = "$(hw_level QUORIX.SSE:)" ] || fail "usable SSE $sse differs from hw"
    [ "$avx" = 0 ] || [ "$avx" = "$(hw_level QUORIX.AVX:)" ] || fail "usable AVX $avx"

done

[ "$checked" -gt 0 ] || fail "no fixture in $dir"
echo "$checked fixtures checked ($bits_checked stated sets against their CPUID bit), $failures failures"
[ "$failures" -eq 0 ]
