#!/usr/bin/env bash
# The whole machine's cost: `quorix --topology` beside lscpu and cpuinfo's
# cpu-info as whole processes, and Machine::Refresh beside cpuinfo_initialize
# in one process. None is pinned: each visits, or reads of, every processor.
# Targets: quorix --topology below 0.5 x lscpu and below cpu-info, and the
# in-process enumeration below cpuinfo_initialize (medians; the two orders
# alternate over the processes). Exits 1 when one is missed.
#   bench/topology.sh BUILD_DIR
# Settings: QUORIX_BENCH_TOPOLOGY_RUNS (300 per command),
# QUORIX_BENCH_ENUMERATIONS (101 processes).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: bench/topology.sh BUILD_DIR}
runs=${QUORIX_BENCH_TOPOLOGY_RUNS:-300}
enumerations=${QUORIX_BENCH_ENUMERATIONS:-101}
out=$build/bench/results/topology
mkdir -p "$out"
quorix=$build/quorix/quorix
enumeration=$build/bench/quorix_machine_enumeration

commands=(-n "quorix --topology" "$quorix --topology")
command -v lscpu >/dev/null && commands+=(-n lscpu "lscpu")
command -v cpu-info >/dev/null && commands+=(-n cpu-info "cpu-info")
hyperfine -N --warmup 10 --runs "$runs" --output=null --style basic \
  --export-json "$out/processes.json" "${commands[@]}" >"$out/hyperfine.txt" 2>&1 ||
  { cat "$out/hyperfine.txt" >&2; exit 1; }

for ((i = 0; i < enumerations; ++i)); do
  if ((i % 2)); then "$enumeration" cpuinfo-first; else "$enumeration" quorix-first; fi
done >"$out/enumerations.txt"

python3 - "$out/processes.json" "$out/enumerations.txt" <<'PY'
import json, statistics, sys
results = {r["command"]: statistics.median(r["times"]) for r in json.load(open(sys.argv[1]))["results"]}
rows = [line.split() for line in open(sys.argv[2])]
ours = statistics.median(int(r[0]) for r in rows)
theirs = [int(r[1]) for r in rows if int(r[1]) >= 0]
processors, cpuids = rows[0][2], rows[0][3]
missed = False
def verdict(ratio, limit):
    global missed
    ok = ratio < limit
    missed |= not ok
    return "ok" if ok else "MISS"
q = results["quorix --topology"]
print(f"quorix --topology: {q * 1e3:.3f} ms (median of the process)")
for peer, limit in (("lscpu", 0.5), ("cpu-info", 1.0)):
    if peer in results:
        ratio = q / results[peer]
        print(f"  / {peer} {results[peer] * 1e3:.3f} ms: {ratio:.3f} (target < {limit}) {verdict(ratio, limit)}")
    else:
        print(f"  / {peer}: not installed")
pins = statistics.median(int(r[4]) for r in rows)
print(f"Machine::Refresh: {ours / 1e3:.1f} us for {processors} processors, {cpuids} CPUIDs"
      f" ({int(cpuids) / int(processors):.1f} per processor)")
print(f"  pinning the thread to each processor alone: {pins / 1e3:.1f} us"
      f" ({ours / pins:.2f} x of it is the whole visit)")
if theirs:
    ratio = ours / statistics.median(theirs)
    print(f"  / cpuinfo_initialize {statistics.median(theirs) / 1e3:.1f} us: {ratio:.3f} (target < 1) {verdict(ratio, 1.0)}")
else:
    print("  / cpuinfo_initialize: cpuinfo not linked")
sys.exit(1 if missed else 0)
PY
