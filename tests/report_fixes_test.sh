#!/usr/bin/env bash
# The fixes of the table of reports work: for every report whose fix ends with
# a command, a file that fdswave refuses at that checkpoint is made (stereo,
# 8 bits, floating point, FLAC or AVI under a .wav name, cut short, claiming
# more than memory allows), the command is run on it as the table gives it,
# and what it makes converts.
#   report_fixes_test.sh REPORTS_TSV FDSWAVE_DIR [--sanitized]
# With --sanitized (a build under the address sanitizer, whose shadow memory
# no memory limit leaves space for), the refusal at 114 is not shown; its fix is
# still run.
set -euo pipefail
table="$(realpath "$1")"
fdswave="$(cd "$2" && pwd)/fdswave"
sanitized="${3:-}"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
cd "$dir"

# One cycle of a full-scale sine, 100 samples at 44100 Hz, in the form sox
# gives by the extension and the options: sine FILE [SOX_OPTIONS...]
sine() { local out="$1"; shift; sox -D -r 44100 -n "$@" "$out" synth 100s sine 441; }
# The same as the WAV of 100 16-bit samples, with its data size changed or
# its end cut: patched FILE SIZE_HEX_LE|cut
patched() {
    sine "$1.tmp.wav" -b 16 -c 1
    if [[ "$2" == cut ]]; then
        head -c -50 "$1.tmp.wav" >"$1"
    else
        { head -c 40 "$1.tmp.wav"; printf "$2"; tail -c +45 "$1.tmp.wav"; } >"$1"
    fi
    rm "$1.tmp.wav"
}
# Makes FILE refused at CHECKPOINT; prints the command prefix that shows the
# refusal (a memory limit for 114).
make_refused() { # CHECKPOINT FILE
    case "$1" in
    48 | 54) sine "$2" -b 16 -c 1 ;;
    63) sine refused.flac -b 16 -c 1 && mv refused.flac "$2" ;;
    71) ffmpeg -v error -f lavfi -i "aevalsrc=sin(2*PI*441*t):s=44100:d=0.0022676" -c:a pcm_s16le \
            refused.avi && mv refused.avi "$2" ;;
    80) sine "$2" -e floating-point -b 32 -c 1 ;;
    86) sine "$2" -b 16 -c 2 ;;
    94) sine "$2" -e unsigned-integer -b 8 -c 1 ;;
    114) patched "$2" '\377\377\377\377' && echo "ulimit -v 500000;" ;;
    121) patched "$2" cut ;;
    *) return 1 ;;
    esac
}

failures=0 tested=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
while IFS=$'\t' read -r checkpoint message _ fix; do
    [[ "$checkpoint" =~ ^[0-9]+$ ]] || continue
    command="$(sed -nE 's/.*: ((sox|ffmpeg|fdswave) .*)$/\1/p' <<<"$fix")"
    [[ -n "$command" ]] || continue
    eval "words=($command)"
    # The file the command reads: sox's first word that is no option,
    # ffmpeg's after -i, fdswave's argument; the file it writes: the last
    # word ending in .wav that it does not read.
    input="" output=""
    case "${words[0]}" in
    sox) for w in "${words[@]:1}"; do [[ "$w" == -* ]] || { input="$w"; break; }; done ;;
    ffmpeg) for ((i = 1; i + 1 < ${#words[@]}; i++)); do [[ "${words[i]}" != -i ]] || input="${words[i + 1]}"; done ;;
    fdswave) input="${words[1]}" ;;
    esac
    for w in "${words[@]}"; do [[ "$w" == *.wav && "$w" != "$input" ]] && output="$w"; done
    work="$dir/$checkpoint"
    mkdir "$work"
    if ! limit="$(cd "$work" && make_refused "$checkpoint" "$input" </dev/null)"; then
        fail "$checkpoint: no file is made here for the fix: $command"
        continue
    fi
    # The refusal, where the file can be refused (48 and 54 are the fixed
    # command lines).
    if [[ "$checkpoint" == 114 && "$sanitized" == --sanitized ]]; then
        echo "the refusal at 114 is not shown under the sanitizer; its fix is run"
    elif [[ "$checkpoint" != 48 && "$checkpoint" != 54 ]]; then
        refused="$(cd "$work" && bash -c "$limit \"\$0\" \"\$1\"" "$fdswave" "$input" || true)"
        [[ "$refused" == "LINE_NO: $checkpoint"$'\n'"${message/NAME/$input}"* ]] ||
            { fail "$checkpoint: the file made is not refused there: $refused"; continue; }
    fi
    # The fix, with fdswave as this build's.
    tested=$((tested + 1))
    if ! (cd "$work" && PATH="$(dirname "$fdswave"):$PATH" bash -c "$command") </dev/null \
        >"$work.out" 2>"$work.err"; then
        fail "$checkpoint: the fix failed: $command"
        cat "$work.err"
        continue
    fi
    if [[ -n "$output" ]]; then
        "$fdswave" "$work/$output" >"$work.out" || { fail "$checkpoint: $output is refused: $(cat "$work.out")"; continue; }
    fi
    grep -q '^@FM00 = { ' "$work.out" || fail "$checkpoint: no definition after the fix: $(cat "$work.out")"
    echo "ok: $checkpoint (${message/NAME/$input}): $command converts"
done <"$table"
((failures == 0)) || exit 1
((tested > 0)) || { echo "no fix with a command in $table"; exit 1; }
echo "$tested fixes of the table of reports make files that convert"
