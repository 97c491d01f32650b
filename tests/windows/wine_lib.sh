# Sourced by the Wine checks: runs Windows and Linux programs pinned to the
# same processor, with their output in files, and compares texts the way the
# Windows C runtime writes them.
set -euo pipefail

: "${WINEPREFIX:?the Wine checks run in the private prefix set by the build}"
export WINEPREFIX WINEDEBUG=${WINEDEBUG:--all}

# The first processor this process may run on: CPUID answers per processor
# (APIC IDs, cache sharing), so both programs of a pair run on this one.
pinned_cpu=$(taskset -pc $$ | sed -E 's/.*: *//; s/[-,].*//')

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# wine_launch OUT ERR COMMAND...: runs a Windows program; returns its exit
# status. Now and then Wine fails to create the process at all ("Application
# could not be started ... ShellExecuteEx failed"): that says nothing about
# the program, so such a start is tried again, twice at most, and said.
wine_launch() {
    local out=$1 err=$2
    shift 2
    local attempt status
    for attempt in 1 2 3; do
        status=0
        "$@" </dev/null >"$out" 2>"$err" || status=$?
        if [[ $status -eq 0 ]] || ! grep -qs 'ShellExecuteEx failed' "$out" "$err"; then
            return "$status"
        fi
        echo "note: Wine could not create the process (attempt $attempt of 3)"
    done
    return "$status"
}

# run_windows OUT ERR EXE [ARG...]; returns the program's exit status.
run_windows() {
    local out=$1 err=$2
    shift 2
    wine_launch "$out" "$err" taskset -c "$pinned_cpu" wine "$@"
}

# run_windows_anywhere OUT ERR EXE [ARG...]: not pinned, for the checks
# whose threads should run on several processors at once.
run_windows_anywhere() {
    local out=$1 err=$2
    shift 2
    wine_launch "$out" "$err" wine "$@"
}

# run_linux OUT ERR PROGRAM [ARG...]
run_linux() {
    local out=$1 err=$2
    shift 2
    taskset -c "$pinned_cpu" "$@" </dev/null >"$out" 2>"$err"
}

# A Linux text as the Windows text mode writes it: CR before every LF.
with_crlf() { sed 's/$/\r/' "$1"; }

# The Linux twin of a check, "none" when the build names no Linux tree.
require_linux_program() {
    if [[ $1 == none ]]; then
        echo "skipped: no Linux build to compare with (QUORIX_LINUX_BUILD)"
        exit 77
    fi
    [[ -x $1 ]] || { echo "FAIL: no Linux program $1"; exit 1; }
}

# show_difference EXPECTED ACTUAL: the lines that differ, CRs made visible.
show_difference() {
    diff <(sed 's/\r/<CR>/g' "$1") <(sed 's/\r/<CR>/g' "$2") | head -40 || true
}

# compare_with_linux WHAT EXE LINUX_PROGRAM [ARG...]: both print the same text
# (the Windows one in text mode), the same errors and exit with the same
# status; counts into passed and failed.
passed=0 failed=0
compare_with_linux() {
    local what=$1 exe=$2 linux=$3
    shift 3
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
