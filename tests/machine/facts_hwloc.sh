#!/usr/bin/env bash
# The facts of a recorded machine as hwloc's x86 backend finds them: an
# independent peer of quorix's topology of a dump.
#
# Reads DUMP, a CPUID dump of every processor (InstLatx64 / AIDA64 "Logical
# CPU #N" sections, or Debian `cpuid -r` "CPU N:" blocks; processor N is N),
# or a directory that hwloc-gather-cpuid wrote. cpuid_dump_to_hwloc.py writes
# a dump as such a directory; lstopo reads it with no other backend
# (HWLOC_COMPONENTS=x86,stop) and its XML becomes the facts (facts_common.py):
#   Package, Core and PU objects -> packages/cores/threads and their lists
#     (an hwloc cpuset's bits are the PUs' numbers);
#   L<n>Cache / L<n>iCache objects -> cache lines: cache_type 0 unified,
#     1 data, 2 instruction; cache_associativity -1 (fully associative) -> ways=0;
#   <cpukind> with CoreType IntelCore -> performance, IntelAtom -> efficiency.
#
# usage: tests/machine/facts_hwloc.sh [--xml FILE] DUMP|DIR
#   --xml FILE  also keep lstopo's XML in FILE
#
# Known limits, hwloc 2.9's own rules, which a comparison must allow for:
#   - a cache's instances: on Intel the APIC IDs shifted by leaf 4's sharing
#     count rounded up to a power of two (3 -> 4, 5 or 6 -> 8), as the SDM
#     says; on AMD family 17h (0x8000001D) a count that is not a power of two
#     (3, 5, 15) gives groups of 4 APIC IDs instead: 15 processors sharing an
#     L3 become 4 instances where the count rounded up gives one;
#   - kinds only from Intel's leaf 0x1A (CoreType IntelCore / IntelAtom);
#   - a dump's leaf that holds no sub-leaf answers every sub-leaf (see
#     cpuid_dump_to_hwloc.py); an input the dump lacks answers zeros.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
xml_copy=
if [[ ${1:-} == --xml ]]; then xml_copy=$2; shift 2; fi
if [[ $# -ne 1 ]]; then echo "usage: $0 [--xml FILE] DUMP|DIR" >&2; exit 2; fi
bash "$root/tests/require-packages.sh" hwloc

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [[ -d $1 ]]; then
  cpuid_dir=$1
else
  cpuid_dir=$work/cpuid
  python3 "$here/cpuid_dump_to_hwloc.py" "$1" "$cpuid_dir"
fi
# hwloc warns on stderr for every input the files lack (it answers zeros).
if ! HWLOC_CPUID_PATH=$cpuid_dir HWLOC_COMPONENTS=x86,stop \
    lstopo-no-graphics --of xml - >"$work/topology.xml" 2>"$work/lstopo.err"; then
  cat "$work/lstopo.err" >&2
  exit 1
fi
[[ -z $xml_copy ]] || cp "$work/topology.xml" "$xml_copy"

python3 - "$here" "$work/topology.xml" <<'PY'
import re
import sys
import xml.etree.ElementTree as ET

sys.dont_write_bytecode = True  # leave no __pycache__ in the sources
sys.path.insert(0, sys.argv[1])
from facts_common import cache_fact, cpu_list, print_facts


def cpuset(text):
    # "0x000000ff,0xffffffff": 32-bit words, the most significant first;
    # hwloc writes a word of zeros as nothing ("0x00000001,,,").
    value = 0
    for word in text.split(","):
        value = value << 32 | (int(word, 16) if word else 0)
    cpus = set()
    bit = 0
    while value:
        if value & 1:
            cpus.add(bit)
        value >>= 1
        bit += 1
    return cpus


root = ET.parse(sys.argv[2]).getroot()
objects = list(root.iter("object"))
facts = []
packages = [cpuset(o.get("cpuset")) for o in objects if o.get("type") == "Package"]
cores = [cpuset(o.get("cpuset")) for o in objects if o.get("type") == "Core"]
threads = [cpuset(o.get("cpuset")) for o in objects if o.get("type") == "PU"]
facts.append("packages %d" % len(packages))
facts.append("cores %d" % len(cores))
facts.append("threads %d" % len(threads))
facts += ["package cpus=%s" % cpu_list(p) for p in packages]
facts += ["core cpus=%s" % cpu_list(c) for c in cores]

cache_types = {"0": "unified", "1": "data", "2": "instruction"}
for o in objects:
    m = re.fullmatch(r"L(\d+)(i?)Cache", o.get("type"))
    if not m:
        continue
    ways = int(o.get("cache_associativity"))
    facts.append(cache_fact(int(m.group(1)), cache_types[o.get("cache_type")],
                            int(o.get("cache_size")), 0 if ways < 0 else ways,
                            int(o.get("cache_linesize")), cpuset(o.get("cpuset"))))

kinds = {"IntelCore": "performance", "IntelAtom": "efficiency"}
for kind in root.iter("cpukind"):
    core_type = [i.get("value") for i in kind.iter("info") if i.get("name") == "CoreType"]
    if not core_type or core_type[0] not in kinds:
        continue
    cpus = cpuset(kind.get("cpuset"))
    facts.append("kind %s cores=%d threads=%d" % (
        kinds[core_type[0]], sum(1 for c in cores if c <= cpus), len(cpus)))
print_facts(facts)
PY
