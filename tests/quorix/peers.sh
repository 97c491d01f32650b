#!/usr/bin/env bash
# quorix's usable answers against two independent peers, on this machine and
# under qemu-user processor models old to new, with knobs that take features
# and state away:
#   - GCC's __builtin_cpu_supports, in a small C program built here by GCC
#     from every name that this GCC takes (it is never linked to QUORIX);
#   - glibc's loader, whose --help marks each x86-64 level it would search
#     "x86-64-vN (supported, searched)".
# GCC's names are found in GCC itself: the words and the -m options in its
# compiler's strings, and quorix's own names, each that __builtin_cpu_supports
# takes (an unknown name is a compile error). quorix --check and the C function
# isa_set_usable must take every one, and in every configuration GCC, the
# snapshot (quorix --json) and isa_set_usable must agree on each. Prints
# "N configurations x M names agree".
#
# Where the two may differ by design, and no configuration here shows it:
#   - xsave, xsaveopt, xsavec, xsaves: GCC answers the bit; quorix also wants
#     OSXSAVE, without which the XSAVE instructions fault;
#   - lwp: GCC answers the bit; quorix also wants XCR0 bit 62, the LWP state
#     (which Linux never enables);
#   - the amx sets: GCC reads XCR0 only; quorix, on Linux, also the kernel's
#     permission to grant the tile data;
#   - shstk and ibt: GCC answers the bit; quorix also wants the kernel to run
#     processes with them (adjusted below: Linux lists user_shstk where it has
#     user shadow stacks, which qemu-user does not emulate, and runs no user
#     code with indirect branch tracking);
#   - a Hygon processor: GCC 12 answers 0 for every name (checked below).
# Where GCC too wants the operating system's part, the models show it: under
# Haswell,-xsave, which reports AVX and AVX2 without OSXSAVE, GCC answers 0
# for avx, avx2, fma and f16c; under max, which reports PKU without OSPKE, 0
# for pku (RDPKRU faults unless CR4.PKE is set) - as quorix does.
#
# usage: peers.sh QUORIX DIRECT_NAMES
set -euo pipefail
(($# == 2)) || { echo "usage: peers.sh QUORIX DIRECT_NAMES" >&2; exit 3; }
quorix=$1 direct=$2
loader=/lib64/ld-linux-x86-64.so.2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../programs/targets.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Old to new, Intel and AMD; qemu's TCG has no AVX-512, so those models end
# at x86-64-v3 and the recorded dumps cover the rest.
models=(
  qemu64 Opteron_G1 Conroe Penryn Nehalem Westmere SandyBridge IvyBridge Haswell Broadwell
  Skylake-Client Skylake-Server Icelake-Server Cooperlake Denverton Snowridge Opteron_G3
  Opteron_G5 EPYC EPYC-Rome EPYC-Milan Dhyana max
  Haswell,-xsave        # no OSXSAVE: nothing of the AVX state is usable
  Haswell,-avx2         # x86-64-v2 and AVX
  Haswell,-movbe        # x86-64-v3 falls for one flag
  Haswell,-lahf-lm      # not even x86-64-v2
  Nehalem,-popcnt
  EPYC,-fma
  max,-avx
  max,-xsave
)

# The candidates, then one compilation: the names on lines without an error
# are those GCC takes.
cc1=$(gcc -print-prog-name=cc1)
{
  strings -n 2 "$cc1" | grep -E '^[a-z0-9][a-z0-9._-]*$' || true
  strings -n 3 "$cc1" | sed -n 's/^-m\([a-z0-9][a-z0-9._-]*\)$/\1/p'
  "$quorix" --json | python3 -c 'import json,sys; d=json.load(sys.stdin); print("\n".join(list(d["sets"]) + ["x86-64","x86-64-v2","x86-64-v3","x86-64-v4"]))'
} | sort -u > "$tmp/candidates"
awk '{ printf "int f%d(void) { return __builtin_cpu_supports(\"%s\"); }\n", NR, $0 }' "$tmp/candidates" > "$tmp/try.c"
gcc -fsyntax-only -fmax-errors=0 -fno-diagnostics-show-caret "$tmp/try.c" 2> "$tmp/rejected" || true
awk -F: 'NR == FNR { if ($0 ~ / error: /) rejected[$2] = 1; next } !(FNR in rejected)' \
  "$tmp/rejected" "$tmp/candidates" > "$tmp/known"
grep -qx avx2 "$tmp/known" && grep -qx x86-64-v3 "$tmp/known" ||
  { echo "FAIL: found no names that GCC takes"; exit 1; }

failures=0
# Every name GCC takes, quorix and isa_set_usable take too.
while read -r name; do
  status=0
  "$quorix" --check "$name" > /dev/null 2>&1 || status=$?
  ((status <= 1)) || { echo "FAIL: quorix --check $name: exit $status, and GCC takes $name"; failures=$((failures + 1)); }
done < "$tmp/known"
# shellcheck disable=SC2046  # one argument per name
"$direct" $(cat "$tmp/known") > "$tmp/direct_names"
if grep ' unknown$' "$tmp/direct_names"; then
  echo "FAIL: isa_set_usable does not take the names above, which GCC takes"
  failures=$((failures + 1))
fi

{
  echo '#include <stdio.h>'
  echo 'int main(void) {'
  echo '    __builtin_cpu_init();'
  while read -r name; do
    printf '    printf("%%s %%d\\n", "%s", __builtin_cpu_supports("%s") != 0);\n' "$name" "$name"
  done < "$tmp/known"
  echo '    return 0;'
  echo '}'
} > "$tmp/gcc_supports.c"
gcc -O2 -static "$tmp/gcc_supports.c" -o "$tmp/gcc_supports"

# The snapshot's answer for every known name that its JSON holds (a set or a
# level): 1 usable, 0 not.
quorix_answers() {
  python3 "$here/usable_names.py" "$tmp/known"
}

configurations=0
# GCC 12's __builtin_cpu_supports reads the features of Intel and AMD
# processors only: on a Hygon it answers 0 for every name.
gcc_knows_vendor() { "$@" "$quorix" --json | grep -cE '"vendor": "(GenuineIntel|AuthenticAMD)"' >/dev/null; }

check() {
  local label=$1; shift
  local run=("$@")
  "${run[@]}" "$tmp/gcc_supports" > "$tmp/gcc.txt" 2>/dev/null
  "${run[@]}" "$quorix" --json 2>/dev/null | quorix_answers > "$tmp/quorix.txt"
  # shellcheck disable=SC2046
  "${run[@]}" "$direct" $(cat "$tmp/known") > "$tmp/direct.txt" 2>/dev/null
  local user_shstk=0
  [[ $label == "this machine" ]] && grep -qw user_shstk /proc/cpuinfo && user_shstk=1
  sed -i -e "s/^shstk 1\$/shstk $user_shstk/" -e 's/^ibt 1$/ibt 0/' "$tmp/gcc.txt"
  if ! gcc_knows_vendor "${run[@]}" 2>/dev/null; then
    echo "$label: GCC does not know this vendor; quorix is compared with itself and the loader"
    cp "$tmp/direct.txt" "$tmp/gcc.txt"
  fi
  # The loader's levels, as the same lines.
  "${run[@]}" "$loader" --help 2>/dev/null |
    awk '/^  x86-64-v[234]/ { print "loader:" $1, ($0 ~ /supported/) ? 1 : 0 }' > "$tmp/loader.txt"
  grep -c . "$tmp/loader.txt" >/dev/null || { echo "FAIL $label: the loader listed no levels"; failures=$((failures + 1)); }
  sed 's/^loader://' "$tmp/loader.txt" > "$tmp/loader_levels.txt"
  if ! diff <(sort "$tmp/gcc.txt") <(sort "$tmp/direct.txt") > "$tmp/diff"; then
    echo "FAIL $label: isa_set_usable and GCC disagree (< GCC, > isa_set_usable):"; cat "$tmp/diff"
    failures=$((failures + 1))
  fi
  if ! diff <(sort "$tmp/quorix.txt") <(join <(sort "$tmp/quorix.txt" | cut -d' ' -f1) <(sort "$tmp/gcc.txt")) > "$tmp/diff"; then
    echo "FAIL $label: quorix --json and GCC disagree (< quorix, > GCC):"; cat "$tmp/diff"
    failures=$((failures + 1))
  fi
  if ! diff <(sort "$tmp/loader_levels.txt") <(grep '^x86-64-v' "$tmp/quorix.txt" | sort) > "$tmp/diff"; then
    echo "FAIL $label: quorix and the loader disagree (< loader, > quorix):"; cat "$tmp/diff"
    failures=$((failures + 1))
  fi
  configurations=$((configurations + 1))
}

# All three on one logical processor: the cores of a hybrid part may differ.
check "this machine" taskset -c "$(first_cpu)"
if [[ -n ${QUORIX_QEMU_SKIP:-} ]] || ! command -v qemu-x86_64 >/dev/null; then
  echo "skip: the qemu-user models (${QUORIX_QEMU_SKIP:-qemu-x86_64 is not installed})"
else
  for model in "${models[@]}"; do check "qemu -cpu $model" qemu-x86_64 -cpu "$model"; done
fi
echo "$configurations configurations x $(grep -c . "$tmp/known") names agree with GCC's" \
  "__builtin_cpu_supports, and the x86-64 levels with glibc's loader; $failures failures"
echo "quorix's names that this GCC does not take: $(comm -23 <(python3 -c 'import json,sys; print("\n".join(json.load(sys.stdin)["sets"]))' \
  < <("$quorix" --json) | sort) <(sort "$tmp/known") | tr '\n' ' ')"
((failures == 0))
