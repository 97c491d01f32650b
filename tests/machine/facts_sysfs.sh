#!/usr/bin/env bash
# The facts of this machine as Linux describes it in sysfs: the peer of
# quorix's live topology.
#
# Reads, for every online CPU, /sys/devices/system/cpu/cpuN/topology
# (physical_package_id; core_cpus_list, or thread_siblings_list on older
# kernels; package_cpus_list, or core_siblings_list) and cache/index*
# (level, type, size, ways_of_associativity, coherency_line_size,
# shared_cpu_list); on a hybrid part the core kinds from
# /sys/devices/cpu_core/cpus (performance) and /sys/devices/cpu_atom/cpus
# (efficiency). Prints the facts of facts_common.py.
#
# usage: tests/machine/facts_sysfs.sh [--cpus LIST] [--root DIR]
#   --cpus LIST  only these CPUs (a Linux CPU list, such as a process's
#                Cpus_allowed_list): every list names only them, and a core,
#                package or cache instance with none of them is left out
#   --root DIR   read DIR/sys/... instead of /sys (a copy of another machine)
#
# Known limits: the kernel's numbers, not the processor's: a cache line is
# what the kernel derived (on x86 from the same leaves, but rounded by its own
# rules and sometimes corrected by model); ways_of_associativity is the
# kernel's count, which for a fully associative cache may be the number of
# lines rather than 0; caches without a cache/ directory (some guests) give no
# line. Offline CPUs have no topology and are left out.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
cpus=
root=
while (($#)); do
  case $1 in
    --cpus) cpus=$2; shift 2 ;;
    --root) root=$2; shift 2 ;;
    *) echo "usage: $0 [--cpus LIST] [--root DIR]" >&2; exit 2 ;;
  esac
done

python3 - "$here" "$root" "$cpus" <<'PY'
import os
import re
import sys

sys.dont_write_bytecode = True  # leave no __pycache__ in the sources
sys.path.insert(0, sys.argv[1])
from facts_common import cache_fact, cpu_list, parse_cpu_list, print_facts

root, wanted = sys.argv[2], sys.argv[3]
cpu_dir = root + "/sys/devices/system/cpu"


def read(path, default=None):
    try:
        with open(path) as f:
            return f.read().strip()
    except OSError:
        if default is None:
            raise
        return default


def first(directory, *names):
    for name in names:
        if os.path.exists(os.path.join(directory, name)):
            return read(os.path.join(directory, name))
    raise SystemExit("%s: none of %s" % (directory, ", ".join(names)))


def size_bytes(text):
    m = re.fullmatch(r"(\d+)([KMG]?)", text)
    if not m:
        raise SystemExit("cache size %r not understood" % text)
    return int(m.group(1)) << {"": 0, "K": 10, "M": 20, "G": 30}[m.group(2)]


online = parse_cpu_list(read(cpu_dir + "/online"))
selected = online & parse_cpu_list(wanted) if wanted else online
if not selected:
    raise SystemExit("no online CPU selected")

packages = {}  # physical_package_id -> CPUs
cores = set()
caches = set()
for cpu in sorted(selected):
    topology = "%s/cpu%d/topology" % (cpu_dir, cpu)
    package_id = int(read(topology + "/physical_package_id"))
    package = parse_cpu_list(first(topology, "package_cpus_list", "core_siblings_list"))
    packages.setdefault(package_id, set()).update(package & selected)
    core = parse_cpu_list(first(topology, "core_cpus_list", "thread_siblings_list"))
    cores.add(frozenset(core & selected))
    cache_dir = "%s/cpu%d/cache" % (cpu_dir, cpu)
    for index in sorted(os.listdir(cache_dir) if os.path.isdir(cache_dir) else []):
        if not re.fullmatch(r"index\d+", index):
            continue
        d = os.path.join(cache_dir, index)
        caches.add((int(read(d + "/level")), read(d + "/type").lower(),
                    size_bytes(read(d + "/size")), int(read(d + "/ways_of_associativity", "0")),
                    int(read(d + "/coherency_line_size", "0")),
                    frozenset(parse_cpu_list(read(d + "/shared_cpu_list")) & selected)))

facts = ["packages %d" % len(packages), "cores %d" % len(cores), "threads %d" % len(selected)]
facts += ["package cpus=%s" % cpu_list(p) for p in packages.values()]
facts += ["core cpus=%s" % cpu_list(c) for c in cores]
facts += [cache_fact(level, kind, size, ways, line, shared)
          for level, kind, size, ways, line, shared in caches]
for kind, device in (("performance", "cpu_core"), ("efficiency", "cpu_atom")):
    listed = read("%s/sys/devices/%s/cpus" % (root, device), "")
    kind_cpus = parse_cpu_list(listed) & selected
    if kind_cpus:
        facts.append("kind %s cores=%d threads=%d" % (
            kind, sum(1 for c in cores if c <= kind_cpus), len(kind_cpus)))
print_facts(facts)
PY
