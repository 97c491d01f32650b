#!/usr/bin/env bash
# Where the collected original dumps are at hand (QUORIX_SHARED_DUMPS names
# their folder), checks that the fixtures are what make_fixtures.sh makes of
# them today, and that replaying each original as it is prints the same
# report as replaying its fixture. Exits 77 (skipped) without them.
#
# usage: shared_dumps.sh REPLAY_PROGRAM DUMP_RECORDS_PROGRAM FIXTURE_DIR
set -uo pipefail
replay=$1 dump_records=$2 fixtures=$3
src=${QUORIX_SHARED_DUMPS:-}
if [ -z "$src" ] || [ ! -f "$src/SOURCES.txt" ]; then
    echo "skip: QUORIX_SHARED_DUMPS does not name the folder of collected dumps"
    exit 77
fi
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

failures=0
# The machine fixtures (machines/) are made and checked by machine_dumps.sh.
bash "$here/make_fixtures.sh" "$src" "$dump_records" "$tmp" || failures=$((failures + 1))
if ! diff -r --exclude=machines "$fixtures" "$tmp"; then
    echo "FAIL: the fixtures differ from those made of $src"
    failures=$((failures + 1))
fi

checked=0
for original in "$src"/*.txt; do
    name=$(basename "$original")
    [ "$name" = SOURCES.txt ] && continue
    checked=$((checked + 1))
    if ! cmp -s <("$replay" "$original" 2>&1) <("$replay" "$fixtures/$name" 2>&1); then
        echo "FAIL $name: the original and the fixture replay differently"
        failures=$((failures + 1))
    fi
done
echo "$checked originals replayed, $failures failures"
[ "$checked" -gt 0 ] && [ "$failures" -eq 0 ]
