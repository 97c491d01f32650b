#!/usr/bin/env bash
# Both report programs of each width under a spread of qemu processor models,
# old to new, Intel and AMD, with knobs that take leaves and features away;
# every line checked against cpuid under the same model. With --dumps, the
# programs are builds on the recorded processor and run instead on every
# dump in DIR (AVX-512, AMX, hybrid parts, leaves that qemu cannot show),
# every line checked against the dump's registers. Runs in parallel.
#
# usage: run_matrix.sh [--dumps DIR] TESTQUORIXC TESTQUORIXC64 TESTQUORIX TESTQUORIX64
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
usage="usage: run_matrix.sh [--dumps DIR] TESTQUORIXC TESTQUORIXC64 TESTQUORIX TESTQUORIX64"
dumps=""
if [[ ${1:-} == --dumps ]]; then dumps=${2:?$usage}; shift 2; fi
(($# == 4)) || { echo "$usage" >&2; exit 3; }
direct32=$1 direct64=$2 report32=$3 report64=$4

# Models of qemu-i386 and qemu-x86_64; the 32-bit programs also run on every
# 64-bit model, under qemu's 32-bit target.
models32_only=(
  pentium2          # MMX, no SSE: the SSE probe faults
  pentium3          # SSE only, no extended leaves
  coreduo           # SSE3, 32-bit only
  n270              # SSSE3, 32-bit only
)
models64=(
  Opteron_G1        # AMD K8: SSE2, extended leaves up to 0x80000008
  Conroe            # SSSE3
  Opteron_G3        # SSE4A, SSE3 without SSSE3, largest standard leaf 5
  Penryn            # SSE4.1
  Nehalem           # SSE4.2, leaf 0xB
  SandyBridge       # AVX, XSAVE
  Haswell           # AVX2, FMA, leaf 4 caches
  Skylake-Server    # more XSAVE state components in leaf 0xD
  Icelake-Server
  KnightsMill
  Opteron_G5        # FMA4 and XOP requested (qemu's TCG drops them)
  EPYC              # leaf 0x8000001D caches
  EPYC-Rome
  Dhyana            # HygonGenuine
  phenom
  max               # all that qemu's TCG has: leaf 7 ECX and EDX, PKU and MPX state
  Haswell,-avx2             # AVX without AVX2
  Haswell,-xsave            # no OSXSAVE: AVX usable 0, hardware 2
  Haswell,-avx              # AVX2 without AVX: hardware 0
  Haswell,level=6           # no leaf 7 or 0xD: direct and snapshot disagree by design
  Nehalem,level=2           # largest standard leaf 2
  Nehalem,-ssse3            # SSE4.2 above a missing SSSE3: level 3
  Conroe,xlevel=0x80000001  # no brand string
  Conroe,xlevel=0x80000003  # brand leaves cut short
  EPYC,xlevel=0x8000001C    # no leaf 0x8000001D
  Opteron_G3,-sse4a
  "Haswell,model-id=   Padded brand"  # leading blanks: BrandTrim drops them
  "EPYC,model-id=ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuv"  # 48 characters, no NUL
)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

runs=()
add() { runs+=("$1 $2 $3"); }
if [[ -n $dumps ]]; then
  for d in "$dumps"/*.txt; do
    for p in "$direct32" "$direct64"; do add direct "$p" "dump:$d"; done
    for p in "$report32" "$report64"; do add report "$p" "dump:$d"; done
  done
else
  for m in "${models32_only[@]}" "${models64[@]}"; do
    add direct "$direct32" "$m"; add report "$report32" "$m"
  done
  for m in "${models64[@]}"; do
    add direct "$direct64" "$m"; add report "$report64" "$m"
  done
fi

# At most one check per processor at a time; each writes its own result file.
limit=$(nproc)
for i in "${!runs[@]}"; do
  read -r kind program model <<<"${runs[$i]}"
  while (($(jobs -rp | wc -l) >= limit)); do wait -n || true; done
  { status=0
    bash "$here/check_program.sh" "$kind" "$program" "$model" >"$work/$i.out" 2>&1 || status=$?
    echo "$status" >"$work/$i.status"; } &
done
wait

agree=0 differ=0 skipped=0 broken=0
for i in "${!runs[@]}"; do
  status=$(cat "$work/$i.status")
  cat "$work/$i.out"
  case $status in
    0) agree=$((agree + 1)) ;;
    1) differ=$((differ + 1)) ;;
    77) skipped=$((skipped + 1)) ;;
    *) broken=$((broken + 1)); echo "  (the check itself failed: status $status)" ;;
  esac
done
echo "$([[ -n $dumps ]] && echo "recorded processors" || echo "model matrix"): ${#runs[@]} runs: $agree agree, $differ differ, $skipped without a peer, $broken broken"
((differ == 0 && broken == 0 && agree > 0))
