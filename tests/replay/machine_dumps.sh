#!/usr/bin/env bash
# Every processor of a dump: the machine reader against an independent
# reading of the dump's own lines, and the writer of quorix --dump against
# Debian's cpuid, which must read the written file as its own.
#   - each fixture of tests/dumps/machines and, where QUORIX_SHARED_DUMPS
#     names their folder (the fixtures then must be what
#     make_machine_fixtures.sh makes of them), each collected original: as many processors as
#     the dump has leaf 0 lines, each numbered by its section header
#     ("CPU #N", the bit of "Affinity mask:") and with the leaf 1 EBX (its
#     APIC ID and counts) of its own section;
#   - each dump's "allcpu: Package P / Core C / Thread T:" lines: the place
#     of the processor of their section, none where its section has none;
#   - `cpuid -r` of this machine: its "CPU N:" blocks, each block's records
#     and leaf 1 EBX;
#   - the written dumps: `cpuid -f FILE -r` prints the same register lines
#     (so for this machine exactly what `cpuid -r` printed), `cpuid -f FILE`
#     decodes this machine as `cpuid -f` of its own raw output, and the
#     reader reads the written file back to the same dump.
#
# usage: machine_dumps.sh MACHINE_RECORDS_PROGRAM FIXTURE_DIR
set -uo pipefail
tool=$1 fixtures=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# "processors N of N", then "NUMBER LEAF1_EBX" for each processor of an
# InstLatx64 / AIDA64 file: a processor a leaf 0 line, numbered by the
# header before it where that names one, else by its index.
instlat_expected() {
    awk '
        function hexval(s,   i, v) {
            v = 0
            for (i = 1; i <= length(s); i++) v = v * 16 + index("0123456789ABCDEF", toupper(substr(s, i, 1))) - 1
            return v
        }
        function lowest_bit(s,   i, d, b) {
            for (i = length(s); i >= 1; i--) {
                d = index("0123456789ABCDEF", toupper(substr(s, i, 1))) - 1
                if (d == 0) continue
                for (b = 0; d % 2 == 0; b++) d = d / 2
                return 4 * (length(s) - i) + b
            }
            return -1
        }
        /CPU #[0-9]+/ { match($0, /CPU #[0-9]+/); pending = substr($0, RSTART + 5, RLENGTH - 5) + 0; named = 1; next }
        /Affinity mask:/ {
            match($0, /Group: 0x[0-9A-Fa-f]+/); group = hexval(substr($0, RSTART + 9, RLENGTH - 9))
            match($0, /mask: 0x[0-9A-Fa-f]+/); bit = lowest_bit(substr($0, RSTART + 8, RLENGTH - 8))
            pending = group * 64 + bit; named = 1; next
        }
        /^CPUID[ \t]+00000000/ { n++; number[n] = named ? pending : n - 1; named = 0 }
        /^CPUID[ \t]+00000001/ && !(n in ebx) { split($0, f, /[-: \t]+/); ebx[n] = toupper(f[4]) }
        END { printf "processors %d of %d\n", n, n; for (i = 1; i <= n; i++) print number[i], ebx[i] }
    ' "$1" | tr -d '\r'
}

# "NUMBER PACKAGE CORE THREAD", or "NUMBER -", for each processor of an
# InstLatx64 / AIDA64 file: the allcpu line of its section.
instlat_places() {
    tr -d '\r' < "$1" | awk '
        /CPU #[0-9]+/ { match($0, /CPU #[0-9]+/); pending = substr($0, RSTART + 5, RLENGTH - 5) + 0; named = 1; place = "-"; next }
        /Affinity mask:/ { place = "-"; named = 0; next }
        /^allcpu: Package [0-9]+ \/ Core [0-9]+ \/ Thread [0-9]+:/ { split($0, f, /[ :]+/); place = f[3] " " f[6] " " f[9]; next }
        /^CPUID[ \t]+00000000/ { n++; print (named ? pending : n - 1), place; named = 0; place = "-" }
    '
}

# The summary without each processor's record count: an InstLatx64 file
# may repeat a sub-leaf, which the reader takes once.
without_counts() { awk 'NR == 1 { print; next } { print $1, $3 }'; }

