#!/usr/bin/env bash
# Benchmarks the page where users run it: the web preset's page in headless
# Chromium (packages chromium, chromium-driver, python3-selenium) against the
# native release build run as a command, on files of 64 samples, 10 MiB,
# 100 MiB and 1 GiB, in one run (bench/web_bench.py says what is measured).
# Needs about 1.2 GiB of disk in bench/data and 3 GiB of memory; the 100 MiB
# and 1 GiB files are deleted at the end.
#
#   bench/web.sh [LATER_RUNS]     (default 9 later runs per file; 2 at 1 GiB)
#
# Goals: page within 3 times the command's time; peak memory within the
# file's sample data plus 300 MiB; the page answers a click during the 1 GiB
# conversion.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
later="${1:-9}"
data="$root/bench/data"
build="$root/build/release"

cmake --workflow --preset release >/dev/null
cmake --workflow --preset web >/dev/null
mkdir -p "$data"
trap 'rm -f "$data/100mib.wav" "$data/1gib.wav"' EXIT

make_file() { # NAME SAMPLES
    [[ -f "$data/$1" ]] || "$build/wavgen" noise "$2" "$data/$1"
}
make_file small.wav 64
make_file 10mib.wav $(((10 << 20) / 2))
make_file 100mib.wav $(((100 << 20) / 2))
make_file 1gib.wav $(((1 << 30) / 2 - 22)) # the whole file is 1 GiB

/usr/bin/python3 "$root/bench/web_bench.py" --page "$root/build/web/page" --fdswave "$build/fdswave" \
    --chart "$build/fdswave-chart" \
    "$data/small.wav:$later:21" "$data/10mib.wav:$later:21" "$data/100mib.wav:$later:11" \
    "$data/1gib.wav:2:5"
