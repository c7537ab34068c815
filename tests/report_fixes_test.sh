#!/usr/bin/env bash
# The fixes of the table of reports give the wave meant, not only a file that
# converts. The known wave is one cycle of a full-scale sine, 100 samples at
# 44100 Hz (441 Hz); its table is what fdswave makes of it as 16-bit mono PCM.
# Each fix with commands (after ": ", up to "; " or the end) must serve the
# cases that its report meets: the refused file is made from that wave in the
# form the report names (stereo, 8 bits, floating point, FLAC or AVI under a
# .wav name, a length never filled in), the command is run as the table gives
# it, and the table of what it makes must be the cycle's, entry for entry
# (within 1 from 8 bits):
# - a file of one cycle, by a command that does not cut, or by one that cuts
#   without the words the fix says to leave out for a file of one cycle;
# - a recording of 2 seconds (80, 86, 94, and 63, 71, 114, 121), by a command
#   that cuts one cycle ("trim", "atrim"); without the cut the same command
#   must give another wave;
# - 114 after a cut past the end of a recording: the fix's cut of
#   recording.wav, at a start inside it;
# - 121 of a file whose end is missing: every command gives another wave, so
#   the fix must say that none mends it, and its sox --i must tell that file
#   from one whose length was never filled in;
# - 71 of a RIFF file that holds no sound (a WebP picture, RIFF MIDI): ffmpeg
#   stops, and the fix must say that such a file has no sound to convert, in
#   the words that ffmpeg shows.
# Every command runs on a file of the name that it reads, and no command may
# change that file (its bytes are compared), write to a name that a command of
# the fix reads, or write to a name that the manual (MANUAL.md beside
# man/) gives a file of the user's, such as lead.wav.
# The information command is sox --i, as sox's Windows package has it (soxi
# is not there).
#   report_fixes_test.sh REPORTS_TSV FDSWAVE_DIR [--sanitized]
# With --sanitized (a build under the address sanitizer, whose shadow memory
# no memory limit leaves space for), the refusal at 114 is not shown; its fix is
# still run.
set -euo pipefail
table="$(realpath "$1")"
fdswave="$(cd "$2" && pwd)/fdswave"
sanitized="${3:-}"
readme="$(dirname "$table")/../MANUAL.md"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
cd "$dir"
# The names that the manual gives the user's own files: those it converts,
# draws or reads sox's information of.
own_names="$(grep -oE '(fdswave(-chart)?(\.exe)?|sox --i( -s)?|soxi( -s)?) [^ `<>|;]+\.(wav|flac)' "$readme" |
    awk '{ print $NF }' | tr -d '"' | sort -u)"
[[ "$own_names" == *lead.wav* ]] || { echo "no names of the user's files found in $readme"; exit 1; }

# The sine, LENGTH long ("100s": one cycle; "2": seconds), in the form sox
# gives by the extension and the options: sine FILE LENGTH [SOX_OPTIONS...]
sine() { local out="$1" length="$2"; shift 2; sox -D -r 44100 -n "$@" "$out" synth "$length" sine 441; }
# The same through ffmpeg: ffmpeg_sine LENGTH FFMPEG_OUTPUT_OPTIONS...
ffmpeg_sine() {
    local seconds="$1"
    [[ "$seconds" == 100s ]] && seconds=0.0022676
    shift
    ffmpeg -v error -f lavfi -i "aevalsrc=sin(2*PI*441*t):s=44100:d=$seconds" -c:a pcm_s16le "$@"
}
# A WAV written to a pipe, whose writer cannot go back to fill in the length:
# ffmpeg leaves 0xFFFFFFFF, sox 0x7FFFF000.
streamed() { # FILE LENGTH ffmpeg|sox
    if [[ "$3" == ffmpeg ]]; then
        ffmpeg_sine "$2" -f wav - | cat >"$1"
    else
        sine - "$2" -b 16 -c 1 -t wav 2>/dev/null | cat >"$1"
    fi
}
sine "$dir/cycle.wav" 100s -b 16 -c 1
"$fdswave" "$dir/cycle.wav" >"$dir/cycle.txt"
# The table's 64 entries on one line.
entries() { sed 's/^@FM00 = {//; s/}//' "$1" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'; }
expected="$(entries "$dir/cycle.txt")"
echo "the cycle's table: $expected"

# Makes FILE refused at CHECKPOINT, of the sine LENGTH long; prints the
# command prefix that shows the refusal (a memory limit for 114).
make_refused() { # CHECKPOINT FILE LENGTH
    case "$1" in
    48 | 54) sine "$2" "$3" -b 16 -c 1 ;;
    63) sine refused.flac "$3" -b 16 -c 1 && mv refused.flac "$2" ;;
    71) ffmpeg_sine "$3" refused.avi && mv refused.avi "$2" ;;
    80) sine "$2" "$3" -e floating-point -b 32 -c 1 ;;
    86) sine "$2" "$3" -b 16 -c 2 ;;
    94) sine "$2" "$3" -e unsigned-integer -b 8 -c 1 ;;
    114) streamed "$2" "$3" ffmpeg && echo "ulimit -v 500000;" ;;
    121) streamed "$2" "$3" ffmpeg ;;
    *) return 1 ;;
    esac
}

