#!/usr/bin/env bash
# Benchmarks fdswave against `cat` of the same file to /dev/null, in
# alternation, with the page cache warm: a 64-sample file, a 10 MiB file
# (about two minutes of 44.1 kHz audio) and a 1 GiB file (512 Mi samples).
# Prints the median wall-time ratio and fdswave's peak resident memory.
#
#   bench/run.sh [RUNS]        (default 21 runs of each command per size)
#
# Targets: ratio <= 1.2 (64 samples), <= 1.5 (10 MiB), <= 2.0 (1 GiB);
# peak memory <= data size + 16 MiB.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-21}"
data="$root/bench/data"
build="$root/build/release"

cmake --workflow --preset release >/dev/null
mkdir -p "$data"
bin="$data/benchtime"
c++ -O2 -std=c++17 -o "$bin" "$root/bench/benchtime.cpp"

make_file() { # NAME SAMPLES
    [[ -f "$data/$1" ]] || "$build/wavgen" noise "$2" "$data/$1"
}
make_file small.wav 64
make_file 10mib.wav $(((10 << 20) / 2))
make_file 1gib.wav $(((1 << 30) / 2 - 22)) # the whole file is 1 GiB

status=0
measure() { # NAME RUNS TARGET_RATIO
    local file="$data/$1" line ratio rss_kib limit_kib
    cat "$file" >/dev/null # warm the page cache
    line="$("$bin" "$2" 3 -- "$build/fdswave" "$file" -- cat "$file")"
    ratio="$(sed -E 's/.*ratio ([0-9.]+).*/\1/' <<<"$line")"
    rss_kib="$(sed -E 's/.*peak RSS ([0-9]+) KiB.*/\1/' <<<"$line")"
    limit_kib=$((($(stat -c %s "$file") - 44) / 1024 + 16 * 1024))
    local verdict="ok"
    if awk -v r="$ratio" -v t="$3" 'BEGIN { exit !(r > t) }' || ((rss_kib > limit_kib)); then
        verdict="MISSED"
        status=1
    fi
    printf '%-10s %s  [target ratio <= %s, peak <= %d KiB: %s]\n' "$1" "$line" "$3" "$limit_kib" "$verdict"
}
measure small.wav $((runs * 10)) 1.2
measure 10mib.wav $((runs * 2)) 1.5
measure 1gib.wav "$runs" 2.0
exit "$status"
