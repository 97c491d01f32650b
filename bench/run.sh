#!/usr/bin/env bash
# Benchmarks whose targets hold on any machine: where one CPUID costs a few
# microseconds (in a virtual machine each is an exit to the hypervisor), time
# is CPUIDs, so every target is a ratio against a program that executes the
# same CPUIDs; the tools a user would run instead are timed and their CPUIDs
# counted, for information.
#   bench/run.sh          whole programs under hyperfine beside the limit, the
#                         floors and the peers, then the direct queries beside
#                         their floors in one process; exits 1 when a target
#                         is missed. A peer that is not installed is left
#                         out, and the table says so.
#   bench/run.sh micro    the Google Benchmark micro-benchmarks (arguments
#                         after "micro" go to the benchmark program)
#   bench/run.sh check    only builds the programs and checks that the limit
#                         and the floors execute their programs' CPUIDs (for
#                         the tests: no timing)
#   bench/run.sh topology the whole machine: quorix --topology beside lscpu
#                         and cpu-info, the enumeration beside cpuinfo's in one
#                         process (bench/topology.sh; not pinned)
#   bench/run.sh fleet    the dump reader's MB/s in each format, and quorix
#                         --baseline over 10,000 hosts beside the hand-made
#                         way and xargs -P (bench/fleet.sh; no peers)
#   bench/run.sh decode   quorix --decode beside cpuid -1, pinned, and the
#                         CPUIDs of each (bench/decode.sh)
# Settings: QUORIX_BENCH_RUNS (1000 per command), QUORIX_BENCH_ROUNDS (10),
# QUORIX_BENCH_WARMUP (20 per round), QUORIX_BENCH_CPU (the last CPU),
# QUORIX_BENCH_BUILD_DIR (build-bench), QUORIX_BENCH_QUERY_ROUNDS (41).
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-}
if [[ $mode == check || $mode == fleet ]]; then
  bash tests/require-packages.sh cmake g++ rapidjson-dev
elif [[ $mode == decode ]]; then
  bash tests/require-packages.sh cmake g++ hyperfine rapidjson-dev cpuid
else
  bash tests/require-packages.sh cmake g++ hyperfine rapidjson-dev
  # The peers, the micro-benchmarks' library and cpu_features, where they can be had.
  bash tests/require-packages.sh libbenchmark-dev libcpu-features-dev cpuid cpuidtool cpuinfo libcpuinfo-dev ||
    echo "some peers are missing: they are left out of the comparison" >&2
fi

build=${QUORIX_BENCH_BUILD_DIR:-build-bench}
jobs=$(nproc)
((jobs <= 8)) || jobs=8
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUORIX_WARNINGS_AS_ERRORS=ON \
  -DQUORIX_BUILD_BENCH=ON -DQUORIX_BUILD_TESTS=OFF -DQUORIX_BUILD_32=OFF >/dev/null
cmake --build "$build" -j"$jobs" >/dev/null

cpu=${QUORIX_BENCH_CPU:-$(($(nproc) - 1))}
pinned=(taskset -c "$cpu")

if [[ ${1:-} == micro ]]; then
  shift
  exec "${pinned[@]}" "$build/bench/quorix_micro" "$@"
fi
if [[ ${1:-} == topology ]]; then
  exec bash bench/topology.sh "$build"
fi
if [[ ${1:-} == fleet ]]; then
  QUORIX_BENCH_CPU=$cpu exec bash bench/fleet.sh "$build"
fi
if [[ ${1:-} == decode ]]; then
  QUORIX_BENCH_CPU=$cpu exec bash bench/decode.sh "$build"
fi

runs=${QUORIX_BENCH_RUNS:-1000}
rounds=${QUORIX_BENCH_ROUNDS:-10}
warmup=${QUORIX_BENCH_WARMUP:-20}
per_round=$(((runs + rounds - 1) / rounds))
report=$build/report/testquorix64
direct=$build/direct/testquorixc64
levels=$build/quorix/quorix
limit=$build/bench/quorix_limit
floor=$build/bench/quorix_floor
steps=$build/bench/quorix_cpuid_steps
queries=$build/bench/quorix_query_floors
loader=/lib64/ld-linux-x86-64.so.2
out=$build/bench/results
rm -rf "$out"
mkdir -p "$out/cpuid"

