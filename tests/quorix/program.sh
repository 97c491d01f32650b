#!/usr/bin/env bash
# The quorix program as a user runs it: its arguments and exit statuses, the
# JSON read by a real parser, --check against its own JSON, the records
# against testquorix64's, and the recorded dumps through --file and standard
# input.
#
# usage: program.sh QUORIX TESTQUORIX64 FIXTURE_DIR
set -uo pipefail
(($# == 3)) || { echo "usage: program.sh QUORIX TESTQUORIX64 FIXTURE_DIR" >&2; exit 3; }
quorix=$1 testquorix=$2 fixtures=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../programs/targets.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# quorix --json without the operating system's clock figures, which a
# recording holds none of: the rest reads back from it unchanged.
without_os_clocks() {
  python3 -c 'import json, sys; d = json.load(sys.stdin); [d["clocks"].pop(k, None) for k in ("system", "system_reason")]; print(json.dumps(d, indent=1))'
}

# Dumps that are no whole processor: a saved report cut between two
# records, in the standard leaves and before leaf 0x80000000, and `cpuid -r`
# output with a register of seven digits.
report=$here/../replay/golden/GenuineIntel00B06D1_LunarLake_04_CPUID.64.txt
awk 'index($0, "0x0000000D[0]:") == 1 { exit } { print }' "$report" > "$tmp/cut.txt"
awk 'index($0, "0x80000000[0]:") == 1 { exit } { print }' "$report" > "$tmp/cut_late.txt"
sed '2s/edx=0x69746e65/edx=0x69746e6/' "$here/../replay/samples/cpuid_r_two_cpus.txt" > "$tmp/seven.txt"

# The GCC releases of the -march table, as --help gives them.
gcc_range=$("$quorix" --help | sed -n 's/.*for GCC N, \([0-9]* to [0-9]*\) .*/\1/p')

# Each bad call: exit 2, nothing on standard output, one line on standard
# error that holds the text after the "|".
bad_calls=(
  "--bogus|unknown argument: --bogus"
  "--check|--check needs at least one name"
  "--check no-such-set|unknown set or level: no-such-set"
  "--check avx2 AVX2|unknown set or level: AVX2"
  "--check x86-64-v5|unknown set or level: x86-64-v5"
  "--json --check avx2|--json and --check exclude each other"
  "--check avx2 --json|--json and --check exclude each other"
  "--json --json|--json given twice"
  "--check avx2 --check sse2|--check given twice"
  "--verbose|--verbose goes with --check"
  "--json -v|--verbose goes with --check"
  "-v --check|--check needs at least one name"
  "--file|--file needs a file name"
  "-f|-f needs a file name"
  "--file /nonexistent/dump.txt|/nonexistent/dump.txt: cannot open"
  "--file $here/program.sh|$here/program.sh: no CPUID register line"
  "--file $fixtures/GenuineIntel0000480_486_CPUID.txt --file $fixtures/GenuineIntel0000480_486_CPUID.txt|more than one dump file"
  "--file $tmp/cut.txt|$tmp/cut.txt:$(grep -n '^0x' "$tmp/cut.txt" | tail -n 1 | cut -d: -f1): the dump ends early: no record of leaf 0x00000023 or later"
  "--file $tmp/cut_late.txt --check x86-64|$tmp/cut_late.txt:$(grep -n '^0x' "$tmp/cut_late.txt" | tail -n 1 | cut -d: -f1): the dump ends early"
  "--file $tmp/seven.txt|$tmp/seven.txt:2: malformed CPUID register line"
  "extra|unknown argument: extra"
  "--march --gcc 11|--gcc: the -march table covers GCC $gcc_range, not 11"
  "--march --gcc 1x|--gcc takes a GCC version (14, 14.2 or 14.2.0): 1x"
  "--march --gcc 14.|--gcc takes a GCC version (14, 14.2 or 14.2.0): 14."
  "--march --gcc 14.2.0.1|--gcc takes a GCC version (14, 14.2 or 14.2.0): 14.2.0.1"
  "--march --gcc 11.4|--gcc: the -march table covers GCC $gcc_range, not 11.4"
  "--march --gcc|--gcc needs a GCC version"
  "--march --gcc 13 --gcc 14|--gcc given twice"
  "--gcc 13|--gcc goes with --march"
  "--march --json|--march goes alone, or with --file and --gcc"
  "--march --march|--march given twice"
  "--mtune --mtune|--mtune given twice"
  "--mtune --json|--mtune goes alone, or with --march, --file and --gcc"
  "--mtune --topology|--mtune goes alone, or with --march, --file and --gcc"
  # A name in another case or with other separators: the hint names it (a
  # check name before the Linux flag that spells it so too).
  "--check avx2 AVX2|unknown set or level: AVX2: did you mean avx2?"
  "--check SSE4_2|unknown set or level: SSE4_2: did you mean sse4.2?"
  "--check AMX_TILE|unknown set or level: AMX_TILE: did you mean amx-tile?"
  "--check X86_64_V3|unknown set or level: X86_64_V3: did you mean x86-64-v3?"
  "--check PNI|unknown set or level: PNI: did you mean pni?"
  # Every option once, -v as --json.
  "-v -v --check avx2|-v given twice"
  "--check avx2 -v --verbose|--verbose given twice"
  "--check -v avx2 sse2 -v|-v given twice"
  "--topology --topology|--topology given twice"
  "--dump --dump|--dump given twice"
  "--list --list|--list given twice"
  "--list --json|--list goes alone"
  "--list --check avx2|--list goes alone"
  "--dump --list|--dump goes alone"
  "--speculation --speculation|--speculation given twice"
  "--speculation --topology|--speculation goes alone, or with --file and --json"
  "--speculation --check avx2|--speculation goes alone, or with --file and --json"
  # Values after '=', as GNU long options take them.
  "--file=|--file needs a file name"
  "--file=$fixtures/GenuineIntel0000480_486_CPUID.txt -f $fixtures/GenuineIntel0000480_486_CPUID.txt|more than one dump file"
  "--file=/nonexistent/dump.txt|/nonexistent/dump.txt: cannot open"
  "--march --gcc=|--gcc needs a GCC version"
  "--march --gcc=11|--gcc: the -march table covers GCC $gcc_range, not 11"
  "--march --gcc=13 --gcc 14|--gcc given twice"
  "--json=1|unknown argument: --json=1"
  # A value option: given twice before its value is read, its value before
  # a second dump file is; a short name, a mode, a flag take no '='.
  "--march --gcc 14 --gcc|--gcc given twice"
  "--march --clang 18 --clang=19|--clang given twice"
  "--march --clang|--clang needs a Clang version"
  "--file $fixtures/GenuineIntel0000480_486_CPUID.txt --file|--file needs a file name"
  "-f=$fixtures/GenuineIntel0000480_486_CPUID.txt|unknown argument: -f="
  "--check=avx2|unknown argument: --check=avx2"
  "--topology=1|unknown argument: --topology=1"
  "--gccx 14|unknown argument: --gccx"
  "--help=1|unknown argument: --help=1"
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

# The vendor and brand of a dump that carries terminal sequences and a line
# feed: the summary prints them escaped, and only printable ASCII.
printf '0x00000000[0]:\t00000000\t4A325B1B\t6C65746E\t49656E69\n' > "$tmp/texts.txt"
printf '0x80000000[0]:\t80000004\t00000000\t00000000\t00000000\n' >> "$tmp/texts.txt"
printf '0x80000002[0]:\t6C697645\t3B305D1B\t656E776F\t300A0764\n' >> "$tmp/texts.txt"
printf '0x80000003[0]:\t30303078\t30303030\t5D305B31\t205C0D3A\n' >> "$tmp/texts.txt"
printf '0x80000004[0]:\t6E6520E9\t00000064\t00000000\t00000000\n' >> "$tmp/texts.txt"
"$quorix" --file "$tmp/texts.txt" > "$tmp/out" || fail "quorix --file texts.txt: exit $?"
LC_ALL=C grep -q '[^ -~]' "$tmp/out" && fail "quorix --file texts.txt: bytes outside printable ASCII"
grep -qxF 'vendor:    \x1B[2JineIntel' "$tmp/out" || fail "quorix --file texts.txt: vendor line"
grep -qxF 'brand:     Evil\x1B]0;owned\x07\x0A0x00000001[0]:\x0D\\ \xE9 end' "$tmp/out" ||
  fail "quorix --file texts.txt: brand line"
"$quorix" --file "$tmp/texts.txt" --json | python3 -c '
import json, sys
doc = json.load(sys.stdin)
assert doc["vendor"] == "\x1b[2JineIntel" and doc["brand"].startswith("Evil\x1b]0;owned\x07\n0x"), doc
' || fail "quorix --file texts.txt --json: strings"

# --march for a recorded processor: its own name where the GCC knows it;
# without --gcc one that every GCC of the table takes; never less than the usable
# level (znver3 has no AVX-512). Without long mode, the name for 32-bit code
# (Clang 19 asks PREFETCHW of the 3DNow! names, which a K7 lacks).
knl=$fixtures/GenuineIntel0050670_KnightsLanding_CPUID.txt turin=$fixtures/AuthenticAMD0B00F21_K20_Turin_01_CPUID.txt
for entry in "$knl --gcc 14|-march=knl" "$knl --gcc 15|-march=x86-64-v3" "$knl|-march=x86-64-v3" \
  "$turin --gcc 12|-march=x86-64-v4" "$turin --gcc 14|-march=znver4" "$turin --gcc 14.2|-march=znver5" "$turin --gcc=14.2.0|-march=znver5" "$turin|-march=x86-64-v4" \
  "$fixtures/AuthenticAMD0060FB1_K8_Brisbane_CPUID.txt|-march=k8-sse3" \
  "$fixtures/GenuineIntel0000F25_P4_Gallatin_CPUID.txt|-march=pentium4" \
  "$fixtures/GenuineIntel0000695_PM_Banias_CPUID.txt|-march=pentium-m" \
  "$fixtures/AuthenticAMD0000630_K7_Spitfire_CPUID.txt --clang 19|-march=i686" "$fixtures/AuthenticAMD0000630_K7_Spitfire_CPUID.txt --clang 14|-march=athlon" \
  "$fixtures/CentaurHauls0000691_C5XL_Nehemiah_CPUID.txt|-march=c3-2" \
  "$fixtures/GenuineIntel0000480_486_CPUID.txt|-march=i486"; do
  call=${entry%%|*} expected=${entry#*|}
  # shellcheck disable=SC2086
  out=$("$quorix" --march --file $call 2>&1) || fail "quorix --march --file $call: exit $?"
  [[ $out == "$expected" ]] || fail "quorix --march --file $call: '$out', not '$expected'"
done

# The '=' form of an option's value answers as the next argument does.
for call in "--march --gcc=14 --file=$turin" "--file=$knl --march --gcc=14" "--check x86-64-v4 --file=$turin"; do
  # shellcheck disable=SC2086
  "$quorix" ${call//=/ } > "$tmp/spaced" 2>&1
  spaced=$?
  # shellcheck disable=SC2086
  "$quorix" $call > "$tmp/out" 2>&1
  status=$?
  [[ $status == "$spaced" ]] && cmp -s "$tmp/out" "$tmp/spaced" ||
    fail "quorix $call: exit $status, '$(cat "$tmp/out")'; with blanks exit $spaced, '$(cat "$tmp/spaced")'"
done
# -v among the names: every name is checked, each one not usable gets its
# line (Sapphire Rapids lacks AVX10 and protection keys' OSPKE).
sapphire=$fixtures/GenuineIntel00806F8_SapphireRapids_05_CPUID.txt
for call in "--check avx10.1 -v pku avx512f" "--check avx10.1 avx512f --verbose pku" "--check -v avx10.1 pku"; do
  # shellcheck disable=SC2086
  "$quorix" --file "$sapphire" $call > "$tmp/out" 2> "$tmp/err"
  status=$?
  [[ $status == 1 && ! -s $tmp/out ]] || fail "quorix --file Sapphire Rapids $call: exit $status or standard output"
  [[ $(cut -d: -f1 "$tmp/err" | tr '\n' ' ') == "avx10.1 pku " ]] ||
    fail "quorix --file Sapphire Rapids $call: '$(cat "$tmp/err")'"
done

# --list: every name that --check takes, one a line (first, before the
# Linux flags of a set), each once: the JSON's sets in their order, the
# levels and GCC's AVX10 names; each answers.
"$quorix" --list > "$tmp/list" 2> "$tmp/err" || fail "quorix --list: exit $?"
[[ -s $tmp/err ]] && fail "quorix --list wrote to standard error"
"$quorix" --file "$sapphire" --json | python3 -c '
import json, sys
sets = list(json.load(sys.stdin)["sets"])
names = sets + ["x86-64", "x86-64-v2", "x86-64-v3", "x86-64-v4", "avx10.1", "avx10.1-256", "avx10.1-512", "avx10.2"]
listed = [line.split(" ")[0] for line in open(sys.argv[1]).read().split("\n")[:-1]]
assert listed == names, [n for n in listed if n not in names] + [n for n in names if n not in listed]
' "$tmp/list" || fail "quorix --list: not the names of the checks"
while read -r name _; do
  "$quorix" --file "$sapphire" --check "$name" 2> "$tmp/err"
  (($? <= 1)) || fail "quorix --check $name of --list: $(cat "$tmp/err")"
done < "$tmp/list"

# The usage lines combine only what goes together: each line's options are
# accepted (names and values filled in), and --topology never meets --check.
"$quorix" --help | sed -n 's/^\(Usage:\|      \) quorix //p' > "$tmp/usage"
grep -q -- '--topology.*--check\|--check.*--topology' "$tmp/usage" && fail "quorix --help: --topology with --check"
while read -r line; do
  [[ $line == *--help* ]] && continue
  call=$(sed -e 's/\[--file DUMP\]/--file DUMP/; s/\[\([^]]*\)\]/\1/g; s/ | .*//; s/NAME\.\.\./avx2/' \
    -e "s|DUMP|$sapphire|g; s|INPUT\.\.\.|$sapphire $sapphire|; s/ N\b/ 14/" <<<"$line")
  # shellcheck disable=SC2086
  "$quorix" $call > /dev/null 2> "$tmp/err"
  (($? <= 1)) || fail "quorix --help's usage '$line' as 'quorix $call': $(cat "$tmp/err")"
done < "$tmp/usage"
[[ $(wc -l < "$tmp/usage") -ge 5 ]] || fail "quorix --help: $(wc -l < "$tmp/usage") usage lines"

# Standard output that cannot be written: every mode says so and why.
if [[ -c /dev/full ]]; then
  for call in "" --json --topology --dump --list --march --version "--file $sapphire --json"; do
    # shellcheck disable=SC2086
    "$quorix" $call > /dev/full 2> "$tmp/err"
    status=$?
    [[ $status == 1 && $(cat "$tmp/err") == "quorix: error writing standard output: No space left on device" ]] ||
      fail "quorix $call > /dev/full: exit $status, '$(cat "$tmp/err")'"
  done
fi

# --help and --version answer wherever they stand, whatever else is given.
for call in --help -h --version "--bogus --help" "--json --json -h" "--file --version"; do
  # shellcheck disable=SC2086
  "$quorix" $call > "$tmp/out" 2> "$tmp/err" || fail "quorix $call: exit $?"
  [[ -s $tmp/out && ! -s $tmp/err ]] || fail "quorix $call: output"
done
grep -qx "quorix [0-9.]*" <("$quorix" --version) || fail "quorix --version: $("$quorix" --version)"

# The program on one processor, every call pinned to the same logical
# processor there: RUN... prefixes each call.
on_processor() {
  local where=$1
  shift
  local run=("$@")
  # JSON that a real parser reads, with every key of the schema.
  "${run[@]}" "$quorix" --json > "$tmp/json" || fail "$where: quorix --json: exit $?"
  python3 - "$tmp/json" <<'EOF' || fail "$where: quorix --json: schema"
import json, sys
doc = json.load(open(sys.argv[1]))
assert isinstance(doc["vendor"], str) and isinstance(doc["brand"], str)
for key in ("family", "model", "stepping"):
    assert isinstance(doc[key], int) and doc[key] >= 0
for key in ("level", "avx10"):
    assert set(doc[key]) == {"hardware", "usable"}
    assert 0 <= doc[key]["usable"] <= doc[key]["hardware"]
assert doc["level"]["hardware"] <= 4
assert len(doc["xcr0"]) == 18 and int(doc["xcr0"], 16) >= 0
assert isinstance(doc["tile_grantable"], bool)
# The kernel's answer for shadow stacks, asked where the processor reports them.
assert doc["user_shadow_stacks"] is doc["sets"]["shstk"]["usable"]
assert len(doc["sets"]) >= 115
for name, s in doc["sets"].items():
    refused = s["hardware"] and not s["usable"]
    assert set(s) == ({"hardware", "usable", "reason"} if refused else {"hardware", "usable"}), name
    assert isinstance(s["usable"], bool) and (not refused or s["reason"]), name
    assert s["hardware"] or not s["usable"], name
for r in doc["records"]:
    assert set(r) == {"leaf", "subleaf", "eax", "ebx", "ecx", "edx"}
    assert all(isinstance(v, int) and 0 <= v < 2**32 for v in r.values())
# Leaf 7 sub-leaf 1, which the sets read, is among them where leaf 7 EAX says it exists.
leaf7 = [r for r in doc["records"] if r["leaf"] == 7 and r["subleaf"] == 0]
if leaf7 and leaf7[0]["eax"] >= 1:
    assert any(r["leaf"] == 7 and r["subleaf"] == 1 for r in doc["records"])
EOF

  # The JSON read back answers alike: the same JSON, summary and checks,
  # but for the operating system's clock figures, which a recording holds
  # none of.
  "${run[@]}" "$quorix" > "$tmp/summary_live"
  cmp -s <("$quorix" --file "$tmp/json" --json | without_os_clocks) <(without_os_clocks < "$tmp/json") ||
    fail "$where: quorix --file of its --json differs"
  cmp -s <("$quorix" --file "$tmp/json" | grep -v '^os clocks:') <(grep -v '^os clocks:' "$tmp/summary_live") ||
    fail "$where: the summary of its --json differs"

  # The records are the ones testquorix64 prints (its raw record lines), on
  # the same logical processor: leaves 1 and 0xB hold its APIC ID; beside
  # them the JSON holds the sub-leaves that the report keeps out of its
  # records (leaf 7 and 0x1E sub-leaf 1, and the hypervisor's 0x40000000).
  python3 -c '
import json, sys
for r in json.load(open(sys.argv[1]))["records"]:
    if (r["leaf"], r["subleaf"]) in ((7, 1), (0x1E, 1), (0x40000000, 0)): continue
    print("0x%08X[%d]:\t%08X\t%08X\t%08X\t%08X" % (r["leaf"], r["subleaf"], r["eax"], r["ebx"], r["ecx"], r["edx"]))
  ' "$tmp/json" > "$tmp/json_records"
  "${run[@]}" "$testquorix" | grep '^0x' > "$tmp/report_records"
  diff -q "$tmp/json_records" "$tmp/report_records" > /dev/null ||
    fail "$where: quorix --json records differ from testquorix64's"

  # --check agrees with the program's own JSON, name by name, and the exit
  # status of several names is that of the worst.
  python3 -c '
import json, sys
d = json.load(open(sys.argv[1]))
for n, s in d["sets"].items(): print(n, 0 if s["usable"] else 1)
for n, lv in (("x86-64", 1), ("x86-64-v2", 2), ("x86-64-v3", 3), ("x86-64-v4", 4)):
    print(n, 0 if d["level"]["usable"] >= lv else 1)
  ' "$tmp/json" > "$tmp/expected_checks"
  usable_name= unusable_name=
  while read -r name want; do
    "${run[@]}" "$quorix" --check "$name" > "$tmp/out" 2>&1
    status=$?
    [[ $status == "$want" ]] || fail "$where: quorix --check $name: exit $status, not $want"
    [[ -s $tmp/out ]] && fail "$where: quorix --check $name printed something"
    if [[ $want == 0 ]]; then usable_name=$name; else unusable_name=$name; fi
  done < "$tmp/expected_checks"
  if [[ -n $usable_name && -n $unusable_name ]]; then
    "${run[@]}" "$quorix" --check "$usable_name" "$unusable_name"
    [[ $? == 1 ]] || fail "$where: quorix --check $usable_name $unusable_name: not 1"
    # --verbose: one line on standard error for each name that is not usable,
    # the name first; the same exit status, and nothing on standard output.
    for call in "--check -v $usable_name $unusable_name" "-v --check $unusable_name $usable_name" \
                "--check $unusable_name $usable_name --verbose"; do
      # shellcheck disable=SC2086
      "${run[@]}" "$quorix" $call > "$tmp/out" 2> "$tmp/err"
      status=$?
      [[ $status == 1 && ! -s $tmp/out ]] || fail "$where: quorix $call: exit $status or standard output"
      [[ $(wc -l < "$tmp/err") == 1 ]] && grep -q "^$unusable_name: the processor " "$tmp/err" ||
        fail "$where: quorix $call: $(cat "$tmp/err")"
    done
  fi
  "${run[@]}" "$quorix" --check --verbose x86-64 "$usable_name" > "$tmp/out" 2>&1 ||
    fail "$where: quorix --check --verbose x86-64: exit $?"
  [[ -s $tmp/out ]] && fail "$where: quorix --check --verbose x86-64 $usable_name printed something"
  # The AVX10 names are checked as GCC names them.
  for name in avx10.1 avx10.1-256 avx10.1-512 avx10.2; do
    "${run[@]}" "$quorix" --check "$name" > /dev/null 2>&1
    status=$?
    ((status <= 1)) || fail "$where: quorix --check $name: exit $status"
  done

  # The summary names the vendor and brand that the JSON names.
  "${run[@]}" "$quorix" > "$tmp/summary" || fail "$where: quorix: exit $?"
  vendor=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["vendor"])' "$tmp/json")
  grep -qx "vendor: *$vendor" "$tmp/summary" || fail "$where: quorix: no vendor line"
  [[ $(grep -c '^x86-64: ' "$tmp/summary") == 1 ]] || fail "$where: quorix: no level line"
  checked_processors=$((checked_processors + 1))
}

checked_processors=0
on_processor "this machine" taskset -c "$(first_cpu)"
# qemu's max model: what this machine lacks must not change the answers.
if [[ -n ${QUORIX_QEMU_SKIP:-} ]]; then
  echo "skip: qemu's max model (${QUORIX_QEMU_SKIP})"
elif command -v qemu-x86_64 > /dev/null; then
  on_processor "qemu -cpu max" qemu-x86_64 -cpu max
else
  fail "qemu-x86_64 is not installed (apt-get install qemu-user)"
fi

# Recorded dumps: their JSON parses, their answers are those that
# dump_levels.txt holds for them, and standard input reads as the file does.
checked=0
while read -r file level avx10 sets; do
  [[ $file == \#* || -z $file ]] && continue
  dump=$fixtures/$file
  "$quorix" --file "$dump" --json > "$tmp/dump_json" || { fail "quorix --file $file --json: exit $?"; continue; }
  python3 - "$tmp/dump_json" "$level" "$avx10" "$sets" <<'EOF' || fail "quorix --file $file: answers"
import json, sys
doc = json.load(open(sys.argv[1]))
level = "%d/%d" % (doc["level"]["hardware"], doc["level"]["usable"])
avx10 = "%d/%d" % (doc["avx10"]["hardware"], doc["avx10"]["usable"])
sets = " ".join(("" if s["usable"] else "!") + n for n, s in doc["sets"].items() if s["hardware"])
assert (level, avx10, sets) == (sys.argv[2], sys.argv[3], sys.argv[4]), (level, avx10, sets)
EOF
  cmp -s <("$quorix" --file "$dump") <("$quorix" -f - < "$dump") || fail "quorix -f - differs for $file"
  checked=$((checked + 1))
done < "$here/dump_levels.txt"
((checked >= 49)) || fail "only $checked dumps checked"

# A dump's JSON read back answers as the dump: every fixture.
for dump in "$fixtures"/*_CPUID*.txt; do
  "$quorix" --file "$dump" --json > "$tmp/dump.json"
  "$quorix" --file "$tmp/dump.json" --json | cmp -s - "$tmp/dump.json" ||
    fail "$(basename "$dump"): the JSON of its JSON differs"
  cmp -s <("$quorix" --file "$tmp/dump.json") <("$quorix" --file "$dump") ||
    fail "$(basename "$dump"): the summary of its JSON differs"
done

# A saved report holds no leaf 7 sub-leaf 1: what reads it is unknown, not
# "no" (Lunar Lake reports AVX-VNNI and more there).
lunar=$here/../replay/golden/GenuineIntel00B06D1_LunarLake_04_CPUID.64.txt
"$quorix" --file "$lunar" > "$tmp/out"
grep -q "^           unknown: avxvnni avxifma avxvnniint8 avxneconvert avxvnniint16" "$tmp/out" ||
  fail "Lunar Lake report: no unknown line: $(grep -n AVX "$tmp/out")"
grep -qx "AVX10:     unknown (the dump has no leaf 0x7 sub-leaf 1)" "$tmp/out" || fail "Lunar Lake report: AVX10"
grep -q "not usable:.*avxvnni" "$tmp/out" && fail "Lunar Lake report: avxvnni not usable"
"$quorix" --file "$lunar" --check avx2 avxvnni > "$tmp/out" 2> "$tmp/err"
[[ $? == 2 && ! -s $tmp/out ]] || fail "Lunar Lake report: --check avxvnni is not exit 2"
grep -qx "avxvnni: unknown: the dump has no leaf 0x7 sub-leaf 1" "$tmp/err" ||
  fail "Lunar Lake report: --check avxvnni: $(cat "$tmp/err")"
"$quorix" --file "$lunar" --check avxvnni avx512f 2> /dev/null
[[ $? == 1 ]] || fail "Lunar Lake report: a name that is not usable decides"
"$quorix" --file "$lunar" --json | python3 -c '
import json, sys
d = json.load(sys.stdin)
assert d["sets"]["avxvnni"] == {"hardware": None, "usable": None, "reason": "the dump has no leaf 0x7 sub-leaf 1"}
assert d["sets"]["avx2"] == {"hardware": True, "usable": True}
assert d["avx10"]["usable"] is None
assert not any(r["leaf"] == 7 and r["subleaf"] == 1 for r in d["records"])
' || fail "Lunar Lake report: --json"
# The dump it was saved from holds that sub-leaf.
"$quorix" --file "$fixtures/GenuineIntel00B06D1_LunarLake_04_CPUID.txt" --check avxvnni avxifma avxvnniint8 ||
  fail "Lunar Lake dump: AVX-VNNI"

sapphire=$fixtures/GenuineIntel00806F8_SapphireRapids_05_CPUID.txt
k8=$fixtures/AuthenticAMD0000F51_K8_Sledgehammer_CPUID.txt
"$quorix" --file "$sapphire" --check x86-64-v4 amx-tile avx512fp16 || fail "Sapphire Rapids: v4 and AMX"
"$quorix" --check x86-64 --file "$k8" || fail "K8: the baseline"
# Why a recorded processor cannot: its own flags and registers.
"$quorix" --file "$sapphire" --check -v avx10.1 pku avx512f x86-64-v3 amx-fp8 2> "$tmp/err"
[[ $? == 1 ]] || fail "Sapphire Rapids: AVX10 and protection keys are not usable"
diff - "$tmp/err" <<'EOF' || fail "Sapphire Rapids: the reasons"
avx10.1: the processor reports no AVX10 (CPUID leaf 0x7 sub-leaf 1 EDX bit 19, version in CPUID leaf 0x24)
pku: the processor reports it, but the operating system has not enabled protection keys: OSPKE is 0
amx-fp8: the processor does not report it (CPUID leaf 0x1E sub-leaf 1 EAX bit 4)
EOF
"$quorix" --file "$k8" --check --verbose x86-64-v2 2> "$tmp/err"
grep -qx "x86-64-v2: the processor is x86-64, it lacks cmpxchg16b lahf_lm popcnt sse3 ssse3 sse4.1 sse4.2" "$tmp/err" ||
  fail "K8: why not x86-64-v2: $(cat "$tmp/err")"
"$quorix" --file "$k8" --check x86-64-v2
[[ $? == 1 ]] || fail "K8: x86-64-v2 is not usable"

echo "${#bad_calls[@]} bad calls, $(grep -c . "$tmp/expected_checks") checks on each of $checked_processors processors and $checked dumps; $failures failures"
((failures == 0))
