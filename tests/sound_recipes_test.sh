#!/usr/bin/env bash
# Runs every sox and ffmpeg line of the README (those in the fenced blocks
# after a "<!-- recipes" marker; a line outside them fails the test) on
# sources that sox and ffmpeg make here, in the forms that fdswave refuses:
# above 48 kHz, 24 and 32 bits, floating point, 8 bits, more than two
# channels, the extensible format, FLAC. Each result must convert to the
# bundled sine example's table (within 1 in each entry from an 8-bit source):
# every source holds a full-scale sine whose cycle is 100 samples long, as
# that example does.
#   sound_recipes_test.sh README EXAMPLES_DIR FDSWAVE_DIR
set -euo pipefail
readme="$1"
expected="$2/sine100.txt"
fdswave="$3/fdswave"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT

awk '/<!-- recipes/ { marked = 1; next }
     marked && /^```/ { if (inside) { inside = 0; marked = 0 } else inside = 1; next }
     inside && /^(sox|ffmpeg) / { print }' "$readme" >"$dir/recipes"
grep -E '^(sox|ffmpeg) ' "$readme" >"$dir/all" || true
[[ -s "$dir/recipes" ]] || { echo "no recipe block found in $readme"; exit 1; }
if ! cmp -s "$dir/recipes" "$dir/all"; then
    echo "sox or ffmpeg lines of $readme outside a block marked <!-- recipes -->:"
    grep -vxF -f "$dir/recipes" "$dir/all"
    exit 1
fi

# Sources: NAME RATE, then how to make it with its cycle of 100 samples
# (frequency RATE/100), LENGTH long ("100s": one cycle; "6": seconds).
# sox makes them without dither (-D): its dither is random, and a sample of 0
# that became -1 would change an entry from 32 to 31 in some runs only.
make_source() { # NAME RATE LENGTH
    local name="$1" rate="$2" length="$3" f=$(($2 / 100)) seconds
    seconds="$length"
    [[ "$length" == 100s ]] && seconds="$(awk "BEGIN { print 100 / $rate }")"
    # ffmpeg: one expression per channel, so that no channel is mixed down.
    local sine="sin(2*PI*$f*t)"
    sine() { local e="$sine" c; for ((c = 1; c < $1; c++)); do e+="|$sine"; done; echo "aevalsrc=$e:s=$rate:d=$seconds"; }
    case "$name" in
    sox-96k-24bit-stereo.wav) sox -D -r "$rate" -n -b 24 -c 2 "$dir/$name" synth "$length" sine "$f" ;;
    sox-96k-24bit-stereo.flac) sox -D -r "$rate" -n -b 24 -c 2 "$dir/$name" synth "$length" sine "$f" ;;
    sox-44k-float.wav) sox -D -r "$rate" -n -e floating-point -b 32 -c 1 "$dir/$name" synth "$length" sine "$f" ;;
    sox-8k-8bit.wav) sox -D -r "$rate" -n -e unsigned-integer -b 8 -c 1 "$dir/$name" synth "$length" sine "$f" ;;
    sox-48k-16bit-6ch.wav) sox -D -r "$rate" -n -b 16 -c 6 "$dir/$name" synth "$length" sine "$f" ;;
    ffmpeg-96k-16bit-mono.wav) ffmpeg -v error -f lavfi -i "$(sine 1)" -c:a pcm_s16le "$dir/$name" ;;
    ffmpeg-96k-24bit-stereo.wav) ffmpeg -v error -f lavfi -i "$(sine 2)" -c:a pcm_s24le "$dir/$name" ;;
    ffmpeg-44k-float-stereo.wav) ffmpeg -v error -f lavfi -i "$(sine 2)" -c:a pcm_f32le "$dir/$name" ;;
    ffmpeg-48k-32bit-4ch.wav) ffmpeg -v error -f lavfi -i "$(sine 4)" -c:a pcm_s32le "$dir/$name" ;;
    esac
}
sources=(sox-96k-24bit-stereo.wav:96000 sox-96k-24bit-stereo.flac:96000 sox-44k-float.wav:44100
         sox-8k-8bit.wav:8000 sox-48k-16bit-6ch.wav:48000 ffmpeg-96k-16bit-mono.wav:96000
         ffmpeg-96k-24bit-stereo.wav:96000 ffmpeg-44k-float-stereo.wav:44100
         ffmpeg-48k-32bit-4ch.wav:48000)

# What fdswave makes of a source itself: its format tag, or its refusal.
describe() {
    if [[ "$1" == *.wav ]]; then
        echo "format tag $(od -An -tu2 -j20 -N2 "$1" | tr -d ' '), refused at $("$fdswave" "$1" | sed -n 's/^LINE_NO: //p')"
    else
        echo "not WAV"
    fi
}

# The table's 64 entries, one a line.
entries() { sed 's/^@FM00 = {//' | tr -c '0-9\n' ' ' | tr -s ' ' '\n' | sed -n '/^[0-9][0-9]$/p'; }
entries <"$expected" >"$dir/expected"

failed=0 runs=0
while IFS= read -r line; do
    read -ra words <<<"$line"
    # The input: sox's first word after its global options, ffmpeg's word
    # after -i; the output: the last word ending in .wav.
    input=""
    for ((i = 1; i < ${#words[@]}; i++)); do
        if [[ "${words[0]}" == sox && "${words[i]}" != -* ]]; then input="${words[i]}"; break; fi
        if [[ "${words[0]}" == ffmpeg && "${words[i]}" == -i ]]; then input="${words[i + 1]:-}"; break; fi
    done
    output=""
    for w in "${words[@]}"; do [[ "$w" == *.wav && "$w" != "$input" ]] && output="$w"; done
    [[ -n "$input" && -n "$output" ]] || { echo "cannot tell input and output in: $line"; exit 1; }
    # A line that cuts a cycle out of a longer sound gets 6 seconds of it (its
    # start is given in seconds or in samples at 44100 Hz, which is 5.5
    # seconds at 8000 Hz), the others exactly one cycle.
    length=100s
    [[ "$line" == *trim* ]] && length=6
    for source in "${sources[@]}"; do
        name="${source%%:*}" rate="${source##*:}"
        work="$dir/run"
        rm -rf "$work" && mkdir "$work"
        rm -f "$dir/$name"
        make_source "$name" "$rate" "$length" </dev/null
        # The recipe, with the source in place of its input word.
        command="${line/"$input"/"$dir/$name"}"
        runs=$((runs + 1))
        if ! (cd "$work" && bash -c "$command") </dev/null >"$dir/log" 2>&1; then
            echo "FAILED to run on $name: $command"; cat "$dir/log"; failed=1; continue
        fi
        if ! "$fdswave" "$work/$output" >"$dir/table"; then
            echo "REFUSED: $line on $name:"; cat "$dir/table"; failed=1; continue
        fi
        entries <"$dir/table" >"$dir/got"
        # An 8-bit source holds its sine more coarsely than the example's 16
        # bits: there an entry may be 1 off. From the others, the very table.
        slack=0 same="the same as"
        [[ "$name" == *8bit* ]] && slack=1 same="within 1 of"
        if ! paste "$dir/expected" "$dir/got" |
            awk -v s="$slack" 'NF != 2 || $1 - $2 > s || $2 - $1 > s { bad = 1 } END { exit bad }' ||
            [[ $(wc -l <"$dir/got") -ne 64 ]]; then
            echo "WRONG TABLE: $line on $name:"; cat "$dir/table"; failed=1; continue
        fi
        echo "ok: $line on $name ($(describe "$dir/$name")): converts, $same examples/sine100.txt"
    done
done <"$dir/recipes"
((failed == 0)) || exit 1
echo "$(wc -l <"$dir/recipes") recipe lines, each on ${#sources[@]} sources: $runs conversions, all right"
