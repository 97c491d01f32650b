#!/usr/bin/env bash
# Whole-process timings of the report programs and of quorix beside the tools
# a user would run instead and beside the limit program, with their ratios:
#   bench/run.sh          the hyperfine comparison and its ratio table; exits
#                         1 when a target is missed. A peer tool that is not
#                         installed is left out, and the table says so.
#   bench/run.sh micro    the Google Benchmark micro-benchmarks (arguments
#                         after "micro" go to the benchmark program)
# Settings: QUORIX_BENCH_RUNS (1000 per command), QUORIX_BENCH_ROUNDS (10),
# QUORIX_BENCH_WARMUP (20 per round), QUORIX_BENCH_CPU (the last CPU),
# QUORIX_BENCH_BUILD_DIR (build-bench).
set -euo pipefail
cd "$(dirname "$0")/.."

bash tests/require-packages.sh cmake g++ hyperfine
# The peers and the micro-benchmarks' library, where they can be had.
bash tests/require-packages.sh libbenchmark-dev cpuid cpuidtool cpuinfo ||
  echo "some peers are missing: they are left out of the comparison" >&2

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
levels=$build/levels/quorix
limit=$build/bench/quorix_limit
loader=/lib64/ld-linux-x86-64.so.2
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

# quorix --check exits 1 where the level is not usable, which hyperfine
# would count as a failure: a processor below x86-64-v3 checks the baseline.
check_level=x86-64-v3
"$levels" --check "$check_level" || check_level=x86-64
commands=(
  -n limit "$limit $bytes"
  -n testquorix64 "$report"
  -n testquorixc64 "$direct"
  -n "scan only" "$build/bench/quorix_scan_only"
  -n "quorix --check" "$levels --check $check_level"
  -n "quorix --json" "$levels --json"
)
# The peers: tools a user would run instead, and glibc's loader, which is how
# one learns the x86-64 levels on Linux.
peer() {
  local name=$1 program=${2%% *}
  if command -v "$program" >/dev/null 2>&1 || [[ -x $program ]]; then
    commands+=(-n "$name" "$2")
  else
    echo "skip: $name ($program is not installed)"
  fi
}
peer "cpuid -1 -r" "cpuid -1 -r"
peer "cpuid_tool --all" "cpuid_tool --all"
peer isa-info isa-info
peer cpu-info cpu-info
peer "ld.so --help" "$loader --help"

echo "hyperfine: $rounds rounds of $per_round runs of each command after $warmup warm-up runs," \
  "no shell, CPU $cpu, output to /dev/null; quorix --check $check_level"
echo

# The rounds take turns, so that a change in the machine's load while they run
# falls on every command alike.
rm -f "$out"/round*.json "$out/hyperfine.txt"
for ((round = 1; round <= rounds; ++round)); do
  "${pinned[@]}" hyperfine -N --warmup "$warmup" --runs "$per_round" --output=null --style basic \
    --export-json "$out/round$round.json" "${commands[@]}" >>"$out/hyperfine.txt" 2>&1 ||
    { cat "$out/hyperfine.txt" >&2; exit 1; }
done

awk -v mode=times -v names="$out/names.txt" -f bench/summarize.awk "$out"/round*.json \
  >"$out/times.txt"
sort -t"$(printf '\t')" -k1,1n -k2,2g "$out/times.txt" |
  awk -v mode=stats -v names="$out/names.txt" -f bench/summarize.awk "$out/names.txt" - |
  awk -f bench/ratio_table.awk | tee "$out/ratios.txt"
echo
echo "hyperfine's own summaries: $out/hyperfine.txt; every time: $out/round*.json"
! grep -q 'MISS$' "$out/ratios.txt"
