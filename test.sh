#!/usr/bin/env bash
# Installs what is missing (Debian packages, when run as root), builds every
# library and program in both widths and runs every test.
set -euo pipefail
cd "$(dirname "$0")"

bash tests/require-packages.sh cmake g++ g++-multilib clang clang-15 clang-16 clang-19 googletest qemu-user cpuid pkg-config hwloc

build=${QUORIX_BUILD_DIR:-build}
mkdir -p "$build"

# The 32-bit programs under qemu-i386 compare with a 32-bit cpuid. Debian's
# cpuid exists for one architecture at a time, so the i386 one is unpacked
# into the build tree instead of installed.
cpuid32=$PWD/$build/peer/usr/bin/cpuid
if [[ ! -x $cpuid32 && $(id -u) -eq 0 ]]; then
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
    apt-get update -qq
  fi
  (cd "$build" && rm -f cpuid_*_i386.deb && apt-get download -qq cpuid:i386 &&
    dpkg-deb -x cpuid_*_i386.deb peer) || echo "no 32-bit cpuid: its comparisons are skipped" >&2
  # It needs the 32-bit C library, which g++-multilib brings.
fi
cpuid32_option=()
[[ -x $cpuid32 ]] && cpuid32_option=(-DQUORIX_CPUID32="$cpuid32")

# The tests, both widths and the install rules, also in a tree that an
# install without tests configured before; a run without tests fails.
bash tests/consumers/test_tree.sh configure "$build" "${cpuid32_option[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)"
# Recorded dumps of real processors, where this checkout sits beside them.
if [[ -z ${QUORIX_SHARED_DUMPS:-} && -d ../shared/dumps ]]; then
  QUORIX_SHARED_DUMPS=$(cd ../shared/dumps && pwd)
  export QUORIX_SHARED_DUMPS
fi
bash tests/consumers/test_tree.sh test "$build"

# The benchmark's limit and floors: built, and checked to execute the CPUIDs
# of the programs they stand for (the timing itself is bench/run.sh's).
QUORIX_BENCH_BUILD_DIR=$build-bench bash bench/run.sh check

# The same tree with Clang, warnings as errors too.
CC=clang CXX=clang++ bash tests/consumers/test_tree.sh configure "$build-clang" \
  "${cpuid32_option[@]}" >/dev/null
cmake --build "$build-clang" -j"$(nproc)" >/dev/null
bash tests/consumers/test_tree.sh test "$build-clang" >/dev/null ||
  { (cd "$build-clang" && ctest --no-tests=error --output-on-failure --rerun-failed); exit 1; }
echo "Clang build: all tests passed"

# The installed library as its users see it: find_package, pkg-config and
# add_subdirectory consumers in both widths.
bash tests/consumers/run.sh "$build"

# The Debian packages: built with CPack, checked with lintian, installed,
# used and removed again on a private copy of the system (as root; otherwise
# only built and checked).
bash tests/packages/run.sh "$build"

# Hostile processors and bad input: the sanitizer builds in both widths,
# bounded fuzzing of every fuzz target, clang-tidy and cppcheck.
bash tests/hostile/run.sh

# The Windows programs, cross-built with MinGW-w64 and checked under Wine
# against the Linux programs just built.
bash tests/windows/ci.sh "$build"
