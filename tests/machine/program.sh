#!/usr/bin/env bash
# quorix --topology as a user runs it: its counts against the processors
# this process may run on (taskset) and against the kernel's own view of
# the same processors (sysfs: packages, cores, the caches and the processors
# sharing each), the JSON read by a real parser, the summary against the
# JSON, a narrower affinity (taskset -c), a recorded dump through --file,
# and the arguments that do not go together.
#
# usage: program.sh QUORIX FIXTURE_DIR
set -uo pipefail
(($# == 2)) || { echo "usage: program.sh QUORIX FIXTURE_DIR" >&2; exit 3; }
quorix=$1 fixtures=$2
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# quorix --json without the operating system's clock figures, which a
# recording holds none of: the rest reads back from it unchanged.
without_os_clocks() {
  python3 -c 'import json, sys; d = json.load(sys.stdin); [d["clocks"].pop(k, None) for k in ("system", "system_reason")]; print(json.dumps(d, indent=1))'
}

# The processors this process may run on, as taskset lists them: "0-3,8".
allowed_list() { taskset -pc $$ | sed -E 's/.*: *//'; }

# Checks a --topology --json file: the schema, and that it holds exactly the
# processors of LIST, visited, each where the kernel puts it.
check_json() { # FILE LIST
  python3 - "$1" "$2" <<'EOF'
import json, os, sys
doc = json.load(open(sys.argv[1]))
numbers = []
for part in sys.argv[2].split(","):
    low, _, high = part.partition("-")
    numbers += range(int(low), int(high or low) + 1)
t = doc["topology"]
assert list(doc)[-1] == "topology", list(doc)
keys = ["allowed", "visited", "capacity", "affinity_restored", "packages", "dies", "cores",
        "threads", "core_types", "processors", "caches", "sets_everywhere", "sets_somewhere",
        "x86_64_level_everywhere", "avx10_everywhere", "differences", "cpu_time_limit",
        "system", "places", "inconsistencies", "inconsistencies_overflow"]
# The NUMA nodes where the system tells them: each processor in one.
if "numa_nodes" in t:
    keys.insert(keys.index("caches") + 1, "numa_nodes")
    noded = sorted(n for node in t["numa_nodes"] for n in node["processors"])
    assert noded == numbers, (t["numa_nodes"], numbers)
assert list(t) == keys, list(t)
assert t["system"] >= t["allowed"], t["system"]
assert t["places"] == {"source": "cpuid", "reason": None}, t["places"]
assert t["inconsistencies"] == [] and t["inconsistencies_overflow"] is False, t["inconsistencies"]
assert t["allowed"] == t["visited"] == t["threads"] == len(numbers), (t["threads"], numbers)
assert t["capacity"] == 1024 and t["affinity_restored"] is True
assert [p["number"] for p in t["processors"]] == numbers
place = ["number", "status", "apic_id", "package", "die", "tile", "module", "core", "thread",
         "core_type", "native_model"]
for p in t["processors"]:
    assert list(p) == place and p["status"] == "visited", p
    assert p["core_type"] in ("performance", "efficiency", "low_power_efficiency", "unreported"), p
    assert (p["native_model"] is None) == (p["core_type"] == "unreported"), p
apic = [p["apic_id"] for p in t["processors"]]
assert len(set(apic)) == len(apic), "an APIC ID twice"
assert t["packages"] == len({p["package"] for p in t["processors"]})
assert t["cores"] == len({(p["package"], p["core"]) for p in t["processors"]})
assert 1 <= t["packages"] <= t["cores"] <= t["threads"]
types = t["core_types"]
assert sum(c["threads"] for c in types) in (0, t["threads"]), types
assert sum(c["cores"] for c in types) in (0, t["cores"]), types
# Every processor has one instance of each cache kind its first has, and
# every instance names only processors of the machine.
cache_keys = ["level", "type", "size", "ways", "line_size", "sets", "partitions", "inclusive",
              "fully_associative", "source", "sharing_ids", "processors"]
for c in t["caches"]:
    assert list(c) == cache_keys, c
    assert c["processors"] and set(c["processors"]) <= set(numbers), c
    assert len(c["processors"]) <= c["sharing_ids"] or c["source"] != "deterministic", c
    if c["source"] == "deterministic" and not c["fully_associative"]:
        assert c["size"] == c["ways"] * c["partitions"] * c["line_size"] * c["sets"], c
for n in numbers:
    mine = [(c["level"], c["type"]) for c in t["caches"] if n in c["processors"]]
    assert len(mine) == len(set(mine)), (n, mine)
# The sets of the processor that quorix ran on lie between those of every
# processor and those of some.
everywhere = set(t["sets_everywhere"])
somewhere = {s["name"] for s in t["sets_somewhere"]}
usable_here = {name for name, s in doc["sets"].items() if s["usable"]}
assert everywhere <= usable_here <= everywhere | somewhere, usable_here ^ everywhere
assert not everywhere & somewhere
for s in t["sets_somewhere"]:
    assert s["processors"] and set(s["processors"]) < set(numbers), s
assert t["x86_64_level_everywhere"] <= doc["level"]["usable"]
assert t["avx10_everywhere"] <= doc["avx10"]["usable"]
for d in t["differences"]:
    assert list(d) == ["leaf", "subleaf", "register", "bits", "normal", "processors"], d
    assert d["register"] in ("eax", "ebx", "ecx", "edx") and len(d["bits"]) == 10, d
    assert 1 <= d["processors"] < len(numbers), d
limit = t["cpu_time_limit"]
assert limit is None or (list(limit) == ["quota_us", "period_us", "source"] and
                         limit["quota_us"] > 0 and limit["period_us"] > 0 and
                         limit["source"] == "operating system"), limit

# The kernel's view of the same processors, where it has one: each
# processor's package, its core (by the SMT siblings it lists) and each
# cache with the processors that share it, those outside the affinity left
# out.
sysfs = "/sys/devices/system/cpu"
def read(path):
    with open(path) as f:
        return f.read().strip()
def cpus(text):
    out = set()
    for part in filter(None, text.split(",")):
        low, _, high = part.partition("-")
        out |= set(range(int(low), int(high or low) + 1))
    return out
if not os.path.exists(f"{sysfs}/cpu{numbers[0]}/topology/thread_siblings_list"):
    sys.exit(0)
packages = {read(f"{sysfs}/cpu{n}/topology/physical_package_id") for n in numbers}
assert t["packages"] == len(packages), (t["packages"], packages)
cores = {frozenset(cpus(read(f"{sysfs}/cpu{n}/topology/thread_siblings_list")) & set(numbers))
         for n in numbers}
assert t["cores"] == len(cores), (t["cores"], cores)
names = {"Data": "data", "Instruction": "instruction", "Unified": "unified"}
for n in numbers:
    base = f"{sysfs}/cpu{n}/cache"
    if not os.path.isdir(base):
        continue
    for index in sorted(os.listdir(base)):
        if not index.startswith("index"):
            continue
        d = f"{base}/{index}"
        level, kind = int(read(f"{d}/level")), names.get(read(f"{d}/type"))
        mine = [c for c in t["caches"] if n in c["processors"] and c["level"] == level and c["type"] == kind]
        assert len(mine) == 1, (n, level, kind, mine)
        c = mine[0]
        assert read(f"{d}/size") == f"{c['size'] // 1024}K", (n, index, c)
        assert int(read(f"{d}/coherency_line_size")) == c["line_size"], (n, index, c)
        assert int(read(f"{d}/ways_of_associativity")) == c["ways"] or c["fully_associative"], (n, index, c)
        shared = cpus(read(f"{d}/shared_cpu_list")) & set(numbers)
        assert shared == set(c["processors"]), (n, index, shared, c)
EOF
}

# The summary says what the JSON says: the counts, a line for each cache
# kind, a line for each set not usable everywhere, and the limit.
check_summary() { # SUMMARY JSON
  python3 - "$1" "$2" <<'EOF'
import json, re, sys
lines = open(sys.argv[1]).read().split("\n")
t = json.load(open(sys.argv[2]))["topology"]
def plural(n, word):
    return f"{n} {word}" + ("" if n == 1 else "s")
counts = [plural(t["packages"], "package")] + ([plural(t["dies"], "die")] if t["dies"] else [])
counts += [plural(t["cores"], "core"), plural(t["threads"], "thread")]
assert lines[0] == "machine:   " + ", ".join(counts), lines[0]
assert all(len(line) <= 80 for line in lines), [line for line in lines if len(line) > 80]
kinds = {tuple(v for k, v in c.items() if k != "processors") for c in t["caches"]}
kind_lines = [line for line in lines if re.match(r"L[0-7] (data|instruction|unified) ", line[11:])]
assert len(kind_lines) == len(kinds), (kinds, lines)
for c in t["caches"]:
    text = f"L{c['level']} {c['type']} "
    assert any(line[11:].startswith(text) for line in lines), (text, lines)
if t["threads"] > 1 and not t["sets_somewhere"]:
    assert any("the same instruction sets" in line for line in lines), lines
for s in t["sets_somewhere"]:
    assert any(s["name"] in line.split() for line in lines), (s, lines)
limit = [line for line in lines if line.startswith("cgroup CPU limit: ")]
assert len(limit) == (t["cpu_time_limit"] is not None), limit
if limit:
    value = t["cpu_time_limit"]["quota_us"] / t["cpu_time_limit"]["period_us"]
    shown = float(limit[0].split()[3])
    assert abs(shown - value) <= 0.005 + 1e-9 and "(operating system, not CPUID)" in limit[0], limit
EOF
}

# Where the affinity allows it: all of the allowed processors, and the
# first and third of them alone (0 and 2 where the process may use those).
run_on() { # NAME LIST [taskset prefix...]
  local name=$1 list=$2
  shift 2
  "$@" "$quorix" --topology > "$tmp/summary" || fail "$name: quorix --topology: exit $?"
  "$@" "$quorix" --topology --json > "$tmp/json" || fail "$name: quorix --topology --json: exit $?"
  check_json "$tmp/json" "$list" || fail "$name: quorix --topology --json"
  check_summary "$tmp/summary" "$tmp/json" || fail "$name: quorix --topology against its JSON"
  # The JSON without its last member is that of --json; quorix reads it
  # back as the processor that it ran on.
  "$@" "$quorix" --json > "$tmp/plain"
  python3 -c '
import json, sys
a, b = (json.load(open(f)) for f in sys.argv[1:])
del a["topology"]
assert list(a) == list(b) and a["sets"] == b["sets"] and a["level"] == b["level"]
' "$tmp/json" "$tmp/plain" || fail "$name: the JSON's other members differ from --json's"
  "$quorix" --file "$tmp/json" > /dev/null || fail "$name: quorix --file cannot read its --topology --json"
}

list=$(allowed_list)
run_on "every allowed processor ($list)" "$list"
mapfile -t each < <(python3 -c '
import sys
for part in sys.argv[1].split(","):
    low, _, high = part.partition("-")
    for n in range(int(low), int(high or low) + 1): print(n)
' "$list")
if ((${#each[@]} >= 3)); then
  pair="${each[0]},${each[2]}"
  run_on "taskset -c $pair" "$pair" taskset -c "$pair"
  grep -qx 'machine:   1 package.*, 2 threads' "$tmp/summary" || fail "taskset -c $pair: $(head -n 1 "$tmp/summary")"
else
  echo "only ${#each[@]} processors allowed: no narrower affinity checked"
fi

# A recorded dump is a machine of its one processor.
dump=$fixtures/GenuineIntel0090672_AlderLake_03_CPUID.txt
[[ -f $dump ]] || dump=$(ls "$fixtures"/*.txt | tail -n 1)
"$quorix" --topology --file "$dump" > "$tmp/summary" || fail "--topology --file: exit $?"
grep -qx 'machine:   1 package, 1 core, 1 thread' "$tmp/summary" || fail "--topology --file: $(head -n 1 "$tmp/summary")"
"$quorix" --topology --json --file "$dump" | python3 -c '
import json, sys
t = json.load(sys.stdin)["topology"]
assert t["threads"] == t["visited"] == t["allowed"] == 1 and t["cpu_time_limit"] is None, t
assert [p["number"] for p in t["processors"]] == [0] and t["caches"], t
' || fail "--topology --json --file"

# The dump of every processor reads back to the same answers: the first
# processor's (the one a pinned run answers for) and the machine's; and
# Debian's cpuid decodes the same registers from it.
first=$(taskset -pc $$ | sed -E 's/.*: *//; s/[-,].*//')
"$quorix" --dump > "$tmp/dump" || fail "--dump: exit $?"
cmp -s <(taskset -c "$first" "$quorix" --json | without_os_clocks) <("$quorix" --file "$tmp/dump" --json | without_os_clocks) ||
  fail "--dump read back by --file --json: not the answers of quorix --json on CPU $first"
topology_member() { python3 -c 'import json, sys; print(json.dumps(json.load(sys.stdin)["topology"], sort_keys=True))'; }
# A dump holds the processors it visited, not how many the system has: under
# an affinity narrower than the system it reads back as a system of those;
# nor their NUMA nodes.
as_dumped() { python3 -c '
import json, sys
t = json.load(sys.stdin)
t["topology"].pop("numa_nodes", None)
if t["topology"]["allowed"] < t["topology"]["system"]:
    t["topology"]["system"] = t["topology"]["visited"]
print(json.dumps(t))'; }
cmp -s <("$quorix" --topology --json | as_dumped | topology_member) \
  <("$quorix" --dump | "$quorix" --file - --topology --json | topology_member) ||
  fail "quorix --dump | quorix --file - --topology --json: another machine than quorix --topology --json"
if command -v cpuid > /dev/null; then
  cmp -s <(cpuid -f "$tmp/dump" -r 2>&1) <(sed -E 's/^(CPU [0-9]+:).*/\1/' "$tmp/dump") ||
    fail "cpuid -f reads other registers from quorix --dump"
fi

# Processors that CPUID cannot tell apart: under qemu-user every processor
# reports APIC ID 0. The machine says so and counts the kernel's places
# (sysfs), each processor its own private caches.
if [[ -z ${QUORIX_NO_QEMU:-} ]] && command -v qemu-x86_64 > /dev/null && ((${#each[@]} >= 2)); then
  qemu-x86_64 -cpu max "$quorix" --topology > "$tmp/qemu.summary" || fail "qemu -cpu max --topology: exit $?"
  qemu-x86_64 -cpu max "$quorix" --topology --json > "$tmp/qemu.json" || fail "qemu -cpu max --topology --json: exit $?"
  check_summary "$tmp/qemu.summary" "$tmp/qemu.json" || fail "qemu -cpu max: --topology against its JSON"
  grep -qx 'places:    the operating system.s (processors report one APIC ID)' "$tmp/qemu.summary" ||
    fail "qemu -cpu max: no places line in $(cat "$tmp/qemu.summary")"
  grep -q '^inconsistent: APIC ID 0: one APIC ID on several processors' "$tmp/qemu.summary" ||
    fail "qemu -cpu max: equal APIC IDs not said"
  python3 - "$tmp/qemu.json" "$list" <<'EOF2' || fail "qemu -cpu max: not the kernel's places"
import json, sys
t = json.load(open(sys.argv[1]))["topology"]
numbers = []
for part in sys.argv[2].split(","):
    low, _, high = part.partition("-")
    numbers += range(int(low), int(high or low) + 1)
assert {p["apic_id"] for p in t["processors"]} == {0}, "qemu's APIC IDs are not all 0"
assert t["places"] == {"source": "operating system", "reason": "equal_apic_ids"}, t["places"]
same = [i for i in t["inconsistencies"] if i["kind"] == "same_apic_id"]
assert len(same) == 1 and same[0]["processors"] == numbers and same[0]["value"] == 0, same
sysfs = "/sys/devices/system/cpu"
def read(path):
    with open(path) as f:
        return f.read().strip()
places = {(read(f"{sysfs}/cpu{n}/topology/physical_package_id"),
           read(f"{sysfs}/cpu{n}/topology/core_id")) for n in numbers}
assert t["threads"] == len(numbers), t["threads"]
assert t["packages"] == len({p for p, _ in places}), t["packages"]
assert t["cores"] == len(places), (t["cores"], places)
for p in t["processors"]:
    assert (str(p["package"]), str(p["core"])) in places, p
# A cache of one sharing ID is each processor's own.
for c in t["caches"]:
    assert c["sharing_ids"] != 1 or len(c["processors"]) == 1, c
EOF2
else
  echo "no qemu-x86_64, a sanitized build or one processor: equal APIC IDs not checked"
fi

# One processor of several: the summary says how many it visited of the
# system's, and each cache that others not visited may share.
if ((${#each[@]} >= 2)); then
  last=${each[${#each[@]} - 1]}
  taskset -c "$last" "$quorix" --topology > "$tmp/one.summary" || fail "taskset -c $last --topology: exit $?"
  taskset -c "$last" "$quorix" --topology --json > "$tmp/one.json" || fail "taskset -c $last --topology --json: exit $?"
  python3 - "$tmp/one.summary" "$tmp/one.json" <<'EOF2' || fail "taskset -c $last: the processors not visited"
import json, sys
lines = open(sys.argv[1]).read().split("\n")
t = json.load(open(sys.argv[2]))["topology"]
present = 0
for part in open("/sys/devices/system/cpu/present").read().strip().split(","):
    low, _, high = part.partition("-")
    present += int(high or low) - int(low) + 1
assert t["system"] == present and t["visited"] == 1, (t["system"], present)
assert f"visited:   1 of the system's {present} processors" in lines, lines
joined = " ".join(line.strip() for line in lines)
for c in t["caches"]:
    others = min(c["sharing_ids"] - len(c["processors"]), t["system"] - t["visited"])
    kind = f"L{c['level']} {c['type']} "
    said = f"1 instance of 1 processor and up to {others} not visited"
    assert (others > 0) == (said in joined.split(kind, 1)[1].split(" L")[0]), (c, lines)
EOF2
fi

# An emulator's processors: CPUID cannot tell cores from threads; the dump's
# places count, and the summary says so.
emulator=$fixtures/machines/VirtualCPU0000F41_Emulator_CPUID.txt
"$quorix" --topology --file "$emulator" > "$tmp/summary" || fail "--topology --file emulator: exit $?"
grep -qx 'machine:   1 package, 4 cores, 4 threads' "$tmp/summary" || fail "emulator: $(head -n 1 "$tmp/summary")"
grep -qx 'places:    the operating system.s (CPUID cannot tell cores from threads)' "$tmp/summary" ||
  fail "emulator: no places line"
"$quorix" --topology --json --file "$emulator" | python3 -c '
import json, sys
t = json.load(sys.stdin)["topology"]
assert t["places"] == {"source": "operating system", "reason": "cores_from_threads"}, t["places"]
assert [(p["core"], p["thread"]) for p in t["processors"]] == [(n, 0) for n in range(4)], t["processors"]
' || fail "emulator: --topology --json"

# Machines that no fixture holds, made here: 1100 processors, of which the
# first 1024 are held and the rest counted, as hwloc counts them all; and
# topologies that no machine can have, each answered with what is sound and
# an "inconsistent:" line.
for shape in large copies same-number out-of-order; do
  python3 "$here/make_machine_dump.py" "$shape" > "$tmp/$shape.dump"
  "$quorix" --topology --file "$tmp/$shape.dump" > "$tmp/$shape.summary" || fail "$shape: exit $?"
  "$quorix" --topology --json --file "$tmp/$shape.dump" > "$tmp/$shape.json" || fail "$shape: --json exit $?"
  check_summary "$tmp/$shape.summary" "$tmp/$shape.json" || fail "$shape: --topology against its JSON"
done
grep -qx 'unvisited: 76 processors above the 1024 held: counted, not visited' "$tmp/large.summary" ||
  fail "1100 processors: $(cat "$tmp/large.summary")"
grep -qx 'visited:   1024 of the system.s 1100 processors' "$tmp/large.summary" || fail "1100 processors: no visited line"
if command -v lstopo-no-graphics > /dev/null; then
  bash "$here/facts_hwloc.sh" "$tmp/large.dump" 2> /dev/null | grep -x 'threads [0-9]*' > "$tmp/large.hwloc"
  python3 -c '
import json, sys
t = json.load(open(sys.argv[1]))["topology"]
hwloc = int(open(sys.argv[2]).read().split()[1])
assert t["allowed"] == t["system"] == hwloc == 1100 and t["visited"] == 1024, (t["allowed"], hwloc)
' "$tmp/large.json" "$tmp/large.hwloc" || fail "1100 processors: not what hwloc counts"
fi
shape_facts=(
  "copies|machine:   1 package, 1 core, 1 thread|inconsistent: APIC ID 0: one APIC ID on several processors (0-15)"
  "same-number|machine:   1 package, 3 cores, 3 threads|inconsistent: number 1: two processors recorded with one number (1,1)"
  "out-of-order|machine:   1 package, 4 cores, 8 threads|inconsistent: leaf 0xB: levels out of order, the widest shift taken"
)
for entry in "${shape_facts[@]}"; do
  IFS='|' read -r shape counts said <<< "$entry"
  grep -qxF "$counts" "$tmp/$shape.summary" || fail "$shape: $(head -n 1 "$tmp/$shape.summary")"
  grep -qF "$said" "$tmp/$shape.summary" || fail "$shape: no '$said'"
done

# What does not go together: exit 2, one line on standard error.
bad_calls=(
  "--topology --topology|--topology given twice"
  "--topology --check avx2|--topology and --check exclude each other"
  "--check avx2 --topology|--topology and --check exclude each other"
  "--dump --dump|--dump given twice"
  "--dump --json|--dump goes alone"
  "--topology --dump|--dump goes alone"
  "--dump --file b|--dump goes alone"
)
for entry in "${bad_calls[@]}"; do
  call=${entry%%|*} message=${entry#*|}
  # shellcheck disable=SC2086
  "$quorix" $call > "$tmp/out" 2> "$tmp/err"
  status=$?
  [[ $status == 2 ]] || fail "quorix $call: exit $status, not 2"
  [[ -s $tmp/out ]] && fail "quorix $call: wrote to standard output"
  [[ $(wc -l < "$tmp/err") == 1 ]] || fail "quorix $call: not one line on standard error"
  grep -qF -- "quorix: $message" "$tmp/err" || fail "quorix $call: '$(cat "$tmp/err")' lacks '$message'"
done

((failures == 0)) || { echo "$failures failures"; exit 1; }
echo "quorix --topology: all checks passed"
