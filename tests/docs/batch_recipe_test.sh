#!/usr/bin/env bash
# Runs the manual's POSIX loop that converts a folder of waves into numbered
# definitions, with fdswave found through the README's PATH line, on the
# bundled examples (one named in upper case, beside a file that is no wave),
# and compares its output with the examples' expected texts renumbered; then
# with a file that is refused, and on an empty folder, where it must fail,
# say why and write no waves.mml; beside an older waves.mml, which it must
# keep byte for byte, saying so, also when that file appears only while the
# loop runs; in each SHELL (by default sh): zsh, the Mac's shell, stops a
# loop over a pattern that matches nothing.
#   batch_recipe_test.sh MANUAL EXAMPLES_DIR FDSWAVE_DIR [SHELL...]
# (the README beside the manual)
set -euo pipefail
readme="$1"
front_page="$(dirname "$readme")/README.md"
examples="$2"
fdswave_dir="$(cd "$3" && pwd)"
shells=("${@:4}")
((${#shells[@]})) || shells=(sh)
export LC_ALL=C # name order: byte order
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
source "$(dirname "$0")/../lib/readme_block.sh"
block batch-posix >"$dir/loop.sh"
[[ -s "$dir/loop.sh" ]] || { echo "no batch loop found in $readme"; exit 1; }

# The README's PATH line, run at the top of a clone whose release build is
# this build.
mkdir -p "$dir/clone/build/release"
ln -s "$fdswave_dir/fdswave" "$dir/clone/build/release/fdswave"
path_line="$(readme="$front_page" block path-posix)"
[[ -n "$path_line" ]] || { echo "no PATH line found in $front_page"; exit 1; }
PATH="$(cd "$dir/clone" && eval "$path_line" && printf '%s' "$PATH")"
export PATH
[[ "$(command -v fdswave)" == "$dir/clone/build/release/fdswave" ]] ||
    { echo "the README's PATH line does not find fdswave: $(command -v fdswave || true)"; exit 1; }

for shell in "${shells[@]}"; do
rm -rf "$dir/waves" "$dir/waves.mml"
mkdir "$dir/waves"
cp "$examples"/*.wav "$dir/waves/"
mv "$dir/waves/saw256.wav" "$dir/waves/saw256.WAV"
mv "$dir/waves/triangle48.wav" "$dir/waves/triangle48.Wav"
echo "not a wave" >"$dir/waves/notes.txt"
n=0
for txt in "$examples"/*.txt; do
    sed "1s/^@FM00/@FM$(printf '%02d' "$n")/" "$txt"
    n=$((n + 1))
done >"$dir/expected.mml"
(cd "$dir" && "$shell" loop.sh)
cmp "$dir/waves.mml" "$dir/expected.mml" || { echo "$shell: waves.mml is not the examples' tables numbered"; exit 1; }
[[ "$(ls "$dir/waves.mml"*)" == "$dir/waves.mml" ]] || { echo "$shell: the loop left $(ls "$dir/waves.mml"*)"; exit 1; }

# Fails at STEP with standard error EXPECTED; with OLDER, beside an older
# waves.mml that must keep its bytes, else making none.
fails() { # STEP EXPECTED [OLDER]
    rm -f "$dir/waves.mml"
    [[ -z "${3:-}" ]] || printf '%s' "$3" | tee "$dir/older" >"$dir/waves.mml"
    if (cd "$dir" && "$shell" loop.sh 2>"$dir/err"); then
        echo "$shell: $1: the loop did not fail"
        exit 1
    fi
    if [[ -n "${3:-}" ]]; then
        cmp -s "$dir/older" "$dir/waves.mml" || { echo "$shell: $1: the loop changed waves.mml"; exit 1; }
    else
        [[ ! -e "$dir/waves.mml" ]] || { echo "$shell: $1: the loop made waves.mml"; exit 1; }
    fi
    [[ "$(ls "$dir" | grep -c '^waves\.mml')" == "$([[ -n "${3:-}" ]] && echo 1 || echo 0)" ]] ||
        { echo "$shell: $1: the loop left $(ls "$dir")"; exit 1; }
    cmp - "$dir/err" <<<"$2" || { echo "$shell: $1: standard error is: $(cat "$dir/err")"; exit 1; }
}
there_already="waves.mml is there already: nothing converted (rename or move it first)"
fails "an older waves.mml" "$there_already" $'older\r\n\n'
# An older waves.mml that appears while the loop converts (made here by the
# first conversion) is kept too: the shell refuses to write over it.
mkdir -p "$dir/late"
cat >"$dir/late/fdswave" <<LATE
#!/bin/sh
[ -e "$dir/waves.mml" ] || printf 'made meanwhile' >"$dir/waves.mml"
exec "$fdswave_dir/fdswave" "\$@"
LATE
chmod +x "$dir/late/fdswave"
rm -f "$dir/waves.mml"
if (cd "$dir" && PATH="$dir/late:$PATH" "$shell" loop.sh 2>"$dir/err"); then
    echo "$shell: a waves.mml made meanwhile: the loop did not fail"
    exit 1
fi
[[ "$(cat "$dir/waves.mml")" == 'made meanwhile' && -s "$dir/err" ]] ||
    { echo "$shell: a waves.mml made meanwhile: it holds $(cat "$dir/waves.mml"), standard error: $(cat "$dir/err")"; exit 1; }
printf 'RIFX' >"$dir/waves/zz-bad.wav"
fails "a refused file" $'waves/zz-bad.wav:\nLINE_NO: 63\n*** Invalid file: zz-bad.wav'
rm "$dir"/waves/*.[Ww][Aa][Vv]
fails "no wave in the folder" "waves/ holds no .wav file: nothing converted"
rm "$dir"/waves/*
fails "an empty folder" "waves/ holds no .wav file: nothing converted"
done
echo "in ${shells[*]}, the batch loop numbered $n definitions (.wav in any case, through the README's PATH line);" \
    "it stopped at a refused file and at a folder without waves, writing nothing, and kept an older waves.mml," \
    "there before it ran or made while it ran"
