#!/usr/bin/env bash
# Clang's -march table against each installed Clang, 14 to 19 (clang-N, or
# clang where it is that version): the names it takes (those its refusal of
# an unknown name lists) are those the table knows for it, each name the
# table gives it none of is refused, and for every name the sets that its
# predefined macros (clang-N -march=NAME -dM -E -) show are the table's.
# A set is compared where that Clang takes its -m option and then defines
# its macro; the others are listed. A feature macro beyond our sets must be
# one the test knows, with the set of ours that holds it.
# usage: clang_rows.sh CLANG_ROWS
set -u
rows_program=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/gcc_options.sh"
. "$here/clang_macros.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0 tested=0

# The Clang of a major version, or nothing.
clang_of() {
    if command -v "clang-$1" >/dev/null; then echo "clang-$1"; return; fi
    if command -v clang >/dev/null && [ "$(clang -dumpversion | cut -d. -f1)" = "$1" ]; then echo clang; fi
}

macros() {  # CLANG OPTION...
    local cc=$1
    shift
    "$cc" "$@" -dM -E - </dev/null 2>/dev/null | awk '$1 == "#define" {print $2}' | sort
}

check_version() {
    local major=$1 cc=$2
    "$rows_program" "$major" >"$work/ours" || { failed=1; return; }
    "$rows_program" --refused "$major" >"$work/refused" || { failed=1; return; }

    # Clang lists the names it takes where it refuses one.
    "$cc" -march=quorix-no-such-name -x c /dev/null -fsyntax-only 2>"$work/refusal"
    local theirs_names ours_names
    theirs_names=$(sed -n 's/.*valid target CPU values are: //p' "$work/refusal" | tr -d ' ' | tr ',' '\n' |
        grep -v '^$' | sort)
    [ -n "$theirs_names" ] || { echo "FAIL Clang $major: no name list"; cat "$work/refusal"; failed=1; return; }
    ours_names=$(cut -d' ' -f1 "$work/ours" | sort)
    if [ "$theirs_names" != "$ours_names" ]; then
        echo "FAIL Clang $major's names and the table's differ (< Clang, > table):"
        diff <(echo "$theirs_names") <(echo "$ours_names")
        failed=1
    fi
    local refused_count=0
    while read -r name; do
        if "$cc" -march="$name" -x c /dev/null -fsyntax-only 2>/dev/null; then
            echo "FAIL Clang $major takes -march=$name, which the table says it refuses"
            failed=1
        fi
        refused_count=$((refused_count + 1))
    done <"$work/refused"

    # The sets this Clang has an option and a macro for.
    local compared="" excluded="" set option macro
    declare -A macro_of=()
    for set in $("$rows_program" --sets); do
        option=$(gcc_option_of_set "$set")
        macro=""
        if macros "$cc" -m"$option" >"$work/set_macros"; then
            for candidate in $(clang_macros_of_set "$set"); do
                grep -qx -- "$candidate" "$work/set_macros" && macro=$candidate
            done
        fi
        if [ -n "$macro" ]; then
            compared="$compared $set"
            macro_of[$set]=$macro
        else
            excluded="$excluded $set"
        fi
    done
    local known_macros=" "
    for set in $compared; do known_macros="$known_macros${macro_of[$set]} "; done

    macros "$cc" -march=x86-64 >"$work/baseline"
    local checked=0 name defined theirs ours row beyond
    local beyond_seen=""
    while read -r name _; do
        macros "$cc" -march="$name" >"$work/name_macros"
        defined=" $(tr '\n' ' ' <"$work/name_macros") "
        row=" $(grep "^$name " "$work/ours") "
        theirs="" ours=""
        for set in $compared; do
            [[ $defined == *" ${macro_of[$set]} "* ]] && theirs="$theirs $set"
            [[ $row == *" $set "* ]] && ours="$ours $set"
        done
        if [ "$theirs" != "$ours" ]; then
            echo "FAIL $name: Clang $major enables:$theirs"
            echo "FAIL $name: the table has:     $ours"
            failed=1
        fi
        # Feature macros beyond the baseline's that are none of our sets'.
        for macro in $(comm -23 "$work/name_macros" "$work/baseline" | grep -E '^__[A-Z0-9_]+__$' |
            grep -v '^__FLT16_'); do
            [[ $known_macros == *" $macro "* ]] && continue
            if ! beyond=$(clang_macro_beyond_sets "$macro"); then
                echo "FAIL $name: Clang $major defines $macro, a feature the test does not know"
                failed=1
            elif [ "$beyond" != - ] && [[ $row != *" $beyond "* ]]; then
                echo "FAIL $name: Clang $major defines $macro, which needs $beyond, not in the row"
                failed=1
            fi
            [[ " $beyond_seen " == *" $macro "* ]] || beyond_seen="$beyond_seen $macro"
        done
        checked=$((checked + 1))
    done <"$work/ours"
    echo "Clang $major ($cc): $checked names compared over $(echo $compared | wc -w) sets," \
        "$refused_count refused; beyond our sets:${beyond_seen:- none}; not compared (no option or macro):$excluded"
    [ "$checked" -ge 50 ] || { echo "FAIL Clang $major: too few names compared"; failed=1; }
    tested=$((tested + 1))
}

for major in 14 15 16 17 18 19; do
    cc=$(clang_of "$major")
    if [ -z "$cc" ]; then
        echo "Clang $major: not installed, skipped"
        continue
    fi
    check_version "$major" "$cc"
done
[ "$tested" -gt 0 ] || { echo "skipped: no Clang 14 to 19 installed"; exit 77; }
exit $failed
