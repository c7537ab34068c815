#!/usr/bin/env bash
# Regenerates the example WAV files and, beside each, the definition that
# fdswave prints for it; then the chart of the sine example.
#   examples/make_examples.sh [BUILD_DIR [OUT_DIR]]
# BUILD_DIR holds the built wavgen, fdswave-chart and fdswave (default: build/dev); OUT_DIR
# receives the files (default: this folder).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build/dev}"
out="${2:-$here}"
examples=(
    "sine 100 sine100"       # one sine cycle of 100 samples
    "saw 256 saw256"         # one rising sawtooth of 256 samples
    "triangle 48 triangle48" # one triangle of 48 samples: some samples are used twice
    "--info square 80 square80-list" # a square wave with an INFO LIST chunk before its data
)
for example in "${examples[@]}"; do
    read -r -a words <<<"$example"
    name="${words[-1]}"
    "$build/wavgen" "${words[@]:0:${#words[@]}-1}" "$out/$name.wav"
    "$build/fdswave" "$out/$name.wav" >"$out/$name.txt"
done
# The chart that the README shows: the sine's samples and its table.
"$build/fdswave-chart" "$out/sine100.wav" >"$out/sine100.svg"
