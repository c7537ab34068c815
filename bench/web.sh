#!/usr/bin/env bash
# Benchmarks a conversion inside the page's module (the web preset's
# fdswave.js under Node: compiled once, the file in memory, a fresh instance
# per conversion) against the native release build run as a command, on the
# same 64-sample file and 10 MiB file (about two minutes of 44.1 kHz audio).
# Prints the median times and their ratio.
#
#   bench/web.sh [RUNS]        (default 21 conversions of each kind per size)
#
# Target: ratio <= 3 at 10 MiB.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-21}"
data="$root/bench/data"
build="$root/build/release"

cmake --workflow --preset release >/dev/null
cmake --workflow --preset web >/dev/null
mkdir -p "$data"
bin="$data/benchtime"
c++ -O2 -std=c++17 -o "$bin" "$root/bench/benchtime.cpp"

make_file() { # NAME SAMPLES
    [[ -f "$data/$1" ]] || "$build/wavgen" noise "$2" "$data/$1"
}
make_file small.wav 64
make_file 10mib.wav $(((10 << 20) / 2))

status=0
measure() { # NAME RUNS TARGET_RATIO (empty: none)
    local file="$data/$1" native_ms page_ms ratio verdict=""
    cat "$file" >/dev/null # warm the page cache
    # The native command as a user runs it, timed against cat (benchtime's
    # first median, in seconds).
    native_ms="$("$bin" "$2" 3 -- "$build/fdswave" "$file" -- cat "$file" |
        awk '{ printf "%.3f", $2 * 1000 }')"
    page_ms="$(node "$root/bench/web_bench.js" "$root/build/web/page" "$build/fdswave" "$2" "$file")"
    ratio="$(awk -v p="$page_ms" -v n="$native_ms" 'BEGIN { printf "%.2f", p / n }')"
    if [[ -n "$3" ]]; then
        verdict="  [target ratio <= $3: ok]"
        if awk -v r="$ratio" -v t="$3" 'BEGIN { exit !(r > t) }'; then
            verdict="  [target ratio <= $3: MISSED]"
            status=1
        fi
    fi
    printf '%-10s page module %8.3f ms, native %8.3f ms, ratio %s%s\n' "$1" "$page_ms" "$native_ms" \
        "$ratio" "$verdict"
}
measure small.wav $((runs * 5)) ""
measure 10mib.wav "$runs" 3
exit "$status"
