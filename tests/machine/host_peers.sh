#!/usr/bin/env bash
# This machine's topology as quorix finds it from CPUID alone, against
# Linux's sysfs and lscpu: packages, cores, threads, which processors share
# each core and package, and every cache instance (size, ways, line size,
# the processors that share it). Also with the process restricted by taskset
# to a few processors: only those are visited, and the facts are sysfs's of
# those processors. Whatever the machine is: the expectations are the
# kernel's.
#
# usage: tests/machine/host_peers.sh QUORIX
set -euo pipefail
quorix=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

ours() { "$@" "$quorix" --topology --json | python3 "$here/facts_from_json.py"; }

compare() {  # NAME EXPECTED ACTUAL
    if diff -u "$2" "$3" >"$work/diff"; then
        echo "ok   $1 ($(wc -l <"$3") facts)"
    else
        echo "FAIL $1:"
        head -40 "$work/diff"
        failed=1
    fi
}

allowed=$(taskset -pc $$ | sed -E 's/.*: *//')
ours >"$work/ours"
bash "$here/facts_sysfs.sh" --cpus "$allowed" >"$work/sysfs"
compare "this machine against sysfs (CPUs $allowed)" "$work/sysfs" "$work/ours"

# lscpu says less: its lines must all be among ours.
if command -v lscpu >/dev/null; then
    bash "$here/facts_lscpu.sh" >"$work/lscpu" 2>"$work/lscpu.err" || true
    if [[ -s $work/lscpu && $allowed == "$(cat /sys/devices/system/cpu/online)" ]]; then
        LC_ALL=C comm -23 <(LC_ALL=C sort "$work/lscpu") <(LC_ALL=C sort "$work/ours") >"$work/missing"
        if [[ -s $work/missing ]]; then
            echo "FAIL lscpu's facts that quorix does not give:"
            head -20 "$work/missing"
            failed=1
        else
            echo "ok   every one of lscpu's $(wc -l <"$work/lscpu") facts"
        fi
    fi
fi

# A few processors of those allowed: the first, the last, one between.
mapfile -t cpus < <(python3 -c 'import sys
sys.path.insert(0, sys.argv[2])
from facts_common import parse_cpu_list
print("\n".join(str(c) for c in parse_cpu_list(sys.argv[1])))' "$allowed" "$here")
if ((${#cpus[@]} >= 2)); then
    few=$(printf '%s\n' "${cpus[0]}" "${cpus[$((${#cpus[@]} / 2))]}" "${cpus[-1]}" | sort -nu | paste -sd,)
    ours taskset -c "$few" >"$work/ours_few"
    bash "$here/facts_sysfs.sh" --cpus "$few" >"$work/sysfs_few"
    compare "restricted by taskset -c $few" "$work/sysfs_few" "$work/ours_few"
    # Only those were visited, and the thread's affinity was put back.
    taskset -c "$few" "$quorix" --topology --json | python3 -c '
import json, sys
t = json.load(sys.stdin)["topology"]
numbers = sorted(p["number"] for p in t["processors"])
want = sorted(int(c) for c in sys.argv[1].split(","))
assert numbers == want, (numbers, want)
assert t["allowed"] == len(want) and t["visited"] == len(want), t
assert t["affinity_restored"] is True
' "$few" && echo "ok   only $few visited, the affinity put back" || { echo "FAIL the visit of $few"; failed=1; }
fi
exit $failed
