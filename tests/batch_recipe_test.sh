#!/usr/bin/env bash
# Runs the README's POSIX loop that converts a folder of waves into numbered
# definitions, on the bundled examples, and compares its output with the
# examples' expected texts renumbered; then once more with a file that is
# refused, where it must stop with that file's report, fail and write nothing.
#   batch_recipe_test.sh README EXAMPLES_DIR FDSWAVE_DIR
set -euo pipefail
readme="$1"
examples="$2"
export PATH="$(cd "$3" && pwd):$PATH" LC_ALL=C # name order: byte order
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
# The fenced block after the marker line.
awk '/<!-- batch-posix/ { marked = 1; next }
     marked && /^```/ { if (inside) exit; inside = 1; next }
     inside { print }' "$readme" >"$dir/loop.sh"
[[ -s "$dir/loop.sh" ]] || { echo "no batch loop found in $readme"; exit 1; }

mkdir "$dir/waves"
cp "$examples"/*.wav "$dir/waves/"
n=0
for txt in "$examples"/*.txt; do
    sed "1s/^@FM00/@FM$(printf '%02d' "$n")/" "$txt"
    n=$((n + 1))
done >"$dir/expected.mml"
(cd "$dir" && sh loop.sh)
cmp "$dir/waves.mml" "$dir/expected.mml"

printf 'RIFX' >"$dir/waves/zz-bad.wav"
rm "$dir/waves.mml"
if (cd "$dir" && sh loop.sh 2>"$dir/err"); then
    echo "the loop did not stop at a refused file"
    exit 1
fi
if [[ -e "$dir/waves.mml" ]]; then
    echo "the loop wrote waves.mml although a file was refused"
    exit 1
fi
printf 'waves/zz-bad.wav:\nLINE_NO: 63\n*** Invalid file: zz-bad.wav\n' | cmp - "$dir/err"
echo "the batch loop numbered $n definitions, and stopped at a refused file writing nothing"
