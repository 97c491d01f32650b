#!/usr/bin/env bash
# Every program reports a failed write to standard output: with standard
# output on /dev/full (every write fails: no space) or closed (`>&-`), each
# must exit with status 1 and write exactly one line to standard error,
# "PROGRAM: error writing standard output: REASON". A replay of bad input
# keeps its status 2 and its own message, since it writes nothing. With a
# working standard output the same runs exit 0 and write nothing to
# standard error (the goldens guard the bytes themselves).
#
# usage: failed_write.sh TESTQUORIX TESTQUORIXC QUORIXREPLAY DUMP
set -uo pipefail
testquorix=$1 testquorixc=$2 replay=$3 dump=$4
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# program | arguments | status on a failed write | stderr pattern ("" is the write error)
cases=(
    "$testquorix||1|"
    "$testquorixc||1|"
    "$replay|$dump|1|"
    "$replay|--help|1|"
    "$replay|$tmp/missing.txt|2|cannot open"
)

# The ways standard output fails, with the reason each gives.
sinks=("full|No space left on device" "closed|Bad file descriptor")
[ -c /dev/full ] || { echo "skip /dev/full: not on this system"; sinks=("${sinks[@]:1}"); }

# run SINK PROGRAM ARGS...: the program with standard output as SINK says.
run() {
    local sink=$1
    shift
    case $sink in
        full) "$@" > /dev/full 2> "$tmp/err" ;;
        closed) "$@" >&- 2> "$tmp/err" ;;
        file) "$@" > "$tmp/out" 2> "$tmp/err" ;;
    esac
}

failures=0 checked=0
for entry in "${cases[@]}"; do
    IFS='|' read -r program args status pattern <<<"$entry"
    name=$(basename "$program")
    # shellcheck disable=SC2206
    argv=($args)
    label="$name${args:+ $(basename -- "$args")}"

    run file "$program" "${argv[@]}"
    got=$?
    expected_ok=0
    [ -n "$pattern" ] && expected_ok=$status
    checked=$((checked + 1))
    if [ "$got" != "$expected_ok" ] || { [ -z "$pattern" ] && [ -s "$tmp/err" ]; }; then
        echo "FAIL $label to a file: status $got"
        sed 's/^/  stderr: /' "$tmp/err"
        failures=$((failures + 1))
    fi

    for sink_entry in "${sinks[@]}"; do
        IFS='|' read -r sink reason <<<"$sink_entry"
        run "$sink" "$program" "${argv[@]}"
        got=$?
        expect_line=${pattern:-"$name: error writing standard output: $reason"}
        checked=$((checked + 1))
        problems=""
        [ "$got" = "$status" ] || problems+=" exit status $got, expected $status;"
        [ "$(wc -l < "$tmp/err")" = 1 ] || problems+=" $(wc -l < "$tmp/err") lines on standard error;"
        if [ -z "$pattern" ]; then
            [ "$(cat "$tmp/err")" = "$expect_line" ] || problems+=" message is not '$expect_line';"
        else
            grep -qF -- "$pattern" "$tmp/err" || problems+=" message lacks '$pattern';"
        fi
        if [ -n "$problems" ]; then
            echo "FAIL $label, standard output $sink:$problems"
            sed 's/^/  stderr: /' "$tmp/err"
            failures=$((failures + 1))
        else
            echo "ok   $label, standard output $sink: $(cat "$tmp/err")"
        fi
    done
done

echo "$checked runs, $failures failures"
[ "$failures" -eq 0 ]
