#!/usr/bin/env bash
# Turns collected InstLatx64 / AIDA64 dumps into the fixtures of tests/dumps:
# a few '#' lines naming the source and the facts that the dump's header
# states, then the registers of the first logical processor as raw lines.
#
# usage: make_fixtures.sh DUMP_DIR DUMP_RECORDS_PROGRAM OUT_DIR
# DUMP_DIR holds the dumps and SOURCES.txt (tab-separated: file name,
# repository path, commit). Not needed when the tests run.
set -euo pipefail
src=$1 tool=$2 out=$3

# The value of a header line such as "CPUID CPU Name     : VIA Nehemiah",
# trailing blanks removed; nothing when the dump does not state it.
header_fact() {
    awk -v key="$2" '
        index($0, key) == 1 {
            rest = substr($0, length(key) + 1)
            if (rest !~ /^ *:/) next
            sub(/^ *: ?/, "", rest); sub(/[ \t\r]+$/, "", rest)
            print rest; exit
        }' "$1"
}

for dump in "$src"/*.txt; do
    name=$(basename "$dump")
    [ "$name" = SOURCES.txt ] && continue
    source_line=$(awk -F'\t' -v n="$name" '$1 == n { print "repository InstLatx64/InstLatx64, path " $2 ", commit " $3 }' "$src/SOURCES.txt")
    [ -n "$source_line" ] || { echo "$name: not listed in SOURCES.txt" >&2; exit 1; }
    {
        echo "# First logical processor of $name, InstLatx64 collection"
        echo "# Source: $source_line"
        for key in "CPUID Manufacturer" "CPUID CPU Name" "Instruction Set"; do
            value=$(header_fact "$dump" "$key")
            if [ -n "$value" ]; then echo "# $key: $value"; fi
        done
        "$tool" "$dump"
    } > "$out/$name"
done
