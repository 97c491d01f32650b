#!/usr/bin/env bash
# A recorded dump that lacks a leaf its processor has: every answer that
# reads the leaf is unknown, with the reason, never "no". Each dump is a
# fixture of the project with one record taken out, in each format: `cpuid
# -r`, which writes every leaf; quorix --json, which writes every leaf its
# answers read; InstLatx64's and raw record lines, which leave out the
# leaves of zeros, so that only leaf 1 (whose family is never 0) is lacking
# there; and a saved report, which never holds the hypervisor's leaf.
#
# usage: gaps.sh QUORIX
set -uo pipefail
(($# == 1)) || { echo "usage: gaps.sh QUORIX" >&2; exit 3; }
quorix=$1
here=$(cd "$(dirname "$0")" && pwd)
samples=$here/../replay/samples
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The sources: a Milan under KVM (`cpuid -r`), the JSON that quorix writes
# of it, its saved report, an Alder Lake-N (AIDA64), a Genoa in raw record
# lines, and the saved reports of a Sapphire Rapids, whose -march reads leaf
# 7 sub-leaf 1, and of a K8, which has no leaf 7.
cpuid_r=$samples/cpuid_r_two_cpus.txt
"$quorix" --file "$cpuid_r" --json > "$tmp/json.txt" || fail "quorix --file $cpuid_r --json: exit $?"
declare -A source=(
  [cpuid]=$cpuid_r
  [json]=$tmp/json.txt
  [report]=$here/../replay/golden/cpuid_r_two_cpus.64.txt
  [instlat]=$samples/GenuineIntel00B06E0_AlderLakeN_02_CPUID.aida64.txt
  [raw]=$here/../dumps/AuthenticAMD0A10F11_K19_Genoa_01_CPUID.txt
  [spr]=$here/../replay/golden/GenuineIntel00806F8_SapphireRapids_05_CPUID.64.txt
  [k8]=$here/../replay/golden/AuthenticAMD0060FB1_K8_Brisbane_CPUID.64.txt
)
# The first line of a source that holds a leaf's record, by format.
declare -A record=(
  [cpuid:1]="0x00000001 0x00:" [cpuid:7]="0x00000007 0x00:" [cpuid:hv]="0x40000000 0x00:"
  [json:1]='{"leaf": 1, "subleaf": 0,' [json:7]='{"leaf": 7, "subleaf": 0,'
  [instlat:1]="CPUID 00000001:" [instlat:7]="CPUID 00000007:"
  [raw:1]="0x00000001[0]:" [raw:7]="0x00000007[0]:"
)

# source|leaf taken out (- for none)|arguments|exit status|what must hold:
# "out:LINE" a line of standard output, "err:LINE" one of standard error,
# "json:EXPR" a Python expression over the JSON object d.
cases=(
  "cpuid|1||0|out:uarch:     unknown (the dump has no leaf 0x1)"
  "cpuid|1||0|out:product:   unknown (the dump has no leaf 0x1)"
  "cpuid|1||0|out:family:    unknown (the dump has no leaf 0x1)"
  "cpuid|1||0|out:x86-64:    unknown (the dump has no leaf 0x1)"
  "cpuid|1||0|out:hypervisor: unknown (the dump has no leaf 0x1)"
  "cpuid|1|--check avx2|2|err:avx2: unknown: the dump has no leaf 0x1"
  "cpuid|1|--check sse2 x86-64|2|err:x86-64: unknown: the dump has no leaf 0x1"
  "cpuid|1|--march|2|err:quorix: --march: unknown: the dump has no leaf 0x1"
  "cpuid|1|--json|0|json:d['family'] is None and d['model'] is None and d['signature_reason'] == 'the dump has no leaf 0x1'"
  "cpuid|1|--json|0|json:d['level'] == {'hardware': None, 'usable': None, 'reason': 'the dump has no leaf 0x1'}"
  "cpuid|1|--json|0|json:d['sets']['sse2'] == {'hardware': None, 'usable': None, 'reason': 'the dump has no leaf 0x1'}"
  "cpuid|1|--json|0|json:d['microarchitecture']['reason'] == 'the dump has no leaf 0x1' and d['product_line'] is None"
  "cpuid|1|--json|0|json:set(d['march'].values()) == {None, 'the dump has no leaf 0x1'}"
  "cpuid|7||0|out:x86-64:    unknown (the dump has no leaf 0x7)"
  "cpuid|7||0|out:uarch:     Zen 3"
  "cpuid|7|--check avx2|2|err:avx2: unknown: the dump has no leaf 0x7"
  "cpuid|7|--check -v avx2 3dnow|1|err:avx2: unknown: the dump has no leaf 0x7"
  "cpuid|7|--check x86-64-v3|2|err:x86-64-v3: unknown: the dump has no leaf 0x7"
  "cpuid|7|--check sse4.2 x86-64-v2|0|"
  "cpuid|7|--march|2|err:quorix: --march: unknown: the dump has no leaf 0x7"
  "cpuid|7|--json|0|json:d['sets']['avx2']['reason'] == 'the dump has no leaf 0x7' and d['sets']['avx']['usable']"
  "cpuid|-||0|out:hypervisor: KVM, leaves to 0x40000001"
  "cpuid|hv||0|out:hypervisor: unknown (the hypervisor bit is set, the dump has no leaf 0x40000000)"
  "json|1|--check avx2|2|err:avx2: unknown: the dump has no leaf 0x1"
  "json|1||0|out:family:    unknown (the dump has no leaf 0x1)"
  "json|7|--check avx2|2|err:avx2: unknown: the dump has no leaf 0x7"
  "json|7||0|out:x86-64:    unknown (the dump has no leaf 0x7)"
  "json|7|--json|0|json:d['level']['reason'] == 'the dump has no leaf 0x7'"
  "report|-||0|out:hypervisor: unknown (the hypervisor bit is set, the dump has no leaf 0x40000000)"
  "report|-|--json|0|json:d['hypervisor'] == {'name': None, 'known': None, 'largest_leaf': None, 'reason': 'the hypervisor bit is set, the dump has no leaf 0x40000000'}"
  "report|-|--json|0|json:all(r['leaf'] != 0x40000000 for r in d['records'])"
  "spr|-|--march|2|err:quorix: --march: unknown: the dump has no leaf 0x7 sub-leaf 1"
  "spr|-|--march --gcc 12|2|err:quorix: --march: unknown: the dump has no leaf 0x7 sub-leaf 1"
  "spr|-|--json|0|json:'gcc12' in d['march'] and all(v is None for k, v in d['march'].items() if k != 'reason') and d['march']['reason'] == 'the dump has no leaf 0x7 sub-leaf 1'"
  "spr|-|--check x86-64-v4|0|"
  "k8|-|--march|0|out:-march=k8-sse3"
  "instlat|1|--check sse2|2|err:sse2: unknown: the dump has no leaf 0x1"
  "instlat|1||0|out:uarch:     unknown (the dump has no leaf 0x1)"
  "instlat|7|--check avx2|1|"
  "instlat|7||0|out:x86-64:    x86-64-v2"
  "raw|1|--check sse2|2|err:sse2: unknown: the dump has no leaf 0x1"
  "raw|7|--check avx2|1|"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name leaf args expected_status check <<< "$entry"
  dump=${source[$name]}
  if [[ $leaf != - ]]; then
    dump=$tmp/$name-$leaf.txt
    # shellcheck disable=SC2016
    awk -v line="${record[$name:$leaf]}" '!gone && index($0, line) > 0 { gone = 1; next } { print }' \
      "${source[$name]}" > "$dump"
    cmp -s "$dump" "${source[$name]}" && fail "$name: no record ${record[$name:$leaf]} to take out"
  fi
  what="quorix --file $name without $leaf $args"
  # shellcheck disable=SC2086
  "$quorix" --file "$dump" $args > "$tmp/out" 2> "$tmp/err"
  status=$?
  [[ $status == "$expected_status" ]] || fail "$what: exit $status, not $expected_status: $(cat "$tmp/err")"
  case $check in
    out:*) grep -qxF -- "${check#out:}" "$tmp/out" || fail "$what: no line '${check#out:}'" ;;
    err:*) grep -qxF -- "${check#err:}" "$tmp/err" || fail "$what: no line '${check#err:}' in '$(cat "$tmp/err")'" ;;
    json:*) python3 -c "import json, sys; d = json.load(sys.stdin); sys.exit(0 if ${check#json:} else 1)" \
      < "$tmp/out" || fail "$what: not ${check#json:}" ;;
  esac
done

echo "${#cases[@]} cases, $failures failures"
((failures == 0))
