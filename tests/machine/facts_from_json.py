#!/usr/bin/env python3
"""The facts of quorix's topology: reads `quorix --topology --json` on stdin
and prints its "topology" in the format of facts_common.py, to be compared
with the peers' (facts_sysfs.sh live, facts_hwloc.sh on a dump).

  packages, cores, threads   the counts the topology states
  package / core lines       the processors that were placed (status
                             "visited" or "too_many_records"), by their
                             number, grouped by package and by (package, core)
  kind lines                 "core_types" as stated (none when it is empty)
  cache lines                one per entry of "caches": its "processors";
                             ways=0 where "fully_associative" is true

The counts come from the stated fields and the lists from the processors, so
a count that disagrees with the processors shows in a comparison.

usage: facts_from_json.py < quorix.json
       facts_from_json.py --self-test   (checks itself on a hand-made topology)
"""
import json
import os
import sys

sys.dont_write_bytecode = True  # leave no __pycache__ in the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from facts_common import cache_fact, cpu_list, print_facts  # noqa: E402

PLACED = ("visited", "too_many_records")


def facts(document):
    topology = document["topology"]
    lines = ["packages %d" % topology["packages"], "cores %d" % topology["cores"],
             "threads %d" % topology["threads"]]
    packages, cores = {}, {}
    for p in topology["processors"]:
        if p["status"] not in PLACED:
            continue
        packages.setdefault(p["package"], set()).add(p["number"])
        cores.setdefault((p["package"], p["core"]), set()).add(p["number"])
    lines += ["package cpus=%s" % cpu_list(n) for n in packages.values()]
    lines += ["core cpus=%s" % cpu_list(n) for n in cores.values()]
    # The peers (hwloc's kinds, the kernel's cpu_atom) count the low-power
    # efficiency cores among the efficiency cores.
    kinds = {}
    for k in topology["core_types"]:
        kind = "efficiency" if k["type"] == "low_power_efficiency" else k["type"]
        cores, threads = kinds.get(kind, (0, 0))
        kinds[kind] = (cores + k["cores"], threads + k["threads"])
    lines += ["kind %s cores=%d threads=%d" % (k, c, t) for k, (c, t) in kinds.items()]
    for c in topology["caches"]:
        lines.append(cache_fact(c["level"], c["type"], c["size"],
                                0 if c["fully_associative"] else c["ways"], c["line_size"],
                                c["processors"]))
    return sorted(lines)


def self_test():
    # Two packages; package 0 a hybrid of one two-thread performance core
    # and two efficiency cores sharing an L2, one of them a low-power one
    # (counted among them); package 1's processor 6 refused.
    # The instruction cache's processors show the ranges and the ways=0.
    def processor(number, package, core, thread, core_type, status="visited"):
        return {"number": number, "status": status, "apic_id": number, "package": package,
                "die": None, "tile": None, "module": None, "core": core, "thread": thread,
                "core_type": core_type, "native_model": None}

    def cache(level, kind, size, ways, processors, fully_associative=False):
        return {"level": level, "type": kind, "size": size, "ways": ways, "line_size": 64,
                "sets": 64, "partitions": 1, "inclusive": None,
                "fully_associative": fully_associative, "source": "deterministic",
                "processors": processors}

    document = {"quorix": {}, "topology": {
        "allowed": 7, "visited": 6, "capacity": 1024, "affinity_restored": True,
        "packages": 2, "dies": 0, "cores": 5, "threads": 6,
        "core_types": [{"type": "performance", "cores": 1, "threads": 2},
                       {"type": "efficiency", "cores": 1, "threads": 1},
                       {"type": "low_power_efficiency", "cores": 1, "threads": 1}],
        "processors": [processor(0, 0, 0, 0, "performance"),
                       processor(1, 0, 0, 1, "performance"),
                       processor(2, 0, 8, 0, "efficiency"),
                       processor(3, 0, 9, 0, "low_power_efficiency", "too_many_records"),
                       processor(4, 1, 0, 0, "unreported"),
                       processor(5, 1, 1, 0, "unreported"),
                       processor(6, 1, 2, 0, "unreported", "refused")],
        "caches": [cache(1, "data", 49152, 12, [0, 1]),
                   cache(2, "unified", 4194304, 16, [2, 3]),
                   cache(3, "unified", 33554432, 16, [4, 5]),
                   cache(1, "instruction", 65536, 8, [10, 11, 12, 14], True)]}}
    expected = [
        "cache L1 data size=49152 ways=12 line=64 cpus=0-1",
        "cache L1 instruction size=65536 ways=0 line=64 cpus=10-12,14",
        "cache L2 unified size=4194304 ways=16 line=64 cpus=2-3",
        "cache L3 unified size=33554432 ways=16 line=64 cpus=4-5",
        "core cpus=0-1",
        "core cpus=2",
        "core cpus=3",
        "core cpus=4",
        "core cpus=5",
        "cores 5",
        "kind efficiency cores=2 threads=2",
        "kind performance cores=1 threads=2",
        "package cpus=0-3",
        "package cpus=4-5",
        "packages 2",
        "threads 6",
    ]
    got = facts(json.loads(json.dumps(document)))
    if got != expected:
        print("facts_from_json: self-test failed; got:", *got, sep="\n  ", file=sys.stderr)
        return 1
    print("facts_from_json: self-test passed")
    return 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    if sys.argv[1:]:
        print("usage: facts_from_json.py [--self-test] < quorix.json", file=sys.stderr)
        return 2
    print_facts(facts(json.load(sys.stdin)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
