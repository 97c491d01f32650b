#!/usr/bin/env bash
# quorix's usable answers against two independent peers, on this machine and
# under qemu-user processor models old to new, with knobs that take features
# and state away:
#   - GCC's __builtin_cpu_supports, in a small C program built here by GCC
#     from every set and level name of quorix that this GCC knows (it is never
#     linked to QUORIX);
#   - glibc's loader, whose --help marks each x86-64 level it would search
#     "x86-64-vN (supported, searched)".
# Every usable answer must agree. Prints "N configurations x M names agree".
#
# usage: peers.sh QUORIX
set -euo pipefail
(($# == 1)) || { echo "usage: peers.sh QUORIX" >&2; exit 3; }
quorix=$1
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

# The names GCC knows, each tried alone; GCC rejects an unknown one.
python3 -c 'import json,sys; d=json.load(sys.stdin); print("\n".join(list(d["sets"]) + ["x86-64","x86-64-v2","x86-64-v3","x86-64-v4"]))' \
  < <("$quorix" --json) > "$tmp/names"
while read -r name; do
  printf 'int f(void) { return __builtin_cpu_supports("%s"); }\n' "$name" > "$tmp/try.c"
  gcc -c "$tmp/try.c" -o "$tmp/try.o" 2>/dev/null && echo "$name"
done < "$tmp/names" > "$tmp/known"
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

# quorix's answer for every known name: 1 usable, 0 not.
quorix_answers() {
  python3 "$here/usable_names.py" "$tmp/known"
}

failures=0 configurations=0
# GCC 12's __builtin_cpu_supports reads the features of Intel and AMD
# processors only: on a Hygon it answers 0 for every name.
gcc_knows_vendor() { "$@" "$quorix" --json | grep -cE '"vendor": "(GenuineIntel|AuthenticAMD)"' >/dev/null; }

check() {
  local label=$1; shift
  local run=("$@")
  "${run[@]}" "$tmp/gcc_supports" > "$tmp/gcc.txt" 2>/dev/null
  "${run[@]}" "$quorix" --json 2>/dev/null | quorix_answers > "$tmp/quorix.txt"
  if ! gcc_knows_vendor "${run[@]}" 2>/dev/null; then
    echo "$label: GCC does not know this vendor; only the loader is compared"
    cp "$tmp/quorix.txt" "$tmp/gcc.txt"
  fi
  # The loader's levels, as the same lines.
  "${run[@]}" "$loader" --help 2>/dev/null |
    awk '/^  x86-64-v[234]/ { print "loader:" $1, ($0 ~ /supported/) ? 1 : 0 }' > "$tmp/loader.txt"
  grep -c . "$tmp/loader.txt" >/dev/null || { echo "FAIL $label: the loader listed no levels"; failures=$((failures + 1)); }
  sed 's/^loader://' "$tmp/loader.txt" > "$tmp/loader_levels.txt"
  if ! diff <(sort "$tmp/gcc.txt") <(sort "$tmp/quorix.txt") > "$tmp/diff"; then
    echo "FAIL $label: quorix and GCC disagree (< GCC, > quorix):"; cat "$tmp/diff"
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
((failures == 0))
