#!/usr/bin/env bash
# check_program.sh WINDOWS_EXE LINUX_PROGRAM OBJDUMP (MinGW binutils): a Windows report
# program is a static console program, and on this machine, pinned to the
# same processor, it prints what its Linux twin prints, in Windows text mode.
source "$(dirname "$0")/wine_lib.sh"
exe=$1 linux=$2 objdump=$3
require_linux_program "$linux"
failed=0

# Static: nothing beyond the system's own libraries is imported.
headers=$("$objdump" -p "$exe")
imports=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers" | tr 'A-Z' 'a-z' | sort -u | tr '\n' ' ')
if grep -qE 'Subsystem[[:space:]]+0+3[[:space:]]' <<<"$headers" &&
    [[ $imports =~ ^(kernel32\.dll |msvcrt\.dll )+$ ]]; then
    echo "ok   $(basename "$exe") is a console program importing only: $imports"
else
    echo "FAIL $(basename "$exe") imports: $imports"
    grep -E 'Subsystem' <<<"$headers"
    failed=1
fi

# The 32-bit build runs on processors without MMX and SSE: only the two
# probes may hold their instructions.
format=$(sed -n 's/.*file format //p' <<<"$headers" | head -1)
[[ $format == pei-i386 || $format == pei-x86-64 ]] ||
    { echo "FAIL $(basename "$exe"): file format '$format', read with $objdump"; exit 1; }
if [[ $format == pei-i386 ]]; then
    simd_users=$("$objdump" -d --no-show-raw-insn "$exe" | awk '
        /^[0-9a-f]+ <.*>:$/ { name = $2; next }
        { insn = $0; sub(/<[^>]*>/, "", insn) }
        insn ~ /%x?mm[0-9]|[[:space:]]emms/ && name !~ /(xorps|emms)_body/ { print name }' | sort -u)
    if [[ -z $simd_users ]]; then
        echo "ok   $(basename "$exe") has MMX and SSE instructions in the probes alone"
    else
        echo "FAIL $(basename "$exe") has MMX or SSE instructions in:" $simd_users
        failed=1
    fi
fi

linux_status=0 windows_status=0
run_linux "$work/linux" "$work/linux.err" "$linux" || linux_status=$?
run_windows "$work/windows_all" "$work/windows.err" "$exe" || windows_status=$?
# quorix's "os clocks:" line, the operating system's figures, is each
# system's own (Linux's cpufreq, the registry's ~MHz that Wine fills in).
grep -v '^os clocks:' "$work/windows_all" >"$work/windows"
grep -v '^os clocks:' "$work/linux" | with_crlf /dev/stdin >"$work/expected"
if [[ $linux_status -eq 0 && $windows_status -eq 0 && ! -s $work/windows.err ]] &&
    cmp -s "$work/expected" "$work/windows"; then
    echo "ok   $(basename "$exe") prints the $(wc -l <"$work/linux") lines of $(basename "$linux")"
else
    echo "FAIL $(basename "$exe") (status $windows_status) against $(basename "$linux") (status $linux_status):"
    show_difference "$work/expected" "$work/windows"
    head -5 "$work/windows.err"
    failed=1
fi
exit $failed
