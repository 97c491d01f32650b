#!/usr/bin/env bash
# Checks the peers themselves, so that a comparison with quorix's facts
# fails only for quorix:
#   - facts_from_json.py on its hand-made topology;
#   - facts_sysfs.sh on a hand-made sysfs tree (a hybrid package with SMT,
#     an offline CPU), whole and restricted with --cpus;
#   - facts_lscpu.sh against facts_sysfs.sh on this machine: every lscpu line
#     is one of sysfs's (its caches only where sysfs reports no core kinds:
#     lscpu's table holds one size per cache name);
#   - facts_hwloc.sh on fixtures/two_packages_CPUID.txt as recorded and
#     rewritten as `cpuid -r` blocks: both give fixtures/two_packages.facts;
#   - on this machine, hwloc-gather-cpuid's files and Debian `cpuid -r`'s
#     output (when installed) give hwloc the same facts.
#
# usage: tests/machine/self_test.sh
# Exit status: 0 all held, 1 not.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
bad() { echo "machine peers: $*"; fail=1; }
same() {  # NAME EXPECTED ACTUAL
  diff -u "$2" "$3" >"$work/diff" || { bad "$1 differs:"; cat "$work/diff"; }
}

python3 "$here/facts_from_json.py" --self-test >/dev/null || bad "facts_from_json.py --self-test failed"

# A hybrid package: performance cores 0-1 and 2-3 (two threads each),
# efficiency cores 4 and 5 sharing an L2; CPU 6 offline.
fake=$work/fake
cpu_dir=$fake/sys/devices/system/cpu
put() { mkdir -p "$(dirname "$1")"; printf '%s\n' "$2" >"$1"; }
put "$cpu_dir/online" 0-5
put "$fake/sys/devices/cpu_core/cpus" 0-3
put "$fake/sys/devices/cpu_atom/cpus" 4-6
core_of=(0-1 0-1 2-3 2-3 4 5)
l2_of=(0-1 0-1 2-3 2-3 4-5 4-5)
for cpu in 0 1 2 3 4 5; do
  t=$cpu_dir/cpu$cpu/topology
  put "$t/physical_package_id" 0
  put "$t/core_cpus_list" "${core_of[cpu]}"
  put "$t/package_cpus_list" 0-5
  c=$cpu_dir/cpu$cpu/cache
  if ((cpu < 4)); then l1=48K l1ways=12 l2=2048K l2ways=16; else l1=32K l1ways=8 l2=4096K l2ways=16; fi
  for cache in "0 1 Data $l1 $l1ways ${core_of[cpu]}" "1 2 Unified $l2 $l2ways ${l2_of[cpu]}" \
              "2 3 Unified 36M 12 0-5"; do
    read -r index level type size ways shared <<<"$cache"
    put "$c/index$index/level" "$level"
    put "$c/index$index/type" "$type"
    put "$c/index$index/size" "$size"
    put "$c/index$index/ways_of_associativity" "$ways"
    put "$c/index$index/coherency_line_size" 64
    put "$c/index$index/shared_cpu_list" "$shared"
  done
done
cat >"$work/fake.facts" <<'FACTS'
cache L1 data size=32768 ways=8 line=64 cpus=4
cache L1 data size=32768 ways=8 line=64 cpus=5
cache L1 data size=49152 ways=12 line=64 cpus=0-1
cache L1 data size=49152 ways=12 line=64 cpus=2-3
cache L2 unified size=2097152 ways=16 line=64 cpus=0-1
cache L2 unified size=2097152 ways=16 line=64 cpus=2-3
cache L2 unified size=4194304 ways=16 line=64 cpus=4-5
cache L3 unified size=37748736 ways=12 line=64 cpus=0-5
core cpus=0-1
core cpus=2-3
core cpus=4
core cpus=5
cores 4
kind efficiency cores=2 threads=2
kind performance cores=2 threads=4
package cpus=0-5
packages 1
threads 6
FACTS
cat >"$work/fake-restricted.facts" <<'FACTS'
cache L1 data size=32768 ways=8 line=64 cpus=5
cache L1 data size=49152 ways=12 line=64 cpus=1
cache L2 unified size=2097152 ways=16 line=64 cpus=1
cache L2 unified size=4194304 ways=16 line=64 cpus=5
cache L3 unified size=37748736 ways=12 line=64 cpus=1,5
core cpus=1
core cpus=5
cores 2
kind efficiency cores=1 threads=1
kind performance cores=1 threads=1
package cpus=1,5
packages 1
threads 2
FACTS
bash "$here/facts_sysfs.sh" --root "$fake" >"$work/sysfs-fake.facts"
same "facts_sysfs.sh on a hand-made tree" "$work/fake.facts" "$work/sysfs-fake.facts"
bash "$here/facts_sysfs.sh" --root "$fake" --cpus 1,5-6 >"$work/sysfs-fake-restricted.facts"
same "facts_sysfs.sh --cpus 1,5-6 on a hand-made tree" "$work/fake-restricted.facts" \
  "$work/sysfs-fake-restricted.facts"

