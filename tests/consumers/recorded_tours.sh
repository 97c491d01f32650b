#!/usr/bin/env bash
# The example programs on recorded processors: built on the recorded
# processor (tests/recorded_cpu.cpp) with the report programs of their width,
# and checked by check_tour.sh on every dump in DIR, as on this machine. The
# dumps hold what this machine and qemu-user may lack (AVX-512, AMX, hybrid
# parts), so the expected lines must come from the registers.
#
# usage: recorded_tours.sh DIR VERSION SNAPSHOT_TOUR TESTQUORIX DIRECT_TOUR TESTQUORIXC
# QUORIX_DUMP_RECORDS names the program that prints a dump's records (the peer).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
(($# == 6)) || { echo "usage: recorded_tours.sh DIR VERSION SNAPSHOT_TOUR TESTQUORIX DIRECT_TOUR TESTQUORIXC" >&2; exit 3; }
dir=$1 version=$2 snapshot_tour=$3 testquorix=$4 direct_tour=$5 testquorixc=$6

checked=0 failures=0
for dump in "$dir"/*.txt; do
  for kind in snapshot direct; do
    if [[ $kind == snapshot ]]; then tour=$snapshot_tour program=$testquorix
    else tour=$direct_tour program=$testquorixc; fi
    status=0
    out=$(bash "$here/check_tour.sh" "$kind" "$tour" "$program" "$version" "dump:$dump" 2>&1) || status=$?
    checked=$((checked + 1))
    if ((status != 0)); then
      echo "$out"; failures=$((failures + 1))
      ((status == 1)) || echo "  (the check itself failed: status $status)"
    fi
  done
done
echo "recorded tours: $checked checks on $((checked / 2)) processors, $failures failures"
((checked > 0 && failures == 0))
