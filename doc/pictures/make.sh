#!/usr/bin/env bash
# The README's pictures, drawn by quorix from processors recorded in the
# repository: a hybrid Alder Lake and a two-socket Genoa (quorix --topology
# --svg), and a small fleet's page (quorix --baseline --html).
#
# usage: doc/pictures/make.sh QUORIX [OUT_DIR]   (OUT_DIR: doc/pictures)
#        doc/pictures/make.sh --check QUORIX OUT_DIR
#   --check: writes them to OUT_DIR and fails where one differs from the
#   file committed here.
set -euo pipefail
check=0
if [[ ${1:-} == --check ]]; then check=1; shift; fi
(($# >= 1 && $# <= 2)) || { echo "usage: make.sh [--check] QUORIX [OUT_DIR]" >&2; exit 3; }
quorix=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
here=$(cd "$(dirname "$0")" && pwd)
out=${2:-$here}
mkdir -p "$out"
out=$(cd "$out" && pwd)
# The inputs by their names in the repository: the page shows them.
cd "$here/../.."
machines=tests/dumps/machines
"$quorix" --topology --svg --file "$machines/GenuineIntel0090672_AlderLake_03_CPUID.txt" > "$out/alderlake.svg"
"$quorix" --topology --svg --file "$machines/AuthenticAMD0A10F11_K19_Genoa_01_CPUID.txt" > "$out/genoa.svg"
fleet=(AuthenticAMD0A10F11_K19_Genoa_01 AuthenticAMD0B00F21_K20_Turin_01 AuthenticAMD0B40F40_K20_GraniteRidge_02
  AuthenticAMD0A70F80_K19_Phoenix2_01 GenuineIntel00806F8_SapphireRapids_05 GenuineIntel00A06D1_GraniteRapids_03
  GenuineIntel0050654_SkylakeX GenuineIntel0090672_AlderLake_03 GenuineIntel00C0662_ArrowLake_07
  GenuineIntel00806C1_TigerLake_01)
inputs=()
for name in "${fleet[@]}"; do inputs+=("$machines/${name}_CPUID.txt"); done
"$quorix" --baseline "${inputs[@]}" --html > "$out/fleet.html"
[[ -s $out/fleet.html ]]
((check)) || exit 0
status=0
for picture in alderlake.svg genoa.svg fleet.html; do
  if ! cmp -s "$out/$picture" "$here/$picture"; then
    echo "FAIL: $picture differs from doc/pictures/$picture; run doc/pictures/make.sh $1 and commit it"
    diff "$here/$picture" "$out/$picture" | head -n 10
    status=1
  fi
done
((status == 0)) && echo "the pictures are quorix's"
exit "$status"
