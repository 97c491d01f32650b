#!/usr/bin/env bash
# Turns collected InstLatx64 / AIDA64 dumps of every logical processor into
# the machine fixtures of tests/dumps/machines: two '#' lines naming the
# source, then each processor's section header and CPUID register lines as
# the dump has them (its MSR sections and text are left out).
#
# usage: make_fixtures.sh DUMP_DIR OUT_DIR NAME...
# DUMP_DIR holds the dumps and SOURCES.txt (tab-separated: file name,
# repository path, commit). Not needed when the tests run.
set -euo pipefail
src=$1 out=$2
shift 2
for name in "$@"; do
    dump=$src/$name
    source_line=$(awk -F'\t' -v n="$name" '$1 == n { print "repository InstLatx64/InstLatx64, path " $2 ", commit " $3 }' "$src/SOURCES.txt")
    [[ -n $source_line ]] || { echo "$name: not listed in SOURCES.txt" >&2; exit 1; }
    {
        echo "# Every logical processor of $name, InstLatx64 collection: its CPUID registers"
        echo "# Source: $source_line"
        tr -d '\r' <"$dump" | awk '
            /^------\[ / { keep = /Logical CPU #/ && !/MSR/; if (keep) print; next }
            keep && /^CPUID [0-9A-Fa-f]+: / { print }'
    } >"$out/$name"
done
