#!/usr/bin/env bash
# Runs a command confined to the last processor that this process may use,
# as in a container that is given processors other than CPU 0: a check that
# pins its programs to CPU 0 instead of a processor it may use fails there.
#
# usage: on_last_cpu.sh COMMAND [ARG...]
set -euo pipefail
(($#)) || { echo "usage: on_last_cpu.sh COMMAND [ARG...]" >&2; exit 3; }
command -v taskset >/dev/null || { echo "taskset not found (apt-get install util-linux)" >&2; exit 3; }
last=$(taskset -pc $$ | sed -E 's/.*[-,: ]//')
exec taskset -c "$last" "$@"
