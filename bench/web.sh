#!/usr/bin/env bash
# Benchmarks the page where users run it: the web preset's page in headless
# Chromium (packages chromium, chromium-driver, python3-selenium) against the
# native release build run as a command and against Chromium's own read of
# the same file (File.arrayBuffer), on files of 64 samples, 10 MiB, 100 MiB
# and 1 GiB, and on a file of 244 bytes whose header claims 1.9 GiB, in one
# run (bench/web_bench.py says what is measured).
# Needs about 1.2 GiB of disk in bench/data and 4 GiB of memory; the 100 MiB
# and 1 GiB files are deleted at the end.
#
#   bench/web.sh [LATER_RUNS] [SIZES]   (default 9 later runs per file, 2 at 1 GiB;
#                                        SIZES: default "small 10mib 100mib 1gib claim")
#
# Goals: the page's time to a definition within 1.5 times the browser's read
# of the file (within two frames of it for 64 samples); peak memory within the
# file's sample data plus 300 MiB; the page answers a click during the 1 GiB
# conversion; the claiming file's report about as fast as the command's.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
later="${1:-9}"
sizes="${2:-small 10mib 100mib 1gib claim}"
data="$root/bench/data"
build="$root/build/release"

cmake --workflow --preset release >/dev/null
cmake --workflow --preset web >/dev/null
mkdir -p "$data"
trap 'rm -f "$data/100mib.wav" "$data/1gib.wav"' EXIT

make_file() { # NAME SAMPLES
    [[ -f "$data/$1" ]] || "$build/wavgen" noise "$2" "$data/$1"
}
runs=()
for size in $sizes; do
    case "$size" in
    small) make_file small.wav 64 && runs+=("$data/small.wav:$later:21") ;;
    10mib) make_file 10mib.wav $(((10 << 20) / 2)) && runs+=("$data/10mib.wav:$later:21") ;;
    100mib) make_file 100mib.wav $(((100 << 20) / 2)) && runs+=("$data/100mib.wav:$later:11") ;;
    1gib) make_file 1gib.wav $(((1 << 30) / 2 - 22)) && runs+=("$data/1gib.wav:2:5") ;; # 1 GiB in all
    claim)
        # 244 bytes: a header whose data chunk claims 1.9 GiB, then zeros.
        claimed=$(((19 << 30) / 10 & ~1))
        /usr/bin/python3 -B "$root/tests/lib/testlib.py" wav "$data/claim.wav" riff_size=$((36 + claimed)) \
            data_size=$claimed
        truncate -s 244 "$data/claim.wav"
        runs+=("$data/claim.wav:$later:21") ;;
    *) echo "unknown size: $size" >&2; exit 2 ;;
    esac
done

/usr/bin/python3 "$root/bench/web_bench.py" --page "$root/build/web/page" --fdswave "$build/fdswave" \
    --chart "$build/fdswave-chart" "${runs[@]}"
