#!/usr/bin/env bash
# quorix --diff on real pairs: a recorded machine against itself changed as
# an operating system, a BIOS or a processor of another kind changes it (the
# second dump made from the first by edit_dump.py), each case with the exact
# lines and exit status expected; this machine against its own dump; and
# inputs that cannot be read.
#
# usage: diff.sh QUORIX FIXTURE_DIR
set -u
(($# == 2)) || { echo "usage: diff.sh QUORIX FIXTURE_DIR" >&2; exit 3; }
# Both absolute: the cases run in a folder of their own.
quorix=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
fixtures=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
edit="python3 $here/edit_dump.py"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
cd "$tmp" || exit 3

skylake=$fixtures/machines/GenuineIntel0050654_SkylakeX_CPUID.txt
declare -A hybrid=([alderlake]=$fixtures/machines/GenuineIntel0090672_AlderLake_03_CPUID.txt
  [meteorlake]=$fixtures/machines/GenuineIntel00A06A4_MeteorLake_07_CPUID.txt)

# run NAME STATUS ARGS...: quorix ARGS exits with STATUS; its output in NAME.out.
run() {
  local name=$1 status=$2
  shift 2
  "$quorix" "$@" > "$name.out" 2> "$name.err"
  local got=$?
  ((got == status)) || fail "$name: quorix $*: exit $got, not $status: $(head -3 "$name.err")"
}

# whole NAME: NAME.out is exactly standard input.
whole() {
  diff -u - "$1.out" > "$1.diff" || fail "$1: the output differs from the expected:"$'\n'"$(cat "$1.diff")"
}

# lines NAME: every line of standard input stands in NAME.out as it is.
lines() {
  while IFS= read -r line; do
    grep -qxF -- "$line" "$1.out" || fail "$1: no line '$line' in:"$'\n'"$(cat "$1.out")"
  done
}

avx512_xcr0="the processor reports it, but XCR0 lacks bits 5, 6, 7 of the AVX-512 state"
avx512_leaf_d="the processor reports it, but leaf 0xD does not report bits 5, 6, 7 of the AVX-512 state"

# The operating system withholds the AVX-512 state: XCR0 without bits 5-7,
# the processor's leaf 0xD unchanged (quorix --dump's format holds XCR0).
$edit "$skylake" xcr0-a.txt --xcr0 0xff && $edit "$skylake" xcr0-b.txt --xcr0 0x1f
run xcr0 1 --diff xcr0-a.txt xcr0-b.txt
whole xcr0 <<EOF2
a:         xcr0-a.txt (20 processors)
b:         xcr0-b.txt (20 processors)
sets:      XCR0: a 0xFF; b 0x1F
           avx512f: a usable; b not usable: $avx512_xcr0
           avx512dq: a usable; b not usable: $avx512_xcr0
           avx512cd: a usable; b not usable: $avx512_xcr0
           avx512bw: a usable; b not usable: $avx512_xcr0
           avx512vl: a usable; b not usable: $avx512_xcr0
levels:    x86-64 level: a x86-64-v4; b x86-64-v3: the processor is x86-64-v4, but XCR0 lacks bits 5, 6, 7 of the AVX-512 state
           -march: a skylake-avx512; b skylake
EOF2

# A dump without XCR0 of its own takes leaf 0xD sub-leaf 0's: a hypervisor
# that hides the state there.
cp "$skylake" leafd-a.txt && $edit leafd-a.txt leafd-b.txt --field 0xd.0.eax.0.8=0x1f
run leafd 1 --diff leafd-a.txt leafd-b.txt
whole leafd <<EOF2
a:         leafd-a.txt (20 processors)
b:         leafd-b.txt (20 processors)
sets:      XCR0: a 0xFF; b 0x1F
           avx512f: a usable; b not usable: $avx512_leaf_d
           avx512dq: a usable; b not usable: $avx512_leaf_d
           avx512cd: a usable; b not usable: $avx512_leaf_d
           avx512bw: a usable; b not usable: $avx512_leaf_d
           avx512vl: a usable; b not usable: $avx512_leaf_d
levels:    x86-64 level: a x86-64-v4; b x86-64-v3: the processor is x86-64-v4, but leaf 0xD does not report bits 5, 6, 7 of the AVX-512 state
           -march: a skylake-avx512; b skylake
CPUID:     leaf 0xD EAX bits 0x000000E0: a 0x000000FF on 20 processors; b 0x0000001F on 20 processors
EOF2

# Hyper-Threading off: the second thread of each core gone, and the thread
# counts of leaves 1 and 0xB as a BIOS then reports them.
cp "$skylake" ht-a.txt && $edit ht-a.txt ht-b.txt --keep even --field 0x1.0.ebx.16.8=0x10 \
  --field 0xb.0.ebx.0.16=1 --field 0xb.1.ebx.0.16=10
run ht 1 --diff ht-a.txt ht-b.txt
whole ht <<'EOF2'
a:         ht-a.txt (20 processors)
b:         ht-b.txt (10 processors)
machine:   threads: a 20; b 10
           L1 data 32 KiB, 8-way, 64 B lines: a 10 instances of 2 processors; b 10 instances of 1 processor
           L1 instruction 32 KiB, 8-way, 64 B lines: a 10 instances of 2 processors; b 10 instances of 1 processor
           L2 unified 1 MiB, 16-way, 64 B lines: a 10 instances of 2 processors; b 10 instances of 1 processor
           L3 unified 13.75 MiB, 11-way, 64 B lines: a 1 instance of 20 processors; b 1 instance of 10 processors
CPUID:     leaf 0x1 EBX bits 0x00300000: a 0x00200800 on 20 processors; b 0x00100800 on 10 processors
           leaf 0xB EBX bits 0x00000003: a 0x00000002 on 20 processors; b 0x00000001 on 10 processors
           leaf 0xB sub-leaf 1 EBX bits 0x0000001E: a 0x00000014 on 20 processors; b 0x0000000A on 10 processors
EOF2
# The same machine's even threads alone, unchanged, against its odd ones:
# their APIC IDs differ, and nothing else.
$edit "$skylake" even.txt --keep even && $edit "$skylake" odd.txt --keep odd
run threads 0 --diff even.txt odd.txt
whole threads <<<"no difference between even.txt and odd.txt"

# One bit cleared on every processor: AVX2's.
cp "$skylake" bit-a.txt && $edit bit-a.txt bit-b.txt --clear 0x7.0.ebx.5
run bit 1 --diff bit-a.txt bit-b.txt
whole bit <<'EOF2'
a:         bit-a.txt (20 processors)
b:         bit-b.txt (20 processors)
sets:      avx2: a usable; b not usable: the processor does not report it (CPUID leaf 0x7 EBX bit 5)
levels:    x86-64 level: a x86-64-v4; b x86-64-v2: the processor is x86-64-v2, it lacks avx2
           -march: a skylake-avx512; b ivybridge
CPUID:     leaf 0x7 EBX bit 5: a 0xD39FFFFB on 20 processors; b 0xD39FFFDB on 20 processors
EOF2
# The other way round, as JSON; and with --gcc, that compiler's names.
run bit-json 1 --diff bit-b.txt bit-a.txt --json
python3 - bit-json.out <<'EOF2' || fail "bit-json: $(cat bit-json.out)"
import json, sys
d = json.load(open(sys.argv[1]))
assert d['a'] == 'bit-b.txt' and d['b'] == 'bit-a.txt' and d['same'] is False, d
assert d['processors'] == {'a': 20, 'b': 20}
assert d['identity'] == [] and d['machine'] == [], d
assert [s['item'] for s in d['sets']] == ['avx2'], d['sets']
avx2 = d['sets'][0]
assert avx2['a'] == 'not usable' and avx2['b'] == 'usable' and avx2['b_reason'] is None, avx2
assert avx2['a_reason'] == 'the processor does not report it (CPUID leaf 0x7 EBX bit 5)', avx2
(reg,) = d['cpuid']
assert (reg['leaf'], reg['subleaf'], reg['register'], reg['bits']) == (7, 0, 'ebx', 1 << 5), reg
assert reg['a_values'] == [{'value': 0xD39FFFDB, 'processors': 20}] and reg['a_without_record'] == 0, reg
assert reg['b_values'] == [{'value': 0xD39FFFFB, 'processors': 20}] and reg['b_without_record'] == 0, reg
EOF2
# The -march of the compiler given: GCC 12 does not know Granite Rapids,
# whose line's widest name it knows is Sapphire Rapids', nor do all of GCC
# 12 to 15 (no --gcc); GCC 13 and later do.
sapphire=$fixtures/machines/GenuineIntel00806F8_SapphireRapids_05_CPUID.txt
granite=$fixtures/machines/GenuineIntel00A06D1_GraniteRapids_03_CPUID.txt
while IFS='|' read -r gcc expected; do
  # shellcheck disable=SC2086
  run "gcc$gcc" 1 --diff "$sapphire" "$granite" ${gcc:+--gcc $gcc}
  got=$(grep -- '-march:' "gcc$gcc.out")
  [[ $got == "$expected" ]] || fail "gcc$gcc: '$got', not '$expected'"
done <<'EOF2'
|
12|
13|           -march: a sapphirerapids; b graniterapids
15|           -march: a sapphirerapids; b graniterapids
EOF2

# A hybrid processor's performance cores against its efficiency cores: the
# core, the core kinds and the caches differ, the sets not.
for die in "${!hybrid[@]}"; do
  $edit "${hybrid[$die]}" "$die-p.txt" --keep core-type=0x40 && $edit "${hybrid[$die]}" "$die-e.txt" --keep core-type=0x20
done
run hybrid 1 --diff alderlake-p.txt alderlake-e.txt
lines hybrid <<'EOF2'
a:         alderlake-p.txt (16 processors)
b:         alderlake-e.txt (8 processors)
identity:  microarchitecture: a Golden Cove; b Gracemont
machine:   threads: a 16; b 8
           performance cores: a 8 cores, 16 threads; b none
           efficiency cores: a none; b 8 cores, 8 threads
           L1 data 48 KiB, 12-way, 64 B lines: a 8 instances of 2 processors; b none
           L1 data 32 KiB, 8-way, 64 B lines: a none; b 8 instances of 1 processor
           L2 unified 1.25 MiB, 10-way, 64 B lines: a 8 instances of 2 processors; b none
           L2 unified 2 MiB, 16-way, 64 B lines: a none; b 2 instances of 4 processors
           L3 unified 25 MiB, 10-way, 64 B lines: a 1 instance of 16 processors; b 1 instance of 8 processors
           leaf 0x1A EAX bits 0x60000000: a 0x40000001 on 16 processors; b 0x20000001 on 8 processors
EOF2
grep -q '^sets:\|^levels:' hybrid.out && fail "hybrid: the sets of a die's two kinds of core differ: $(cat hybrid.out)"
# Each processor's row of the hardware feedback table (leaf 6 EDX) names it,
# as its APIC ID does.
grep -q 'leaf 0x6 ' hybrid.out && fail "hybrid: leaf 6's feedback row compared: $(grep 'leaf 0x6 ' hybrid.out)"
run hybrid-meteorlake 1 --diff meteorlake-p.txt meteorlake-e.txt
lines hybrid-meteorlake <<'EOF2'
identity:  microarchitecture: a Redwood Cove; b Crestmont
EOF2
grep -q '^ *efficiency cores: a none; b ' hybrid-meteorlake.out ||
  fail "hybrid-meteorlake: no efficiency cores line: $(cat hybrid-meteorlake.out)"

# A saved report cannot tell leaf 7 sub-leaf 1: what reads it is unknown on
# that side, never "not usable", with the reason.
report=$here/../replay/golden/GenuineIntel00806F8_SapphireRapids_05_CPUID.64.txt
run unknown 1 --diff "$report" "$fixtures/GenuineIntel00806F8_SapphireRapids_05_CPUID.txt"
lines unknown <<'EOF2'
           avxvnni: a unknown: the dump has no leaf 0x7 sub-leaf 1; b usable
           sha512: a unknown: the dump has no leaf 0x7 sub-leaf 1; b not usable: the processor does not report it (CPUID leaf 0x7 sub-leaf 1 EAX bit 0)
levels:    AVX10: a unknown: the dump has no leaf 0x7 sub-leaf 1; b none
           -march: a unknown: the dump has no leaf 0x7 sub-leaf 1; b sapphirerapids
EOF2
grep -q '^ *[a-z0-9.-]*: a not usable' unknown.out && fail "unknown: a set the report cannot tell is not usable: $(cat unknown.out)"

# Baselines (quorix --baseline --json): the sets, levels and -march
# compare, through the fleet's answers, and a baseline of one host answers
# as its dump; the rest is said once not to compare.
"$quorix" --baseline xcr0-a.txt --json > base-a.json || fail "quorix --baseline xcr0-a.txt --json"
"$quorix" --baseline xcr0-a.txt xcr0-b.txt --json > base-ab.json || fail "quorix --baseline xcr0-a.txt xcr0-b.txt --json"
run base-one 0 --diff base-a.json xcr0-a.txt
whole base-one <<<"no difference between base-a.json and xcr0-a.txt in the sets and levels (a is a baseline)"
run base-fleet 1 --diff xcr0-b.txt base-ab.json
whole base-fleet <<EOF2
a:         xcr0-b.txt (20 processors)
b:         base-ab.json (a baseline of 2 hosts, 40 processors)
identity:  not compared: b is a baseline, which holds no identity
sets:      avx512f: a not usable: $avx512_xcr0; b not usable on 1 of 2 hosts, 20 of 40 processors: first on xcr0-b.txt (20 processors: 0, 1, 2, ...)
           avx512dq: a not usable: $avx512_xcr0; b not usable on 1 of 2 hosts, 20 of 40 processors: first on xcr0-b.txt (20 processors: 0, 1, 2, ...)
           avx512cd: a not usable: $avx512_xcr0; b not usable on 1 of 2 hosts, 20 of 40 processors: first on xcr0-b.txt (20 processors: 0, 1, 2, ...)
           avx512bw: a not usable: $avx512_xcr0; b not usable on 1 of 2 hosts, 20 of 40 processors: first on xcr0-b.txt (20 processors: 0, 1, 2, ...)
           avx512vl: a not usable: $avx512_xcr0; b not usable on 1 of 2 hosts, 20 of 40 processors: first on xcr0-b.txt (20 processors: 0, 1, 2, ...)
levels:    hosts: a 1; b 2
           processors: a 20; b 40
machine:   not compared: b is a baseline, which holds no machine
CPUID:     not compared: b is a baseline, which holds no CPUID registers
EOF2
run base-both 1 --diff base-ab.json base-a.json --json
python3 - base-both.out <<'EOF2' || fail "base-both: $(cat base-both.out)"
import json, sys
d = json.load(open(sys.argv[1]))
assert d['baseline'] == {'a': True, 'b': True} and d['processors'] == {'a': 40, 'b': 20}, d
assert d['identity'] is None and d['machine'] is None and d['cpuid'] is None, d
assert [s['item'] for s in d['sets']] == ['avx512f', 'avx512dq', 'avx512cd', 'avx512bw', 'avx512vl'], d['sets']
levels = {l['item']: (l['a'], l['b']) for l in d['levels']}
assert levels == {'hosts': ('2', '1'), 'processors': ('40', '20'), 'x86-64 level': ('x86-64-v3', 'x86-64-v4'),
                  '-march': ('skylake', 'skylake-avx512')}, levels
EOF2
sed 's/"hosts": 2/"hosts": x/' base-ab.json > bad-base.json
run bad-base 2 --diff bad-base.json xcr0-a.txt
grep -qx "quorix: bad-base.json:2:12: .*" bad-base.err || fail "bad-base: $(cat bad-base.err)"

# A dump against itself, also through standard input.
run self 0 --diff "$skylake" "$skylake"
whole self <<<"no difference between $skylake and $skylake"
# shellcheck disable=SC2094  # run writes stdin.out and stdin.err, not the dump
run stdin 0 --diff - "$skylake" < "$skylake"
whole stdin <<<"no difference between standard input and $skylake"
run self-json 0 --diff "$skylake" "$skylake" --json
python3 -c 'import json, sys; d = json.load(open(sys.argv[1])); assert d["same"] is True and all(d[k] == [] for k in ("identity", "sets", "levels", "machine", "cpuid")), d' self-json.out ||
  fail "self-json: $(cat self-json.out)"

# This machine against its own dump, on one processor and on all.
cpus=$(nproc)
if command -v taskset > /dev/null; then
  taskset -c 0 "$quorix" --dump > live0.txt || fail "quorix --dump on processor 0"
  taskset -c 0 "$quorix" --diff live0.txt > live0.out 2> live0.err
  status=$?
  ((status == 0)) || fail "live0: taskset -c 0 quorix --diff of its own dump: exit $status"
  whole live0 <<<"no difference between live0.txt and this machine"
  if ((cpus >= 2)); then
    # Another processor: the same answers, the APIC IDs left out.
    cp live0.txt live1.txt
    taskset -c 1 "$quorix" --diff live1.txt > live1.out 2> live1.err
    status=$?
    ((status == 0)) || fail "live1: taskset -c 1 quorix --diff of processor 0's dump: exit $status"
    whole live1 <<<"no difference between live1.txt and this machine"
  fi
fi
"$quorix" --dump > live.txt || fail "quorix --dump"
run live 0 --diff live.txt
whole live <<<"no difference between live.txt and this machine"

# Two processors that qemu-user models: a Skylake-Server's dump against a
# Haswell, each the real program on the model's CPUID.
if [[ -n ${QUORIX_QEMU_SKIP:-} ]]; then
  echo "skip: qemu models (${QUORIX_QEMU_SKIP})"
elif command -v qemu-x86_64 > /dev/null; then
  qemu-x86_64 -cpu Skylake-Server "$quorix" --dump > skylake-server.txt 2> /dev/null ||
    fail "qemu-x86_64 -cpu Skylake-Server quorix --dump"
  qemu-x86_64 -cpu Haswell "$quorix" --diff skylake-server.txt > models.out 2> /dev/null
  status=$?
  ((status == 1)) || fail "models: qemu-x86_64 -cpu Haswell quorix --diff skylake-server.txt: exit $status"
  lines models <<'EOF2'
identity:  microarchitecture: a Skylake; b Haswell
           adx: a usable; b not usable: the processor does not report it (CPUID leaf 0x7 EBX bit 19)
EOF2
fi

# What cannot be read: exit 2, the file and its line named.
sed '5s/-/+/' "$skylake" > bad.txt
run bad-line 2 --diff "$skylake" bad.txt
grep -qxF "quorix: bad.txt:5: malformed CPUID register line" bad-line.err || fail "bad-line: $(cat bad-line.err)"
[[ -s bad-line.out ]] && fail "bad-line: output beside the error: $(cat bad-line.out)"
run missing 2 --diff missing.txt "$skylake"
grep -qxF "quorix: missing.txt: cannot open: No such file or directory" missing.err || fail "missing: $(cat missing.err)"
run missing-live 2 --diff missing.txt
while IFS='|' read -r name args; do
  # shellcheck disable=SC2086
  run "$name" 2 $args < /dev/null
  grep -q "^quorix: .*(see quorix --help)$" "$name.err" || fail "$name: quorix $args: $(cat "$name.err")"
done <<EOF2
no-dump|--diff
three|--diff $skylake $skylake $skylake
with-check|--diff $skylake --check avx2
with-file|--diff $skylake --file $skylake
with-clang|--diff $skylake $skylake --clang 19
twice|--diff $skylake --diff $skylake
stdin-twice|--diff - -
EOF2

echo "quorix --diff: $failures failures"
((failures == 0))
