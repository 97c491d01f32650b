#!/usr/bin/env bash
# The core kinds quorix --topology gives the recorded hybrid machines, in its
# text and its JSON: Meteor Lake's two E-cores outside the L3, Lunar Lake's
# and Panther Lake-L's four E-cores outside the performance cores' L3 are
# low-power efficiency cores; the E-cores of Alder Lake and Arrow Lake share
# the L3 and stay efficiency cores; Alder Lake-N and the AMD parts report no
# kinds.
#
# usage: tests/machine/core_kinds.sh QUORIX MACHINE_FIXTURES_DIR
set -euo pipefail
quorix=$1 fixtures=$2
failed=0

# FILE | the "cores:" block ("" where there is none) | "core_types" of the JSON
while IFS='|' read -r file text types; do
    [[ -z $file || $file == \#* ]] && continue
    dump="$fixtures/$file"
    got_text=$("$quorix" --file "$dump" --topology |
        awk '/^cores:/ {on = 1} on && /^[a-z]+:/ && !/^cores:/ {on = 0} on' |
        sed 's/^cores: *//; s/^ *//' | paste -sd ';' -)
    got_types=$("$quorix" --file "$dump" --topology --json | python3 -c '
import json, sys
t = json.load(sys.stdin)["topology"]
print(";".join("%s=%d/%d" % (k["type"], k["cores"], k["threads"]) for k in t["core_types"]))
# Each processor names the kind it is counted under.
for k in t["core_types"]:
    n = sum(1 for p in t["processors"] if p["core_type"] == k["type"])
    assert n == k["threads"], (k, n)
')
    if [[ $got_text != "$text" || $got_types != "$types" ]]; then
        echo "FAIL $file"
        echo "  text:  $got_text"
        echo "  want:  $text"
        echo "  json:  $got_types"
        echo "  want:  $types"
        failed=1
    else
        echo "ok   $file"
    fi
done <<'CASES'
GenuineIntel00A06A4_MeteorLake_07_CPUID.txt|performance: 4 cores, 8 threads (0-1,10-15);efficiency: 8 cores, 8 threads (2-9);low-power efficiency: 2 cores, 2 threads (16-17)|performance=4/8;efficiency=8/8;low_power_efficiency=2/2
GenuineIntel00B06D1_LunarLake_04_CPUID.txt|performance: 4 cores, 4 threads (0-3);low-power efficiency: 4 cores, 4 threads (4-7)|performance=4/4;low_power_efficiency=4/4
GenuineIntel00C06C3_PantherLakeL_01_CPUID.txt|performance: 4 cores, 4 threads (0-3);low-power efficiency: 4 cores, 4 threads (4-7)|performance=4/4;low_power_efficiency=4/4
GenuineIntel00C0662_ArrowLake_07_CPUID.txt|performance: 6 cores, 6 threads (0-1,10-13);efficiency: 8 cores, 8 threads (2-9)|performance=6/6;efficiency=8/8
GenuineIntel0090672_AlderLake_03_CPUID.txt|performance: 8 cores, 16 threads (0-15);efficiency: 8 cores, 8 threads (16-23)|performance=8/16;efficiency=8/8
GenuineIntel00B06E0_AlderLakeN_02_CPUID.txt||
AuthenticAMD0A70F80_K19_Phoenix2_01_CPUID.txt||
GenuineIntel0050654_SkylakeX_CPUID.txt||
CASES
exit $failed
