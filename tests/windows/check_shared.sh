#!/usr/bin/env bash
# check_shared.sh SHARED_CHECK_EXE RUNS: the first Shared() calls of twelve
# threads at once under Wine, once in each of RUNS processes, on every
# processor that this one may use.
source "$(dirname "$0")/wine_lib.sh"
exe=$1 runs=$2

for ((run = 1; run <= runs; run++)); do
    status=0
    run_windows_anywhere "$work/out" "$work/err" "$exe" || status=$?
    if ((status != 0)); then
        echo "FAIL in run $run of $runs: status $status"
        cat "$work/out" "$work/err"
        exit 1
    fi
done
echo "ok   $runs races: every caller got the one complete instance"
