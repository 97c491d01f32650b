#!/usr/bin/env bash
# Turns a few collected InstLatx64 / AIDA64 dumps of many logical processors
# into the fixtures of tests/machine-dumps: two '#' lines naming the source,
# then every section header of the dump (a line with "CPU #" or "Affinity
# mask:") and every CPUID register line, as the dump has them, its other
# text left out. The choice covers each kind of header: the older "Logical
# CPU #N" sections, "CPUID Registers (CPU #N):", "Group: ... Affinity mask:"
# and the CPUID and MSR sections of a hybrid processor.
#
# usage: make_machine_fixtures.sh DUMP_DIR OUT_DIR
# DUMP_DIR holds the dumps and SOURCES.txt (tab-separated: file name,
# repository path, commit). Not needed when the tests run.
set -euo pipefail
src=$1 out=$2
names=(GenuineIntel00106CA_PineviewD_CPUID.txt GenuineIntel001067A_Penryn_CPUID.txt
       AuthenticAMD0A70F80_K19_Phoenix2_01_CPUID.txt GenuineIntel0090672_AlderLake_03_CPUID.txt
       AuthenticAMD0500F01_K14_Bobcat_CPUID.txt)
for name in "${names[@]}"; do
    source_line=$(awk -F'\t' -v n="$name" '$1 == n { print "repository InstLatx64/InstLatx64, path " $2 ", commit " $3 }' "$src/SOURCES.txt")
    [ -n "$source_line" ] || { echo "$name: not listed in SOURCES.txt" >&2; exit 1; }
    {
        echo "# Every logical processor of $name, InstLatx64 collection"
        echo "# Source: $source_line"
        tr -d '\r' < "$src/$name" | grep -E '^CPUID[[:space:]]+[0-9A-Fa-f]{8}|CPU #|Affinity mask:'
    } > "$out/$name"
done
