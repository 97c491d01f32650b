#!/usr/bin/env bash
# The sets by their Linux flag names, as users of /proc/cpuinfo type them:
#   - this machine: each flag of /proc/cpuinfo that names a set (as GCC
#     spells it, or as isa/linux_flag_names.h has Linux spell it) is usable by
#     quorix --check, and each usable set is printed under one of its names;
#     where the two part by design, the tables below say why, and the run
#     prints which parted here. (Under qemu-user, /proc/cpuinfo is the
#     host's, whatever model runs: only this machine compares.)
#   - every flag of --list answers as its set, in quorix --check (with -v
#     and --baseline too) and in isa_set_usable from C, here and under
#     qemu-user models;
#   - the hint after an unknown name, and --list's layout.
#
# usage: linux_flags.sh QUORIX DIRECT_NAMES FIXTURE_DIR
set -uo pipefail
(($# == 3)) || { echo "usage: linux_flags.sh QUORIX DIRECT_NAMES FIXTURE_DIR" >&2; exit 3; }
quorix=$1 direct=$2 fixtures=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../programs/targets.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Sets a program may use though Linux prints none of their names.
declare -A unprinted=(
  # Linux prints no flag for these bits.
  [osxsave]="the kernel keeps OSXSAVE, its own CR4 bit mirrored, out of the flags"
  [lzcnt]="Linux names the bit abm, a set of its own here"
  [ptwrite]="leaf 0x14, which Linux reads for its tracer and prints no flag of"
  [prefetchwt1]="Linux prints no flag of leaf 7 ECX bit 0"
  [kl]="Key Locker: no flag in Linux" [aeskle]="Key Locker: no flag in Linux"
  [widekl]="Key Locker: no flag in Linux"
  [uintr]="user interrupts: no flag in Linux"
  [usermsr]="leaf 7 sub-leaf 1 EDX: Linux keeps these bits for KVM and prints none"
  [avxvnniint8]="leaf 7 sub-leaf 1 EDX: Linux keeps these bits for KVM and prints none"
  [avxneconvert]="leaf 7 sub-leaf 1 EDX: Linux keeps these bits for KVM and prints none"
  [avxvnniint16]="leaf 7 sub-leaf 1 EDX: Linux keeps these bits for KVM and prints none"
  [prefetchi]="leaf 7 sub-leaf 1 EDX: Linux keeps these bits for KVM and prints none"
  [amx-complex]="leaf 7 sub-leaf 1 EDX: Linux keeps these bits for KVM and prints none"
  [raoint]="no flag in Linux" [movrs]="no flag in Linux" [apxf]="no flag in Linux"
  [amx-fp8]="leaf 0x1E sub-leaf 1: no flags in Linux" [amx-transpose]="leaf 0x1E sub-leaf 1: no flags in Linux"
  [amx-tf32]="leaf 0x1E sub-leaf 1: no flags in Linux" [amx-movrs]="leaf 0x1E sub-leaf 1: no flags in Linux"
  [amx-avx512]="leaf 0x1E sub-leaf 1: no flags in Linux"
  # Flags that kernels before about 2023 do not print.
  [sha512]="a flag of recent kernels only" [sm3]="a flag of recent kernels only"
  [sm4]="a flag of recent kernels only" [hreset]="a flag of recent kernels only"
  [cmpccxadd]="a flag of recent kernels only" [avxifma]="a flag of recent kernels only"
  [amx-fp16]="a flag of recent kernels only"
  # The processor reports them; the kernel cleared its flag.
  [sgx]="Linux clears sgx where the firmware left SGX disabled"
  [enqcmd]="Linux clears enqcmd unless it manages the PASID of processes"
  [hle]="Linux clears hle and rtm where it turns TSX off" [rtm]="Linux clears hle and rtm where it turns TSX off"
  [fsgsbase]="Linux clears fsgsbase where nofsgsbase keeps the instructions disabled"
  [rdrnd]="Linux clears rdrand where the firmware's RDRAND is broken"
)
# Flags that Linux prints for a set a program may not use here.
declare -A unusable=(
  [ibt]="Linux prints ibt for the kernel's own indirect branch tracking and runs no process with it"
  [lwp]="Linux prints the bit and never enables the LWP state in XCR0"
)

# --list: a name a line, a set followed by its flags, "NAME (FLAG, FLAG)".
"$quorix" --list > "$tmp/list" || fail "quorix --list: exit $?"
grep -vxE '[a-z0-9][a-z0-9._-]*( \([a-z0-9][a-z0-9_]*(, [a-z0-9][a-z0-9_]*)*\))?' "$tmp/list" &&
  fail "quorix --list: the lines above are not NAME or NAME (FLAG, ...)"
grep -qx 'sse3 (pni)' "$tmp/list" && grep -qx 'sse4.2 (sse4_2)' "$tmp/list" && grep -qx 'avx512vnni (avx512_vnni)' "$tmp/list" ||
  fail "quorix --list: no 'sse3 (pni)', 'sse4.2 (sse4_2)' or 'avx512vnni (avx512_vnni)'"
# "FLAG SET" for each flag, and every accepted name.
sed -n 's/^\([^ ]*\) (\(.*\))$/\2 \1/p' "$tmp/list" |
  awk '{ for (i = 1; i < NF; ++i) { sub(",", "", $i); print $i, $NF } }' > "$tmp/flags"
(($(wc -l < "$tmp/flags") >= 20)) || fail "quorix --list: $(wc -l < "$tmp/flags") Linux flags"
{ cut -d' ' -f1 "$tmp/list"; cut -d' ' -f1 "$tmp/flags"; } > "$tmp/accepted"
[[ -z $(sort "$tmp/accepted" | uniq -d) ]] || fail "quorix --list: names given twice: $(sort "$tmp/accepted" | uniq -d)"
sed -n '1,/^x86-64 *$/p' "$tmp/list" | sed '$d' | cut -d' ' -f1 > "$tmp/sets"

# The names of a --check -v that are not usable: the first word of each
# line on standard error ("NAME: why"). not_usable OUT CMD...
not_usable() {
  local out=$1; shift
  "$@" 2>&1 > /dev/null | sed 's/: .*//' > "$out"
}

# This machine, on the first processor it lets us use (the cores of a
# hybrid part may differ): Linux's flags against quorix's answers.
if ! grep -qm1 '^flags' /proc/cpuinfo 2> /dev/null; then
  echo "skip: this machine: /proc/cpuinfo has no flags"
else
  cpu=$(first_cpu)
  awk -v cpu="$cpu" '$1 == "processor" { on = ($3 == cpu) } on && $1 == "flags" { for (i = 3; i <= NF; ++i) print $i; exit }' \
    /proc/cpuinfo > "$tmp/printed"
  [[ -s $tmp/printed ]] || grep -m1 '^flags' /proc/cpuinfo | cut -d: -f2 | tr ' ' '\n' | grep . > "$tmp/printed"
  grep -xFf "$tmp/accepted" "$tmp/printed" > "$tmp/printed_names"
  # shellcheck disable=SC2046
  not_usable "$tmp/printed_not_usable" taskset -c "$cpu" "$quorix" --check -v $(cat "$tmp/printed_names")
  # shellcheck disable=SC2046
  not_usable "$tmp/sets_not_usable" taskset -c "$cpu" "$quorix" --check -v $(cat "$tmp/sets")
  parted_printed="" parted_usable=""
  # Each flag Linux prints that names a set: usable, unless the table says.
  while read -r flag; do
    if ! grep -qxF -- "$flag" "$tmp/printed_not_usable"; then
      [[ -n ${unusable[$flag]:-} ]] &&
        echo "note: this machine: $flag is usable, which Linux's flag need not mean: ${unusable[$flag]}"
    elif [[ -n ${unusable[$flag]:-} ]]; then
      parted_printed+="  $flag: ${unusable[$flag]}"$'\n'
    else
      fail "this machine: Linux prints $flag, and quorix --check $flag says: not usable"
    fi
  done < "$tmp/printed_names"
  # A flag that differs from a name only in case and separators, as the
  # hint folds them, wants its row in isa/linux_flag_names.h.
  awk 'NR == FNR { f = tolower($1); gsub(/[-_.]/, "", f); name[f] = $1; next }
       { f = tolower($1); gsub(/[-_.]/, "", f); if (f in name) print $1, name[f] }' \
    "$tmp/accepted" <(grep -vxFf "$tmp/accepted" "$tmp/printed") > "$tmp/unrowed"
  while read -r flag name; do
    fail "this machine: Linux prints $flag, which quorix does not take: a row for isa/linux_flag_names.h ($name)"
  done < "$tmp/unrowed"
  # Each usable set: Linux prints it under one of its names, unless the
  # table says why not.
  while read -r set; do
    grep -qxF -- "$set" "$tmp/sets_not_usable" && continue
    names=("$set")
    while read -r flag of; do [[ $of == "$set" ]] && names+=("$flag"); done < "$tmp/flags"
    printed=0
    for name in "${names[@]}"; do grep -qxF -- "$name" "$tmp/printed" && printed=1; done
    ((printed)) && continue
    if [[ -n ${unprinted[$set]:-} ]]; then
      parted_usable+="  $set: ${unprinted[$set]}"$'\n'
    else
      fail "this machine: $set is usable, and Linux prints none of ${names[*]}"
    fi
  done < "$tmp/sets"
  echo "this machine: Linux prints $(wc -l < "$tmp/printed_names") names that quorix takes"
  printf 'usable, and Linux prints none of its names:\n%s' "${parted_usable:-  none}"$'\n'
  printf 'printed by Linux, and not usable:\n%s' "${parted_printed:-  none}"$'\n'
fi

# Every flag answers as its set: quorix --check on recorded processors (with
# -v, the reason names the flag as given; --baseline too), isa_set_usable
# here and under qemu-user models.
flag_names=$(cut -d' ' -f1 "$tmp/flags" | tr '\n' ' ')
set_names=$(cut -d' ' -f2 "$tmp/flags" | tr '\n' ' ')
# The reasons of the flags, each named as its set: the reasons of the sets.
as_sets() { awk 'NR == FNR { set[$1] = $2; next } { n = index($0, ": "); f = substr($0, 1, n - 1)
                 print (f in set ? set[f] : "(" f " is no flag)") substr($0, n) }' "$tmp/flags" "$1"; }
same_answers() {
  local label=$1; shift
  # shellcheck disable=SC2086
  "$@" --check -v $flag_names > /dev/null 2> "$tmp/flag_err"
  local flag_status=$?
  # shellcheck disable=SC2086
  "$@" --check -v $set_names > /dev/null 2> "$tmp/set_err"
  local set_status=$?
  ((flag_status == set_status && flag_status <= 1)) ||
    fail "$label: --check of the flags exits $flag_status, of their sets $set_status"
  [[ $(as_sets "$tmp/flag_err") == "$(cat "$tmp/set_err")" ]] ||
    fail "$label: --check -v of the flags says '$(cat "$tmp/flag_err")', of their sets '$(cat "$tmp/set_err")'"
}
# Sapphire Rapids: AMX, AVX-512 FP16 and BF16, and pku without OSPKE; Tiger
# Lake: VP2INTERSECT; Genoa; a K8: 3DNow!'s extensions; a Pentium 4 without
# SSE3.
for name in SapphireRapids_05 TigerLake_01 K19_Genoa_01 K8_Sledgehammer P4_Nortwood; do
  dump=$(ls "$fixtures"/*_${name}_CPUID.txt 2> /dev/null | head -n 1)
  [[ -f $dump ]] || { fail "no fixture of $name in $fixtures"; continue; }
  same_answers "$name" "$quorix" --file "$dump"
  [[ $name == P4_Nortwood ]] && ! grep -q '^pni: ' "$tmp/flag_err" && fail "$name: pni usable without SSE3"
  [[ $name == SapphireRapids_05 ]] && grep -q '^amx_tile: ' "$tmp/flag_err" && fail "$name: amx_tile not usable"
  same_answers "$name, --baseline" "$quorix" --baseline "$dump"
done

direct_agrees() {
  local label=$1; shift
  # shellcheck disable=SC2086
  "$@" "$direct" $flag_names > "$tmp/direct_flags" 2> /dev/null
  # shellcheck disable=SC2086
  "$@" "$direct" $set_names > "$tmp/direct_sets" 2> /dev/null
  grep ' unknown$' "$tmp/direct_flags" && fail "$label: isa_set_usable does not take the flags above"
  diff <(cut -d' ' -f2 "$tmp/direct_flags") <(cut -d' ' -f2 "$tmp/direct_sets") > /dev/null ||
    fail "$label: isa_set_usable answers the flags otherwise than their sets: $(paste -d' ' "$tmp/direct_flags" "$tmp/direct_sets" | awk '$2 != $4' | tr '\n' ';')"
}
direct_agrees "this machine" taskset -c "$(first_cpu)"
if [[ -n ${QUORIX_QEMU_SKIP:-} ]] || ! command -v qemu-x86_64 > /dev/null; then
  echo "skip: the qemu-user models (${QUORIX_QEMU_SKIP:-qemu-x86_64 is not installed})"
else
  # Without SSE3, with Linux-named sets and without, with protection keys
  # that no system enabled.
  for model in qemu64 Opteron_G1 Haswell EPYC-Rome max; do direct_agrees "qemu -cpu $model" qemu-x86_64 -cpu "$model"; done
fi
"$direct" AVX2 pni sse4-2 > "$tmp/direct" || fail "direct_names: exit $?"
[[ $(cut -d' ' -f2 "$tmp/direct" | tr '\n' ' ') == "unknown "[01]" unknown " ]] ||
  fail "isa_set_usable of AVX2 pni sse4-2: $(tr '\n' ' ' < "$tmp/direct")"

# The hint after a name that --check does not take (exit 2 either way):
# NAME|the name it suggests, none for no hint, or accepted.
hints=(
  "AVX2|avx2" "sse4-2|sse4.2" "avx512-f|avx512f" "sse4.2 |sse4.2" "SSE4_2|sse4.2" "axv2|avx2"
  "AMX_TILE|amx-tile" "X86-64-V3|x86-64-v3" "PNI|pni" "Sha-Ni|sha_ni" "avx_vnni_int8|avxvnniint8"
  "avx10_1|avx10.1" "avx512vnn|avx512vnni"
  "xyzzy|none" "xy|none" "avx512|avx512f" "sse5|sse" "no-such-set|none" "|none"
  "pni|accepted" "sse4_1|accepted" "avx512_vnni|accepted" "3dnowprefetch|accepted" "user_shstk|accepted"
)
for entry in "${hints[@]}"; do
  name=${entry%%|*} meant=${entry#*|}
  "$quorix" --check "$name" > "$tmp/out" 2> "$tmp/err"
  status=$?
  case $meant in
    accepted) ((status <= 1)) && [[ ! -s $tmp/err ]] || fail "--check '$name': exit $status, '$(cat "$tmp/err")'" ;;
    none) [[ $status == 2 && $(cat "$tmp/err") == "quorix: unknown set or level: $name (see quorix --list)" ]] ||
      fail "--check '$name': exit $status, '$(cat "$tmp/err")', no hint wanted" ;;
    *) [[ $status == 2 && $(cat "$tmp/err") == "quorix: unknown set or level: $name: did you mean $meant? (see quorix --list)" ]] ||
      fail "--check '$name': exit $status, '$(cat "$tmp/err")', not the hint $meant" ;;
  esac
done

echo "$(wc -l < "$tmp/flags") Linux flags, ${#hints[@]} hints: $failures failures"
((failures == 0))