failures=0 tested=0 caught=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Runs COMMAND in WORK (fdswave as this build's) and compares the table of
# what it writes, or of what it prints, with the cycle's. Returns 1 when the
# table differs; prints it as GOT.
table_of() { # WORK COMMAND OUTPUT
    local work="$1" command="$2" output="$3"
    GOT=""
    if ! (cd "$work" && PATH="$(dirname "$fdswave"):$PATH" bash -c "$command") </dev/null \
        >"$work/fix.out" 2>"$work/fix.err"; then
        GOT="the command failed: $(cat "$work/fix.err")"
        return 1
    fi
    if [[ -n "$output" ]]; then
        "$fdswave" "$work/$output" >"$work/fix.out" || { GOT="refused: $(head -n 2 "$work/fix.out" | tr '\n' ' ')"; return 1; }
    fi
    grep -q '^@FM00 = { ' "$work/fix.out" || { GOT="no definition: $(cat "$work/fix.out")"; return 1; }
    GOT="$(entries "$work/fix.out")"
}
# The table GOT is the cycle's (within SLACK in each entry).
same_wave() { # SLACK
    [[ "$GOT" =~ ^[0-9]{2}( [0-9]{2}){63}$ ]] || return 1
    paste <(tr ' ' '\n' <<<"$expected") <(tr ' ' '\n' <<<"$GOT") |
        awk -v s="$1" '$1 - $2 > s || $2 - $1 > s { bad = 1 } END { exit bad }'
}

# The file a command reads (sox's first word that is no option, ffmpeg's
# after -i, fdswave's argument) and the .wav it writes: sets INPUT, OUTPUT.
files_of() {
    local words w i
    eval "words=($1)"
    INPUT="" OUTPUT=""
    case "${words[0]}" in
    sox | soxi) for w in "${words[@]:1}"; do [[ "$w" == -* ]] || { INPUT="$w"; break; }; done ;;
    ffmpeg) for ((i = 1; i + 1 < ${#words[@]}; i++)); do [[ "${words[i]}" != -i ]] || INPUT="${words[i + 1]}"; done ;;
    fdswave) INPUT="${words[1]}" ;;
    esac
    for w in "${words[@]:1}"; do [[ "$w" == *.wav && "$w" != "$INPUT" ]] && OUTPUT="$w"; done
    return 0
}
# True for a command that only shows a file's information.
is_info() { [[ "$1" == "sox --i "* || "$1" == "soxi "* ]]; }
# The .wav that a command writes: sox's .wav after its input, ffmpeg's last
# word; empty for one that writes none. Sets WRITES.
writes_of() {
    local words w seen=0
    eval "words=($1)"
    WRITES=""
    is_info "$1" && return 0
    case "${words[0]}" in
    sox) for w in "${words[@]:1}"; do
        [[ "$w" == *.wav ]] || continue
        ((seen++ == 0)) || WRITES="$w"
    done ;;
    ffmpeg) [[ "${words[-1]}" == *.wav ]] && WRITES="${words[-1]}" ;;
    esac
    return 0
}

