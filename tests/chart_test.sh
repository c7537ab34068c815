#!/usr/bin/env bash
# The chart command: the README's picture is what it draws of the sine
# example; a refused input leaves standard output empty, the converter's report
# on standard error and status 1; names become well-formed text; a long wave
# keeps a small image; an output that cannot be written is status 1; a file
# of many cycles is said to hold about so many, with the recipe that cuts one.
# With a RUNNER (wine, or qemu for another processor), a build for another
# machine: the same bytes, the same refusals; names outside ASCII and a full
# disk are then not tried.
#   chart_test.sh FDSWAVE_CHART WAVGEN EXAMPLES_DIR [RUNNER]
set -euo pipefail
chart_exe="$(realpath "$1")"
wavgen="$2"
examples="$(realpath "$3")"
runner="${4:-}"
chart() {
    if [[ -n "$runner" ]]; then
        WINEDEBUG=-all "$runner" "$chart_exe" "$@" # Wine's own messages off
    else
        "$chart_exe" "$@"
    fi
}
# The usage report names the program as it was started.
program="$(basename "$chart_exe")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Every run writes its standard error to a file: under Wine, the services that
# the first run in a prefix starts keep it open, and the test would not end
# while they held the pipe of its own standard error.
chart "$examples/sine100.wav" >sine100.svg 2>run-err.txt
cmp sine100.svg "$examples/sine100.svg" || fail "the chart of sine100.wav is not the README's picture"

