#!/usr/bin/env bash
# The README's tours of quorix as they stand: every block of a section
# against quorix on the machines the section shows.
#   "A tour of quorix" (the default): the machine recorded by `quorix --dump`
#   (tour/). A summary or topology block must be what `quorix --file DUMP`
#   (with --topology) prints; quorix answers for the dump.
#   "Fleets": a fleet of recorded machines (tests/dumps/machines/), in the
#   folder fleet/ of the folder the commands run in; quorix as it is.
# In a block of `$ ` commands each command runs and prints the lines below
# it ("..." ends a listing that the block cuts short).
#
# usage: check_quorix_tour.sh QUORIX [README [SECTION]]
# Exit status: 0 as shown, 1 not, other: broken rig.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
quorix=$(realpath "${1:?usage: check_quorix_tour.sh QUORIX [README [SECTION]]}")
readme=${2:-$here/../../README.md}
section=${3:-A tour of quorix}
dump=$here/tour/AuthenticAMD0A00F11_K19_Milan_KVM15.txt
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
bad() { echo "FAIL: $*"; fail=1; }

mkdir -p "$work/bin" "$work/run"
if [[ $section == "A tour of quorix" ]]; then
  # quorix as the tour's reader runs it, on the recorded machine: --dump
  # writes the recording, every other call reads it.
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
  least_blocks=6
else
  ln -s "$quorix" "$work/bin/quorix"
  machines=$here/../dumps/machines
  mkdir "$work/run/fleet"
  while read -r name file; do
    cp "$machines/$file" "$work/run/fleet/$name" || exit 3
  done <<'FLEET'
genoa.txt AuthenticAMD0A10F11_K19_Genoa_01_CPUID.txt
turin.txt AuthenticAMD0B00F21_K20_Turin_01_CPUID.txt
skylake-x.txt GenuineIntel0050654_SkylakeX_CPUID.txt
sapphire-rapids.txt GenuineIntel00806F8_SapphireRapids_05_CPUID.txt
granite-rapids.txt GenuineIntel00A06D1_GraniteRapids_03_CPUID.txt
FLEET
  least_blocks=3
fi

# The section's blocks, one file each.
awk -v dir="$work" -v section="## $section" '
  /^## / { in_tour = $0 == section; next }
  in_tour && /^```/ { if (out) { close(out); out = "" } else out = dir "/block" ++n; next }
  out { print > out }
  END { print n + 0 }' "$readme" >"$work/count"
blocks=$(cat "$work/count")
((blocks >= least_blocks)) || { echo "the section $section has $blocks blocks, not $least_blocks or more" >&2; exit 3; }

shown=0
for ((i = 1; i <= blocks; i++)); do
  block=$work/block$i
  case $(head -1 "$block") in
    # A recording holds no clock figures of the system; the machine it
    # records, which the README shows live, gives none (no cpufreq).
    'uarch:'*) PATH=$work/bin:$PATH quorix 2>&1 |
      sed 's/^os clocks: none (a recording holds none)$/os clocks: none (the system gives none)/' >"$work/got" ;;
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
    *) bad "block $i of $section is of no kind this check knows: $(head -1 "$block")"; continue ;;
  esac
  if diff -u --label "README block $i" --label "quorix on the recording" "$block" "$work/got"; then
    shown=$((shown + 1))
  else
    bad "block $i of $section is not what quorix prints"
  fi
done
((fail == 0)) && echo "$section: $shown blocks as quorix prints them"
exit "$fail"
