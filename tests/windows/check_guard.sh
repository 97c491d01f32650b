#!/usr/bin/env bash
# check_guard.sh GUARD_CHECK_EXE: the fault guard of the Windows platform
# under Wine. The program's own cases, then the two scenarios whose last
# fault is unguarded and must end the process with that fault.
source "$(dirname "$0")/wine_lib.sh"
exe=$1
failed=0

# Unpinned: some cases run guards on several threads at once.
status=0
run_windows_anywhere "$work/out" "$work/err" "$exe" || status=$?
cat "$work/out" "$work/err"
[[ $status -eq 0 ]] || { echo "FAIL: the guard cases ended with status $status"; failed=1; }

# An unhandled fault ends a Windows process with the exception code as its exit
# code, of which a POSIX parent sees the low byte: 0xC000001D -> 29.
illegal_instruction_status=29
scenarios=("fault-after-guard:caught guarded ud2" "fault-after-exception:caught C++ exception")
for scenario in "${scenarios[@]}"; do
    name=${scenario%%:*}
    printf '%s\r\nunhandled exception C000001D\r\n' "${scenario#*:}" >"$work/expected"
    status=0
    run_windows "$work/out" "$work/err" "$exe" "$name" || status=$?
    if [[ $status -eq $illegal_instruction_status ]] && cmp -s "$work/expected" "$work/out"; then
        echo "ok   $name: the unguarded fault ended the process"
    else
        echo "FAIL $name: status $status (expected $illegal_instruction_status), output:"
        show_difference "$work/expected" "$work/out"
        cat "$work/err"
        failed=1
    fi
done
exit $failed
