#!/usr/bin/env bash
# The static programs carry no C++ exception runtime: nothing in them
# throws, and where one object file brings landing pads or a guarded static
# the runtime comes along and its start-up allocates its emergency pool, a
# cost of every run of the program (two more page faults and an allocation).
# usage: no_exception_runtime.sh PROGRAM...
set -uo pipefail
fail=0
for program; do
  symbols=$(nm "$program") || { echo "nm cannot read $program"; exit 2; }
  found=$(grep -oE ' (__cxa_allocate_exception|__cxa_guard_acquire)$' <<<"$symbols" | sort -u | tr '\n' ' ')
  if [[ -n $found ]]; then
    echo "FAIL: $(basename "$program") links the C++ exception runtime:$found"
    fail=1
  fi
done
((fail == 0)) && echo "no exception runtime in $# programs"
exit "$fail"
