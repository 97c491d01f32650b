#!/usr/bin/env bash
# The two steps of ./test.sh that decide whether it tests anything: the
# configuration of a build tree and the run of its tests.
#
# usage: test_tree.sh configure BUILD [CMAKE_ARGS...]
#          configures the sources into BUILD with the tests, both widths and
#          the install rules, whatever an earlier configuration of BUILD
#          cached (the README's install commands turn the tests off)
#        test_tree.sh test BUILD [CTEST_ARGS...]
#          runs BUILD's tests; fails where there is none to run
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
step=${1:?usage: test_tree.sh configure|test BUILD [ARGS...]}
build=${2:?usage: test_tree.sh configure|test BUILD [ARGS...]}
shift 2
case $step in
  configure)
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUORIX_WARNINGS_AS_ERRORS=ON \
      -DQUORIX_BUILD_TESTS=ON -DQUORIX_BUILD_32=ON -DQUORIX_INSTALL=ON "$@" ;;
  test)
    (cd "$build" && ctest --no-tests=error --output-on-failure -j"$(nproc)" "$@") ;;
  *) echo "test_tree.sh: unknown step $step" >&2; exit 3 ;;
esac
