#!/usr/bin/env bash
# Benchmarks the page's Make one cycle in headless Chromium (packages
# chromium, chromium-driver, python3-selenium, sox, ffmpeg) on five minutes of
# a 48 kHz stereo note as FLAC, M4A, MP3 and 24-bit WAV, made here
# (bench/web_one_cycle.py says what is measured).
#
#   bench/web_one_cycle.sh [PAGE_DIR]   (default: build/web/page, built first)
#
# Goal: no task of the page's thread over 50 ms while it makes one cycle (the
# Long Tasks API reports none), and the 5-minute FLAC no slower than before.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
page="${1:-}"
if [[ -z "$page" ]]; then
    cmake --workflow --preset web >/dev/null
    page="$root/build/web/page"
fi
data="$root/bench/data"
mkdir -p "$data"
long="$data/note-5min"
[[ -f "$long.wav" ]] || sox -D -n -r 48000 -b 24 -c 2 "$long.wav" synth 300 sine 220 sine 220 0 20 gain -14
[[ -f "$long.flac" ]] || sox -D "$long.wav" "$long.flac"
[[ -f "$long.m4a" ]] || ffmpeg -loglevel error -i "$long.wav" -c:a aac "$long.m4a"
[[ -f "$long.mp3" ]] || ffmpeg -loglevel error -i "$long.wav" -c:a libmp3lame -b:a 192k "$long.mp3"
/usr/bin/python3 "$root/bench/web_one_cycle.py" --page "$page" "$long.flac" "$long.m4a" "$long.mp3" "$long.wav"
