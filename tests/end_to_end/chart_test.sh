#!/usr/bin/env bash
# The chart command: the README's picture is what it draws of the sine
# example; a refused input leaves standard output empty, the converter's report
# on standard error and status 1; names become well-formed text; a long wave
# keeps a small image; an output that cannot be written is status 1; a file
# of many cycles is said to hold about so many, with the recipe that cuts one;
# every line it prints names a file that is not there and keeps one that
# appears later; no text is wider than the picture.
# With a RUNNER (wine, or qemu for another processor), a build for another
# machine: the same bytes, the same refusals; names outside ASCII and a full
# disk are then not tried.
# Under Wine, given the probe of the Windows build (which prints the words it
# was given), the cut line of names with %, !, ' and a space is typed at
# Wine's cmd prompt with the probe as sox.exe: cmd gives sox the words meant.
#   chart_test.sh FDSWAVE_CHART WAVGEN EXAMPLES_DIR [RUNNER [PROBE_EXE]]
set -euo pipefail
chart_exe="$(realpath "$1")"
here="$(dirname "$(realpath "$0")")"
# The converter of the same build, beside the chart command.
converter="$(dirname "$chart_exe")/fdswave${chart_exe##*fdswave-chart}"
wavgen="$2"
examples="$(realpath "$3")"
runner="${4:-}"
probe="${5:+$(realpath "$5")}"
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
# The words of a group of lines below the legend, its lines joined by spaces.
group_words() { # FILE GROUP
    sed -n "/<g id=\"$2\"/,/<\/g>/p" "$1" | sed -n 's/^<text[^>]*>\(.*\)<\/text>$/\1/p' | tr '\n' ' '
}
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
        recipe="sox --no-clobber -D wave.wav -b 16 -c 1 -e signed-integer wave-cut.wav trim "
        words="$(group_words wave.svg cycles)"
        grep -qE "<g id=\"cycles\" data-cycles=\"$cycles\" data-period=\"$period\" data-start=\"[0-9]+\" data-recipe=\"$recipe" wave.svg &&
            grep -qF "This file holds about $cycles cycles, not one" <<<"$words" &&
            grep -qE "One cycle is about $period samples long \([0-9]+\.[0-9] samples: [0-9]+\.[0-9] Hz, [A-G]#?[0-9] [+-][0-9]+ cents\); this makes one of the whole note, " <<<"$words" &&
            grep -qF ">fdswave-chart --cycle wave.wav wave-cycle.wav</text>" wave.svg &&
            grep -qF "The exact cut of one cycle as it stands" <<<"$words" &&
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
# FILE|THE FORM'S FIRST KEYS (the reading; the words follow them)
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
    [[ "$(sed -n 2p form.svg)" == "<metadata id=\"fdswave-reading\">${form%\}},\"cycle_peak\":"* ]] ||
        fail "$file: the form does not start with $form: $(sed -n 2p form.svg)"
done
# The words, whole, of a440.wav: as the library makes them (its unit tests).
words='"cycle_peak":32758,"quiet":false,"steps_words":"64 of the 64 steps (0 to 63)"'
words+=',"pitch_words":"100.2 samples: 440.0 Hz, A4 +0 cents","cut_raises":false'
words+=',"cycle_name":"a440-cycle.wav"'
words+=',"cut_line_posix":"sox --no-clobber -D a440.wav -b 16 -c 1 -e signed-integer a440-cut.wav trim 4110s 100s"'
words+=',"cut_line_cmd":"sox --no-clobber -D a440.wav -b 16 -c 1 -e signed-integer a440-cut.wav trim 4110s 100s"'
words+=',"full_name":"a440-full.wav"'
words+=',"raise_line_posix":"sox --no-clobber -D a440.wav a440-full.wav gain -n -0.1"'
words+=',"raise_line_cmd":"sox --no-clobber -D a440.wav a440-full.wav gain -n -0.1"'
words+=',"cut_name":"a440-cut.wav"'
words+=',"cycle_line_posix":"fdswave-chart --cycle a440.wav a440-cycle.wav"'
words+=',"cycle_line_cmd":"fdswave-chart --cycle a440.wav a440-cycle.wav","made_levels":['
chart a440.wav >form.svg 2>run-err.txt
# (the made cycle's levels and harmonics, which its own tests hold, follow, and its rate,
# 64 x 440 Hz)
[[ "$(sed -n 2p form.svg)" == *",\"peak\":32767,$words"*"],\"made_rate\":28160,\"chord_notes\":0}</metadata>" ]] ||
    fail "a440.wav: the form's words are not $words: $(sed -n 2p form.svg)"

