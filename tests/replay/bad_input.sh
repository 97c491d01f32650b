#!/usr/bin/env bash
# Bad input through the real program: each case must give exit status 2,
# exactly one line on standard error that names the file (and the line of a
# malformed register line, or the last register line of a dump that ends
# early), and nothing at all on standard output. Then the texts of a dump
# that carries control bytes, which are printed escaped.
#
# usage: bad_input.sh REPLAY_PROGRAM FIXTURE_DIR SAMPLE_DIR
set -uo pipefail
replay=$1 fixtures=$2 samples=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

good_line='CPUID 00000000: 0000000B-756E6547-6C65746E-49656E69'
: > "$tmp/empty.txt"
printf '\x7fELF\x01\x00\xff binary\nno newline at the end' > "$tmp/garbage.bin"
printf '%s\nCPUID Manufacturer : GenuineIntel\nCPUID 00000001: 000106A4-00100800-0098E3ZD-BFEBFBFF\n' \
    "$good_line" > "$tmp/bad digit.txt"
printf '%s\n\n\nCPUID 00000001: 000106A4-00100800-0098E3BD\n' "$good_line" > "$tmp/short.txt"
printf '0x00000000[0]:\t00000010\t68747541\t444D4163\n' > "$tmp/short_raw.txt"
# Lines too long for a dump: one without an end, and one of 4097 bytes.
{ echo "$good_line"; head -c $((4 * 1024 * 1024)) /dev/zero | tr '\0' ' '; } > "$tmp/large.txt"
{ echo "$good_line"; head -c 4097 /dev/zero | tr '\0' x; echo; } > "$tmp/long line.txt"
# A dump that has not ended 64 MiB into the file: the 67108814th line is
# the first to begin past them. Its leaf 0 announces no further leaf.
{ echo 'CPUID 00000000: 00000000-756E6547-6C65746E-49656E69'; head -c $((65 * 1024 * 1024)) /dev/zero | tr '\0' '\n'; } > "$tmp/endless.txt"
printf '\nCPUID 00000001: 000106A4-00100800-0098E3BD-BFEBFBFF\n' > "$tmp/no leaf 0.txt"
# 6 MB of text without a register line, and 65 MiB: no processor, so no end
# of one.
yes | head -c $((6 * 1000 * 1000)) > "$tmp/yes.txt"
yes | head -c $((65 * 1024 * 1024)) > "$tmp/yes 65 MiB.txt"
awk 'BEGIN { srand(16); for (i = 0; i < 100000; i++) { line = ""
    for (j = 0; j < 8; j++) line = line sprintf("%08x", int(rand() * 4294967296))
    print line " " int(rand() * 1000) } }' > "$tmp/random.txt"

# Dumps that end early. A saved report (the replay of a real processor's
# records is the report that testquorix64 prints there), cut between two
# records: in the standard leaves, before leaf 0x80000000 and in the sub-leaf
# walk of leaf 4; the records alone cut in the standard leaves; an AIDA64
# file cut in the extended leaves; `cpuid -r` output cut in the standard
# leaves and before leaf 0x80000000.
"$replay" "$fixtures/GenuineIntel00B06D1_LunarLake_04_CPUID.txt" > "$tmp/saved.txt"
cut_before() { awk -v stop="$1" 'index($0, stop) == 1 { exit } { print }' "$2"; }
cut_before '0x0000000D[0]:' "$tmp/saved.txt" > "$tmp/report cut.txt"
cut_before '0x80000000[0]:' "$tmp/saved.txt" > "$tmp/report cut late.txt"
cut_before '0x00000004[2]:' "$tmp/saved.txt" > "$tmp/report cut in a walk.txt"
cut_before '0x00000007[0]:' "$fixtures/GenuineIntel00B06D1_LunarLake_04_CPUID.txt" > "$tmp/records cut.txt"
cut_before 'CPUID 80000005:' "$samples/GenuineIntel00B06E0_AlderLakeN_02_CPUID.aida64.txt" \
    > "$tmp/aida64 cut.txt"
