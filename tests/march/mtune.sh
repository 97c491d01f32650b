#!/usr/bin/env bash
# quorix --mtune on every recorded processor of the fixtures, for the
# installed GCC and each installed Clang of the table: the name printed is
# one that compiler takes (-mtune=NAME compiles; with -m32 for a processor
# without long mode), and with --march both options stand on one line, the
# -march as --march alone prints it.
# usage: tests/march/mtune.sh QUORIX GCC FIXTURE_DIR
set -uo pipefail
quorix=$1 gcc=$2 fixtures=$3
major=$("$gcc" -dumpversion | cut -d. -f1)
failed=0 checked=0
declare -A taken=()

# Whether COMPILER takes -mtune=NAME for code of WIDTH, -m64 or -m32 (each
# triple tried once).
takes() {
    local key="$1 $2 $3"
    if [ -z "${taken[$key]:-}" ]; then
        if "$1" "$3" -mtune="$2" -S -o /dev/null -x c - </dev/null 2>/dev/null; then
            taken[$key]=yes
        else
            taken[$key]=no
        fi
    fi
    [ "${taken[$key]}" = yes ]
}

compilers=("$gcc|--gcc $major")
for n in 14 15 16 17 18 19; do
    command -v "clang-$n" >/dev/null && compilers+=("clang-$n|--clang $n")
done

for file in "$fixtures"/*.txt; do
    width=-m64
    "$quorix" --check x86-64 --file "$file" 2>/dev/null || width=-m32
    for entry in "${compilers[@]}"; do
        cc=${entry%%|*} args=${entry#*|}
        # shellcheck disable=SC2086  # the options split
        tune=$("$quorix" --mtune $args --file "$file" 2>&1)
        name=${tune#-mtune=}
        if [[ ! $tune =~ ^-mtune=[a-z0-9-]+$ ]]; then
            echo "FAIL $file $args: '$tune'"; failed=1; continue
        fi
        if ! takes "$cc" "$name" "$width"; then
            echo "FAIL $file $args: $cc refuses $width -mtune=$name"; failed=1
        fi
        # shellcheck disable=SC2086
        march=$("$quorix" --march $args --file "$file" 2>/dev/null)
        # shellcheck disable=SC2086
        both=$("$quorix" --march --mtune $args --file "$file" 2>/dev/null)
        if [ -n "$march" ] && [ "$both" != "$march $tune" ]; then
            echo "FAIL $file $args: --march --mtune gives '$both', not '$march $tune'"; failed=1
        fi
        checked=$((checked + 1))
    done
done
echo "$checked answers checked with ${#compilers[@]} compilers"
[ "$checked" -gt 0 ] || failed=1
exit $failed