# Refused inputs: a 44-byte header of the given channels and bits, no samples.
header() { # CHANNELS BITS
    local align=$(($1 * $2 / 8))
    printf 'RIFF\044\0\0\0WAVEfmt \020\0\0\0\001\0'
    printf "\\$(printf %03o "$1")\\0\\104\\254\\0\\0"
    printf '\0\0\0\0' # byte rate: not read
    printf "\\$(printf %03o "$align")\\0\\$(printf %03o "$2")\\0data\\0\\0\\0\\0"
}
header 2 16 >st.wav
header 1 8 >eight.wav
header 1 16 >empty-data.wav
: >empty.wav
mkdir folder.wav
report() { printf 'LINE_NO: %s\n%s\n\n' "$1" "$2"; }
# NAME|ARGUMENT|CHECKPOINT|MESSAGE
cases=(
    "no argument||48|*** Usage: $program wave_file"
    "missing file|missing.wav|54|*** Can't open file: missing.wav"
    "a folder|folder.wav|54|*** Can't open file: folder.wav"
    "empty file|empty.wav|62|*** Invalid file: empty.wav"
    "stereo|st.wav|86|*** Invalid file: st.wav"
    "8 bits|eight.wav|94|*** Invalid file: eight.wav"
    "no samples|empty-data.wav|114|*** Can't allocate memory"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r name argument checkpoint message <<<"$entry"
    status=0
    if [[ -z "$argument" ]]; then
        chart >out 2>err || status=$?
    else
        chart "$argument" >out 2>err || status=$?
    fi
    ((status == 1)) || fail "$name: status $status, not 1"
    [[ ! -s out ]] || fail "$name: standard output is not empty: $(head -c 80 out)"
    # Windows may end the report's lines with CR LF.
    cmp -s <(tr -d '\r' <err) <(report "$checkpoint" "$message") ||
        fail "$name: standard error is: $(cat err)"
done

# Started with an empty word 0, the usage report shows the command's own name,
# not the converter's.
if [[ -z "$runner" ]]; then
    status=0
    (exec -a "" "$chart_exe") >out 2>err || status=$?
    ((status == 1)) && [[ ! -s out ]] && cmp -s err <(report 48 "*** Usage: fdswave-chart wave_file") ||
        fail "an empty word 0: status $status, standard error: $(cat err)"
fi

# The cycles a file holds: the title gives the sample count and never claims
# one cycle; a file that repeats (a second of 440 Hz, any shape, or as few as
# two cycles) gets about how many cycles it holds and the recipe that cuts
# one; one cycle of a sine, a square or a saw, and white noise, get no word of
# cycles.
# NAME|WAVGEN ARGUMENTS|CYCLES (empty: no word)|PERIOD
cycle_cases=(
    "one sine cycle|sine 100||"
    "one square cycle|square 80||"
    "one saw cycle|saw 256||"
    "white noise|noise 44100||"
    "a second of a 440 Hz sine|--cycles 440 sine 44100|440|100"
    "a second of a 440 Hz saw|--cycles 440 saw 44100|440|100"
    "six cycles of a square|--cycles 6 square 480|6|80"
    "two cycles of a sine|--cycles 2 sine 200|2|100"
    "three cycles of a saw|--cycles 3 saw 768|3|256"
)
for entry in "${cycle_cases[@]}"; do
    IFS='|' read -r name arguments cycles period <<<"$entry"
    read -ra words <<<"$arguments"
    "$wavgen" "${words[@]}" wave.wav
    samples="$(od -An -tu4 -j40 -N4 wave.wav | tr -d ' ')"
    samples=$((samples / 2))
    chart wave.wav >wave.svg 2>run-err.txt
    grep -qF "wave.wav: $samples samples in, 64 entries of 6 bits out</text>" wave.svg ||
        fail "$name: the title does not give the $samples samples: $(grep 'font-size="14"' wave.svg)"
    grep -q 'one cycle in' wave.svg && fail "$name: the chart claims one cycle in"
    # The form is on the line after the opening element, whatever the reading.
    sed -n 2p wave.svg | grep -qE '^<metadata id="fdswave-reading">\{"form":1,"samples":'"$samples"',"rate":44100,"cycles":'"${cycles:-0}"',"period":'"${period:-0}"',' ||
        fail "$name: the second line is not the form of $samples samples, ${cycles:-0} cycles of ${period:-0}: $(sed -n 2p wave.svg)"
    if [[ -z "$cycles" ]]; then
        ! grep -v '^<metadata id="fdswave-reading">' wave.svg | grep -qi 'cycles' ||
            fail "$name: the chart speaks of cycles: $(grep -i cycles wave.svg)"
    else
        recipe="sox -D wave.wav -b 16 -c 1 -e signed-integer wave-cycle.wav trim "
        grep -qE "<g id=\"cycles\" data-cycles=\"$cycles\" data-period=\"$period\" data-start=\"[0-9]+\" data-recipe=\"$recipe" wave.svg &&
            grep -qF "This file holds about $cycles cycles, not one" wave.svg &&
            grep -qE "One cycle is about $period samples long \([0-9]+\.[0-9] samples: [0-9]+\.[0-9] Hz, [A-G]#?[0-9] [+-][0-9]+ cents\); this cuts one out:" wave.svg &&
            grep -qE ">$recipe[0-9]+s ${period}s</text>" wave.svg ||
            fail "$name: not about $cycles cycles of $period samples with the recipe: $(grep -A4 'id="cycles"' wave.svg)"
    fi
done

# The form, exactly: one cycle (no reading), a second of 440 Hz at the rate
# the header says (a cycle of 44100 / 440 = 100.227 samples), the same samples
# labelled 48000 Hz, 22050 Hz and 0 Hz, and behind a chunk before the format
# chunk. The 64 entries of the one cycle reach from 0 to 63.
rate_bytes() { # FILE RATE: the header's sample rate field, bytes 24..27
    printf "\\$(printf %03o $(($2 & 255)))\\$(printf %03o $(($2 >> 8 & 255)))\\$(printf %03o $(($2 >> 16 & 255)))\\$(printf %03o $(($2 >> 24 & 255)))" |
        dd of="$1" bs=1 seek=24 conv=notrunc status=none
}
"$wavgen" sine 100 one.wav
"$wavgen" --cycles 440 sine 44100 a440.wav
for rate in 48000 22050 0; do
    cp a440.wav "a440-$rate.wav"
    rate_bytes "a440-$rate.wav" "$rate"
done
# RIFF, size, WAVE, then a JUNK chunk of 4 bytes before the header's "fmt ".
{
    head -c 12 a440.wav
    printf 'JUNK\004\0\0\0abcd'
    tail -c +13 a440.wav
} >junk.wav
# FILE|THE FORM
form_cases=(
    'one.wav|{"form":1,"samples":100,"rate":44100,"cycles":0,"period":0,"period_exact":0.000,"start":0,"hz":0.00,"note":"","cents":0,"waver_cents":0,"table_low":0,"table_high":63,"steps_used":64,"peak":32767}'
    'a440.wav|{"form":1,"samples":44100,"rate":44100,"cycles":440,"period":100,"period_exact":100.227,"start":4110,"hz":440.00,"note":"A4","cents":0,"waver_cents":0,"table_low":0,"table_high":63,"steps_used":64,"peak":32767}'
    'a440-48000.wav|{"form":1,"samples":44100,"rate":48000,"cycles":440,"period":100,"period_exact":100.227,"start":4110,"hz":478.91,"note":"A#4","cents":47,"waver_cents":0,"table_low":0,"table_high":63,"steps_used":64,"peak":32767}'
    'a440-22050.wav|{"form":1,"samples":44100,"rate":22050,"cycles":440,"period":100,"period_exact":100.227,"start":4110,"hz":220.00,"note":"A3","cents":0,"waver_cents":0,"table_low":0,"table_high":63,"steps_used":64,"peak":32767}'
    'a440-0.wav|{"form":1,"samples":44100,"rate":0,"cycles":440,"period":100,"period_exact":100.227,"start":4110,"hz":0.00,"note":"","cents":0,"waver_cents":0,"table_low":0,"table_high":63,"steps_used":64,"peak":32767}'
    'junk.wav|{"form":1,"samples":44100,"rate":44100,"cycles":440,"period":100,"period_exact":100.227,"start":4110,"hz":440.00,"note":"A4","cents":0,"waver_cents":0,"table_low":0,"table_high":63,"steps_used":64,"peak":32767}'
)
for entry in "${form_cases[@]}"; do
    file="${entry%%|*}"
    form="${entry#*|}"
    chart "$file" >form.svg 2>run-err.txt
    [[ "$(sed -n 2p form.svg)" == "<metadata id=\"fdswave-reading\">$form</metadata>" ]] ||
        fail "$file: the form is not $form: $(sed -n 2p form.svg)"
done

if [[ -n "$runner" ]]; then
    ((failures == 0)) || exit 1
    echo "under $(basename "$runner"): the README's picture, ${#cases[@]} refusals, ${#cycle_cases[@]} cycle readings and ${#form_cases[@]} forms as expected"
    exit 0
fi

# A name with markup characters and a byte that is not UTF-8 is shown as text.
odd=$'a&b<c>"d\xff.wav'
cp "$examples/sine100.wav" "$odd"
chart "$odd" >odd.svg 2>run-err.txt
grep -qF '<title>a&amp;b&lt;c&gt;&quot;d'$'\xef\xbf\xbd''.wav: 100 samples' odd.svg ||
    fail "the name is not escaped: $(grep '<title>' odd.svg)"

# A long wave: the line keeps the highest and lowest sample of each of 600 columns.
"$wavgen" sine 100000 long.wav
chart long.wav >long.svg 2>run-err.txt
points="$(sed -n 's/^<polyline .* points="\([^"]*\)".*/\1/p' long.svg | wc -w)"
((points == 1200)) || fail "the long wave's line has $points points, not 1200"
grep -qF 'the 100000 input samples' long.svg || fail "the long wave's legend is wrong"

# The recipe that the chart shows cuts one cycle, from the file's own name
# into a new file beside it, NAME-cycle.wav, and leaves the file as it was: of
# the cut, the chart says nothing of cycles, and its samples are those of one
# cycle. Names as they stand, in double quotes (a space, a single quote), in
# single quotes (a double quote, a $), and one that starts with -.
# NAME|THE RECIPE'S INPUT WORD|OUTPUT WORD
recipe_names=(
    "tone.wav|tone.wav|tone-cycle.wav"
    "my 'lead' & bass.wav|\"my 'lead' & bass.wav\"|\"my 'lead' & bass-cycle.wav\""
    "say \"hi\" \$HOME's.wav|'say \"hi\" \$HOME'\\''s.wav'|'say \"hi\" \$HOME'\\''s-cycle.wav'"
    "-x.wav|./-x.wav|./-x-cycle.wav"
)
if command -v sox >/dev/null; then
    for entry in "${recipe_names[@]}"; do
        IFS='|' read -r name input output <<<"$entry"
        mkdir cut && cd cut
        "$wavgen" --cycles 440 sine 44100 "./$name"
        before="$(cksum <"./$name")"
        chart "./$name" >tone.svg 2>run-err.txt
        recipe="$(sed -n 's/.* data-recipe="\([^"]*\)".*/\1/p' tone.svg |
            sed 's/&quot;/"/g; s/&lt;/</g; s/&gt;/>/g; s/&amp;/\&/g')"
        [[ "$recipe" =~ ^sox\ -D\ (.*)\ -b\ 16\ -c\ 1\ -e\ signed-integer\ (.*)\ trim\ [0-9]+s\ 100s$ &&
            "${BASH_REMATCH[1]}" == "$input" && "${BASH_REMATCH[2]}" == "$output" ]] ||
            fail "$name: the recipe is not from $input to $output: $recipe"
        sh -c "$recipe" 2>run-err.txt || fail "$name: the recipe failed: $recipe: $(cat run-err.txt)"
        [[ "$(cksum <"./$name")" == "$before" ]] || fail "$name: the recipe changed the file it reads"
        cycle="${name%.wav}-cycle.wav"
        chart "./$cycle" >cycle.svg 2>run-err.txt || fail "$name: $cycle does not convert: $(cat run-err.txt)"
        [[ "$(soxi -s "./$cycle" 2>/dev/null)" == 100 ]] && ! grep -v '^<metadata' cycle.svg | grep -qi cycles &&
            grep -qF '"cycles":0,' cycle.svg ||
            fail "$name: the chart's recipe does not cut one cycle: $(soxi -s "./$cycle") samples, $(grep -ci cycles cycle.svg) lines of cycles"
        cd .. && rm -rf cut
    done
    # Sounds that sox makes, whose harmonics cross the mean more than once a
    # cycle or that fade: two seconds of 220 Hz (a period of 200.45 samples)
    # read as 440 cycles of 200, and the recipe cuts 200 samples into
    # NAME-cycle.wav.
    sox -n -r 44100 -b 16 -c 1 a220.wav synth 2 sine 220
    sox -n -r 44100 -b 16 -c 1 b440.wav synth 2 sine 440
    sox -n -r 44100 -b 16 -c 1 p220.wav synth 2 square 220 25
    sox -D -m -v 0.5 a220.wav -v 0.45 b440.wav organ.wav
    sox -D -m -v 0.5 p220.wav -v 0.45 b440.wav pulse.wav
    sox -n -r 44100 -b 16 -c 1 pluck.wav synth 2 pluck 220
    for sound in organ pulse pluck; do
        chart "$sound.wav" >"$sound.svg" 2>run-err.txt
        recipe="$(sed -n 's/.* data-recipe="\([^"]*\)".*/\1/p' "$sound.svg")"
        rm -f "$sound-cycle.wav"
        [[ -n "$recipe" ]] && sh -c "$recipe"
        grep -qF 'data-cycles="440" data-period="200"' "$sound.svg" && [[ "$(soxi -s "$sound-cycle.wav")" == 200 ]] ||
            fail "$sound: not 440 cycles of 200 samples and a cut of 200: $(grep -o 'data-cycles[^>]*' "$sound.svg")"
    done
fi
# A name that is not UTF-8 cannot be shown: the line stands in input.wav for
# it and writes input-cycle.wav.
"$wavgen" --cycles 440 sine 44100 $'tone\xff.wav'
chart $'tone\xff.wav' >odd-tone.svg 2>run-err.txt
grep -qE 'data-recipe="sox -D input.wav -b 16 -c 1 -e signed-integer input-cycle.wav trim [0-9]+s 100s"' odd-tone.svg ||
    fail "a name that is not UTF-8: $(grep -o 'data-recipe="[^"]*"' odd-tone.svg)"

# Standard output that takes nothing: status 1 and a reason on standard error.
if [[ -w /dev/full ]]; then
    status=0
    chart "$examples/sine100.wav" >/dev/full 2>err || status=$?
    ((status == 1)) && [[ -s err ]] || fail "a full disk: status $status, standard error: $(cat err)"
fi

((failures == 0)) || exit 1
echo "the README's picture, ${#cases[@]} refusals, ${#cycle_cases[@]} cycle readings, ${#form_cases[@]} forms and the recipe, names, a long wave and a full disk: as expected"
