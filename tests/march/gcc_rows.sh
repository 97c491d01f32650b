#!/bin/bash
# The -march table's rows for the installed GCC against what that GCC
# enables for each name (-Q --help=target): the same names, and for every
# set of ours that GCC has a -m option for, the same answer. Sets without
# an option (lm, cmov, ...) are not compared; they are listed.
# usage: gcc_rows.sh MARCH_ROWS [GCC]
set -u
rows_program=$1
cc=${2:-gcc}
. "$(dirname "$0")/gcc_options.sh"
major=$("$cc" -dumpversion | cut -d. -f1)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# GCC lists the names it takes where it refuses one.
"$cc" -march=quorix-no-such-name -x c /dev/null -fsyntax-only -o /dev/null 2>"$work/refusal"
gcc_names=$(sed -n 's/.*valid arguments to .-march=. switch are: //p' "$work/refusal" |
    sed 's/;.*//' | tr ' ' '\n' | grep -v '^native$' | grep -v '^$' | sort)
[ -n "$gcc_names" ] || { echo "no name list from $cc"; cat "$work/refusal"; exit 1; }
"$rows_program" "$major" >"$work/ours" || exit 1
our_names=$(cut -d' ' -f1 "$work/ours" | sort)
failed=0
if [ "$gcc_names" != "$our_names" ]; then
    echo "GCC $major's names and the table's differ (< GCC, > table):"
    diff <(echo "$gcc_names") <(echo "$our_names")
    failed=1
fi

# The options that this GCC has at all.
"$cc" -Q --help=target >"$work/options" 2>/dev/null
compared="" excluded=""
declare -A option_of
for set in $("$rows_program" --sets); do
    option=$(gcc_option_of_set "$set")
    option_of[$set]=$option
    if grep -qE "^ +-m${option//./\\.}[[:space:]]+\[(enabled|disabled)\]" "$work/options"; then
        compared="$compared $set"
    else
        excluded="$excluded $set"
    fi
done

checked=0
for name in $gcc_names; do
    grep -q "^$name " "$work/ours" || continue
    enabled=" $("$cc" -march="$name" -Q --help=target 2>/dev/null |
        awk '$1 ~ /^-m/ && $2 == "[enabled]" {printf "%s ", substr($1, 3)}') "
    theirs="" ours="" row=" $(grep "^$name " "$work/ours") "
    for set in $compared; do
        [[ $enabled == *" ${option_of[$set]} "* ]] && theirs="$theirs $set"
        [[ $row == *" $set "* ]] && ours="$ours $set"
    done
    if [ "$theirs" != "$ours" ]; then
        echo "$name: GCC $major enables:$theirs"
        echo "$name: the table has:   $ours"
        failed=1
    fi
    checked=$((checked + 1))
done
echo "GCC $major: $checked names compared over $(echo $compared | wc -w) sets; not compared (no -m option):$excluded"
[ "$checked" -ge 60 ] || { echo "too few names compared"; failed=1; }
exit $failed
