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
passed=0 failed=0
compare() {
    local what=$1
    shift
    local linux_status=0 windows_status=0
    run_linux "$work/linux" "$work/linux.err" "$linux" "$@" || linux_status=$?
    run_windows "$work/windows" "$work/windows.err" "$exe" "$@" || windows_status=$?
    with_crlf "$work/linux" >"$work/expected"
    with_crlf "$work/linux.err" >"$work/expected.err"
    if [[ $linux_status -eq $windows_status ]] && cmp -s "$work/expected" "$work/windows" &&
        cmp -s "$work/expected.err" "$work/windows.err"; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAIL $what: status $windows_status, Linux $linux_status"
        show_difference "$work/expected" "$work/windows"
        show_difference "$work/expected.err" "$work/windows.err"
    fi
}
for fixture in "${fixtures[@]}"; do
    compare "$(basename "$fixture")" "$(basename "$fixture")"
done
compare "a missing file" no-such-dump.txt
echo "$passed passed, $failed failed"
((failed == 0))