# On Windows the cut line is for cmd: names in its double quotes.
xml_unescape() { sed 's/&quot;/"/g; s/&lt;/</g; s/&gt;/>/g; s/&amp;/\&/g'; }
if [[ "$chart_exe" == *.exe ]]; then
    odd_name="100% lead's!.wav"
    cp a440.wav "$odd_name"
    chart "$odd_name" >odd-name.svg 2>run-err.txt
    line="$(sed -n 's/.* data-recipe="\([^"]*\)".*/\1/p' odd-name.svg | xml_unescape)"
    [[ "$line" =~ ^sox\ --no-clobber\ -D\ \"100%\ lead\'s\!\.wav\"\ -b\ 16\ -c\ 1\ -e\ signed-integer\ \"100%\ lead\'s\!-cut\.wav\"\ trim\ ([0-9]+)s\ 100s$ ]] ||
        fail "the cut line of $odd_name is not in cmd's double quotes: $line"
    start="${BASH_REMATCH[1]:-0}"
    if [[ -n "$probe" ]]; then
        mkdir typed && cp "$probe" typed/sox.exe
        (cd typed && printf '%s\r\n' "$line" | WINEDEBUG=-all "$runner" cmd) >typed.txt 2>&1 || true
        mapfile -t words < <(tr -d '\r' <typed.txt | sed -n 's/^\(Z:.*>\)\{0,1\}word: //p')
        want=(--no-clobber -D "$odd_name" -b 16 -c 1 -e signed-integer "100% lead's!-cut.wav" trim "${start}s" 100s)
        [[ "$(printf '%s\n' "${words[@]}")" == "$(printf '%s\n' "${want[@]}")" ]] ||
            fail "typed at cmd, the cut line gives sox: $(printf '[%s] ' "${words[@]}")"
    fi
fi

if [[ -n "$runner" ]]; then
    ((failures == 0)) || exit 1
    echo "under $(basename "$runner"): the README's picture, ${#cases[@]} refusals, ${#cycle_cases[@]} cycle readings and ${#form_cases[@]} forms as expected${probe:+; the cut line typed at cmd gives sox its words}"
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
# into a new file beside it, NAME-cut.wav, and leaves the file as it was: of
# the cut, the chart says nothing of cycles, and its samples are those of one
# cycle. The line above it, run as shown, makes NAME-cycle.wav of 64 samples,
# of which the chart says nothing of cycles either. Names as they stand, in double quotes (a space, a single quote), in
# single quotes (a double quote, a $), and one that starts with -.
# NAME|THE RECIPE'S INPUT WORD|OUTPUT WORD
recipe_names=(
    "tone.wav|tone.wav|tone-cut.wav"
    "my 'lead' & bass.wav|\"my 'lead' & bass.wav\"|\"my 'lead' & bass-cut.wav\""
    "say \"hi\" \$HOME's.wav|'say \"hi\" \$HOME'\\''s.wav'|'say \"hi\" \$HOME'\\''s-cut.wav'"
    "-x.wav|./-x.wav|./-x-cut.wav"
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
        [[ "$recipe" =~ ^sox\ --no-clobber\ -D\ (.*)\ -b\ 16\ -c\ 1\ -e\ signed-integer\ (.*)\ trim\ [0-9]+s\ 100s$ &&
            "${BASH_REMATCH[1]}" == "$input" && "${BASH_REMATCH[2]}" == "$output" ]] ||
            fail "$name: the recipe is not from $input to $output: $recipe"
        sh -c "$recipe" 2>run-err.txt || fail "$name: the recipe failed: $recipe: $(cat run-err.txt)"
        [[ "$(cksum <"./$name")" == "$before" ]] || fail "$name: the recipe changed the file it reads"
        cycle="${name%.wav}-cut.wav"
        chart "./$cycle" >cycle.svg 2>run-err.txt || fail "$name: $cycle does not convert: $(cat run-err.txt)"
        [[ "$(soxi -s "./$cycle" 2>/dev/null)" == 100 ]] && ! grep -v '^<metadata' cycle.svg | grep -qi cycles &&
            grep -qF '"cycles":0,' cycle.svg ||
            fail "$name: the chart's recipe does not cut one cycle: $(soxi -s "./$cycle") samples, $(grep -ci cycles cycle.svg) lines of cycles"
        if [[ -z "$runner" ]]; then
            line="$(sed -n 's/^<text[^>]*>\(fdswave-chart --cycle .*\)<\/text>$/\1/p' tone.svg | xml_unescape)"
            PATH="$(dirname "$chart_exe"):$PATH" sh -c "$line" 2>run-err.txt ||
                fail "$name: the made cycle's line failed: $line: $(cat run-err.txt)"
            made="${name%.wav}-cycle.wav"
            chart "./$made" >made.svg 2>run-err.txt &&
                [[ "$(soxi -s "./$made" 2>/dev/null)" == 64 && "$(cksum <"./$name")" == "$before" ]] &&
                grep -qF '"cycles":0,' made.svg && grep -qF '"table_low":0,"table_high":63,' made.svg ||
                fail "$name: the line does not make one cycle of 64 samples using every step: $line"
        fi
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
        rm -f "$sound-cut.wav"
        [[ -n "$recipe" ]] && sh -c "$recipe"
        grep -qF 'data-cycles="440" data-period="200"' "$sound.svg" && [[ "$(soxi -s "$sound-cut.wav")" == 200 ]] ||
            fail "$sound: not 440 cycles of 200 samples and a cut of 200: $(grep -o 'data-cycles[^>]*' "$sound.svg")"
    done
    # A quiet wave: the chart says how few of the 64 steps its table uses, and
    # its line raises it to full scale into a new file beside it (with the cut
    # for a file of many cycles), leaving the file as it was; the new file's
    # table uses nearly all the steps. A loud wave gets no such line.
    # NAME|SOX'S SYNTH|NEW FILE|STEPS OF THE QUIET TABLE
    level_cases=(
        "quiet one cycle.wav|synth 100s sine 441 vol 0.1|quiet one cycle-full.wav|8"
        "quiet tone.wav|synth 1 sine 441 vol 0.1|quiet tone-cut.wav|8"
        "half a saw.wav|synth 100s sawtooth 441 vol 0.45|half a saw-full.wav|29"
    )
    for entry in "${level_cases[@]}"; do
        IFS='|' read -r name synth made steps <<<"$entry"
        read -ra words <<<"$synth"
        sox -D -r 44100 -n -b 16 -c 1 "$name" "${words[@]}"
        before="$(cksum <"$name")"
        chart "$name" >level.svg 2>run-err.txt
        grep -qE "\"table_high\":[0-9]+,\"steps_used\":$steps," level.svg &&
            grep -qF ">The table uses only $steps of the 64 steps (" level.svg ||
            fail "$name: not $steps steps said: $(sed -n 2p level.svg; grep -F 'The table uses' level.svg)"
        line="$(sed -n 's/.* data-recipe="\([^"]*gain -n -0\.1\)".*/\1/p' level.svg | xml_unescape)"
        rm -f "$made"
        [[ -n "$line" ]] && sh -c "$line" 2>run-err.txt ||
            fail "$name: no line raises it, or it failed: $line: $(cat run-err.txt)"
        [[ "$(cksum <"$name")" == "$before" ]] || fail "$name: the line changed the file it reads"
        chart "$made" >made.svg 2>run-err.txt || fail "$name: $made does not convert"
        raised="$(sed -n 's/.*"steps_used":\([0-9]*\),.*/\1/p' made.svg)"
        ((${raised:-0} >= 56)) || fail "$name: $made's table uses ${raised:-no} steps, not most of the 64"
    done
    # A folder that already holds the names a line would write: the chart
    # names the next free one; one that appears after the chart was made is
    # kept by the line's --no-clobber (sox refuses without a terminal, and at
    # one asks, and "n" keeps it). The files' bytes stay, and the line, once
    # its name is free again, cuts the cycle: the converter's table of it is
    # that of the samples from the start the form gives.
    # NAME|SOX'S SYNTH|THE NEW FILE'S WHAT
    guard_cases=(
        "lead.wav|synth 1 sawtooth 220 vol 0.9|cut"
        "Piano A3 é.wav|synth 1 pluck 220|cut"
        "soft one.wav|synth 100s sine 441 vol 0.1|full"
    )
    for entry in "${guard_cases[@]}"; do
        IFS='|' read -r name synth what <<<"$entry"
        read -ra words <<<"$synth"
        mkdir guarded && cd guarded
        sox -D -r 44100 -n -b 16 -c 1 "$name" "${words[@]}"
        stem="${name%.wav}"
        printf 'the musician'\''s own edit' >"$stem-$what.wav"
        cp "$stem-$what.wav" own.bak
        before="$(cksum <"$name")"
        chart "$name" >guard.svg 2>run-err.txt
        key=cut_line_posix
        [[ "$what" == full ]] && key=raise_line_posix
        line="$(python3 -c 'import json, re, sys; print(json.loads(re.search(r"<metadata id=\"fdswave-reading\">(.*)</metadata>", open(sys.argv[1]).read()).group(1))[sys.argv[2]])' guard.svg "$key")"
        new="$stem-$what-2.wav"
        [[ "$line" == *"$new"* && "$line" != *"$stem-$what.wav"* ]] ||
            fail "$name: the line does not name $new beside $stem-$what.wav: $line"
        grep -qF "$(xml_unescape <<<"$line" | sed 's/&/\&amp;/g; s/</\&lt;/g; s/>/\&gt;/g; s/"/\&quot;/g')</text>" guard.svg ||
            fail "$name: the chart does not show the form's line: $line"
        # It appears after the chart was made.
        printf 'made since' >"$new"
        cp "$new" late.bak
        status=0
        sh -c "$line" </dev/null 2>run-err.txt || status=$?
        ((status != 0)) && grep -q 'already exists' run-err.txt ||
            fail "$name: the line did not refuse to replace $new: status $status, $(cat run-err.txt)"
        if command -v script >/dev/null; then
            printf 'n\n' | script -qec "$line" /dev/null >asked.txt 2>&1 || true
            grep -q 'overwrite' asked.txt || fail "$name: at a terminal the line did not ask: $(cat asked.txt)"
        fi
        cmp -s "$stem-$what.wav" own.bak && cmp -s "$new" late.bak && [[ "$(cksum <"$name")" == "$before" ]] ||
            fail "$name: a file's bytes changed"
        rm "$new"
        sh -c "$line" 2>run-err.txt || fail "$name: the line failed with its name free: $(cat run-err.txt)"
        cmp -s "$stem-$what.wav" own.bak || fail "$name: $stem-$what.wav changed"
        if [[ "$what" == cut && -x "$converter" ]]; then
            start="$(sed -n 's/.*"start":\([0-9]*\),.*/\1/p' guard.svg)"
            period="$(sed -n 's/.*"period":\([0-9]*\),.*/\1/p' guard.svg)"
            # The samples from the start on, behind the cut's own header.
            # (sox writes the 44-byte header of plain PCM, as the source has.)
            { head -c 44 "$new"; dd if="$name" bs=2 skip=$((22 + start)) count="$period" status=none; } >expected.wav
            [[ "$(soxi -s "$new")" == "$period" ]] && "$converter" "$new" >made.txt &&
                "$converter" expected.wav >expected.txt && cmp -s made.txt expected.txt ||
                fail "$name: the line's cycle is not the $period samples from $start: $(cat made.txt)"
        fi
        cd .. && rm -rf guarded
    done
    # The made cycle's line in a folder that holds NAME-cycle.wav names
    # NAME-cycle-2.wav; one that appears after the chart was made is kept:
    # fdswave-chart --cycle refuses in one line.
    mkdir guarded && cd guarded
    sox -D -r 44100 -n -b 16 -c 1 "lead.wav" synth 1 sawtooth 220 vol 0.9
    printf 'the musician'\''s own edit' >lead-cycle.wav
    cp lead-cycle.wav own.bak
    chart lead.wav >guard.svg 2>run-err.txt
    line="$(sed -n 's/^<text[^>]*>\(fdswave-chart --cycle .*\)<\/text>$/\1/p' guard.svg | xml_unescape)"
    [[ "$line" == "fdswave-chart --cycle lead.wav lead-cycle-2.wav" ]] ||
        fail "the made cycle's line does not name lead-cycle-2.wav: $line"
    printf 'made since' >lead-cycle-2.wav
    cp lead-cycle-2.wav late.bak
    status=0
    PATH="$(dirname "$chart_exe"):$PATH" sh -c "$line" 2>run-err.txt || status=$?
    ((status == 1)) && [[ "$(wc -l <run-err.txt)" == 1 ]] && cmp -s lead-cycle.wav own.bak &&
        cmp -s lead-cycle-2.wav late.bak ||
        fail "the made cycle's line replaced a file, or did not refuse in one line: status $status, $(cat run-err.txt)"
    rm lead-cycle-2.wav
    PATH="$(dirname "$chart_exe"):$PATH" sh -c "$line" 2>run-err.txt && [[ "$(soxi -s lead-cycle-2.wav)" == 64 ]] ||
        fail "the made cycle's line failed with its name free: $(cat run-err.txt)"
    cd .. && rm -rf guarded
    # Long names and a quiet flute: the whole line is in the picture.
    sox -D -r 44100 -n -b 16 -c 1 "My Lead Synth 01.wav" synth 1 sawtooth 220 vol 0.9
    sox -D -r 44100 -n -b 16 -c 1 "Quiet Flute C5.wav" synth 2 sine 523.25 vol 0.2
    chart "My Lead Synth 01.wav" >long-name.svg 2>run-err.txt
    chart "Quiet Flute C5.wav" >flute.svg 2>run-err.txt
    # Letters from outside the font, and a quiet one-cycle wave's raise line.
    cp "My Lead Synth 01.wav" "シンセのリード 長い名前のテスト 01.wav"
    chart "シンセのリード 長い名前のテスト 01.wav" >japanese.svg 2>run-err.txt
    sox -D -r 44100 -n -b 16 -c 1 "A Quiet Single Cycle Exported From My Synth 01.wav" synth 100s sine 441 vol 0.1
    chart "A Quiet Single Cycle Exported From My Synth 01.wav" >quiet-cycle.svg 2>run-err.txt
    line="$(sed -n 's/.* data-recipe="\([^"]*\)".*/\1/p' long-name.svg | xml_unescape)"
    ((${#line} >= 104)) || fail "the long name's cut line is only ${#line} characters: $line"
    grep -qF "trim $(sed -n 's/.*"start":\([0-9]*\),.*/\1/p' flute.svg)s 84s gain -n -0.1</text>" flute.svg ||
        fail "the quiet flute's line is not whole: $(grep monospace flute.svg)"
    "$wavgen" --cycles 440 sine 44100 loud.wav
    chart loud.wav >loud.svg 2>run-err.txt
    grep -qF '>The table uses 64 of the 64 steps (0 to 63).</text>' loud.svg &&
        ! grep -v '^<metadata' loud.svg | grep -q 'gain -n' ||
        fail "a loud wave: $(grep -F 'The table uses' loud.svg)"
fi
# A name that is not UTF-8 cannot be shown: the line stands in input.wav for
# it and writes input-cut.wav.
"$wavgen" --cycles 440 sine 44100 $'tone\xff.wav'
chart $'tone\xff.wav' >odd-tone.svg 2>run-err.txt
grep -qE 'data-recipe="sox --no-clobber -D input.wav -b 16 -c 1 -e signed-integer input-cut.wav trim [0-9]+s 100s"' odd-tone.svg ||
    fail "a name that is not UTF-8: $(grep -o 'data-recipe="[^"]*"' odd-tone.svg)"

# Standard output that takes nothing: status 1 and a reason on standard error.
if [[ -w /dev/full ]]; then
    status=0
    chart "$examples/sine100.wav" >/dev/full 2>err || status=$?
    ((status == 1)) && [[ -s err ]] || fail "a full disk: status $status, standard error: $(cat err)"
fi

# No text of any chart drawn here is wider than its picture. The data-
# attributes, the old form that saved charts hold, say what the form says.
if command -v python3 >/dev/null; then
    python3 "$here/chart_text_extent.py" ./*.svg || fail "a chart's text is clipped"
    python3 - ./*.svg <<'CHECK' || fail "a chart's data- attributes differ from its form"
import json, sys
from xml.etree import ElementTree
SVG = "{http://www.w3.org/2000/svg}"
differ = 0
for path in sys.argv[1:]:
    root = ElementTree.parse(path).getroot()
    form = json.loads(root.find(SVG + "metadata[@id='fdswave-reading']").text)
    cycles = root.find(SVG + "g[@id='cycles']")
    level = root.find(SVG + "g[@id='level']")
    got = {"cycles": cycles is not None and (int(cycles.get("data-cycles")), int(cycles.get("data-period")),
                                             int(cycles.get("data-start")), cycles.get("data-recipe")),
           "level": level is not None and level.get("data-recipe")}
    want = {"cycles": form["cycles"] > 0 and (form["cycles"], form["period"], form["start"], form["cut_line_posix"]),
            "level": form["quiet"] and form["cycles"] == 0 and form["raise_line_posix"]}
    if got != want:
        print("%s: data- attributes %r, the form %r" % (path, got, want))
        differ += 1
sys.exit(1 if differ else 0)
CHECK
fi

((failures == 0)) || exit 1
echo "the README's picture, ${#cases[@]} refusals, ${#cycle_cases[@]} cycle readings, ${#form_cases[@]} forms, levels and the recipe, lines in guarded folders, names, a long wave, no clipped text and a full disk: as expected"
