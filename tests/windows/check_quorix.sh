#!/usr/bin/env bash
# check_quorix.sh WINDOWS_EXE LINUX_PROGRAM DUMP_DIR: quorix.exe answers as its
# Linux twin on this processor (summary, JSON, checks) and for every dump
# fixture, and refuses bad calls the same way.
source "$(dirname "$0")/wine_lib.sh"
exe=$1 linux=$2 dumps=$3
require_linux_program "$linux"
cd "$dumps"
# This processor's summary and JSON, but for the operating system's clock
# figures, each system's own (Linux's cpufreq, the registry's ~MHz that Wine
# fills in): the line "os clocks:", the members "system" and "system_reason".
compare_without_os_clocks() {
    local what=$1 exe=$2 linux=$3
    shift 3
    local drop=(-e '^os clocks:' -e '^    "system": ' -e '^    "system_reason": ')
    run_linux "$work/linux_all" "$work/linux.err" "$linux" "$@"
    run_windows "$work/windows_all" "$work/windows.err" "$exe" "$@"
    grep -v "${drop[@]}" "$work/linux_all" >"$work/linux_kept"
    grep -v "${drop[@]}" "$work/windows_all" >"$work/windows_kept"
    if cmp -s <(with_crlf "$work/linux_kept") "$work/windows_kept" &&
        grep -q '^os clocks: \|^    "system": ' "$work/windows_all"; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAIL $what"
        show_difference <(with_crlf "$work/linux_kept") "$work/windows_kept"
    fi
}
compare_without_os_clocks "the summary" "$exe" "$linux"
compare_without_os_clocks "--json" "$exe" "$linux" --json
for name in x86-64 x86-64-v2 x86-64-v3 x86-64-v4 avx2 avx512f amx-tile xsavec avx10.1 no-such-set; do
    compare_with_linux "--check $name" "$exe" "$linux" --check "$name"
done
compare_with_linux "--check --verbose" "$exe" "$linux" --check --verbose avx2 avx512f amx-tile xsavec pku x86-64-v4 avx10.2
for fixture in *.txt; do
    compare_with_linux "--file $fixture --json" "$exe" "$linux" --file "$fixture" --json
done
compare_with_linux "the summary of a dump" "$exe" "$linux" -f GenuineIntel00A06D1_GraniteRapids_03_CPUID.txt
for gcc in 12 15; do
    compare_with_linux "--march --gcc $gcc" "$exe" "$linux" --march --gcc "$gcc"
    compare_with_linux "--march --gcc $gcc of a dump" "$exe" "$linux" --file AuthenticAMD0B00F21_K20_Turin_01_CPUID.txt --march --gcc "$gcc"
done
compare_with_linux "a missing dump" "$exe" "$linux" --file no-such-dump.txt
# A fleet: every fixture and recorded machine, as text and JSON, and a
# missing input among them.
compare_with_linux "--baseline of every dump" "$exe" "$linux" --baseline ./*.txt machines/*.txt
compare_with_linux "--baseline --json of every dump" "$exe" "$linux" --baseline ./*.txt machines/*.txt --json
compare_with_linux "--baseline with a missing input" "$exe" "$linux" --baseline ./*.txt no-such-dump.txt

# The whole machine: pinned, the one processor the process may run on; not
# pinned, every processor, each visited in turn (the operating system's
# cgroup limit is Linux's alone); and recorded machines.
compare_with_linux "--topology, pinned" "$exe" "$linux" --topology
"$linux" --topology </dev/null | grep -v '^cgroup CPU limit:' | with_crlf /dev/stdin >"$work/expected_machine"
run_windows_anywhere "$work/windows_machine" "$work/windows_machine.err" "$exe" --topology ||
    echo "note: quorix.exe --topology: exit $?"
if cmp -s "$work/expected_machine" "$work/windows_machine" && ! [[ -s $work/windows_machine.err ]]; then
    passed=$((passed + 1))
else
    failed=$((failed + 1))
    echo "FAIL --topology of every processor:"
    show_difference "$work/expected_machine" "$work/windows_machine"
fi
for machine in machines/GenuineIntel0090672_AlderLake_03_CPUID.txt machines/AuthenticAMD0A10F11_K19_Genoa_01_CPUID.txt; do
    compare_with_linux "--file $machine --topology --json" "$exe" "$linux" --file "$machine" --topology --json
done
# Standard output a pipe whose reader has gone (quorix.exe --dump | head -2):
# the Windows program gives the reason that its Linux twin gives where
# SIGPIPE is ignored, a broken pipe, in every mode.
closed_pipe() { # ERR PROGRAM [ARG...]: returns the program's exit status
    python3 - "$@" <<'EOF'
import os, signal, subprocess, sys
read_end, write_end = os.pipe()
os.close(read_end)
with open(sys.argv[1], "wb") as err:
    run = subprocess.run(sys.argv[2:], stdin=subprocess.DEVNULL, stdout=write_end, stderr=err,
                         restore_signals=False,
                         preexec_fn=lambda: signal.signal(signal.SIGPIPE, signal.SIG_IGN))
sys.exit(run.returncode)
EOF
}
for mode in "" --json --list --dump; do
    linux_status=0 windows_status=0
    # shellcheck disable=SC2086
    closed_pipe "$work/linux.err" "$linux" $mode || linux_status=$?
    # shellcheck disable=SC2086
    closed_pipe "$work/windows.err" wine "$exe" $mode || windows_status=$?
    with_crlf "$work/linux.err" >"$work/expected.err"
    if [[ $linux_status == 1 && $windows_status == 1 ]] &&
        grep -qx 'quorix: error writing standard output: Broken pipe' "$work/linux.err" &&
        cmp -s "$work/expected.err" "$work/windows.err"; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAIL quorix ${mode:-(summary)} to a pipe without reader: status $windows_status, Linux $linux_status"
        show_difference "$work/expected.err" "$work/windows.err"
    fi
done
echo "$passed passed, $failed failed"
((failed == 0))
