#!/usr/bin/env bash
# Turns collected InstLatx64 / AIDA64 dumps of many logical processors into
# the machine fixtures of tests/dumps/machines: two '#' lines naming the source,
# then every section header of the dump (a line with "CPU #" or "Affinity
# mask:") and every CPUID register line, as the dump has them, its other
# text left out. The choice covers each kind of header (the older "Logical
# CPU #N" sections, "CPUID Registers (CPU #N):", "Group: ... Affinity mask:"
# and the CPUID and MSR sections of a hybrid processor) and the machines the
# topology is checked on: hybrid parts from Alder Lake to Panther Lake,
# servers of one and two packages, and processors without topology leaves.
#
# usage: make_machine_fixtures.sh DUMP_DIR OUT_DIR
# DUMP_DIR holds the dumps and SOURCES.txt (tab-separated: file name,
# repository path, commit). Not needed when the tests run.
set -euo pipefail
src=$1 out=$2
names=(GenuineIntel00106CA_PineviewD_CPUID.txt GenuineIntel001067A_Penryn_CPUID.txt
       AuthenticAMD0A70F80_K19_Phoenix2_01_CPUID.txt GenuineIntel0090672_AlderLake_03_CPUID.txt
       AuthenticAMD0500F01_K14_Bobcat_CPUID.txt GenuineIntel00806C1_TigerLake_01_CPUID.txt
       GenuineIntel0090672_AlderLake_01_BC_AVX512_CPUID.txt GenuineIntel00B06E0_AlderLakeN_02_CPUID.txt
       GenuineIntel00A06A4_MeteorLake_07_CPUID.txt GenuineIntel00B06D1_LunarLake_04_CPUID.txt
       GenuineIntel00C0662_ArrowLake_07_CPUID.txt GenuineIntel00C06C3_PantherLakeL_01_CPUID.txt
       AuthenticAMD0B00F21_K20_Turin_01_CPUID.txt AuthenticAMD0A10F11_K19_Genoa_01_CPUID.txt
       GenuineIntel00A06D1_GraniteRapids_03_CPUID.txt GenuineIntel00806F8_SapphireRapids_05_CPUID.txt
       AuthenticAMD0B40F40_K20_GraniteRidge_02_CPUID.txt GenuineIntel0050654_SkylakeX_CPUID.txt
       GenuineIntel00106A4_Bloomfield_CPUID.txt AuthenticAMD0100F62_K10_Regor_CPUID.txt
       AuthenticAMD0670F00_K15_StoneyRidge_CPUID.txt GenuineIntel0000F25_P4_Gallatin_CPUID.txt
       CentaurHauls0040672_CNS_04_CPUID.txt)
for name in "${names[@]}"; do
    source_line=$(awk -F'\t' -v n="$name" '$1 == n { print "repository InstLatx64/InstLatx64, path " $2 ", commit " $3 }' "$src/SOURCES.txt")
    [ -n "$source_line" ] || { echo "$name: not listed in SOURCES.txt" >&2; exit 1; }
    {
        echo "# Every logical processor of $name, InstLatx64 collection"
        echo "# Source: $source_line"
        tr -d '\r' < "$src/$name" | grep -E '^CPUID[[:space:]]+[0-9A-Fa-f]{8}|CPU #|Affinity mask:'
    } > "$out/$name"
done
