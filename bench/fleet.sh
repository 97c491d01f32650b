#!/usr/bin/env bash
# bench/run.sh fleet: reading dumps and fleets.
#   1. The dump reader alone, on one core (quorix_dump_read): MB/s of dump
#      text in each format it reads, made from the recorded Genoa machine
#      (384 processors): InstLatx64, cpuid -r of every CPU, quorix --dump, a
#      saved report, quorix --json and --topology --json (as written, on one
#      line and indented). Target: at least 150 MB/s in every format.
#   2. quorix --baseline over 10,000 hosts (the recorded processors of
#      tests/dumps, repeated), against the hand-made way (a quorix --json of
#      each host, then bench/fleet_intersect.py over the JSON) and against
#      xargs -P of the reduction (quorix --baseline of groups, then of their
#      JSON). Targets: 20 x faster than the hand-made way; at most 8 MB
#      resident; the same answers under ulimit -n 32. Times as ratios.
#
# usage: bench/fleet.sh BUILD_DIR (a tree built with -DQUORIX_BUILD_BENCH=ON)
# Settings: QUORIX_BENCH_CPU (the last CPU), QUORIX_BENCH_HOSTS (10000).
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "$1" && pwd)
quorix=$build/quorix/quorix
reader=$build/bench/quorix_dump_read
cpu=${QUORIX_BENCH_CPU:-$(($(nproc) - 1))}
hosts=${QUORIX_BENCH_HOSTS:-10000}
work=$build/fleet
rm -rf "$work"
mkdir -p "$work/formats" "$work/hosts" "$work/json" "$work/groups"
missed=0
verdict() { # NAME OK(0|1) TEXT
  local mark=PASS
  [[ $2 == 1 ]] || { mark=MISS; missed=1; }
  printf '%-52s %-28s %s\n' "$1" "$3" "$mark"
}

# 1. Every format of one machine.
genoa=tests/dumps/machines/AuthenticAMD0A10F11_K19_Genoa_01_CPUID.txt
f=$work/formats
cp "$genoa" "$f/instlat.txt"
python3 - "$quorix" "$genoa" "$f" <<'PY'
import json, subprocess, sys
quorix, genoa, out = sys.argv[1:4]
def q(*args):
    return subprocess.run([quorix, "--file", genoa, *args], check=True, capture_output=True, text=True).stdout
for name, args in {"quorix.json": ["--json"], "topology.json": ["--topology", "--json"]}.items():
    text = q(*args)
    open(f"{out}/{name}", "w").write(text)
    d = json.loads(text)
    stem = name[:-5]
    open(f"{out}/{stem}-one-line.json", "w").write(json.dumps(d, separators=(",", ":")))
    open(f"{out}/{stem}-indent2.json", "w").write(json.dumps(d, indent=2))
PY
"$reader" --dump "$genoa" >"$f/quorix-dump.txt"
sed -E 's/^(CPU [0-9]+):.*/\1:/' "$f/quorix-dump.txt" >"$f/cpuid-r.txt"
"$build/replay/quorixreplay64" "$genoa" >"$f/report.txt"
echo "the dump reader, one core (CPU $cpu), each file in memory, every processor (median of 5 rounds):"
while IFS=$'\t' read -r file bytes processors rate; do
  ok=0; ((rate >= 150 && processors > 0)) && ok=1
  verdict "  ${file##*/} ($bytes bytes, $processors processors)" "$ok" "$rate MB/s (>= 150)"
