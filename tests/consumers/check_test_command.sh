#!/usr/bin/env bash
# The test command tests: a tree configured by the README's install commands
# (no tests) gets its tests back from test.sh's configuration, and a run that
# finds no test fails instead of passing.
#
# usage: check_test_command.sh
# Exit status: 0 as expected, 1 not, other: broken rig.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
bad() { echo "FAIL: $*"; fail=1; }

# A tree without tests: the test step must fail and say why.
mkdir -p "$work/empty"
printf 'cmake_minimum_required(VERSION 3.25)\nproject(NoTests NONE)\nenable_testing()\n' \
  >"$work/empty/CMakeLists.txt"
cmake -S "$work/empty" -B "$work/empty-build" >/dev/null || exit 3
if bash "$here/test_tree.sh" test "$work/empty-build" >"$work/out" 2>&1; then
  bad "the test step passed in a tree without tests"
fi
grep -q "No tests were found" "$work/out" || bad "the test step did not say that it found no test: $(cat "$work/out")"

# The install's configuration first, then the test command's: the tests are
# there (listed without building anything).
cmake -S "$root" -B "$work/build" -DQUORIX_BUILD_TESTS=OFF >/dev/null || exit 3
bash "$here/test_tree.sh" configure "$work/build" >/dev/null || exit 3
count=$(cd "$work/build" && ctest -N | sed -n 's/^Total Tests: //p')
((${count:-0} > 0)) || bad "after an install's configuration the test command's finds ${count:-no} tests"

((fail == 0)) && echo "the test command configures its tests and fails without them"
exit "$fail"
