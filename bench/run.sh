#!/usr/bin/env bash
# Whole-process timings of the report programs beside the tools a user would
# run instead and beside the limit program, with their ratios:
#   bench/run.sh          the hyperfine comparison and its ratio table
#   bench/run.sh micro    the Google Benchmark micro-benchmarks (arguments
#                         after "micro" go to the benchmark program)
# Settings: QUORIX_BENCH_RUNS (1000 per command), QUORIX_BENCH_ROUNDS (10),
# QUORIX_BENCH_WARMUP (20 per round), QUORIX_BENCH_CPU (the last CPU),
# QUORIX_BENCH_BUILD_DIR (build-bench).
set -euo pipefail
cd "$(dirname "$0")/.."

bash tests/require-packages.sh cmake g++ libbenchmark-dev hyperfine cpuid cpuidtool cpuinfo

build=${QUORIX_BENCH_BUILD_DIR:-build-bench}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUORIX_WARNINGS_AS_ERRORS=ON \
  -DQUORIX_BUILD_BENCH=ON -DQUORIX_BUILD_TESTS=OFF -DQUORIX_BUILD_32=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null

cpu=${QUORIX_BENCH_CPU:-$(($(nproc) - 1))}
pinned=(taskset -c "$cpu")

if [[ ${1:-} == micro ]]; then
  shift
  exec "${pinned[@]}" "$build/bench/quorix_micro" "$@"
fi

runs=${QUORIX_BENCH_RUNS:-1000}
rounds=${QUORIX_BENCH_ROUNDS:-10}
warmup=${QUORIX_BENCH_WARMUP:-20}
per_round=$(((runs + rounds - 1) / rounds))
report=$build/report/testquorix64
direct=$build/direct/testquorixc64
limit=$build/bench/quorix_limit
out=$build/bench/results
mkdir -p "$out"

# The limit is honest only while it executes what a refresh executes here.
if ! diff <("${pinned[@]}" "$limit" --list) <("${pinned[@]}" "$build/bench/quorix_scan_sequence") \
  >"$out/sequence.diff"; then
  echo "the limit program's CPUID sequence differs from a refresh's:" >&2
  cat "$out/sequence.diff" >&2
  exit 1
fi
executions=$("${pinned[@]}" "$limit" --list | wc -l)
bytes=$("${pinned[@]}" "$report" | wc -c)

processor=$(grep -m1 '^model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')
signature=$(awk -F': *' '/^vendor_id/ {v=$2} /^cpu family/ {f=$2} /^model\t/ {m=$2}
  /^stepping/ {s=$2; exit} END {printf "%s family %s model %s stepping %s", v, f, m, s}' /proc/cpuinfo)
hypervisor=$(lscpu 2>/dev/null | awk -F': *' '/^Hypervisor vendor/ {print $2 " guest"}')

echo "processor: $processor ($signature${hypervisor:+, $hypervisor})"
echo "one refresh: $executions CPUID executions; testquorix64 writes $bytes bytes"
echo "hyperfine: $rounds rounds of $per_round runs of each command after $warmup warm-up runs," \
  "no shell, CPU $cpu, output to /dev/null"
echo

# The rounds take turns, so that a change in the machine's load while they run
# falls on every command alike.
rm -f "$out"/round*.json "$out/hyperfine.txt"
for ((round = 1; round <= rounds; ++round)); do
  "${pinned[@]}" hyperfine -N --warmup "$warmup" --runs "$per_round" --output=null --style basic \
    --export-json "$out/round$round.json" \
    -n limit "$limit $bytes" \
    -n testquorix64 "$report" \
    -n testquorixc64 "$direct" \
    -n "scan only" "$build/bench/quorix_scan_only" \
    -n "cpuid -1 -r" "cpuid -1 -r" \
    -n "cpuid_tool --all" "cpuid_tool --all" \
    -n isa-info isa-info \
    -n cpu-info cpu-info >>"$out/hyperfine.txt" 2>&1 ||
    { cat "$out/hyperfine.txt" >&2; exit 1; }
done

awk -v mode=times -v names="$out/names.txt" -f bench/summarize.awk "$out"/round*.json \
  >"$out/times.txt"
sort -t"$(printf '\t')" -k1,1n -k2,2g "$out/times.txt" |
  awk -v mode=stats -v names="$out/names.txt" -f bench/summarize.awk "$out/names.txt" - |
  awk -f bench/ratio_table.awk
echo
echo "hyperfine's own summaries: $out/hyperfine.txt; every time: $out/round*.json"