# lscpu and sysfs on this machine.
bash "$here/facts_sysfs.sh" >"$work/sysfs.facts"
if bash "$here/facts_lscpu.sh" >"$work/lscpu.facts" 2>"$work/lscpu.err" ||
    grep -q '^kind' "$work/sysfs.facts"; then
  pattern='^(packages|cores|threads|package|core) '
  grep -q '^kind' "$work/sysfs.facts" || pattern='^'
  grep -E "$pattern" "$work/lscpu.facts" | LC_ALL=C comm -23 - "$work/sysfs.facts" >"$work/lscpu-only"
  [[ ! -s $work/lscpu-only ]] || { bad "lscpu says what sysfs does not:"; cat "$work/lscpu-only"; }
  grep -E '^(packages|cores|threads|package|core) ' "$work/sysfs.facts" |
    LC_ALL=C comm -23 - "$work/lscpu.facts" >"$work/sysfs-only"
  [[ ! -s $work/sysfs-only ]] || { bad "sysfs says of the topology what lscpu does not:"; cat "$work/sysfs-only"; }
else
  bad "facts_lscpu.sh failed:"; cat "$work/lscpu.err"
fi

# hwloc on the hand-made dump, in both formats.
bash "$here/facts_hwloc.sh" "$here/fixtures/two_packages_CPUID.txt" >"$work/hwloc-instlat.facts"
same "hwloc on two_packages_CPUID.txt" "$here/fixtures/two_packages.facts" "$work/hwloc-instlat.facts"
python3 - "$here/fixtures/two_packages_CPUID.txt" >"$work/two_packages_cpuid_r.txt" <<'PY'
import re, sys
for line in open(sys.argv[1]):
    m = re.match(r"^-+\[ CPUID Registers / Logical CPU #(\d+) \]", line)
    if m:
        print("CPU %s:" % m.group(1))
        continue
    m = re.match(r"^CPUID (\w{8}): (\w{8})-(\w{8})-(\w{8})-(\w{8})(?: \[SL (\w+)\])?", line)
    if m:
        regs = [int(g, 16) for g in m.groups()[:5]]
        print("   0x%08x 0x%02x: eax=0x%08x ebx=0x%08x ecx=0x%08x edx=0x%08x" % (
            regs[0], int(m.group(6) or "0", 16), *regs[1:]))
PY
bash "$here/facts_hwloc.sh" "$work/two_packages_cpuid_r.txt" >"$work/hwloc-cpuid-r.facts"
same "hwloc on two_packages_CPUID.txt as cpuid -r" "$here/fixtures/two_packages.facts" \
  "$work/hwloc-cpuid-r.facts"

# hwloc on this machine: its own gatherer and Debian's cpuid agree.
if command -v cpuid >/dev/null; then
  hwloc-gather-cpuid "$work/gathered" >/dev/null 2>&1 || bad "hwloc-gather-cpuid failed"
  cpuid -r >"$work/cpuid-r.txt"
  bash "$here/facts_hwloc.sh" "$work/gathered" >"$work/hwloc-gathered.facts"
  bash "$here/facts_hwloc.sh" "$work/cpuid-r.txt" >"$work/hwloc-cpuid.facts"
  same "hwloc on this machine, gathered and from cpuid -r" "$work/hwloc-gathered.facts" \
    "$work/hwloc-cpuid.facts"
fi
exit "$fail"
