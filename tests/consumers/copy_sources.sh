#!/usr/bin/env bash
# Copies the sources as a clone holds them, without build trees: the files
# that git tracks or would track, or outside git everything but build*/.
#
# usage: copy_sources.sh DEST   (DEST must not exist yet)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
dest=${1:?usage: copy_sources.sh DEST}
[[ -e $dest ]] && { echo "$dest exists already" >&2; exit 3; }
mkdir -p "$dest"
if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git -C "$root" ls-files -z --cached --others --exclude-standard |
    tar -C "$root" --null --ignore-failed-read -T - -cf - | tar -C "$dest" -xf -
else
  tar -C "$root" --exclude='./build*' -cf - . | tar -C "$dest" -xf -
fi
