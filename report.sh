#!/usr/bin/env bash
# Builds the 64-bit report program and runs it on this machine.
set -euo pipefail
cd "$(dirname "$0")"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target testquorix64 -j"$(nproc)" >/dev/null
exec build/report/testquorix64
