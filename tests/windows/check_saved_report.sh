#!/usr/bin/env bash
# check_saved_report.sh WINDOWS_TESTQUORIX WINDOWS_REPLAY LINUX_REPLAY: a
# report saved from the Windows program, in Windows text mode, is a dump that
# both replay tools read back into the same report.
source "$(dirname "$0")/wine_lib.sh"
report=$1 replay=$2 linux=$3
require_linux_program "$linux"
failed=0

run_windows "$work/saved.txt" "$work/saved.err" "$report" || { echo "FAIL: $report failed"; exit 1; }
tr -d '\r' <"$work/saved.txt" >"$work/saved.lf"
cd "$work"
status=0
run_windows "$work/windows" "$work/windows.err" "$replay" saved.txt || status=$?
if [[ $status -eq 0 ]] && cmp -s saved.txt windows; then
    echo "ok   $(basename "$replay") reproduces the saved report"
else
    echo "FAIL $(basename "$replay") (status $status) on the saved report:"
    show_difference saved.txt windows
    head -3 windows.err
    failed=1
fi
status=0
run_linux "$work/linux" "$work/linux.err" "$linux" saved.txt || status=$?
if [[ $status -eq 0 ]] && cmp -s saved.lf linux; then
    echo "ok   $(basename "$linux") on Linux reproduces the report saved on Windows"
else
    echo "FAIL $(basename "$linux") (status $status) on the report saved on Windows:"
    show_difference saved.lf linux
    head -3 linux.err
    failed=1
fi
exit $failed