head -n 12 "$samples/cpuid_r_two_cpus.txt" > "$tmp/cpuid cut.txt"
cut_before '   0x80000000 0x00:' "$samples/cpuid_r_two_cpus.txt" > "$tmp/cpuid cut late.txt"
# The line of the last register line in a file; the records before a line.
last_record() { grep -n "$1" "$2" | tail -n 1 | cut -d: -f1; }
records=$(grep -c '^0x' "$tmp/report cut late.txt")
announced=$(sed -n 's/^QUORIX.InfoCount:\t//p' "$tmp/saved.txt")
# `cpuid -r` lines with registers of fewer than eight digits.
sed '2s/edx=0x69746e65/edx=0x69746e6/' "$samples/cpuid_r_two_cpus.txt" > "$tmp/cpuid seven digits.txt"
sed '4s/eax=0x00000000/eax=0x1c/' "$samples/cpuid_r_two_cpus.txt" > "$tmp/cpuid two digits.txt"
# A record twice; a register line of another format; a JSON value of
# another shape.
sed '3p' "$samples/cpuid_r_two_cpus.txt" > "$tmp/twice.txt"
{ cat "$samples/cpuid_r_two_cpus.txt"; printf '0x00000001[0]:\t00000F51\t00000800\t00000000\t078BFBFF\n'; } > "$tmp/mixed.txt"
printf '{\n  "xcr0": "zz",\n  "records": [\n    {"leaf": 0, "subleaf": 0, "eax": 0, "ebx": 0, "ecx": 0, "edx": 0}\n  ]\n}\n' > "$tmp/xcr0.json"
# JSON that is not valid, or valid and not of quorix --json's schema: at
# the line and column of the byte at fault (a value where it begins, a
# member twice at its second name, a record twice at its brace).
record0='{"leaf": 0, "subleaf": 0, "eax": 0, "ebx": 0, "ecx": 0, "edx": 0}'
printf '{"records": [%s' "$record0" > "$tmp/truncated.json"
printf '{"records": [\n  %s,\n]}\n' "$record0" > "$tmp/trailing comma.json"
printf '{"brand": "Intel\\q", "records": [%s]}' "$record0" > "$tmp/escape.json"
printf '{"records": [{"leaf": 0, "subleaf": 0, "eax": 4294967296, "ebx": 0, "ecx": 0, "edx": 0}]}' > "$tmp/wide.json"
printf '{"records": [\n  {"leaf": 0, "subleaf": 0, "eax": 0, "ebx": 0, "ecx": 0, "edx": 0, "ebx": 1}]}' \
    > "$tmp/member twice.json"
printf '{"records": [%s],\n "xcr0": "0x0000000000000007",\n "records": []}' "$record0" > "$tmp/records twice.json"
printf '{"records": [%s,\n %s]}' "$record0" "$record0" > "$tmp/record twice.json"
{ printf '{"topology": '; head -c 40 /dev/zero | tr '\0' '['; } > "$tmp/deep.json"
printf '{"records": [%s]}\n{"records": []}\n' "$record0" > "$tmp/two roots.json"

failures=0
# expect FILE PATTERN [STDIN_FILE]: the one stderr line must contain
# PATTERN. With FILE "-" the program reads standard input, from STDIN_FILE.
expect() {
    local file=$1 pattern=$2 status
    "$replay" "$file" < "${3:-/dev/null}" > "$tmp/out" 2> "$tmp/err"
    status=$?
    local problems=""
    [ "$status" = 2 ] || problems+=" exit status $status;"
    [ -s "$tmp/out" ] && problems+=" standard output not empty;"
    [ "$(wc -l < "$tmp/err")" = 1 ] || problems+=" $(wc -l < "$tmp/err") lines on standard error;"
    grep -qF -- "$pattern" "$tmp/err" || problems+=" message lacks '$pattern';"
    if [ -n "$problems" ]; then
        echo "FAIL $file:$problems"
        sed 's/^/  stderr: /' "$tmp/err"
        failures=$((failures + 1))
    else
        echo "ok   $(cat "$tmp/err")"
    fi
}