# quorix --check exits 1 where the level is not usable, which hyperfine
# would count as a failure: a processor below x86-64-v3 checks the baseline.
check_level=x86-64-v3
"$levels" --check "$check_level" || check_level=x86-64

# Every CPUID a command executes, its start-up included, stepped under ptrace
# into $out/cpuid/NAME (one "LEAF SUBLEAF" a line).
record() {
  local name=$1 status=0
  shift
  "${pinned[@]}" "$steps" "$out/cpuid/$name" "$@" >/dev/null 2>"$out/cpuid/$name.err" || status=$?
  if ((status != 0)); then
    echo "cannot count the CPUIDs of $*: it exited $status under the stepper" >&2
    cat "$out/cpuid/$name.err" >&2
    exit 2
  fi
}
count() { wc -l <"$out/cpuid/$1"; }

# The start-up of a static program executes the C library's CPUIDs (which
# pass ECX as they find it); what follows them is the program's own.
record startup "$floor" 0
startup=$(count startup)
own() {
  if ! cmp -s <(head -n "$startup" "$out/cpuid/$1" | cut -d' ' -f1) \
    <(cut -d' ' -f1 "$out/cpuid/startup"); then
    echo "$1 does not start as a static program of this C library does" >&2
    exit 2
  fi
  tail -n +"$((startup + 1))" "$out/cpuid/$1"
}

bytes=$("${pinned[@]}" "$report" | wc -c)
record limit "$limit" "$bytes"
record testquorix64 "$report"
record "scan only" "$build/bench/quorix_scan_only"
record "report unwritten" "$build/bench/quorix_report_unwritten"
record testquorixc64 "$direct"
record "quorix --check" "$levels" --check "$check_level"
record "quorix --json" "$levels" --json
record "quorix --march" "$levels" --march

for program in limit testquorix64 "scan only" "report unwritten" testquorixc64 \
  "quorix --check" "quorix --json" "quorix --march"; do
  own "$program" >/dev/null
done
# The limit is honest only while it executes what testquorix64 executes, and
# testquorix64's parts too.
for program in testquorix64 "scan only" "report unwritten"; do
  if ! diff <(own limit) <(own "$program") >"$out/sequence.diff"; then
    echo "the limit program's CPUIDs differ from $program's:" >&2
    cat "$out/sequence.diff" >&2
    exit 1
  fi
done

commands=(
  -n limit "$limit $bytes"
  -n testquorix64 "$report"
  -n "scan only" "$build/bench/quorix_scan_only"
  -n "report unwritten" "$build/bench/quorix_report_unwritten"
)
# A program of ours and its floor: the program's own sequence and the size of
# its output, stepped too, to show that the floor executes what it does.
with_floor() {
  local name=$1 bytes floor_command
  shift
  bytes=$("${pinned[@]}" "$@" | wc -c)
  floor_command="$floor $bytes $(own "$name" | tr ' ' ':' | tr '\n' ' ')"
  # shellcheck disable=SC2086 # the command's words
  record "$name floor" $floor_command
  if ! diff <(own "$name") <(own "$name floor") >"$out/sequence.diff"; then
    echo "the floor of $name executes other CPUIDs:" >&2
    cat "$out/sequence.diff" >&2
    exit 1
  fi
  commands+=(-n "$name" "$*" -n "$name floor" "$floor_command")
}
with_floor testquorixc64 "$direct"
with_floor "quorix --check" "$levels" --check "$check_level"
with_floor "quorix --json" "$levels" --json
with_floor "quorix --march" "$levels" --march
commands+=(-n "empty static" "$floor 0")
if [[ $mode == check ]]; then
  echo "the limit and the floors execute the CPUIDs of the programs they stand for"
  exit 0
fi

