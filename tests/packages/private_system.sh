#!/usr/bin/env bash
# Runs a command on a private copy of this system, so that what it installs
# and removes with dpkg stays out of the host's sight: in a private mount
# namespace, /usr, /etc and /var are overlays whose changes go to memory
# (a tmpfs) and vanish with the namespace, however the command ends. The
# directory KEEP stays the host's own: what the command writes there stays.
#
# usage: tests/packages/private_system.sh KEEP COMMAND [ARG...]
# Needs root, unshare(1) and overlayfs. Exit status: the command's, or 125
# with one line on standard error saying why when no private system can be
# made here (inside some containers: no mount namespace; a root or /usr that
# is already an overlay twice over).
set -euo pipefail

cannot() { echo "$*" >&2; exit 125; }
layers=(usr etc var)

if [[ ${1:-} != --inside ]]; then
  [[ $# -ge 2 && -d $1 ]] || { echo "usage: $0 KEEP COMMAND [ARG...]" >&2; exit 2; }
  [[ $(id -u) -eq 0 ]] || cannot "a private copy of /usr, /etc and /var needs root"
  command -v unshare >/dev/null || cannot "no unshare(1) for a private mount namespace"
  why=$(unshare --mount true 2>&1) || cannot "no private mount namespace here: ${why//$'\n'/ }"
  keep=$(cd "$1" && pwd)
  shift
  # The mount point of the tmpfs, in KEEP: the only trace on the host, an
  # empty directory, removed again at the end.
  scratch=$(mktemp -d "$keep/private-system.XXXXXX") || cannot "cannot write to $keep"
  trap 'rmdir "$scratch"' EXIT
  status=0
  unshare --mount --propagation private bash "$0" --inside "$keep" "$scratch" "$PWD" "$@" || status=$?
  exit "$status"
fi

keep=$2 scratch=$3 cwd=$4
shift 4
why=$(mount -t tmpfs -o mode=0755 quorix-private "$scratch" 2>&1) ||
  cannot "no tmpfs in a private mount namespace here: ${why//$'\n'/ }"
for layer in "${layers[@]}"; do
  mkdir -p "$scratch/$layer/upper" "$scratch/$layer/work"
  # The upper directory lends the overlay's top its owner and mode.
  chown --reference="/$layer" "$scratch/$layer/upper"
  chmod --reference="/$layer" "$scratch/$layer/upper"
done
# KEEP may lie under one of the overlaid directories: a bind mount of it,
# held as the working directory, is mounted back over its path afterwards.
mkdir "$scratch/keep"
mount --bind "$keep" "$scratch/keep"
cd "$scratch/keep"
for layer in "${layers[@]}"; do
  why=$(mount -t overlay quorix-private \
    -o "lowerdir=/$layer,upperdir=$scratch/$layer/upper,workdir=$scratch/$layer/work" "/$layer" 2>&1) ||
    cannot "overlayfs over /$layer refused: ${why%%$'\n'*}"
done
mount --no-canonicalize --bind . "$keep"
cd "$cwd" 2>/dev/null || cd /
exec "$@"
