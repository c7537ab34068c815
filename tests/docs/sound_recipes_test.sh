#!/usr/bin/env bash
# Runs every sox and ffmpeg line of the manual (those in the fenced blocks
# after a "<!-- recipes" marker; a line outside them fails the test) on
# sources that sox and ffmpeg make here, in the forms that fdswave refuses:
# above 48 kHz, 24 and 32 bits, floating point, 8 bits, more than two
# channels, the extensible format, FLAC. Each result must convert to the
# bundled sine example's table (within 1 in each entry from an 8-bit source
# or a resampled one-cycle source): every source holds a full-scale sine
# whose cycle is 100 samples long at the rate the line writes, as that
# example does. A line keeps the source's rate unless it names another
# (-ar RATE, aresample=RATE), and its output must have the rate it means.
# Which ffmpeg line serves which source follows the manual's words: ffmpeg
# writes the extensible format above 48 kHz, so a line that keeps the rate
# serves sources of up to 48 kHz (and must be refused at 80 above, as the
# manual says), a line that resamples to RATE serves sources above RATE;
# every source must be served by as many ffmpeg lines as every other. Then the optional step that uses the whole range
# (marked "norm") on a quiet cycle, which must then reach both ends of the
# scale, and the test cycle (marked "test-cycle"), which must be one cycle of
# exactly 100 samples that converts to that example's table. Then the saws of
# 128 and 100 samples (marked "even-picks"), whose tables must be as the
# manual says, and the lines that show and remove a DC offset (marked
# "dc-offset"). No line may write over the file it reads or to a name that
# the manual gives a file of the user's (lead.wav, input.wav, ...). Last,
# every line that writes a file is run as printed in a folder that holds
# a file of the name it would write already (the user's own): it must leave
# that file's bytes as they were, and say so by its status.
#   sound_recipes_test.sh MANUAL EXAMPLES_DIR FDSWAVE_DIR
set -euo pipefail
readme="$1"
expected="$2/sine100.txt"
fdswave="$3/fdswave"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT

