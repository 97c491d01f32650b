#!/usr/bin/env bash
# quorix --march --clang N as a user meets it: the versions it takes and
# those it refuses, with the words and exit status; and the JSON's "march"
# member, whose clang14 to clang19 are what --march --clang N prints for
# the same recorded processor.
# usage: clang_options.sh QUORIX DUMP_DIR
set -u
quorix=$1 dumps=$2
failed=0

# arguments|exit status|standard error (a part of it), or standard output
cases=(
    "--march --clang 13|2|--clang: the -march table covers Clang 14 to 19, not 13"
    "--march --clang 20|2|--clang: the -march table covers Clang 14 to 19, not 20"
    "--march --clang fourteen|2|--clang takes a Clang version (19, 19.1 or 19.1.7): fourteen"
    "--march --clang|2|--clang needs a Clang version"
    "--march --clang 19 --clang 18|2|--clang given twice"
    "--march --clang 19 --gcc 14|2|--gcc and --clang exclude each other"
    "--clang 19|2|--clang goes with --march"
    "--list --clang 19|2|--list goes alone"
    "--file $dumps/GenuineIntel00806C1_TigerLake_01_CPUID.txt --march --clang 19|0|-march=tigerlake"
    "--file $dumps/GenuineIntel00806C1_TigerLake_01_CPUID.txt --march --clang=19.1.7|0|-march=tigerlake"
    "--file $dumps/AuthenticAMD0A10F11_K19_Genoa_01_CPUID.txt --march --clang 15|0|-march=x86-64-v4"
    "--file $dumps/AuthenticAMD0A10F11_K19_Genoa_01_CPUID.txt --march --clang 16|0|-march=znver4"
)
for c in "${cases[@]}"; do
    IFS='|' read -r args status text <<<"$c"
    # shellcheck disable=SC2086
    out=$("$quorix" $args 2>&1)
    got=$?
    if [ "$got" != "$status" ] || [[ $out != *"$text"* ]]; then
        echo "FAIL quorix $args: exit $got, \"$out\"; expected exit $status and \"$text\""
        failed=1
    fi
done

# Each recorded processor's JSON names, per Clang, what --march --clang prints.
compared=0
for dump in "$dumps"/*.txt; do
    json=$("$quorix" --file "$dump" --json 2>/dev/null) || continue
    march=$(grep -m1 '^  "march": ' <<<"$json")
    for major in 14 15 16 17 18 19; do
        name=$("$quorix" --file "$dump" --march --clang "$major" 2>/dev/null | sed 's/^-march=//')
        [ -n "$name" ] && expected="\"clang$major\": \"$name\"" || expected="\"clang$major\": null"
        if [[ $march != *"$expected"* ]]; then
            echo "FAIL $(basename "$dump"): the JSON has ${march#  }; --march --clang $major: ${name:-none}"
            failed=1
        fi
        compared=$((compared + 1))
    done
done
echo "$compared answers of --json and --march --clang compared"
[ "$compared" -ge 200 ] || { echo "FAIL too few recorded processors"; failed=1; }
exit $failed
