#!/usr/bin/env bash
# Regenerates the example WAV files (examples/list.tsv) and, beside each, the definition that
# fdswave prints for it; then the chart of the first one, the sine.
#   examples/make_examples.sh [BUILD_DIR [OUT_DIR]]
# BUILD_DIR holds the built wavgen, fdswave-chart and fdswave (default: build/dev); OUT_DIR
# receives the files (default: this folder).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build/dev}"
out="${2:-$here}"
# examples/list.tsv names them (name, shape, wavgen's words, note), one a line
# after its header; every other consumer reads the same list.
first=""
while IFS=$'\t' read -r name _ words _; do
    read -r -a args <<<"$words"
    "$build/wavgen" "${args[@]}" "$out/$name.wav"
    "$build/fdswave" "$out/$name.wav" >"$out/$name.txt"
    first="${first:-$name}"
done < <(tail -n +2 "$here/list.tsv")
# The chart that the README shows: the first example's samples and its table.
"$build/fdswave-chart" "$out/$first.wav" >"$out/$first.svg"
