#!/usr/bin/env bash
# Runs one report program on one processor and checks every line that the
# peer can tell against what the peer's registers say.
#
# usage: check_program.sh KIND PROGRAM TARGET
#   KIND     direct (testquorixc: all sixteen lines) or report (testquorix:
#            the summary, and every raw record line in scan order)
#   PROGRAM  the program; its ELF class picks qemu-i386 or qemu-x86_64
#   TARGET   host, dump:FILE or a qemu -cpu model (targets.sh); on a dump
#            PROGRAM is the build on the recorded processor
# Exit status: 0 agree, 1 differ, 77 no peer for this model, other: broken rig.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
kind=${1:?usage: check_program.sh KIND PROGRAM TARGET}
program=${2:?}
target=${3:?}
source "$here/targets.sh"
on_target "$program" "$target" || exit 3
label="$(basename "$program") on $target_name"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The program: exit status 0, nothing on stderr but qemu's own warnings.
status=0
"${run[@]}" >"$work/out" 2>"$work/err" || status=$?
if ((status != 0)); then
  echo "$label: exit status $status"; cat "$work/err"; exit 1
fi
if grep -v -e '^qemu-[a-z0-9_]*: warning: ' "$work/err" >"$work/err.own"; then
  echo "$label: wrote to stderr:"; cat "$work/err.own"; exit 1
fi
# Arguments are ignored.
"${run[@]}" --help -v 1 2>/dev/null >"$work/out.args" || true
if ! cmp -s "$work/out" "$work/out.args"; then
  echo "$label: the output changes with arguments:"
  diff "$work/out" "$work/out.args" | head -20
  exit 1
fi

status=0
bash "$here/cpuid_peer.sh" "$peer_target" >"$work/peer" 2>"$work/peer.err" || status=$?
if ((status == 4)); then
  echo "$label: SKIPPED: $(cat "$work/peer.err")"; exit 77
elif ((status != 0)); then
  echo "$label: the peer failed:"; cat "$work/peer.err"; exit 3
fi

# awk runs it through the shell: quote the model, which may hold blanks.
peer_cmd="bash $(printf %q "$here/cpuid_peer.sh") $(printf %q "$peer_target")"
case $kind in
  direct)
    awk -v width="$width" -v os_avx="$os_avx" -v peer="$peer_cmd" \
      -f "$here/cpuid_regs.awk" -f "$here/expect_direct.awk" "$work/peer" >"$work/expected"
    cp "$work/out" "$work/printed" ;;
  report)
    awk -v width="$width" -v os_avx="$os_avx" -v peer="$peer_cmd" -v actual="$work/out" \
      -f "$here/cpuid_regs.awk" -f "$here/expect_report.awk" "$work/peer" >"$work/expected"
    # The summary through "== fields ==", then the raw record lines alone.
    awk 'dump && /^0x[0-9A-F]+\[[0-9]+\]:\t/ { print; next }
         !dump { print } /^== fields ==$/ { dump = 1 }' "$work/out" >"$work/printed" ;;
  *) echo "unknown kind $kind" >&2; exit 3 ;;
esac

if ! awk -v what="$label" -f "$here/compare_lines.awk" "$work/expected" "$work/printed"; then
  if (( $(wc -l <"$work/expected") != $(wc -l <"$work/printed") )); then
    if grep -q "?" "$work/expected"; then echo "  (? stands for a register that the peer cannot know)"; fi
    diff -u --label expected --label printed "$work/expected" "$work/printed" | head -60 || true
  fi
  exit 1
fi
