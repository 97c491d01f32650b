#!/usr/bin/env bash
# Builds the Windows programs with MinGW-w64 in both widths, with GCC and,
# where it is installed, Clang, and runs their checks under Wine against the
# programs of a Linux build tree of the same sources.
#
# Usage: tests/windows/ci.sh LINUX_BUILD_DIR [WINDOWS_BUILD_ROOT]
#
# The Windows trees go to WINDOWS_BUILD_ROOT (by default LINUX_BUILD_DIR/windows),
# one per compiler and width, and share one private Wine prefix there. Run as
# root, the script first installs what is missing from Debian's packages.
set -euo pipefail
if [[ $# -lt 1 || ! -d $1 ]]; then
    echo "usage: $0 LINUX_BUILD_DIR [WINDOWS_BUILD_ROOT]" >&2
    exit 2
fi
linux_build=$(cd "$1" && pwd)
root=${2:-$linux_build/windows}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)

bash "$source_dir/tests/require-packages.sh" cmake mingw-w64 wine wine64 wine32:i386 rapidjson-dev

compilers=(gcc)
command -v clang++ >/dev/null && compilers+=(clang)

mkdir -p "$root"
failed=()
for compiler in "${compilers[@]}"; do
    for arch in i686 x86_64; do
        build=$root/$compiler-$arch
        echo "== Windows build and checks: $compiler, $arch"
        mkdir -p "$build"
        if ! { cmake -S "$source_dir/tests/windows" -B "$build" \
            --toolchain "$source_dir/cmake/toolchains/mingw-$arch.cmake" \
            -DQUORIX_MINGW_COMPILER="$compiler" -DQUORIX_WARNINGS_AS_ERRORS=ON \
            -DQUORIX_LINUX_BUILD="$linux_build" -DQUORIX_WINEPREFIX="$root/wineprefix" &&
            cmake --build "$build" -j"$(nproc)"; } >"$build/build.log" 2>&1; then
            tail -40 "$build/build.log"
            echo "FAIL: the $compiler $arch build; its log is $build/build.log"
            failed+=("$compiler-$arch")
            continue
        fi
        (cd "$build" && ctest --output-on-failure -j"$(nproc)") || failed+=("$compiler-$arch")
    done
done
if ((${#failed[@]})); then
    echo "Windows checks failed: ${failed[*]}"
    exit 1
fi
echo "Windows checks passed: ${compilers[*]} x i686, x86_64"