# The peers: tools a user would run instead, and glibc's loader, which is how
# one learns the x86-64 levels on Linux.
peer() {
  local name=$1 program=${2%% *}
  if command -v "$program" >/dev/null 2>&1 || [[ -x $program ]]; then
    commands+=(-n "$name" "$2")
    # shellcheck disable=SC2086 # the command's words
    record "$name" $2
  else
    echo "skip: $name ($program is not installed)"
  fi
}
peer "cpuid -1 -r" "cpuid -1 -r"
peer "cpuid_tool --all" "cpuid_tool --all"
peer isa-info isa-info
peer cpu-info cpu-info
peer "ld.so --help" "$loader --help"

for file in "$out"/cpuid/*; do
  [[ $file == *.err ]] || printf '%s\t%s\n' "${file##*/}" "$(wc -l <"$file")"
done >"$out/counts.txt"

# The mean cost of one CPUID here: the refresh's sequence, in one process.
mapfile -t refresh < <(own limit | tr ' ' ':')
cost=$("${pinned[@]}" "$floor" --cost 201 "${refresh[@]}")

processor=$(grep -m1 '^model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')
signature=$(awk -F': *' '/^vendor_id/ {v=$2} /^cpu family/ {f=$2} /^model\t/ {m=$2}
  /^stepping/ {s=$2; exit} END {printf "%s family %s model %s stepping %s", v, f, m, s}' /proc/cpuinfo)
hypervisor=$(lscpu 2>/dev/null | awk -F': *' '/^Hypervisor vendor/ {print $2 " guest"}')

echo "processor: $processor ($signature${hypervisor:+, $hypervisor})"
echo "one CPUID: $cost us (a refresh's sequence in one process, the median of 201 rounds)"
echo "a static program's start-up: $startup CPUIDs; testquorix64 adds $(($(count testquorix64) - startup))" \
  "and writes $bytes bytes"
echo "hyperfine: $rounds rounds of $per_round runs of each command after $warmup warm-up runs," \
  "no shell, CPU $cpu, output to /dev/null; quorix --check $check_level"
echo "a floor executes its program's CPUIDs and writes as many bytes at once, in a static C program"
echo

# The rounds take turns, so that a change in the machine's load while they run
# falls on every command alike.
for ((round = 1; round <= rounds; ++round)); do
  "${pinned[@]}" hyperfine -N --warmup "$warmup" --runs "$per_round" --output=null --style basic \
    --export-json "$out/round$round.json" "${commands[@]}" >>"$out/hyperfine.txt" 2>&1 ||
    { cat "$out/hyperfine.txt" >&2; exit 1; }
done

awk -v mode=times -v names="$out/names.txt" -f bench/summarize.awk "$out"/round*.json \
  >"$out/times.txt"
sort -t"$(printf '\t')" -k1,1n -k2,2g "$out/times.txt" |
  awk -v mode=stats -v names="$out/names.txt" -f bench/summarize.awk "$out/names.txt" - |
  awk -v counts="$out/counts.txt" -v cost="$cost" -f bench/ratio_table.awk |
  tee "$out/ratios.txt"
echo

# GetX86Info's CPUIDs: the stepped program calling it once, less its start-up.
peer_cpuids=()
if "$queries" --once GetX86Info 2>/dev/null; then
  record "query floors" "$queries" --once none
  record GetX86Info "$queries" --once GetX86Info
  peer_cpuids=(--peer-cpuids "$(($(count GetX86Info) - $(count "query floors")))")
fi
query_status=0
"${pinned[@]}" "$queries" --rounds "${QUORIX_BENCH_QUERY_ROUNDS:-41}" "${peer_cpuids[@]}" |
  tee "$out/queries.txt" || query_status=$?
((query_status <= 1)) || exit "$query_status"
echo
echo "hyperfine's own summaries: $out/hyperfine.txt; every time: $out/round*.json;" \
  "every command's CPUIDs: $out/cpuid/"
! grep -q 'MISS$' "$out/ratios.txt" "$out/queries.txt"