standard="the largest standard leaf that leaf 0 announces"
extended="the largest extended leaf that leaf 0x80000000 announces"
cases=(
    "$tmp/missing.txt|$tmp/missing.txt: cannot open"
    "$tmp|$tmp: cannot read"
    "$tmp/empty.txt|$tmp/empty.txt: no CPUID register line"
    "$tmp/garbage.bin|$tmp/garbage.bin: no CPUID register line"
    "$tmp/bad digit.txt|$tmp/bad digit.txt:3: malformed"
    "$tmp/short.txt|$tmp/short.txt:4: malformed"
    "$tmp/short_raw.txt|$tmp/short_raw.txt:1: malformed"
    "$tmp/large.txt|$tmp/large.txt:2: line too long for a dump (more than 4096 bytes)"
    "$tmp/long line.txt|$tmp/long line.txt:2: line too long"
    "$tmp/endless.txt|$tmp/endless.txt:67108814: no end of the dump within its first 67108864 bytes"
    "$tmp/no leaf 0.txt|$tmp/no leaf 0.txt:2: the first processor has no record of leaf 0"
    "$tmp/yes.txt|$tmp/yes.txt: no CPUID register line of a known format"
    "$tmp/yes 65 MiB.txt|$tmp/yes 65 MiB.txt: no CPUID register line of a known format within the first 67108864 bytes"
    "$tmp/random.txt|$tmp/random.txt: no CPUID register line of a known format"
    "$tmp/report cut.txt|$tmp/report cut.txt:$(last_record '^0x' "$tmp/report cut.txt"): the dump ends early: no record of leaf 0x00000023 or later, $standard"
    "$tmp/report cut late.txt|$tmp/report cut late.txt:$(last_record '^0x' "$tmp/report cut late.txt"): the dump ends early: $records of the $announced records that its QUORIX.InfoCount line announces"
    "$tmp/report cut in a walk.txt|$tmp/report cut in a walk.txt:$(last_record '^0x' "$tmp/report cut in a walk.txt"): the dump ends early: no record of leaf 0x00000023 or later"
    "$tmp/records cut.txt|$tmp/records cut.txt:$(last_record '^0x' "$tmp/records cut.txt"): the dump ends early: no record of leaf 0x00000023 or later, $standard"
    "$tmp/aida64 cut.txt|$tmp/aida64 cut.txt:$(last_record '^CPUID [0-9A-F]' "$tmp/aida64 cut.txt"): the dump ends early: no record of leaf 0x80000008 or later, $extended"
    "$tmp/cpuid cut.txt|$tmp/cpuid cut.txt:12: the dump ends early: no record of leaf 0x00000010 or later, $standard"
    "$tmp/cpuid cut late.txt|$tmp/cpuid cut late.txt:29: the dump ends early: no record of leaf 0x80000000, which cpuid -r always prints"
    "$tmp/cpuid seven digits.txt|$tmp/cpuid seven digits.txt:2: malformed CPUID register line"
    "$tmp/cpuid two digits.txt|$tmp/cpuid two digits.txt:4: malformed CPUID register line"
    "$tmp/twice.txt|$tmp/twice.txt:4: a second record of one leaf and sub-leaf: leaf 0x00000001, sub-leaf 0"
    "$tmp/mixed.txt|$tmp/mixed.txt:$(($(wc -l < "$samples/cpuid_r_two_cpus.txt") + 1)): CPUID register line of another format than the first one's"
    "$tmp/xcr0.json|$tmp/xcr0.json:2:11: malformed CPUID register line"
    "$tmp/truncated.json|$tmp/truncated.json:1:79: invalid JSON: Missing a comma or ']' after an array element"
    "$tmp/trailing comma.json|$tmp/trailing comma.json:3:1: invalid JSON: Invalid value"
    "$tmp/escape.json|$tmp/escape.json:1:17: invalid JSON: Invalid escape character in string"
    "$tmp/wide.json|$tmp/wide.json:1:47: malformed CPUID register line"
    "$tmp/member twice.json|$tmp/member twice.json:2:69: malformed CPUID register line"
    "$tmp/records twice.json|$tmp/records twice.json:3:2: malformed CPUID register line"
    "$tmp/record twice.json|$tmp/record twice.json:2:2: a second record of one leaf and sub-leaf: leaf 0x00000000, sub-leaf 0"
    "$tmp/deep.json|$tmp/deep.json:1:45: JSON nested too deeply (more than 32 objects and arrays within each other)"
    "$tmp/two roots.json|$tmp/two roots.json:2:1: invalid JSON: The document root must not be followed by other values"
)
for entry in "${cases[@]}"; do expect "${entry%%|*}" "${entry#*|}"; done
expect - "standard input:3: malformed" "$tmp/bad digit.txt"
expect - "standard input: no CPUID register line" "$tmp/garbage.bin"
expect - "standard input: no CPUID register line of a known format within the first" "$tmp/yes 65 MiB.txt"
expect - "standard input:$(last_record '^0x' "$tmp/report cut.txt"): the dump ends early" "$tmp/report cut.txt"
expect - "standard input:1:79: invalid JSON" "$tmp/truncated.json"

