#!/usr/bin/env bash
# quorix --march beside GCC's own view of the processor, here and under
# qemu-user models: the -march that the driver makes of -march=native
# (gcc -march=native -E -v -) and the names __builtin_cpu_is answers for
# (a program generated from the names GCC knows, built by GCC, never linked
# to QUORIX). Where the two agree, quorix --march --gcc MAJOR names the same,
# or the test shows the rule that decides: the sets of that name that are
# not usable here (qemu's models leave features out, and GCC's native
# detection names a model by its family and model where AMD's names follow
# features). Where they disagree, each answer is printed with the reason.
# And a vectorised loop built with the -march that quorix prints runs on
# the processor it was printed for.
#
# usage: tests/march/native_peers.sh QUORIX GCC
set -euo pipefail
quorix=$1 gcc=$(command -v "$2")  # qemu-user takes a path
here=$(cd "$(dirname "$0")" && pwd)
source "$here/gcc_options.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
major=$("$gcc" -dumpversion | cut -d. -f1)
((major >= 12 && major <= 15)) || { echo "skipped: GCC $major is outside the table"; exit 77; }

# __builtin_cpu_is takes literal names: one call each, the true ones printed.
names=(intel atom slm core2 corei7 nehalem westmere sandybridge ivybridge haswell broadwell skylake
  skylake-avx512 cannonlake icelake-client icelake-server cascadelake tigerlake cooperlake
  sapphirerapids alderlake rocketlake bonnell silvermont goldmont goldmont-plus tremont knl knm
  amd amdfam10h barcelona shanghai istanbul btver1 btver2 amdfam15h bdver1 bdver2 bdver3 bdver4
  amdfam17h znver1 znver2 amdfam19h znver3)
{
    echo '#include <stdio.h>'
    echo 'int main(void) { __builtin_cpu_init();'
    for n in "${names[@]}"; do echo "  if (__builtin_cpu_is(\"$n\")) puts(\"$n\");"; done
    echo '  return 0; }'
} >"$work/cpu_is.c"
"$gcc" -O0 -static "$work/cpu_is.c" -o "$work/cpu_is" 2>/dev/null ||
    "$gcc" -O0 "$work/cpu_is.c" -o "$work/cpu_is"

# The most specific name: the last true one (families and vendors come first).
cpu_is() { "$@" "$work/cpu_is" 2>/dev/null | { grep -vE '^(intel|amd|amdfam..h|atom|slm|corei7)$' || true; } | tail -n 1; }
# (sed reads to the end: a reader that stops early would end the driver by
# SIGPIPE.)
native() { "$@" "$gcc" -march=native -E -v - </dev/null 2>&1 | sed -n 's/.* -march=\([a-z0-9-]*\).*/\1/p' | sed -n 1p; }
# The sets a name lets GCC use that quorix finds not usable here.
missing_sets() {  # NAME RUNNER...
    local name=$1
    shift
    "$gcc" -march="$name" -Q --help=target 2>/dev/null | awk '$2 == "[enabled]" { sub(/^-m/, "", $1); print $1 }' |
        while read -r option; do
            echo "$option"
        done >"$work/options"
    local out=""
    while read -r option; do
        "$@" "$quorix" --check "$option" >/dev/null 2>&1 && continue
        [[ $? == 1 ]] && out+=" $option"
    done <"$work/options"
    echo "${out:- none}"
}

failed=0
configurations=("host")
if command -v qemu-x86_64 >/dev/null; then
    configurations+=(Nehalem Westmere SandyBridge IvyBridge Haswell Broadwell Skylake-Client Icelake-Server
        EPYC EPYC-Rome Dhyana max "Haswell,-avx2" "Skylake-Client,-avx2")
fi
for config in "${configurations[@]}"; do
    runner=()
    [[ $config != host ]] && runner=(qemu-x86_64 -cpu "$config")
    # A peer that fails (GCC 12 knows no Hygon, and names Dhyana i386) says
    # nothing; quorix must answer.
    n=$(native "${runner[@]}" || true)
    c=$(cpu_is "${runner[@]}" || true)
    q=$("${runner[@]}" "$quorix" --march --gcc "$major" 2>/dev/null | sed 's/^-march=//') ||
        { echo "FAIL $config: quorix --march"; failed=1; continue; }
    # The option quorix prints, on the processor it was printed for: a
    # vectorised loop built with it runs there without a fault.
    [[ -x $work/loop-$q ]] || "$gcc" -O3 -march="$q" -static -o "$work/loop-$q" "$here/vector_loop.c" ||
        { echo "FAIL $config: -march=$q does not compile"; failed=1; continue; }
    if ! "${runner[@]}" "$work/loop-$q" >/dev/null 2>&1; then
        echo "FAIL $config: a program built with -march=$q faults there"
        failed=1
    fi
    if [[ $n == "$c" && -n $n ]]; then
        if [[ $q == "$n" ]]; then
            echo "ok   $config: GCC, __builtin_cpu_is and quorix: $q"
        else
            why=$(missing_sets "$n" "${runner[@]}")
            if [[ $why == " none" ]]; then
                echo "FAIL $config: GCC and __builtin_cpu_is say $n, every set of it is usable, quorix says $q"
                failed=1
            else
                echo "ok   $config: GCC and __builtin_cpu_is say $n; quorix $q: not usable here:$why"
            fi
        fi
    else
        echo "note $config: GCC native $n, __builtin_cpu_is ${c:-none}, quorix $q (GCC's two" \
            "detections disagree: native follows features, __builtin_cpu_is family and model)"
    fi
done
exit $failed
