#!/usr/bin/env bash
# Installs what is missing (Debian packages, when run as root), builds every
# library and program in both widths and runs every test.
set -euo pipefail
cd "$(dirname "$0")"

bash tests/require-packages.sh cmake g++ g++-multilib clang clang-15 clang-16 clang-19 googletest qemu-user cpuid pkg-config hwloc rapidjson-dev ansible-core chromium

build=${QUORIX_BUILD_DIR:-build}
mkdir -p "$build"

# The time of each step, and in total, on standard error.
step_times_label=test.sh step_times_file=$build/times
source tests/step_times.sh

# The benchmark's tree and the consumers' sub-projects compile sources again
# with the same compiler and flags as the GCC tree or as each other: those
# builds share a compiler cache, where ccache is to be had (the others would
# only fill it). The trees name it in their compiler launcher, so that a
# later build in them uses it too; it lies in the build tree, so that a run
# starts without one and leaves nothing outside. Every path hashes relative to
# the compiling directory, so that trees in other folders (the sub-projects'
# in a temporary one) share it; the headers' contents hash too.
if [[ $(id -u) -eq 0 ]]; then bash tests/require-packages.sh ccache; fi
cached=(env)
if command -v ccache >/dev/null; then
  launcher="env;CCACHE_DIR=$PWD/$build/ccache;CCACHE_BASEDIR=/;CCACHE_DEPEND=1;ccache"
  cached+=(CMAKE_C_COMPILER_LAUNCHER="$launcher" CMAKE_CXX_COMPILER_LAUNCHER="$launcher")
fi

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
step_done setup
cpuid32_option=()
[[ -x $cpuid32 ]] && cpuid32_option=(-DQUORIX_CPUID32="$cpuid32")

# The tests, both widths and the install rules, also in a tree that an
# install without tests configured before; a run without tests fails.
"${cached[@]}" bash tests/consumers/test_tree.sh configure "$build" "${cpuid32_option[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)"
step_done build
# Recorded dumps of real processors, where this checkout sits beside them.
if [[ -z ${QUORIX_SHARED_DUMPS:-} && -d ../shared/dumps ]]; then
  QUORIX_SHARED_DUMPS=$(cd ../shared/dumps && pwd)
  export QUORIX_SHARED_DUMPS
fi
bash tests/consumers/test_tree.sh test "$build"
step_done tests

# The benchmark's limit and floors: built, and checked to execute the CPUIDs
# of the programs they stand for (the timing itself is bench/run.sh's).
"${cached[@]}" QUORIX_BENCH_BUILD_DIR="$build-bench" bash bench/run.sh check
step_done "benchmark check"

# The same tree with Clang, warnings as errors too.
CC=clang CXX=clang++ bash tests/consumers/test_tree.sh configure "$build-clang" \
  "${cpuid32_option[@]}" >/dev/null
cmake --build "$build-clang" -j"$(nproc)" >/dev/null
step_done "Clang build"
# The same tests, longest first by their times in the GCC tree, but for
# those that ask the compilers about the -march tables, which the GCC tree
# has asked.
mkdir -p "$build-clang/Testing/Temporary"
cp "$build/Testing/Temporary/CTestCostData.txt" "$build-clang/Testing/Temporary/"
bash tests/consumers/test_tree.sh test "$build-clang" -LE compilers >/dev/null ||
  { (cd "$build-clang" && ctest --no-tests=error --output-on-failure --rerun-failed); exit 1; }
echo "Clang build: all tests passed"
step_done "Clang tests"

# The installed library as its users see it: find_package, pkg-config and
# add_subdirectory consumers in both widths.
"${cached[@]}" bash tests/consumers/run.sh "$build"
step_done consumers

# The Debian packages: built with CPack, checked with lintian, installed,
# used and removed again on a private copy of the system (as root; otherwise
# only built and checked).
bash tests/packages/run.sh "$build"
step_done packages

# Hostile processors and bad input: the sanitizer builds in both widths,
# bounded fuzzing of every fuzz target, clang-tidy and cppcheck.
QUORIX_TEST_COSTS=$PWD/$build/Testing/Temporary/CTestCostData.txt bash tests/hostile/run.sh
step_done "hostile checks"

# The Windows programs, cross-built with MinGW-w64 and checked under Wine
# against the Linux programs just built.
bash tests/windows/ci.sh "$build"
step_done "Windows checks"
