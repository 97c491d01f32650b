#!/usr/bin/env bash
# Prints the version that the top CMakeLists.txt declares in project(), the
# one every installed file and banner must carry.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
version=$(sed -n 's/^project(Quorix VERSION \([0-9][0-9.]*\)[ )].*/\1/p' "$root/CMakeLists.txt")
[[ -n $version ]] || { echo "no project(Quorix VERSION ...) in $root/CMakeLists.txt" >&2; exit 3; }
echo "$version"