# No file, two files or an unknown option: a usage line, status 2.
for args in "" "a b" "--frobnicate"; do
    # shellcheck disable=SC2086
    "$replay" $args > "$tmp/out" 2> "$tmp/err"
    status=$?
    if [ "$status" != 2 ] || [ -s "$tmp/out" ] || [ "$(wc -l < "$tmp/err")" != 1 ] ||
        ! grep -q usage "$tmp/err"; then
        echo "FAIL arguments '$args': status $status"
        failures=$((failures + 1))
    fi
done

# --help: the text on standard output, status 0, naming the three formats.
"$replay" --help > "$tmp/out" 2> "$tmp/err"
status=$?
for word in Usage "cpuid -r" InstLatx64 AIDA64 testquorix "[SL" "exit status 2" XCR0 "ends early" '\xHH'; do
    grep -qF -- "$word" "$tmp/out" || { echo "FAIL --help lacks '$word'"; failures=$((failures + 1)); }
done
[ "$status" = 0 ] && [ ! -s "$tmp/err" ] || { echo "FAIL --help: status $status"; failures=$((failures + 1)); }

# A dump whose vendor starts a terminal sequence and whose brand holds
# another, a line feed that would begin a line like a record's, a carriage
# return, a backslash and a byte above 0x7E: the report prints them escaped,
# every byte of it is printable ASCII, a tab or a line end, and each record
# has exactly one raw line.
printf '0x00000000[0]:\t00000000\t4A325B1B\t6C65746E\t49656E69\n' > "$tmp/texts.txt"
printf '0x80000000[0]:\t80000004\t00000000\t00000000\t00000000\n' >> "$tmp/texts.txt"
printf '0x80000002[0]:\t6C697645\t3B305D1B\t656E776F\t300A0764\n' >> "$tmp/texts.txt"
printf '0x80000003[0]:\t30303078\t30303030\t5D305B31\t205C0D3A\n' >> "$tmp/texts.txt"
printf '0x80000004[0]:\t6E6520E9\t00000064\t00000000\t00000000\n' >> "$tmp/texts.txt"
vendor='\x1B[2JineIntel'
brand='Evil\x1B]0;owned\x07\x0A0x00000001[0]:\x0D\\ \xE9 end'
"$replay" "$tmp/texts.txt" > "$tmp/out" 2> "$tmp/err"
status=$?
problems=""
[ "$status" = 0 ] && [ ! -s "$tmp/err" ] || problems+=" status $status;"
LC_ALL=C grep -q $'[^\t -~]' "$tmp/out" && problems+=" bytes outside printable ASCII;"
for line in "QUORIX.Vendor:	$vendor" "QUORIX.BrandTrim:	$brand" "	Vendor:	$vendor" "	Brand:	$brand"; do
    grep -qxF -- "$line" "$tmp/out" || problems+=" no line '$line';"
done
records=$(sed -n 's/^QUORIX.InfoCount:\t//p' "$tmp/out")
[ "$(grep -c '^0x' "$tmp/out")" = "$records" ] || problems+=" not one raw line for each of $records records;"
if [ -n "$problems" ]; then
    echo "FAIL escaped texts:$problems"
    failures=$((failures + 1))
else
    echo "ok   the vendor and brand of a dump print escaped"
fi

echo "bad input: $failures failures"
[ "$failures" -eq 0 ]