# One try of a command: the refused file made from the sine LENGTH long, its
# refusal shown, the command run. Returns 0 when the table is the cycle's;
# GOT holds the table. A file that cannot be made or is not refused is a
# failure of its own (status 2).
try_command() { # CHECKPOINT MESSAGE COMMAND LENGTH LABEL
    local checkpoint="$1" message="$2" command="$3" length="$4" label="$5" work limit refused slack=0
    files_of "$command"
    work="$dir/$checkpoint-$((++tries))"
    mkdir "$work"
    if ! limit="$(cd "$work" && make_refused "$checkpoint" "$INPUT" "$length" </dev/null)"; then
        fail "$checkpoint: no file is made here for the fix: $command"
        return 2
    fi
    # The refusal, where the file can be refused (48 and 54 are the fixed
    # command lines).
    if [[ "$checkpoint" == 114 && "$sanitized" == --sanitized ]]; then
        echo "the refusal at 114 is not shown under the sanitizer; its fix is run"
    elif [[ "$checkpoint" != 48 && "$checkpoint" != 54 ]]; then
        refused="$(cd "$work" && bash -c "$limit \"\$0\" \"\$1\"" "$fdswave" "$INPUT" || true)"
        [[ "$refused" == "LINE_NO: $checkpoint"$'\n'"${message/NAME/$INPUT}"* ]] ||
            { fail "$checkpoint ($label): the file made is not refused there: $refused"; return 2; }
    fi
    [[ "$checkpoint" == 94 ]] && slack=1
    local before same=0
    before="$(cksum <"$work/$INPUT")"
    table_of "$work" "$command" "$OUTPUT" && same_wave "$slack" || same=1
    unchanged "$work/$INPUT" "$before" "$checkpoint: $command" || return 2
    return "$same"
}
# FILE still has the bytes whose cksum is BEFORE; else a failure.
unchanged() { # FILE BEFORE WHAT
    [[ -f "$1" && "$(cksum <"$1")" == "$2" ]] && return 0
    fail "$3 changed the file it reads, $(basename "$1")"
    return 1
}

# The cases that each fix must serve: a file of one cycle ("one"), a
# recording of 2 seconds ("long"), for 114 a cut past the end of a recording
# ("cut-past-end"), for 121 a file whose end is missing ("end-missing"). An
# AVI file's sound is a recording, never one cycle.
cases_of() {
    case "$1" in
    48 | 54) echo one ;;
    71) echo long no-sound ;;
    63 | 80 | 86 | 94) echo one long ;;
    114) echo one long cut-past-end ;;
    121) echo one long end-missing ;;
    esac
}

# A RIFF file that holds no sound, as FILE: webp, a picture; midi, RIFF MIDI.
no_sound() { # KIND FILE
    if [[ "$1" == webp ]]; then
        ffmpeg -v error -f lavfi -i color=red:s=16x16:d=0.04 -frames:v 1 -c:v libwebp -f webp "$2"
    else
        # RMID: a RIFF form whose data chunk is a Standard MIDI File of one note.
        printf 'RIFF\x2e\0\0\0RMIDdata\x22\0\0\0MThd\0\0\0\x06\0\0\0\x01\0\x60MTrk\0\0\0\x0c\0\x90\x3c\x40\x60\x80\x3c\0\0\xff\x2f\0' >"$2"
    fi
}

