#!/usr/bin/env bash
# Every leaf decoded: `quorix --decode` beside `cpuid -1`, the tool a user
# runs for it, as whole processes pinned to one processor; and their CPUIDs
# (the records each shows: quorix's JSON leaves, cpuid -1 -r's lines).
# Target: quorix --decode below cpuid -1 (medians). Exits 1 when missed.
#   bench/decode.sh BUILD_DIR
# Settings: QUORIX_BENCH_DECODE_RUNS (300 per command), QUORIX_BENCH_CPU.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: bench/decode.sh BUILD_DIR}
runs=${QUORIX_BENCH_DECODE_RUNS:-300}
cpu=${QUORIX_BENCH_CPU:-$(($(nproc) - 1))}
out=$build/bench/results/decode
mkdir -p "$out"
quorix=$build/quorix/quorix
command -v cpuid >/dev/null || { echo "cpuid is not installed: nothing to compare" >&2; exit 1; }

hyperfine -N --warmup 20 --runs "$runs" --output=null --style basic --export-json "$out/processes.json" \
  -n "quorix --decode" "taskset -c $cpu $quorix --decode" \
  -n "cpuid -1" "taskset -c $cpu cpuid -1" >"$out/hyperfine.txt" 2>&1 ||
  { cat "$out/hyperfine.txt" >&2; exit 1; }
ours=$("$quorix" --decode --json | grep -c '"leaf": ')
theirs=$(cpuid -1 -r | grep -c ' eax=')

python3 - "$out/processes.json" "$ours" "$theirs" <<'PY'
import json, statistics, sys
results = {r["command"]: statistics.median(r["times"]) for r in json.load(open(sys.argv[1]))["results"]}
q, c = results["quorix --decode"], results["cpuid -1"]
ratio = q / c
print(f"quorix --decode: {q * 1e3:.3f} ms, {sys.argv[2]} CPUIDs (median of the process)")
print(f"  / cpuid -1 {c * 1e3:.3f} ms, {sys.argv[3]} CPUIDs: {ratio:.3f} (target < 1) {'ok' if ratio < 1 else 'MISS'}")
sys.exit(0 if ratio < 1 else 1)
PY
