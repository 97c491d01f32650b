#!/usr/bin/env bash
# Installs the Debian packages named as arguments that are missing: with
# apt-get when run as root, otherwise it prints the exact command and fails.
# A package of a foreign architecture (wine32:i386) adds that architecture.
#
# Usage: tests/require-packages.sh PACKAGE...
set -euo pipefail

missing=()
architectures=()
for p in "$@"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' && continue
  missing+=("$p")
  if [[ $p == *:* ]] && ! dpkg --print-foreign-architectures | grep -qx "${p#*:}"; then
    architectures+=("${p#*:}")
  fi
done
((${#missing[@]})) || exit 0

if [[ $(id -u) -ne 0 ]]; then
  echo "missing packages; install them with:" >&2
  for a in "${architectures[@]}"; do echo "  sudo dpkg --add-architecture $a" >&2; done
  echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
for a in "${architectures[@]}"; do dpkg --add-architecture "$a"; done
apt-get update -qq
apt-get install -y -qq "${missing[@]}" >/dev/null
