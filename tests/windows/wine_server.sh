#!/bin/sh
# Starts and stops the wineserver of the build's Wine prefix ($WINEPREFIX) for
# ctest's fixture `wine`, shared by every ctest run of that build folder at
# once: a second run (a suite started while another runs, or one test run
# again beside it) neither kills the server under the first run's programs
# nor remakes the prefix they run in. Each run holds a place in
# $WINEPREFIX.runs, named by the ctest process that runs this (its process
# number and start time); the first run in starts the server, and the last
# one out stops it. A place whose ctest has gone (stopped with Ctrl-C) counts
# no more.
#   wine_server.sh start|stop WINESERVER WINE
set -eu
what="$1"
wineserver="$2"
wine="$3"
runs="$WINEPREFIX.runs"
mkdir -p "$runs"
# A process as its number and start time (the 22nd field of its stat, after
# the name in parentheses), which no later process of that number shares.
process() {
    echo "$1.$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f20)"
}
# The ctest process (or cmake's, for a workflow): the parent of this script.
run="$(process "$PPID")"

# Places of ctest processes that are still there, others removed.
live_runs() {
    for place in "$runs"/*; do
        [ -e "$place" ] || continue
        name="${place##*/}"
        if [ "$(process "${name%%.*}")" = "$name" ]; then
            echo "$name"
        else
            rm -f "$place"
        fi
    done
}

# One start or stop at a time.
exec 9>"$WINEPREFIX.lock"
flock 9

case "$what" in
start)
    if [ -z "$(live_runs)" ]; then
        # A server still shutting down makes a new one fail, so each end
        # waits for the old one to be gone. A new build folder has no prefix
        # yet, and the server will not start without one: wineboot makes it
        # (or updates it), then its server goes. The persistent server saves
        # every run Wine's start-up of seconds; it must not hold this
        # script's output pipes open, or ctest never sees the fixture end.
        "$wineserver" -k 2>/dev/null || true
        "$wineserver" -w
        # (Neither it nor the programs that Wine starts may keep the lock.)
        "$wine" wineboot -i >/dev/null 2>&1 9>&-
        "$wineserver" -w
        "$wineserver" -p </dev/null >/dev/null 2>&1 9>&-
    fi
    : >"$runs/$run"
    ;;
stop)
    rm -f "$runs/$run"
    if [ -z "$(live_runs)" ]; then
        "$wineserver" -k 2>/dev/null || true
        "$wineserver" -w
    else
        echo "the server stays for the ctest runs $(live_runs | tr '\n' ' ')"
    fi
    ;;
*)
    echo "wine_server.sh: start or stop, not $what" >&2
    exit 2
    ;;
esac
