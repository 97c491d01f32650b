#!/usr/bin/env bash
# The README's tour of quorix as it stands: every block of its section "A tour
# of quorix" against quorix on the machine the tour shows, recorded by
# `quorix --dump` (tour/). A summary or topology block must be what
# `quorix --file DUMP` (with --topology) prints; in a block of `$ ` commands
# each command runs, quorix answering for the dump, and prints the lines below
# it ("..." ends a listing that the block cuts short).
#
# usage: check_quorix_tour.sh QUORIX [README]
# Exit status: 0 as shown, 1 not, other: broken rig.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
quorix=$(realpath "${1:?usage: check_quorix_tour.sh QUORIX [README]}")
readme=${2:-$here/../../README.md}
dump=$here/tour/AuthenticAMD0A00F11_K19_Milan_KVM15.txt
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
bad() { echo "FAIL: $*"; fail=1; }

# quorix as the tour's reader runs it, on the recorded machine: --dump writes
# the recording, every other call reads it.
mkdir -p "$work/bin" "$work/run"
cat >"$work/bin/quorix" <<SHIM
#!/bin/sh
for arg; do
  case \$arg in
    --dump) exec cat "$dump" ;;
    --file|--file=*|-f) exec "$quorix" "\$@" ;;
  esac
done
exec "$quorix" --file "$dump" "\$@"
SHIM
chmod +x "$work/bin/quorix"

# The section's blocks, one file each.
awk -v dir="$work" '
  /^## / { in_tour = $0 == "## A tour of quorix"; next }
  in_tour && /^```/ { if (out) { close(out); out = "" } else out = dir "/block" ++n; next }
  out { print > out }
  END { print n + 0 }' "$readme" >"$work/count"
blocks=$(cat "$work/count")
((blocks >= 6)) || { echo "the tour has $blocks blocks, not 6 or more" >&2; exit 3; }

shown=0
for ((i = 1; i <= blocks; i++)); do
  block=$work/block$i
  case $(head -1 "$block") in
    'uarch:'*) PATH=$work/bin:$PATH quorix >"$work/got" 2>&1 ;;
    'machine:'*) PATH=$work/bin:$PATH quorix --topology >"$work/got" 2>&1 ;;
    '$ '*)
      # The commands in one shell, each one's output after a mark (the mark
      # keeps the status of the command before it, for `echo $?`); a cut
      # listing keeps as many lines as the block shows.
      awk '/^\$ / { print "s=$?; echo '"'"'@@ " substr($0, 3) "'"'"'; (exit $s); " substr($0, 3) " 2>&1" }' \
        "$block" >"$work/script"
      (cd "$work/run" && PATH=$work/bin:$PATH bash "$work/script") >"$work/ran" 2>&1
      awk '
        FNR == NR { if (/^\$ /) { s = substr($0, 3); n[s] += 0 } else if ($0 == "...") c[s] = 1; else n[s]++; next }
        /^@@ / { s = substr($0, 4); print "$ " s; kept = 0; next }
        { if ((s in c) && kept >= n[s]) { if (!dots[s]++) print "..."; next } kept++; print }' \
        "$block" "$work/ran" >"$work/got" ;;
    *) bad "block $i of the tour is of no kind this check knows: $(head -1 "$block")"; continue ;;
  esac
  if diff -u --label "README block $i" --label "quorix on the recording" "$block" "$work/got"; then
    shown=$((shown + 1))
  else
    bad "block $i of the tour is not what quorix prints"
  fi
done
((fail == 0)) && echo "the tour of quorix: $shown blocks as quorix prints them"
exit "$fail"
