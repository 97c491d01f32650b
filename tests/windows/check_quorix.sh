#!/usr/bin/env bash
# check_quorix.sh WINDOWS_EXE LINUX_PROGRAM DUMP_DIR: quorix.exe answers as its
# Linux twin on this processor (summary, JSON, checks) and for every dump
# fixture, and refuses bad calls the same way.
source "$(dirname "$0")/wine_lib.sh"
exe=$1 linux=$2 dumps=$3
require_linux_program "$linux"
cd "$dumps"
compare_with_linux "the summary" "$exe" "$linux"
compare_with_linux "--json" "$exe" "$linux" --json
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
echo "$passed passed, $failed failed"
((failed == 0))
