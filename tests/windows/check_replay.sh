#!/usr/bin/env bash
# check_replay.sh WINDOWS_EXE LINUX_PROGRAM DUMP_DIR: the Windows replay tool
# prints, for every dump fixture, the report that its Linux twin prints, and
# refuses a missing file the same way.
source "$(dirname "$0")/wine_lib.sh"
exe=$1 linux=$2 dumps=$3
require_linux_program "$linux"
shopt -s nullglob
fixtures=("$dumps"/*.txt)
((${#fixtures[@]})) || { echo "FAIL: no dump fixtures in $dumps"; exit 1; }

# Both programs are given the same relative names, so that any name they
# print is the same.
cd "$dumps"
for fixture in "${fixtures[@]}"; do
    compare_with_linux "$(basename "$fixture")" "$exe" "$linux" "$(basename "$fixture")"
done
compare_with_linux "a missing file" "$exe" "$linux" no-such-dump.txt
echo "$passed passed, $failed failed"
((failed == 0))
