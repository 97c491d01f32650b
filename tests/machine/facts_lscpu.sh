#!/usr/bin/env bash
# The facts of this machine that lscpu gives, a second reading of the
# kernel's topology beside facts_sysfs.sh.
#
# Reads `lscpu -J -e=CPU,CORE,SOCKET,CACHE,ONLINE` (the online CPUs with their
# core, socket and cache IDs) and `lscpu -J -C -B` (lscpu's table of caches:
# one line per cache name with its size, ways, line size and all instances'
# size). Prints, in the format of facts_common.py: packages, cores, threads,
# a line per package and per core, and a line per cache instance: the CPUs
# with the same ID for that cache, with the table's size, ways and line size.
# No kind lines: lscpu does not say which cores are which. Every line should
# be one of facts_sysfs.sh's (its kind lines aside).
#
# It fails when lscpu contradicts itself: the table's instance count (all
# instances' size / one's) differs from the number of distinct IDs.
#
# Known limits: where instances of one name differ (a hybrid part's L1d and
# L2), lscpu's table holds one size for all, so those lines are wrong and
# the count check fails. A core is lscpu's (socket, core) pair.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
if [[ $# -ne 0 ]]; then echo "usage: $0" >&2; exit 2; fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
lscpu -J -e=CPU,CORE,SOCKET,CACHE,ONLINE >"$work/cpus.json"
lscpu -J -C -B >"$work/caches.json"

python3 - "$here" "$work/cpus.json" "$work/caches.json" <<'PY'
import json
import sys

sys.dont_write_bytecode = True  # leave no __pycache__ in the sources
sys.path.insert(0, sys.argv[1])
from facts_common import cache_fact, cpu_list, print_facts

with open(sys.argv[2]) as f:
    cpus = [c for c in json.load(f)["cpus"] if c.get("online", True) is not False]
with open(sys.argv[3]) as f:
    table = {c["name"].lower(): c for c in json.load(f)["caches"]}

packages, cores, instances = {}, {}, {}
cache_key = next((k for k in cpus[0] if ":" in k or k.startswith("l1") or k.startswith("l2")), None)
for c in cpus:
    packages.setdefault(c["socket"], set()).add(c["cpu"])
    cores.setdefault((c["socket"], c["core"]), set()).add(c["cpu"])
    if cache_key is None or c[cache_key] in (None, ""):
        continue
    for name, cache_id in zip(cache_key.split(":"), str(c[cache_key]).split(":")):
        if cache_id != "":
            instances.setdefault(name, {}).setdefault(cache_id, set()).add(c["cpu"])

facts = ["packages %d" % len(packages), "cores %d" % len(cores), "threads %d" % len(cpus)]
facts += ["package cpus=%s" % cpu_list(p) for p in packages.values()]
facts += ["core cpus=%s" % cpu_list(c) for c in cores.values()]
failed = False
for name, by_id in instances.items():
    row = table.get(name)
    if row is None:
        print("lscpu: cache %s has IDs but no row in lscpu -C" % name, file=sys.stderr)
        failed = True
        continue
    one, total = int(row["one-size"]), int(row["all-size"])
    if one * len(by_id) != total:
        print("lscpu: %s: %d instances by ID, but all-size %d / one-size %d" % (
            name, len(by_id), total, one), file=sys.stderr)
        failed = True
    for shared in by_id.values():
        facts.append(cache_fact(int(row["level"]), row["type"].lower(), one,
                                int(row["ways"] or 0), int(row["coherency-size"] or 0), shared))
print_facts(facts)
sys.exit(1 if failed else 0)
PY
