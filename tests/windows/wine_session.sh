#!/usr/bin/env bash
# wine_session.sh start|stop: the Wine server of one check run, in the
# private prefix $WINEPREFIX. The first start creates the prefix.
set -euo pipefail
: "${WINEPREFIX:?the Wine checks run in the private prefix set by the build}"
export WINEPREFIX
log=$WINEPREFIX.log

case ${1:-} in
start)
    mkdir -p "$WINEPREFIX"
    # The server and the processes that the first start leaves running
    # write to the log: a test runner's pipe that they inherited would stay
    # open and keep the runner waiting.
    wineserver -k </dev/null >>"$log" 2>&1 || true  # one left by a run that was cut short
    wineserver -w </dev/null >>"$log" 2>&1 || true
    wineserver -p </dev/null >>"$log" 2>&1
    if ! wineboot -i </dev/null >>"$log" 2>&1; then
        echo "FAIL: wineboot could not prepare $WINEPREFIX; its log:"
        tail -20 "$log"
        exit 1
    fi
    echo "Wine server running for $WINEPREFIX"
    ;;
stop)
    wineserver -k </dev/null >>"$log" 2>&1 || true
    wineserver -w </dev/null >>"$log" 2>&1 || true
    echo "Wine server stopped"
    ;;
*)
    echo "usage: $0 start|stop" >&2
    exit 2
    ;;
esac