# The sox and ffmpeg lines of the blocks after markers of the given kinds.
blocks() { # KIND_REGEX
    awk -v kinds="^<!-- ($1)[:]" '$0 ~ kinds { marked = 1; next }
         marked && /^```/ { if (inside) { inside = 0; marked = 0 } else inside = 1; next }
         inside && /^(sox|ffmpeg) / { print }' "$readme"
}
blocks recipes >"$dir/recipes"
blocks 'recipes|norm|test-cycle|even-picks|dc-offset' >"$dir/marked"
grep -E '^(sox|ffmpeg) ' "$readme" >"$dir/all" || true
[[ -s "$dir/recipes" ]] || { echo "no recipe block found in $readme"; exit 1; }
if ! cmp -s "$dir/marked" "$dir/all"; then
    echo "sox or ffmpeg lines of $readme outside a block marked <!-- recipes, norm, test-cycle, even-picks or dc-offset -->:"
    grep -vxF -f "$dir/marked" "$dir/all"
    exit 1
fi

# No line writes over the file it reads, nor to a name that the manual gives
# the user's own file. sox's files are its first two words that name a sound
# file or none (-n), in and out; ffmpeg's the word after -i and its last.
while IFS= read -r line; do
    read -ra words <<<"$line"
    files=()
    if [[ "${words[0]}" == sox ]]; then
        for w in "${words[@]:1}"; do [[ "$w" == *.wav || "$w" == *.flac || "$w" == -n ]] && files+=("$w"); done
    else
        for ((i = 1; i + 1 < ${#words[@]}; i++)); do [[ "${words[i]}" == -i ]] && files=("${words[i + 1]}"); done
        files+=("${words[-1]}")
    fi
    case "${files[1]:-}" in
    "${files[0]}" | lead.wav | input.wav | st.wav | recording.wav)
        echo "this line writes over a file of the user's (${files[1]}): $line"; exit 1 ;;
    esac
done <"$dir/marked"

# Sources: NAME RATE, then how to make it with its cycle of CYCLE samples
# (frequency RATE/CYCLE), LENGTH long ("cycle": one cycle; "6": seconds).
# sox makes them without dither (-D): its dither is random, and a sample of 0
# that became -1 would change an entry from 32 to 31 in some runs only.
make_source() { # NAME RATE LENGTH CYCLE
    local name="$1" rate="$2" length="$3" f=$(($2 / $4)) seconds
    seconds="$length"
    if [[ "$length" == cycle ]]; then
        length="${4}s"
        seconds="$(awk "BEGIN { printf \"%.9f\", $4 / $rate }")"
    fi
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

# The sample rate that a file's header gives.
rate_of() { sox --i -r "$1"; }

# The table's 64 entries, one a line.
entries() { sed 's/^@FM00 = {//' | tr -c '0-9\n' ' ' | tr -s ' ' '\n' | sed -n '/^[0-9][0-9]$/p'; }
entries <"$expected" >"$dir/expected"

failed=0 runs=0 refusals=0
declare -A ffmpeg_served=()
for source in "${sources[@]}"; do ffmpeg_served[${source%%:*}]=0; done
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
    # The rate the line writes: the one it names, or none (the source's).
    new_rate=""
    [[ "$line" =~ (-ar\ |aresample=)([0-9]+) ]] && new_rate="${BASH_REMATCH[2]}"
    # A line that cuts a cycle out of a longer sound gets 6 seconds of it (its
    # start is given in seconds or in samples at 44100 or 48000 Hz, which is
    # 5.5 or 6 seconds at 8000 Hz, with a whole number of cycles before it),
    # the others exactly one cycle.
    length=cycle
    [[ "$line" == *trim* ]] && length=6
    for source in "${sources[@]}"; do
        name="${source%%:*}" rate="${source##*:}"
        # The sources that the line serves, as the manual says (above).
        refusal_expected=0
        if [[ "${words[0]}" == ffmpeg && -n "$new_rate" ]]; then
            ((rate > new_rate)) || continue
        elif [[ "${words[0]}" == ffmpeg ]] && ((rate > 48000)); then
            refusal_expected=1
        fi
        # The cycle lasts 100 samples at the rate written: a source that is
        # resampled holds it in proportionally more (200 at 96000 Hz for
        # 48000 Hz), so that the resampled cycle is the example's.
        cycle=100
        [[ -n "$new_rate" ]] && cycle=$((100 * rate / new_rate))
        work="$dir/run"
        rm -rf "$work" && mkdir "$work"
        rm -f "$dir/$name"
        make_source "$name" "$rate" "$length" "$cycle" </dev/null
        # The recipe, with the source in place of its input word.
        command="${line/"$input"/"$dir/$name"}"
        runs=$((runs + 1))
        if ! (cd "$work" && bash -c "$command") </dev/null >"$dir/log" 2>&1; then
            echo "FAILED to run on $name: $command"; cat "$dir/log"; failed=1; continue
        fi
        if ((refusal_expected)); then
            # ffmpeg's line that keeps a rate above 48 kHz writes the
            # extensible format, which the manual says is refused at 80: the
            # reason why another line serves such a source.
            "$fdswave" "$work/$output" >"$dir/table" || true
            tag="$(od -An -tu2 -j20 -N2 "$work/$output" | tr -d ' ')"
            if [[ "$tag" != 65534 ]] || ! grep -qx 'LINE_NO: 80' "$dir/table"; then
                echo "NOT REFUSED AT 80 (format tag $tag): $line on $name, which the manual leaves to another line:"
                cat "$dir/table"; failed=1; continue
            fi
            refusals=$((refusals + 1))
            echo "ok: $line on $name: keeps $rate Hz in the extensible format, refused at 80 as the manual says"
            continue
        fi
        [[ "${words[0]}" == ffmpeg ]] && ffmpeg_served[$name]=$((ffmpeg_served[$name] + 1))
        # The rate written: the source's, or the one the line names.
        written="$(rate_of "$work/$output")"
        if [[ "$written" != "${new_rate:-$rate}" ]]; then
            echo "WRONG RATE: $line on $name ($rate Hz) wrote $written Hz, not ${new_rate:-$rate}"; failed=1; continue
        fi
        if ! "$fdswave" "$work/$output" >"$dir/table"; then
            echo "REFUSED: $line on $name:"; cat "$dir/table"; failed=1; continue
        fi
        entries <"$dir/table" >"$dir/got"
        # An 8-bit source holds its sine more coarsely than the example's 16
        # bits: there an entry may be 1 off. So may one of a resampled file of
        # one cycle: the resampler has no sound before and after the cycle,
        # which bends its first samples (a cut of a longer sound is
        # resampled whole, with sound on both sides, and must be exact).
        # From the others, the very table.
        slack=0 same="the same as"
        [[ "$name" == *8bit* || (-n "$new_rate" && "$length" == cycle) ]] && slack=1 same="within 1 of"
        if ! paste "$dir/expected" "$dir/got" |
            awk -v s="$slack" 'NF != 2 || $1 - $2 > s || $2 - $1 > s { bad = 1 } END { exit bad }' ||
            [[ $(wc -l <"$dir/got") -ne 64 ]]; then
            echo "WRONG TABLE: $line on $name:"; cat "$dir/table"; failed=1; continue
        fi
        off="$(paste "$dir/expected" "$dir/got" | awk '$1 != $2 { s = s " " NR } END { print s == "" ? " none" : s }')"
        echo "ok: $line on $name ($(describe "$dir/$name"), $rate Hz): writes $written Hz, converts, $same examples/sine100.txt (entries that differ:$off)"
    done
done <"$dir/recipes"
# No source is left without an ffmpeg line in a block that has them.
counts="$(printf '%s\n' "${ffmpeg_served[@]}" | sort -u)"
if [[ "$(wc -l <<<"$counts")" != 1 ]]; then
    echo "the sources are served by different numbers of ffmpeg lines:"
    for name in "${!ffmpeg_served[@]}"; do echo "  $name: ${ffmpeg_served[$name]}"; done
    failed=1
fi
((failed == 0)) || exit 1
echo "$(wc -l <"$dir/recipes") recipe lines on ${#sources[@]} sources, each ffmpeg line on those it serves: $((runs - refusals)) conversions right, $refusals refusals at 80 where the manual leaves a source to another line; every source served by $counts ffmpeg lines"

# The lowest and the highest entry of a table: "LOW HIGH".
# Without leading zeros, which arithmetic would read as octal.
range() { entries <"$1" | sort -n | sed -n '1p;$p' | sed 's/^0\([0-9]\)/\1/' | tr '\n' ' '; }

# The whole range: a quiet cycle (a fifth of full scale, as a cut from a
# decaying note) spans the middle of the scale; after the line, both ends.
norm="$(blocks norm)"
[[ "$(wc -l <<<"$norm")" == 1 && -n "$norm" ]] || { echo "not one norm line: $norm"; exit 1; }
read -ra words <<<"$norm"
wavs=()
for w in "${words[@]}"; do [[ "$w" == *.wav ]] && wavs+=("$w"); done
input="${wavs[0]}" output="${wavs[1]}" # sox [OPTIONS] INPUT OUTPUT gain ...
rm -rf "$dir/norm" && mkdir "$dir/norm"
sox -D -r 44100 -n -b 16 -c 1 "$dir/norm/$input" synth 100s sine 441 vol 0.2
(cd "$dir/norm" && bash -c "$norm") </dev/null
"$fdswave" "$dir/norm/$input" >"$dir/quiet.txt"
"$fdswave" "$dir/norm/$output" >"$dir/loud.txt"
read -r quiet_low quiet_high <<<"$(range "$dir/quiet.txt")"
read -r low high <<<"$(range "$dir/loud.txt")"
if ((quiet_low < 20 || quiet_high > 44 || low > 1 || high < 62)); then
    echo "the norm line made $quiet_low to $quiet_high into $low to $high, not about 0 to 63"
    exit 1
fi
echo "ok: $norm: a quiet cycle of $quiet_low to $quiet_high now spans $low to $high"

# The test cycle: exactly 100 samples, one cycle, the bundled sine's table.
cycle="$(blocks test-cycle)"
[[ "$(wc -l <<<"$cycle")" == 1 && -n "$cycle" ]] || { echo "not one test-cycle line: $cycle"; exit 1; }
rm -rf "$dir/cycle" && mkdir "$dir/cycle"
(cd "$dir/cycle" && bash -c "$cycle") </dev/null
made="$(ls "$dir/cycle")"
samples="$(soxi -s "$dir/cycle/$made")"
((samples == 100)) || { echo "the test cycle $made holds $samples samples, not 100"; exit 1; }
"$fdswave" "$dir/cycle/$made" | cmp - "$expected" ||
    { echo "the test cycle's table is not that of examples/sine100.wav"; exit 1; }
echo "ok: $cycle: one cycle of 100 samples, the bundled sine's table"

# Evenly spaced picks: the saw of 128 samples gives every level once, 00 to
# 63; that of 100 samples skips a level and repeats the next at three places
# and never reaches 63, as the manual says.
picks="$(blocks even-picks)"
[[ "$(wc -l <<<"$picks")" == 2 ]] || { echo "not two even-picks lines: $picks"; exit 1; }
rm -rf "$dir/picks" && mkdir "$dir/picks"
(cd "$dir/picks" && bash -c "$picks") </dev/null
"$fdswave" "$dir/picks/saw128.wav" | entries | tr '\n' ' ' >"$dir/saw128"
"$fdswave" "$dir/picks/saw100.wav" | entries | tr '\n' ' ' >"$dir/saw100"
[[ "$(cat "$dir/saw128")" == "$(seq -f %02g -s ' ' 0 63) " ]] ||
    { echo "the saw of 128 samples does not give every level once: $(cat "$dir/saw128")"; exit 1; }
for triple in "14 16 16" "30 32 32" "46 48 48"; do
    grep -qF " $triple " "$dir/saw100" || { echo "the saw of 100 samples lacks $triple: $(cat "$dir/saw100")"; exit 1; }
done
! grep -q '63' "$dir/saw100" || { echo "the saw of 100 samples reaches 63: $(cat "$dir/saw100")"; exit 1; }
echo "ok: even picks: 128 samples give 00 to 63 once each; 100 give $(cat "$dir/saw100")"

# A DC offset of 0.25 (a sine at half volume, shifted): stats shows it, every
# entry lies 8 above those of the same sine without it, and the dcshift line
# gives that sine's table back.
offset="$(blocks dc-offset)"
[[ "$(wc -l <<<"$offset")" == 2 ]] || { echo "not two dc-offset lines: $offset"; exit 1; }
rm -rf "$dir/offset" && mkdir "$dir/offset"
sox -D -r 44100 -n -b 16 -c 1 "$dir/offset/lead.wav" synth 100s sine 441 vol 0.5 dcshift 0.25
sox -D -r 44100 -n -b 16 -c 1 "$dir/offset/plain.wav" synth 100s sine 441 vol 0.5
# stats writes its table on standard error; its line DC offset is read.
shown="$(cd "$dir/offset" && bash -c "$(sed -n 1p <<<"$offset")" </dev/null 2>&1 | grep '^DC offset')"
[[ "$shown" =~ ^DC\ offset\ +0\.25 ]] || { echo "stats does not show the offset of 0.25: $shown"; exit 1; }
(cd "$dir/offset" && bash -c "$(sed -n 2p <<<"$offset")") </dev/null
"$fdswave" "$dir/offset/plain.wav" | entries >"$dir/plain"
"$fdswave" "$dir/offset/lead.wav" | entries >"$dir/raised"
"$fdswave" "$dir/offset/centred.wav" | entries >"$dir/centred"
paste "$dir/plain" "$dir/raised" | awk '{ if ($2 - $1 != 8) bad = 1 } END { exit bad }' ||
    { echo "the offset does not raise every entry by 8"; paste "$dir/plain" "$dir/raised"; exit 1; }
cmp -s "$dir/plain" "$dir/centred" || { echo "dcshift does not give the centred table back"; exit 1; }
echo "ok: a DC offset of 0.25: stats shows \"$shown\", every entry 8 higher; dcshift gives the sine's table back"

# Every line that writes, run as printed in a folder where the name it would
# write is taken by a file of the user's own (a saw, which no line makes):
# the file keeps its bytes, and the line ends with a failure status. Its
# input is made first: a sine as FLAC or as 16-bit WAV, by its name.
guarded=0
while IFS= read -r line; do
    read -ra words <<<"$line"
    input="" output=""
    if [[ "${words[0]}" == sox ]]; then
        files=()
        for w in "${words[@]:1}"; do [[ "$w" == *.wav || "$w" == *.flac || "$w" == -n ]] && files+=("$w"); done
        input="${files[0]:-}" output="${files[1]:-}"
    else
        for ((i = 1; i + 1 < ${#words[@]}; i++)); do [[ "${words[i]}" == -i ]] && input="${words[i + 1]}"; done
        output="${words[-1]}"
    fi
    [[ "$output" == *.wav ]] || continue # sox ... -n stats writes nothing
    rm -rf "$dir/guard" && mkdir "$dir/guard"
    [[ "$input" == -n ]] || sox -D -r 44100 -n -b 16 -c 1 "$dir/guard/$input" synth 1 sine 441
    sox -D -r 44100 -n -b 16 -c 1 "$dir/guard/$output" synth 98s sawtooth 450
    before="$(md5sum <"$dir/guard/$output")"
    status=0
    (cd "$dir/guard" && bash -c "$line") </dev/null >"$dir/log" 2>&1 || status=$?
    if [[ "$(md5sum <"$dir/guard/$output")" != "$before" ]] || ((status == 0)); then
        echo "REPLACED (status $status): $line wrote over the $output that was there:"; cat "$dir/log"; exit 1
    fi
    guarded=$((guarded + 1))
    echo "ok: $line, where $output is there already, leaves it as it was (status $status: $(tail -n 1 "$dir/log"))"
done <"$dir/marked"
((guarded > 0)) || { echo "no line that writes a file was found"; exit 1; }
echo "$guarded lines that write a file each leave a file of that name as it was"
