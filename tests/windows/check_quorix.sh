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
compare_with_linux "a missing dump" "$exe" "$linux" --file no-such-dump.txt
echo "$passed passed, $failed failed"
((failed == 0))