done < <(taskset -c "$cpu" "$reader" "$f"/*.txt "$f"/*.json)

# 2. The fleet: 10,000 hosts, each a file of its own.
mapfile -t recorded < <(ls tests/dumps/*.txt)
for ((i = 0; i < hosts; ++i)); do
  printf '%s/hosts/%05d-%s\n' "$work" "$i" "$(basename "${recorded[i % ${#recorded[@]}]}")"
done >"$work/hosts.list"
i=0
while read -r host; do cp "${recorded[i % ${#recorded[@]}]}" "$host"; i=$((i + 1)); done <"$work/hosts.list"
bytes=$(cat "$work"/hosts/* | wc -c)
now() { echo "${EPOCHREALTIME/./}"; }  # microseconds
elapsed() { echo $(($(now) - $1)); }

# quorix --baseline, the best of three runs.
best=0
for run in 1 2 3; do
  start=$(now)
  "$quorix" --baseline "@$work/hosts.list" --json >"$work/baseline.json"
  t=$(elapsed "$start")
  ((best == 0 || t < best)) && best=$t
done
# The page of the same fleet (--html), the best of three runs.
best_html=0
for run in 1 2 3; do
  start=$(now)
  "$quorix" --baseline "@$work/hosts.list" --html >"$work/baseline.html"
  t=$(elapsed "$start")
  ((best_html == 0 || t < best_html)) && best_html=$t
done
# The hand-made way: one quorix --json a host, then the intersection.
start=$(now)
while read -r host; do "$quorix" --file "$host" --json >"$work/json/${host##*/}.json"; done <"$work/hosts.list"
ls "$work"/json/*.json >"$work/json.list"
python3 bench/fleet_intersect.py "@$work/json.list" >"$work/hand-made.json"
hand=$(elapsed "$start")
# xargs -P: a baseline of each group of hosts, in parallel, then of the groups.
jobs=$(nproc)
start=$(now)
xargs -P "$jobs" -n $(((hosts + jobs - 1) / jobs)) sh -c \
  'exec "$0" --baseline "$@" --json > "'"$work"'/groups/$$.json"' "$quorix" <"$work/hosts.list"
"$quorix" --baseline "$work"/groups/*.json --json >"$work/reduced.json"
reduced=$(elapsed "$start")

# The three give the same answers: each set's verdict, the level, AVX10.
python3 - "$work/baseline.json" "$work/hand-made.json" "$work/reduced.json" <<'PY' || missed=1
import json, sys
b, h, r = (json.load(open(p)) for p in sys.argv[1:4])
ours = {"hosts": b["hosts"], "level": b["level"]["usable"], "avx10": b["avx10"]["usable"],
        "sets": {n: v["usable"] for n, v in b["sets"].items()}}
again = {"hosts": r["hosts"], "level": r["level"]["usable"], "avx10": r["avx10"]["usable"],
         "sets": {n: v["usable"] for n, v in r["sets"].items()}}
if ours != h or again != ours:
    print("MISS: quorix --baseline, the hand-made way and the reduction answer differently")
    sys.exit(1)
print(f"the same answers from all three: {ours['hosts']} hosts, level {ours['level']}, "
      f"{sum(v is True for v in ours['sets'].values())} sets usable everywhere")
PY

# Memory and open files: 10,000 hosts in at most 8 MB, and 32 descriptors.
rss=$(/usr/bin/time -f %M "$quorix" --baseline "@$work/hosts.list" 2>&1 >/dev/null | tail -n 1)
rss_html=$(/usr/bin/time -f %M "$quorix" --baseline "@$work/hosts.list" --html 2>&1 >/dev/null | tail -n 1)
status=0
(ulimit -n 32 && exec "$quorix" --baseline "@$work/hosts.list" --json >"$work/baseline-32.json") || status=$?
echo
echo "quorix --baseline over $hosts hosts ($bytes bytes of dumps): the best of 3 runs; hand-made and xargs -P$jobs once"
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", a / b }'; }
verdict "  the hand-made way / quorix --baseline" "$(awk -v a="$hand" -v b="$best" 'BEGIN { print (a >= 20 * b) }')" \
  "$(ratio "$hand" "$best") x (>= 20)"
verdict "  xargs -P$jobs of the reduction / quorix --baseline" 1 "$(ratio "$reduced" "$best") x (below 1: faster)"
rate=$(awk -v b="$bytes" -v t="$best" 'BEGIN { printf "%.0f", b / t }')  # bytes a microsecond: MB/s
verdict "  quorix --baseline, one process" "$(((rate >= 150)))" "$rate MB/s of dumps (>= 150)"
verdict "  resident set of quorix --baseline" "$(((rss <= 8192)))" "$rss KiB (<= 8192)"
rows=$(grep -c '<tr id="row' "$work/baseline.html" || true)
verdict "  --html / --json, $rows rows of $(wc -c <"$work/baseline.html") bytes" 1 "$(ratio "$best_html" "$best") x"
verdict "  resident set of quorix --baseline --html" "$(((rss_html <= 8192)))" "$rss_html KiB (<= 8192)"
same=0
((status == 0)) && cmp -s "$work/baseline.json" "$work/baseline-32.json" && same=1
verdict "  under ulimit -n 32: exit $status, the same JSON" "$same" ""
exit "$missed"
