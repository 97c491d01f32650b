#!/usr/bin/env bash
# The library as its users take it, in both widths: installed into a
# temporary prefix (then moved, as a relocated install), found with
# find_package, found with pkg-config from C and C++, and built as a
# sub-project through add_subdirectory. Each example program runs on this
# machine and under qemu-user's max model, and its lines are checked
# (check_tour.sh) against the installed program run there and the registers
# there, so that no expectation comes from this machine; the examples built on
# the recorded processor meet AVX-512 and the rest in the ctest suite
# (consumers_recorded_tours). The C++ machine class answers as the C
# functions do, one target of a sub-project builds alone with Makefiles,
# and a private header reaches
# none of them. A 64-bit sub-project builds with a compiler that has no
# 32-bit support, and a top-level build without one stops at once with the
# remedy. Last, the README's install and pkg-config commands run as written
# (check_readme.sh).
#
# usage: run.sh [BUILD_DIR]
#   BUILD_DIR  a built tree to install; without one the sources are built
#              afresh (no tests) in a temporary directory
# Needs cmake, a C and C++ compiler with -m32 (g++-multilib), pkg-config and
# Debian's cpuid and qemu-user. CC and CXX choose the compilers (cc and c++).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
version=$(bash "$here/project_version.sh")
CC=${CC:-cc}
CXX=${CXX:-c++}
for tool in cmake pkg-config "$CC" "$CXX" cpuid qemu-x86_64 qemu-i386; do
  command -v "$tool" >/dev/null || { echo "run.sh: $tool not found" >&2; exit 3; }
done
jobs=$(nproc)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The examples compile as cleanly as the library.
warnings="-Wall -Wextra -Wpedantic -Werror"

step() { echo "== $*"; }
quiet() { # runs a command, shows its output only when it fails
  if ! "$@" >"$work/log" 2>&1; then cat "$work/log"; echo "failed: $*"; return 1; fi
}

