#!/usr/bin/env bash
# quorix --topology --list and the NUMA nodes, against lscpu and against
# quorix's own --topology --json:
#   - this machine: every processor's package, node and online as lscpu -e
#     gives them; its cores and each cache's instances as lscpu -p groups
#     the processors (lscpu's numbers are the kernel's, ours the APIC ID's
#     and the machine's: the groups compare, not the numbers); lscpu's
#     "NUMA node(s):" and "NUMA nodeN CPU(s):" lines as the topology's line
#     and "numa_nodes" give them; also restricted by taskset;
#   - under qemu-x86_64 models, the same nodes (the host's);
#   - every recorded machine of MACHINE_DUMPS: a line per processor; the
#     packages, dies, cores and threads that --topology --json counts; each
#     cache ID an instance of the JSON's "caches" that holds the processor,
#     of the column's level and type; no node, online or allowed;
#   - the text and the JSON array of every run say the same, cell by cell.
#
# usage: tests/machine/numa_list.sh QUORIX MACHINE_DUMPS
set -euo pipefail
(($# == 2)) || { echo "usage: $0 QUORIX MACHINE_DUMPS" >&2; exit 2; }
quorix=$1 dumps=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# One run: NAME, then the arguments before --topology (taskset, qemu, --file).
run() {
    local name=$1
    shift
    "$@" --topology --list >"$work/$name.list" 2>"$work/$name.err"
    "$@" --topology --list --json >"$work/$name.listjson" 2>>"$work/$name.err"
    "$@" --topology --json >"$work/$name.json" 2>>"$work/$name.err"
    "$@" --topology >"$work/$name.topology" 2>>"$work/$name.err"
}

run live "$quorix"
allowed=$(taskset -pc $$ | sed -E 's/.*: *//')
runs=(live)
first=${allowed%%[,-]*}
last=${allowed##*[,-]}
if [[ $first != "$last" ]]; then
    taskset_cpus="$first,$last"
    run few taskset -c "$taskset_cpus" "$quorix"
    runs+=(few)
fi
if command -v qemu-x86_64 >/dev/null && [[ -z ${QUORIX_NO_QEMU:-} ]]; then
    for model in Haswell EPYC; do
        run "qemu_$model" qemu-x86_64 -cpu "$model" "$quorix"
        runs+=("qemu_$model")
    done
else
    echo "skip qemu-x86_64 models (no qemu-x86_64)"
fi
recorded=()
for dump in "$dumps"/*; do
    name=rec_$(basename "$dump" .txt)
    run "$name" "$quorix" --file "$dump"
    recorded+=("$name")
done

have_lscpu=0
if command -v lscpu >/dev/null; then
    have_lscpu=1
    lscpu -e=CPU,SOCKET,CORE,NODE,ONLINE >"$work/lscpu_e"
    lscpu -p=CPU,SOCKET,CORE,NODE,CACHE >"$work/lscpu_p"
    lscpu >"$work/lscpu_summary"
else
    echo "skip lscpu (not installed)"
fi

# The combinations: --list goes alone but for --topology (and its --file
# and --json); --topology excludes --check; --list excludes --svg.
for call in "--list --file $dumps/GenuineIntel0000F25_P4_Gallatin_CPUID.txt" "--topology --list --check avx2" \
    "--topology --list --svg"; do
    # shellcheck disable=SC2086
    if "$quorix" $call >"$work/out" 2>"$work/err" || [[ -s $work/out ]]; then
        echo "FAIL quorix $call: not refused"
        failed=1
    fi
done

python3 - "$work" "$have_lscpu" "${taskset_cpus:-}" "${runs[*]}" "${recorded[*]}" <<'PY' || failed=1
import json
import os
import re
import sys

work, have_lscpu, few, live_runs, recorded_runs = sys.argv[1:6]
live_runs, recorded_runs = live_runs.split(), recorded_runs.split()
failures = []


def fail(what):
    failures.append(what)


def cpu_list(numbers):
    """Linux's list form, "0-7,12"."""
    out, numbers = [], sorted(numbers)
    i = 0
    while i < len(numbers):
        j = i
        while j + 1 < len(numbers) and numbers[j + 1] == numbers[j] + 1:
            j += 1
        out.append(str(numbers[i]) if i == j else "%d-%d" % (numbers[i], numbers[j]))
        i = j + 1
    return ",".join(out)


def groups(pairs):
    """The partition of processors by a key: a set of frozensets."""
    by = {}
    for cpu, key in pairs:
        by.setdefault(key, set()).add(cpu)
    return {frozenset(s) for s in by.values()}


def read(name, suffix):
    with open(os.path.join(work, name + suffix)) as f:
        return f.read()


KIND = {"performance": "P", "efficiency": "E", "low_power_efficiency": "LP-E", "unreported": "-"}
CACHE_TYPE = {"d": "data", "i": "instruction", "": "unified"}


def check_run(name, live):
    """The list against its JSON and the topology's; returns the rows."""
    text = read(name, ".list").splitlines()
    rows = json.loads(read(name, ".listjson"))
    topology = json.loads(read(name, ".json"))["topology"]
    processors = topology["processors"]
    if len(text) != len(rows) + 1 or len(rows) != len(processors):
        fail("%s: %d lines, %d JSON rows, %d processors" % (name, len(text) - 1, len(rows), len(processors)))
        return rows, topology, []
    header = text[0].split()
    cache_names = [] if header[6] == "CACHES" else header[6].split(":")
    if header[:6] != ["CPU", "PACKAGE", "DIE", "CORE", "THREAD", "KIND"] or \
            header[7:] != ["NODE", "ONLINE", "ALLOWED"]:
        fail("%s: header %s" % (name, text[0]))
    # The text says what the JSON says, cell by cell.
    show = lambda v: "-" if v is None else ("yes" if v is True else "no" if v is False else str(v))
    for line, row in zip(text[1:], rows):
        want = [show(row[k]) for k in ("number", "package", "die", "core", "thread")]
        want.append("-" if row["core_type"] is None else KIND[row["core_type"]])
        want.append(":".join(show(row["caches"][n]) for n in cache_names) if cache_names else "-")
        want += [show(row[k]) for k in ("node", "online", "allowed")]
        if line.split() != want:
            fail("%s: text %r, JSON %r" % (name, line, want))
        if list(row["caches"]) != cache_names:
            fail("%s: caches %s under %s" % (name, list(row["caches"]), cache_names))
    # Each row is the topology's processor, in its order.
    for row, p in zip(rows, processors):
        for key in ("number", "package", "die", "core", "thread", "core_type"):
            if row[key] != p[key]:
                fail("%s: processor %s: %s %s, the topology's %s" % (name, p["number"], key, row[key], p[key]))
    visited = [r for r, p in zip(rows, processors) if p["status"] in ("visited", "too_many_records")]
    counts = {
        "packages": len({r["package"] for r in visited}),
        "dies": len({(r["package"], r["die"]) for r in visited if r["die"] is not None}),
        "cores": len({(r["package"], r["core"]) for r in visited}),
        "threads": len({(r["package"], r["die"], r["core"], r["thread"]) for r in visited}),
    }
    for key, n in counts.items():
        if topology[key] != n:
            fail("%s: %d %s in the list, %d in --topology --json" % (name, n, key, topology[key]))
    # Each cache ID is an instance of the column's kind that holds the
    # processor, and each instance's processors name it.
    caches = topology["caches"]
    for row in rows:
        for column, k in row["caches"].items():
            if k is None:
                continue
            level, kind = re.fullmatch(r"L(\d)([di]?)", column).groups()
            c = caches[k]
            if c["level"] != int(level) or c["type"] != CACHE_TYPE[kind] or row["number"] not in c["processors"]:
                fail("%s: processor %s %s %d: %s" % (name, row["number"], column, k, c))
    by_number = {r["number"]: r for r in rows}
    for k, c in enumerate(caches):
        column = "L%d%s" % (c["level"], {"data": "d", "instruction": "i", "unified": ""}[c["type"]])
        for n in c["processors"]:
            if by_number[n]["caches"].get(column) != k:
                fail("%s: cache %d holds %d, whose %s is %s" % (name, k, n, column, by_number[n]["caches"].get(column)))
    numa_line = [l for l in read(name, ".topology").splitlines() if l.startswith("NUMA:")]
    if not live:
        if any(r[k] is not None for r in rows for k in ("node", "online", "allowed")):
            fail("%s: a recording with a node, online or allowed" % name)
        if "numa_nodes" in topology or numa_line:
            fail("%s: a recording with NUMA nodes" % name)
    return rows, topology, numa_line


results = {name: check_run(name, False) for name in recorded_runs}
for name, want in (("P4_Gallatin", 2), ("AlderLake_03", 24), ("Genoa_01", 384)):
    found = [rows for run, (rows, _, _) in results.items() if name in run]
    if not found or len(found[0]) != want:
        fail("the recorded %s: %s rows, not %d" % (name, [len(f) for f in found], want))
live = {name: check_run(name, True) for name in live_runs}

if have_lscpu == "1":
    lscpu_e = {}
    lines = read("lscpu_e", "").splitlines()
    for line in lines[1:]:
        cpu, socket, core, node, online = line.split()
        lscpu_e[int(cpu)] = (socket, core, node, online)
    p_lines = read("lscpu_p", "").splitlines()
    p_header = [l for l in p_lines if l.startswith("# CPU")][0][2:].split(",")
    lscpu_p = {}
    for line in p_lines:
        if not line.startswith("#"):
            cells = line.split(",")
            lscpu_p[int(cells[0])] = dict(zip(p_header, cells))
    summary = read("lscpu_summary", "")
    m = re.search(r"^NUMA node\(s\):\s+(\d+)$", summary, re.M)
    lscpu_nodes = {int(n): l for n, l in re.findall(r"^NUMA node(\d+) CPU\(s\):\s+(\S*)$", summary, re.M)}
    online_cpus = {c for c, v in lscpu_e.items() if v[3] == "yes"}
    for name, (rows, topology, numa_line) in live.items():
        mine = {r["number"] for r in rows}
        for r in rows:
            socket, core, node, online = lscpu_e[r["number"]]
            want = (int(socket), None if node == "-" else int(node), online == "yes")
            if (r["package"], r["node"], r["online"]) != want:
                fail("%s: processor %d: package, node, online %s; lscpu's %s" % (
                    name, r["number"], (r["package"], r["node"], r["online"]), want))
        if few and name == "few" and mine != {int(c) for c in few.split(",")}:
            fail("%s: processors %s under taskset -c %s" % (name, sorted(mine), few))
        if name.startswith("qemu"):
            # Under qemu-user the places are the system's, and so are the
            # nodes; the caches are the model's.
            continue
        if groups((r["number"], (r["package"], r["core"])) for r in rows) != \
                groups((c, lscpu_e[c][1]) for c in mine):
            fail("%s: the cores are not lscpu's" % name)
        for column in (r["caches"] for r in rows[:1]):
            for cache in column:
                if cache in p_header and all(lscpu_p[c][cache] != "" for c in mine):
                    if groups((r["number"], r["caches"][cache]) for r in rows) != \
                            groups((c, lscpu_p[c][cache]) for c in mine):
                        fail("%s: the %s instances are not lscpu's" % (name, cache))
        # lscpu's node lines, of the processors the run holds.
        want_nodes = {n: sorted(c for c in mine if c in online_cpus and lscpu_e[c][2] == str(n)) for n in lscpu_nodes}
        want_nodes = {n: c for n, c in want_nodes.items() if c}
        ours = {n["node"]: n["processors"] for n in topology.get("numa_nodes", [])}
        if ours != want_nodes:
            fail("%s: numa_nodes %s, lscpu's %s" % (name, ours, want_nodes))
        if name == "live" and mine == online_cpus:
            if m is None or int(m.group(1)) != len(ours):
                fail("live: %d nodes, lscpu's 'NUMA node(s):' %s" % (len(ours), m and m.group(1)))
            for n, listed in lscpu_nodes.items():
                if cpu_list(ours.get(n, [])) != listed:
                    fail("live: node %d on %s, lscpu's %s" % (n, cpu_list(ours.get(n, [])), listed))
        # The topology's line names each node with its processors, or their
        # count where the list is long.
        if want_nodes:
            line = " ".join(numa_line[0].split()) if numa_line else ""
            for n, cpus in want_nodes.items():
                shown = cpu_list(cpus) if len(cpu_list(cpus)) <= 24 else "%d processors" % len(cpus)
                if "node %d (%s)" % (n, shown) not in line:
                    fail("%s: the NUMA line %r lacks node %d (%s)" % (name, line, n, shown))
            count = "%d node%s:" % (len(want_nodes), "" if len(want_nodes) == 1 else "s")
            if not line.startswith("NUMA: " + count):
                fail("%s: the NUMA line %r does not begin %r" % (name, line, count))
    # The models' nodes are the host's.
    host = {r["number"]: r["node"] for r in live["live"][0]}
    for name, (rows, _, numa_line) in live.items():
        if name.startswith("qemu"):
            if {r["number"]: r["node"] for r in rows} != host or numa_line != live["live"][2]:
                fail("%s: nodes not the host's: %s" % (name, numa_line))

for f in failures[:40]:
    print("FAIL " + f)
print("%s: %d recorded machines, %d live runs (%s)" % (
    "FAIL" if failures else "ok  ", len(recorded_runs), len(live_runs), " ".join(live_runs)))
sys.exit(1 if failures else 0)
PY
exit $failed