tries=0 writes_checked=0
while IFS=$'\t' read -r checkpoint message _ fix; do
    [[ "$checkpoint" =~ ^[0-9]+$ ]] || continue
    # The commands of the fix, as the table gives them; and the same without
    # the words it says to leave out for a file of one cycle.
    commands=() left_out=""
    rest="$fix"
    while [[ "$rest" =~ :\ ((soxi?|ffmpeg|fdswave(-chart)?)\ [^\;]*)(.*)$ ]]; do
        commands+=("${BASH_REMATCH[1]}")
        rest="${BASH_REMATCH[4]}"
    done
    [[ "$fix" =~ leave\ out\ ([^\(\)]*)\ for\ a\ file\ of\ one\ cycle ]] && left_out="${BASH_REMATCH[1]}"
    # No command writes to a name that a command of the fix reads, or to a
    # name of the user's own files.
    reads=()
    for command in "${commands[@]}"; do files_of "$command" && reads+=("$INPUT"); done
    for command in "${commands[@]}"; do
        writes_of "$command"
        [[ -n "$WRITES" ]] || continue
        writes_checked=$((writes_checked + 1))
        for name in "${reads[@]}" $own_names; do
            [[ "$WRITES" != "$name" ]] ||
                fail "$checkpoint: $command writes $WRITES, a name that a fix reads or the manual gives the user's own file"
        done
    done
    cases="$(cases_of "$checkpoint")"
    if [[ -z "$cases" ]]; then
        ((${#commands[@]} == 0)) || fail "$checkpoint: no file is made here for the fix: ${commands[*]}"
        continue
    fi
    for case in $cases; do
        # The commands that the fix offers for the case.
        candidates=()
        for command in "${commands[@]}"; do
            files_of "$command"
            is_info "$command" && continue
            cuts=0
            [[ "$command" == *trim* ]] && cuts=1
            case "$case" in
            one)
                if [[ "$INPUT" != recording.wav ]]; then
                    ((cuts == 0)) && candidates+=("$command")
                    ((cuts == 1)) && [[ -n "$left_out" && "$command" == *" $left_out"* ]] &&
                        candidates+=("${command/" $left_out"/}")
                fi
                ;;
            long) [[ "$INPUT" != recording.wav ]] && ((cuts == 1)) && candidates+=("$command") ;;
            cut-past-end | end-missing) [[ "$INPUT" == recording.wav || "$case" == end-missing ]] &&
                candidates+=("$command") ;;
            esac
        done
        # With no command that cuts, the fix's others are tried on the
        # recording: what they give shows why one is needed.
        if [[ "$case" == long && ${#candidates[@]} == 0 ]]; then
            for command in "${commands[@]}"; do
                files_of "$command"
                is_info "$command" || [[ "$INPUT" == recording.wav ]] || candidates+=("$command")
            done
            echo "   $checkpoint: the fix has no command that cuts one cycle; trying the others on 2 seconds"
        fi
        case "$case" in
        one | long)
            length=100s label="one cycle"
            [[ "$case" == long ]] && length=2 label="a recording of 2 seconds"
            ((${#candidates[@]} > 0)) || { fail "$checkpoint: the fix offers no command for $label"; continue; }
            served=""
            for command in "${candidates[@]}"; do
                status=0
                try_command "$checkpoint" "$message" "$command" "$length" "$label" || status=$?
                if ((status == 0)); then
                    served="$command"
                    echo "ok: $checkpoint, $label: $command gives the cycle's table"
                elif ((status == 1)); then
                    echo "   $checkpoint, $label: $command gives another wave: $GOT"
                fi
            done
            if [[ -z "$served" ]]; then
                fail "$checkpoint: no command of the fix gives the cycle's table of $label"
                continue
            fi
            tested=$((tested + 1))
            # Cutting is needed: without the words left out, a recording of 2
            # seconds gives another wave (the whole of it squeezed).
            if [[ "$case" == long && -n "$left_out" && "$served" == *" $left_out"* ]]; then
                short="${served/" $left_out"/}"
                if try_command "$checkpoint" "$message" "$short" 2 "2 seconds, uncut"; then
                    fail "$checkpoint: $short gives the cycle's table of 2 seconds, which it cannot"
                else
                    caught=$((caught + 1))
                    echo "ok: $checkpoint, 2 seconds, $left_out left out: $short gives another wave: $GOT"
                fi
            fi
            ;;
        cut-past-end)
            # A cut past the end of a recording of 1.5 seconds (66150
            # samples), by the README's line at 2 seconds, is refused; sox --i -s
            # gives the length that the fix's start lies inside; the fix's cut
            # gives the cycle.
            ((${#candidates[@]} > 0)) || { fail "$checkpoint: the fix offers no command after a cut past the end"; continue; }
            command="${candidates[0]}"
            files_of "$command"
            work="$dir/$checkpoint-recording"
            mkdir "$work"
            sine "$work/recording.wav" 1.5 -b 16 -c 1
            (cd "$work" && sox -D recording.wav -b 16 -c 1 -e signed-integer cut.wav trim 2.0 100s 2>/dev/null)
            refused="$("$fdswave" "$work/cut.wav" || true)"
            [[ "$refused" == "LINE_NO: $checkpoint"$'\n'"$message"* ]] ||
                fail "$checkpoint: a cut past the end is not refused there: $refused"
            [[ "$fix" == *"sox --i -s recording.wav"* ]] || fail "$checkpoint: the fix does not say how long the recording is"
            length="$(cd "$work" && sox --i -s recording.wav)"
            start="$(sed -nE 's/.* trim ([0-9.]+) .*/\1/p' <<<"$command")"
            awk -v s="$start" -v n="$length" 'BEGIN { exit !(s * 44100 < n && 2.0 * 44100 >= n) }' ||
                fail "$checkpoint: the start $start is not inside the recording of $length samples"
            before="$(cksum <"$work/recording.wav")"
            if table_of "$work" "$command" "$OUTPUT" && same_wave 0 &&
                unchanged "$work/recording.wav" "$before" "$checkpoint: $command"; then
                tested=$((tested + 1))
                echo "ok: $checkpoint, a cut past the end: $command gives the cycle's table"
            else
                fail "$checkpoint, a cut past the end: $command gives: $GOT"
            fi
            ;;
        end-missing)
            # No command gives back the missing end: every command of the fix
            # gives another wave from such a file, so the fix must say that
            # none mends it, and how to tell the two causes apart.
            [[ "$fix" == *"no command can put back"* ]] ||
                fail "$checkpoint: the fix does not say that no command mends a missing end"
            for command in "${candidates[@]}"; do
                files_of "$command"
                work="$dir/$checkpoint-$((++tries))"
                mkdir "$work"
                sine "$work/whole.wav" 100s -b 16 -c 1
                head -c -50 "$work/whole.wav" >"$work/$INPUT"
                before="$(cksum <"$work/$INPUT")"
                if table_of "$work" "${command/" $left_out"/}" "$OUTPUT" 2>/dev/null && same_wave 0; then
                    fail "$checkpoint: a file whose end is missing gives the cycle's table after: $command"
                else
                    caught=$((caught + 1))
                    echo "ok: $checkpoint, end missing: ${command/" $left_out"/} gives another wave: $GOT"
                fi
                unchanged "$work/$INPUT" "$before" "$checkpoint: $command" || true
            done
            tell=""
            for command in "${commands[@]}"; do is_info "$command" && tell="$command"; done
            [[ -n "$tell" ]] || { fail "$checkpoint: the fix gives no command that tells the causes apart"; continue; }
            files_of "$tell"
            # No Duration, or hours of it, where the writer wrote to a pipe;
            # the whole recording's where the end is missing.
            mkdir -p "$dir/tell"
            streamed "$dir/tell/ffmpeg.wav" 100s ffmpeg
            streamed "$dir/tell/sox.wav" 100s sox
            sine "$dir/tell/whole.wav" 100s -b 16 -c 1
            head -c -50 "$dir/tell/whole.wav" >"$dir/tell/end-missing.wav"
            for file in ffmpeg sox end-missing; do
                said="$(cd "$dir/tell" && bash -c "${tell/"$INPUT"/$file.wav}" 2>/dev/null)"
                duration="$(sed -n 's/^Duration *: \([0-9]*\):.*/\1/p' <<<"$said")"
                if [[ "$file" == end-missing ]]; then
                    [[ "$duration" == 00 ]] && grep -q '= 100 samples' <<<"$said" ||
                        fail "$checkpoint: $tell does not show the whole recording's Duration of a file whose end is missing: $said"
                else
                    [[ -z "$duration" || "$duration" -ge 1 ]] ||
                        fail "$checkpoint: $tell shows a Duration of less than an hour for a length never filled in ($file): $said"
                fi
            done
            tested=$((tested + 1))
            echo "ok: $checkpoint: $tell tells a length never filled in from a missing end"
            ;;
        no-sound)
            # ffmpeg finds no audio stream and stops: the fix must say that
            # such a file has no sound to convert, quoting what ffmpeg says.
            [[ "$fix" == *"no sound to convert"* ]] ||
                fail "$checkpoint: the fix does not say that a file without sound has none to convert"
            for kind in webp midi; do
                for command in "${commands[@]}"; do
                    files_of "$command"
                    writes_of "$command"
                    work="$dir/$checkpoint-$((++tries))"
                    mkdir "$work"
                    no_sound "$kind" "$work/$INPUT"
                    refused="$("$fdswave" "$work/$INPUT" || true)"
                    [[ "$refused" == "LINE_NO: $checkpoint"$'\n'* ]] ||
                        fail "$checkpoint: the $kind file is not refused there: $refused"
                    before="$(cksum <"$work/$INPUT")"
                    if (cd "$work" && bash -c "$command") </dev/null >/dev/null 2>"$work/said"; then
                        fail "$checkpoint: $command ends with status 0 on a $kind file"
                    fi
                    unchanged "$work/$INPUT" "$before" "$checkpoint: $command" || true
                    [[ ! -s "$work/$WRITES" ]] || fail "$checkpoint: $command wrote $WRITES from a $kind file"
                    # One of the fix's quoted phrases is what ffmpeg said.
                    quoted_said=0
                    while read -r phrase; do
                        [[ -n "$phrase" ]] && grep -qF "$phrase" "$work/said" && quoted_said=1
                    done < <(grep -oE '"[^"]+"' <<<"$fix" | tr -d '"')
                    if ((quoted_said)); then
                        caught=$((caught + 1))
                        echo "ok: $checkpoint, a $kind file: ffmpeg stops with words that the fix quotes: $(tail -n 1 "$work/said")"
                    else
                        fail "$checkpoint: none of the fix's quoted words is what ffmpeg says of a $kind file: $(tail -n 3 "$work/said")"
                    fi
                done
            done
            tested=$((tested + 1))
            ;;
        esac
    done
done <"$table"
((failures == 0)) || exit 1
((tested > 0)) || { echo "no fix with a command in $table"; exit 1; }
((writes_checked > 0)) || { echo "no command that writes a file was found in $table"; exit 1; }
((caught > 0)) || { echo "no command that gives another wave was tried"; exit 1; }
echo "$tested cases of the table of reports' fixes give the wave meant; $caught commands that give another wave are told apart"