if (($#)); then
  build=$(cd "$1" && pwd)
else
  build=$work/build
  step "building the sources in $build"
  quiet cmake -S "$root" -B "$build" -DQUORIX_BUILD_TESTS=OFF -DQUORIX_WARNINGS_AS_ERRORS=ON
  quiet cmake --build "$build" -j"$jobs"
fi
cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }

step "install"
bash "$here/check_install.sh" "$build" "$work/staged"
prefix=$work/prefix
mv "$work/staged" "$prefix"
bindir=$prefix/$(cache CMAKE_INSTALL_BINDIR)
cmakedir=$(cache QUORIX_INSTALL_CMAKEDIR)
libdir_of() { if [[ $1 == 64 ]]; then cache CMAKE_INSTALL_LIBDIR; else cache QUORIX_INSTALL_LIBDIR32; fi; }
suffix_of() { if [[ $1 == 64 ]]; then echo 64; fi; }
widths=()
for w in 32 64; do
  [[ -f $prefix/$cmakedir/QuorixTargets$w.cmake ]] && widths+=("$w")
done
for w in "${widths[@]}"; do
  for p in testquorix testquorixc; do
    [[ -x $bindir/$p$(suffix_of "$w") ]] ||
      { echo "run.sh: no $p$(suffix_of "$w"): the checks need a build with the programs" >&2; exit 3; }
  done
done

# A compiler without 32-bit support, as on a machine without g++-multilib:
# it fails -m32 the way the real one would without the 32-bit libraries.
no_m32=$work/no-m32
mkdir -p "$no_m32"
for pair in "cc=$CC" "c++=$CXX"; do
  real=$(command -v "${pair#*=}")
  cat >"$no_m32/${pair%%=*}" <<EOF
#!/bin/sh
for arg; do
  [ "\$arg" = -m32 ] && { echo "/usr/bin/ld: cannot find crt1.o: No such file or directory" >&2; exit 1; }
done
exec "$real" "\$@"
EOF
  chmod +x "$no_m32/${pair%%=*}"
done
no_m32_compilers=(-DCMAKE_C_COMPILER="$no_m32/cc" -DCMAKE_CXX_COMPILER="$no_m32/c++")

# The 32-bit peer under qemu-i386, where the build names one.
cpuid32=$(cache QUORIX_CPUID32)
if [[ -n $cpuid32 ]]; then export QUORIX_CPUID32=$cpuid32; fi

failures=0
check() { # kind tour width: the example against the installed program of its width
  local program target
  program=$([[ $1 == snapshot ]] && echo testquorix || echo testquorixc)
  for target in host max; do
    bash "$here/check_tour.sh" "$1" "$2" "$bindir/$program$(suffix_of "$3")" "$version" "$target" ||
      failures=$((failures + 1))
  done
}

# The installed C++ machine class and the C functions agree, on every
# processor that this process may run on.
machine() {
  local out expected
  expected="$(nproc) threads"
  if ! out=$("$1"); then
    echo "$1: $out"; failures=$((failures + 1))
  elif [[ $out != "$expected,"* ]]; then
    echo "$1: '$out', not $expected"; failures=$((failures + 1))
  fi
}

for w in "${widths[@]}"; do
  flags="-m$w $warnings"
  libdir=$(libdir_of "$w")

  step "$w-bit: find_package"
  # A prefix first in the search whose package lacks this width's libraries:
  # find_package must pass it by.
  decoy=$work/decoy$w
  mkdir -p "$decoy/$cmakedir"
  cp "$prefix/$cmakedir"/*.cmake "$decoy/$cmakedir/"
  rm "$decoy/$cmakedir/QuorixTargets$w"*.cmake
  quiet cmake -S "$here/find_package" -B "$work/find_package$w" \
    -DCMAKE_PREFIX_PATH="$decoy;$prefix" -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DQUORIX_EXPECTED_VERSION="$version" -DQUORIX_EXPECTED_DIR="$prefix/$cmakedir" \
    -DQUORIX_SOURCE_DIR="$root"
  quiet cmake --build "$work/find_package$w" -j"$jobs"
  check snapshot "$work/find_package$w/snapshot_tour" "$w"
  check direct "$work/find_package$w/direct_tour" "$w"
  machine "$work/find_package$w/machine_user"

  step "$w-bit: pkg-config"
  export PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig
  mkdir -p "$work/pkg_config$w"
  # shellcheck disable=SC2046,SC2086  # the flags split into words
  quiet "$CC" $flags -std=c99 "$here/examples/direct_tour.c" -o "$work/pkg_config$w/direct_tour" \
    $(pkg-config --cflags --libs quorix-direct)
  # shellcheck disable=SC2046,SC2086
  quiet "$CXX" $flags -std=c++17 "$here/examples/snapshot_tour.cpp" -o "$work/pkg_config$w/snapshot_tour" \
    $(pkg-config --cflags --libs quorix-query quorix-direct)
  check snapshot "$work/pkg_config$w/snapshot_tour" "$w"
  check direct "$work/pkg_config$w/direct_tour" "$w"

  step "$w-bit: add_subdirectory"
  # QUORIX_BUILD_32 unset; a 64-bit project on a compiler without -m32.
  sub=$work/subproject$w
  compilers=()
  [[ $w == 64 ]] && compilers=("${no_m32_compilers[@]}")
  # One target alone, in a fresh tree of Makefiles, whose rules for the
  # platform's objects belong to another target.
  for target in direct_tour snapshot_tour; do
    quiet cmake -G "Unix Makefiles" -S "$here/subproject" -B "$sub-$target" -DQUORIX_SOURCE_DIR="$root" \
      -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" "${compilers[@]}"
    quiet cmake --build "$sub-$target" --target "$target" || failures=$((failures + 1))
  done
  quiet cmake -S "$here/subproject" -B "$sub" -DQUORIX_SOURCE_DIR="$root" \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" "${compilers[@]}"
  quiet cmake --build "$sub" -j"$jobs"
  # Every object it compiled is of its width.
  classes=$(find "$sub" \( -name '*.o' -o -name '*.a' \) -exec readelf -h {} + |
    sed -n 's/^ *Class: *//p' | sort -u | tr '\n' ' ')
  if [[ $classes != "ELF$w " ]]; then
    echo "the $w-bit sub-project built objects of the classes: $classes"; failures=$((failures + 1))
  fi
  check snapshot "$sub/snapshot_tour" "$w"
  check direct "$sub/direct_tour" "$w"
  check snapshot "$sub/both_libraries" "$w"
  machine "$sub/machine_user"
  quiet cmake --install "$sub" --prefix "$work/subproject_install$w"
  if [[ -d $work/subproject_install$w ]] && [[ -n $(ls -A "$work/subproject_install$w") ]]; then
    echo "a sub-project installed files:"; find "$work/subproject_install$w" -type f
    failures=$((failures + 1))
  fi
done

step "a top-level build without -m32"
# Stops at the configuration, naming the package and the option; with the
# option it configures.
if cmake -S "$root" -B "$work/no_m32_top" -DQUORIX_BUILD_TESTS=OFF "${no_m32_compilers[@]}" \
    >"$work/log" 2>&1; then
  echo "configured without a working -m32"; failures=$((failures + 1))
elif ! tr -s ' \n' ' ' <"$work/log" | grep -q 'g++-multilib.*-DQUORIX_BUILD_32=OFF'; then
  cat "$work/log"; echo "no remedy in the message"; failures=$((failures + 1))
else
  echo "the configuration stops and names g++-multilib and -DQUORIX_BUILD_32=OFF"
  quiet cmake -S "$root" -B "$work/no_m32_top" -DQUORIX_BUILD_32=OFF || failures=$((failures + 1))
fi

step "README examples"
# Where README.md shows an example, it shows the file that was built here.
readme=$root/README.md
mkdir -p "$work/readme"
awk -v dir="$work/readme" '/^```/ { if (out) { close(out); out = "" } else out = dir "/" ++n; next }
  out { print > out }' "$readme"
for example in "$here"/examples/*; do
  shown=""
  for block in "$work"/readme/*; do
    [[ -f $block ]] || continue
    [[ $(head -1 "$block") == "$(head -1 "$example")" ]] && shown=$block
    cmp -s "$block" "$example" && { shown=same; break; }
  done
  case $shown in
    same) echo "README.md shows $(basename "$example") as it is" ;;
    "") echo "README.md does not show $(basename "$example")" ;;
    *) diff -u --label "README.md" --label "$example" "$shown" "$example" || true
       echo "README.md shows another $(basename "$example")"; failures=$((failures + 1)) ;;
  esac
done

step "README commands"
bash "$here/check_readme.sh" || failures=$((failures + 1))

if ((failures)); then
  echo "run.sh: $failures checks failed"
  exit 1
fi
echo "run.sh: every consumer built and agrees"
