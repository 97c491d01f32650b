#!/usr/bin/env bash
# Every machine fixture (tests/dumps/machines) as quorix reads it, against
# hwloc's x86 backend on the same registers (facts_hwloc.sh): packages,
# cores, threads, their lists, every cache instance and the core kinds.
# Where hwloc's own rule is known to differ, the case is named here:
#   - dumps without the deterministic leaves (K10 Regor, Stoney Ridge): the
#     caches come from 0x80000005 / 0x80000006 here, which hwloc does not
#     group by compute unit;
# each compared without its cache lines;
#   - the emulator's processors (VirtualCPU...): no leaf 4, and hwloc makes
#     no core without it; here the dump's own places give the cores;
# compared without its core lines. Not compared: the Pentium 4, where
# hwloc makes no core at all without leaf 4 (its HT siblings are one core's
# threads here); and the dumps whose headers the converter does not read
# (Penryn's "CPUID Registers (CPU #N):" counted from 1, Bobcat's and
# Phoenix 2's "Group / Affinity mask" sections).
#
# usage: tests/machine/hwloc_peers.sh QUORIX FIXTURES_DIR
set -euo pipefail
quorix=$1 fixtures=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0 compared=0

without_caches=" AuthenticAMD0100F62_K10_Regor_CPUID.txt AuthenticAMD0670F00_K15_StoneyRidge_CPUID.txt "
without_cores=" VirtualCPU0000F41_Emulator_CPUID.txt "
not_compared=" GenuineIntel0000F25_P4_Gallatin_CPUID.txt GenuineIntel001067A_Penryn_CPUID.txt AuthenticAMD0500F01_K14_Bobcat_CPUID.txt AuthenticAMD0A70F80_K19_Phoenix2_01_CPUID.txt "
for dump in "$fixtures"/*.txt; do
    name=$(basename "$dump")
    [[ $not_compared == *" $name "* ]] && continue
    "$quorix" --file "$dump" --topology --json | python3 "$here/facts_from_json.py" >"$work/ours" ||
        { echo "FAIL $name: quorix"; failed=1; continue; }
    bash "$here/facts_hwloc.sh" "$dump" >"$work/hwloc" 2>"$work/hwloc.err" ||
        { echo "FAIL $name: hwloc"; head -3 "$work/hwloc.err"; failed=1; continue; }
    if [[ $without_caches == *" $name "* ]]; then
        sed -i '/^cache /d' "$work/ours" "$work/hwloc"
    fi
    if [[ $without_cores == *" $name "* ]]; then
        sed -i '/^core /d; /^cores /d' "$work/ours" "$work/hwloc"
    fi
    compared=$((compared + 1))
    if diff -u "$work/hwloc" "$work/ours" >"$work/diff"; then
        echo "ok   $name ($(wc -l <"$work/ours") facts)"
    else
        echo "FAIL $name: quorix (+) against hwloc (-):"
        head -30 "$work/diff"
        failed=1
    fi
done
echo "$compared machines compared with hwloc"
exit $failed
