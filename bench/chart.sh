#!/usr/bin/env bash
# Benchmarks fdswave-chart, with its cycle reading, against the converter on
# the same file, in alternation, with the page cache warm: a recording-like
# tone (220 Hz with its octave at 0.9 of its level, a little pink noise, a
# short fade in; a 2-minute sox recording, repeated to the size) and white
# noise, at each size. Prints a table of the median wall times and their
# ratio, chart over converter.
#
#   bench/chart.sh [RUNS] [SIZE_MIB...]   (default 11 runs; 10 and 1024 MiB)
#
# Target: ratio <= 3 at every size. Needs sox for the tone.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-11}"
shift || true
sizes=("$@")
((${#sizes[@]} > 0)) || sizes=(10 1024)
data="$root/bench/data"
build="$root/build/release"

cmake --preset release >/dev/null
cmake --build --preset release --target fdswave fdswave-chart wavgen >/dev/null
mkdir -p "$data"
bin="$data/benchtime"
c++ -O2 -std=c++17 -o "$bin" "$root/bench/benchtime.cpp"

# The recording: about two minutes (a 10 MiB file), made once.
recording="$data/chart-recording.wav"
if [[ ! -f "$recording" ]]; then
    work="$(mktemp -d)"
    trap 'rm -rf "$work"' EXIT
    seconds=119
    sox -n -r 44100 -b 16 -c 1 "$work/a.wav" synth "$seconds" sine 220
    sox -n -r 44100 -b 16 -c 1 "$work/b.wav" synth "$seconds" sine 440
    sox -n -r 44100 -b 16 -c 1 "$work/hiss.wav" synth "$seconds" pinknoise vol 0.02
    sox -D -m -v 0.5 "$work/a.wav" -v 0.45 "$work/b.wav" -v 1 "$work/hiss.wav" "$recording" fade t 0.05
fi

make_files() { # MIB: a tone and a noise file of exactly MIB MiB each
    local samples=$((($1 << 20) / 2 - 22)) # the 44-byte header and the samples
    local tone="$data/chart-tone-$1mib.wav" noise="$data/chart-noise-$1mib.wav"
    if [[ ! -f "$tone" ]]; then
        local recorded
        recorded="$(soxi -s "$recording")"
        sox -D "$recording" "$tone.part.wav" repeat $((samples / recorded)) trim 0 "${samples}s"
        mv "$tone.part.wav" "$tone"
    fi
    [[ -f "$noise" ]] || "$build/wavgen" noise "$samples" "$noise"
    for file in "$tone" "$noise"; do
        (($(stat -c %s "$file") == $1 << 20)) || {
            echo "bench/chart.sh: $file is not $1 MiB" >&2
            exit 1
        }
    done
}

status=0
printf '%-24s %10s %12s %12s %7s  %s\n' file size converter chart ratio "target <= 3"
for mib in "${sizes[@]}"; do
    make_files "$mib"
    for kind in tone noise; do
        file="$data/chart-$kind-${mib}mib.wav"
        cat "$file" >/dev/null # warm the page cache
        line="$("$bin" "$runs" 2 -- "$build/fdswave-chart" "$file" -- "$build/fdswave" "$file")"
        chart_s="$(sed -E 's/^median ([0-9.]+) s vs.*/\1/' <<<"$line")"
        converter_s="$(sed -E 's/.* s vs ([0-9.]+) s .*/\1/' <<<"$line")"
        ratio="$(sed -E 's/.*ratio ([0-9.]+).*/\1/' <<<"$line")"
        verdict="ok"
        if awk -v r="$ratio" 'BEGIN { exit !(r > 3) }'; then
            verdict="MISSED"
            status=1
        fi
        printf '%-24s %6d MiB %10.3f s %10.3f s %7.2f  %s\n' "$(basename "$file")" "$mib" \
            "$converter_s" "$chart_s" "$ratio" "$verdict"
    done
done
exit "$status"
