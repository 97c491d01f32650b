#!/usr/bin/env bash
# Bad input through the real program: each case must give exit status 2,
# exactly one line on standard error that names the file (and the line of a
# malformed register line), and nothing at all on standard output.
#
# usage: bad_input.sh REPLAY_PROGRAM
set -uo pipefail
replay=$1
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
# A first processor that has not ended 4 MiB into the file: the 4194254th
# line is the first to begin past them.
{ echo "$good_line"; head -c $((5 * 1024 * 1024)) /dev/zero | tr '\0' '\n'; } > "$tmp/endless.txt"
printf '\nCPUID 00000001: 000106A4-00100800-0098E3BD-BFEBFBFF\n' > "$tmp/no leaf 0.txt"

failures=0
# expect FILE PATTERN: the one stderr line must contain PATTERN. With
# FILE "-" the program reads standard input, from STDIN_FILE.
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

expect "$tmp/missing.txt" "$tmp/missing.txt: cannot open"
expect "$tmp" "$tmp: cannot read"
expect "$tmp/empty.txt" "$tmp/empty.txt: no CPUID register line"
expect "$tmp/garbage.bin" "$tmp/garbage.bin: no CPUID register line"
expect "$tmp/bad digit.txt" "$tmp/bad digit.txt:3: malformed"
expect "$tmp/short.txt" "$tmp/short.txt:4: malformed"
expect "$tmp/short_raw.txt" "$tmp/short_raw.txt:1: malformed"
expect "$tmp/large.txt" "$tmp/large.txt:2: line too long for a dump (more than 4096 bytes)"
expect "$tmp/long line.txt" "$tmp/long line.txt:2: line too long"
expect "$tmp/endless.txt" \
    "$tmp/endless.txt:4194254: no end of the first processor within its first 4194304 bytes"
expect "$tmp/no leaf 0.txt" "$tmp/no leaf 0.txt:2: the first processor has no record of leaf 0"
expect - "standard input:3: malformed" "$tmp/bad digit.txt"
expect - "standard input: no CPUID register line" "$tmp/garbage.bin"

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
for word in Usage "cpuid -r" InstLatx64 AIDA64 testquorix "[SL" "exit status 2" XCR0; do
    grep -qF -- "$word" "$tmp/out" || { echo "FAIL --help lacks '$word'"; failures=$((failures + 1)); }
done
[ "$status" = 0 ] && [ ! -s "$tmp/err" ] || { echo "FAIL --help: status $status"; failures=$((failures + 1)); }

echo "bad input: $failures failures"
[ "$failures" -eq 0 ]