# The register lines that cpuid reads from a written dump: the file itself,
# the headers without our words after "CPU N:".
cpuid_sees() { sed -E 's/^(CPU [0-9]+:).*/\1/' "$1"; }

check_written() {  # NAME WRITTEN
    if ! "$tool" "$2" | cmp -s - "$2"; then fail "$1: the written dump does not read back the same"; fi
    if [ -n "$cpuid" ] && ! diff <(cpuid -f "$2" -r 2>&1) <(cpuid_sees "$2") > "$tmp/diff"; then
        fail "$1: cpuid -f reads other registers from the written dump"; head -5 "$tmp/diff"
    fi
}

cpuid=$(command -v cpuid || true)
checked=0
dumps=("$fixtures"/*.txt)
if [ -n "${QUORIX_SHARED_DUMPS:-}" ] && [ -f "$QUORIX_SHARED_DUMPS/SOURCES.txt" ]; then
    # The fixtures are what make_machine_fixtures.sh makes of the originals today.
    mkdir "$tmp/fixtures"
    bash "$(dirname "$0")/make_machine_fixtures.sh" "$QUORIX_SHARED_DUMPS" "$tmp/fixtures" ||
        fail "make_machine_fixtures.sh"
    # Fixtures made of facts, of no collected file, stand beside them.
    for made in "$tmp/fixtures"/*.txt; do
        cmp -s "$made" "$fixtures/$(basename "$made")" ||
            fail "the fixture $(basename "$made") differs from the one made of $QUORIX_SHARED_DUMPS"
    done
    for original in "$QUORIX_SHARED_DUMPS"/*.txt; do
        [ "$(basename "$original")" = SOURCES.txt ] || dumps+=("$original")
    done
fi
for dump in "${dumps[@]}"; do
    name=$(basename "$dump")
    checked=$((checked + 1))
    if ! diff <(instlat_expected "$dump") <("$tool" --summary "$dump" 2>&1 | without_counts) > "$tmp/diff"; then
        fail "$dump: other processors than its lines"; head -5 "$tmp/diff"
        continue
    fi
    if grep -q '^allcpu:' "$dump" && ! diff <(instlat_places "$dump") <("$tool" --places "$dump" 2>&1) > "$tmp/diff"; then
        fail "$dump: other places than its allcpu lines"; head -5 "$tmp/diff"
    fi
    "$tool" "$dump" > "$tmp/written" || { fail "$dump: not written"; continue; }
    check_written "$dump" "$tmp/written"
done

if [ -n "$cpuid" ]; then
    checked=$((checked + 1))
    cpuid -r > "$tmp/raw"
    # "processors N of N", then "NUMBER RECORDS LEAF1_EBX" for each block.
    awk '
        /^CPU [0-9]+:/ { n++; sub(":", "", $2); number[n] = $2; next }
        / 0x[0-9a-f]+ 0x[0-9a-f]+: eax=/ { records[n]++ }
        /^   0x00000001 0x00: / { sub("ebx=0x", "", $4); ebx[n] = toupper($4) }
        END { printf "processors %d of %d\n", n, n; for (i = 1; i <= n; i++) print number[i], records[i], ebx[i] }
    ' "$tmp/raw" > "$tmp/expected"
    if ! diff "$tmp/expected" <("$tool" --summary "$tmp/raw" 2>&1); then fail "cpuid -r: other processors than its blocks"; fi
    "$tool" "$tmp/raw" > "$tmp/written"
    if ! cmp -s <(cpuid_sees "$tmp/written") "$tmp/raw"; then fail "the written dump of cpuid -r holds other lines"; fi
    check_written "cpuid -r" "$tmp/written"
    if ! cmp -s <(cpuid -f "$tmp/written" 2>&1) <(cpuid -f "$tmp/raw" 2>&1); then
        fail "cpuid -f decodes the written dump otherwise than cpuid's own"
    fi
else
    echo "cpuid is not installed: this machine's dump and the cpuid -f checks are left out"
fi
echo "$checked dumps checked, $failures failures"
[ "$checked" -gt 0 ] && [ "$failures" -eq 0 ]
