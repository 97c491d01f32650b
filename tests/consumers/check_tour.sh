#!/usr/bin/env bash
# Runs one of the example programs built against the library and checks every
# line it prints: the version against the project's, the values against the
# program of the same width, and the bits it reads by field code against the
# registers that the peer reports for the same processor.
#
# usage: check_tour.sh snapshot|direct TOUR PROGRAM VERSION [TARGET]
#   snapshot  TOUR is examples/snapshot_tour.cpp built, PROGRAM testquorix[64]
#   direct    TOUR is examples/direct_tour.c built, PROGRAM testquorixc[64]
#   TARGET    where both run (../programs/targets.sh): host (the default),
#             a qemu -cpu model, or dump:FILE for builds on the recorded
#             processor
# Exit status: 0 agree, 1 differ, other: broken rig.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
kind=${1:?usage: check_tour.sh snapshot|direct TOUR PROGRAM VERSION [TARGET]}
tour=${2:?}
program=${3:?}
version=${4:?}
target=${5:-host}
source "$here/../programs/targets.sh"
on_target "$program" "$target" || exit 3
report_run=("${run[@]}")
on_target "$tour" "$target" || exit 3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
label="$tour on $target_name"

# Both on the same processor, as the peer. qemu warns of features that its
# TCG lacks; nothing else may reach stderr.
"${run[@]}" >"$work/printed" 2>"$work/err" || { echo "$label: failed"; cat "$work/err"; exit 1; }
if grep -v -e '^qemu-[a-z0-9_]*: warning: ' "$work/err" >"$work/err.own"; then
  echo "$label: wrote to stderr:"; cat "$work/err.own"; exit 1
fi
"${report_run[@]}" >"$work/report" 2>"$work/err" ||
  { echo "$label: $(basename "$program") failed"; cat "$work/err"; exit 3; }

case $kind in
  snapshot)
    # The summary's values and, from the dump, leaf 7's AVX512F (its record's
    # EBX bit 16: the catalogue has no row of its own for it) and the set
    # one-bit fields of leaf 1, with the codes that name them.
    awk -v version="$version" '
      function level_name(n, names) { return n == 0 ? "None" : names[n] }
      function register_bit(hex, n,   v, i) {
        v = 0
        for (i = 1; i <= length(hex); i++) v = v * 16 + index("0123456789ABCDEF", substr(hex, i, 1)) - 1
        return int(v / 2^n) % 2
      }
      /^QUORIX\.Vendor:\t/ { vendor = substr($0, 16) }
      /^QUORIX\.BrandTrim:\t/ { brand = substr($0, 19) }
      /^QUORIX\.(SSE|AVX):\t/ {
        split($0, f, "\t"); split(f[3], h, " ")
        list = substr(f[1], 8, 3); usable[list] = f[2]; hw[list] = h[3]; n = 0; next }
      list != "" && /^\t/ { names[list, ++n] = substr($0, 2); next }
      { list = "" }
      /^0x[0-9A-F]+\[[0-9]+\]:\t/ { record = $1 }
      $1 == "0x00000007[0]:" { avx512f = register_bit($3, 16) }
      record == "0x00000001[0]:" && $2 ~ /^E[A-D]X\[ +[0-9]+\]=/ && $3 == "0x1" {
        reg = (index("EAXEBXECXEDX", substr($2, 1, 3)) - 1) / 3
        bit = substr($2, 5, index($2, "]") - 5) + 0
        name = substr($2, index($2, "=") + 1); sub(/:$/, "", name)
        flags = flags sprintf("%08X %s\n", 1 * 2^20 + reg * 2^10 + bit, name)
      }
      END {
        printf "QUORIX %s\nvendor: %s\nbrand: %s\n", version, vendor, brand
        for (k = 0; k < 2; k++) {
          list = k ? "AVX" : "SSE"
          for (i = 1; i <= 6; i++) lvl[i] = names[list, i]
          printf "%s: %s, hardware %s\n", list, level_name(usable[list], lvl), level_name(hw[list], lvl)
        }
        printf "AVX512F: %d\n%s", avx512f, flags
      }' FS='\t' "$work/report" >"$work/expected" ;;
  direct)
    awk -v version="$version" '
      /^CPU Vendor:\t/ { vendor = substr($0, 13) }
      /^CPU Brand:\t/ { brand = substr($0, 12) }
      /^(SSE|AVX): / { split($0, f, /[ \t]+/); line[f[1]] = sprintf("%s %d, hardware %d", f[1], f[2], f[5]) }
      /^AES:\t/ { aes = substr($0, 6) }
      END {
        printf "QUORIX %s\nvendor: %s\nbrand: %s\n", version, vendor, brand
        printf "%s\n%s\nAES: %d\n", line["SSE:"], line["AVX:"], aes
      }' "$work/report" >"$work/expected" ;;
  *) echo "unknown kind $kind" >&2; exit 3 ;;
esac

if ! diff -u --label expected --label printed "$work/expected" "$work/printed"; then
  echo "$label: differs from $(basename "$program")"; exit 1
fi

# The bits read by code, against the peer's registers of the same leaves; the
# snapshot holds leaf 7 only where leaf 0 reaches it.
for leaf in 0 1 7; do
  bash "$here/../programs/cpuid_peer.sh" "$peer_target" "$leaf" 0 >>"$work/peer"
done
if ! awk '
  function value(hex,   v, i) {
    v = 0
    for (i = 1; i <= length(hex); i++) v = v * 16 + index("0123456789ABCDEF", substr(hex, i, 1)) - 1
    return v
  }
  function bit(hex, n) { return int(value(hex) / 2^n) % 2 }
  FILENAME == ARGV[1] { regs[$1] = $3 " " $4 " " $5 " " $6; next }
  /^AVX512F: / { split(regs["00000007"], r, " "); want = bit(r[2], 16)
    split(regs["00000000"], r, " "); if (value(r[1]) < 7) want = 0
    if ($2 != want) { print "AVX512F: " $2 ", the peer says " want; bad = 1 } }
  /^AES: / { split(regs["00000001"], r, " "); want = bit(r[3], 25)
    if ($2 != want) { print "AES: " $2 ", the peer says " want; bad = 1 } }
  length($1) == 8 && $1 ~ /^[0-9A-F]+$/ { split(regs["00000001"], r, " ")
    code = 0
    for (i = 1; i <= 8; i++) code = code * 16 + index("0123456789ABCDEF", substr($1, i, 1)) - 1
    if (!bit(r[int(code / 2^10) % 4 + 1], code % 32)) { print $2 " is clear in the peer"; bad = 1 } }
  END { exit bad }' "$work/peer" "$work/printed"; then
  echo "$label: disagrees with cpuid"; exit 1
fi
echo "$label: $(wc -l <"$work/printed") lines agree"
