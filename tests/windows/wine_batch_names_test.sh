#!/usr/bin/env bash
# The manual's batch loop (batch-cmd) as waves.bat at Wine's cmd, on a console
# (a terminal, tmux) of code page 437, 65001 and 932 (chcp), and in a Japanese
# locale (ja_JP.UTF-8, code page 932): 20 names that no one code page holds
# all of, accented, Japanese, full-width, emoji (outside the Basic
# Multilingual Plane) and cmd's own signs among them, each a wave of its own,
# made in an order that is not the names'. Every one is converted, in the
# order that `dir /on` lists them in that locale (upper and lower case
# alike), into waves.mml, and nothing else is left in the folder.
#   wine_batch_names_test.sh WINE FDSWAVE_EXE MANUAL
set -euo pipefail
wine="$1"
exe="$(realpath "$2")"
readme="$(realpath "$3")"
export WINEDEBUG=-all
dir="$(mktemp -d)"
socket="fdswave-batch-$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$dir"' EXIT
source "$(dirname "$0")/../lib/readme_block.sh"
cd "$dir"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
crlf() { sed 's/$/\r/'; }

loop="$(block batch-cmd)"
[[ -n "$loop" ]] || { echo "no batch-cmd block in $readme"; exit 1; }
names=('zèbre.wav' 'Lead.wav' 'リード.wav' '🎹 piano.wav' 'bass.WAV' 'Äpfel.wav' '音色.wav'
    'été.wav' 'ｆｕｌｌ.wav' '😀.wav' 'naïve one.wav' '100% r&b! one.wav' 'a^b.wav' '(paren).wav'
    'semi;colon.wav' 'comma,x.wav' 'eq=x.wav' 'tilde~1.wav' 'Łódź.wav' '中文 音.wav')
((${#names[@]} == 20)) || { echo "the test names ${#names[@]} files, not 20"; exit 1; }

# Each name a wave of its own: a sine of 64 samples with a spike at the
# name's place, so that a wrong file or a wrong order shows as a wrong table.
mkdir waves plain
python3 - "${names[@]}" <<'PY'
import math, struct, sys
for i, name in enumerate(sys.argv[1:]):
    samples = [int(20000 * math.sin(2 * math.pi * k / 64)) for k in range(64)]
    samples[i] = 32767
    data = struct.pack('<64h', *samples)
    header = (b'RIFF' + struct.pack('<I', 36 + len(data)) + b'WAVEfmt '
              + struct.pack('<IHHIIHH', 16, 1, 1, 44100, 88200, 2, 16)
              + b'data' + struct.pack('<I', len(data)))
    for path in ('waves/' + name, 'plain/%d.wav' % i):
        with open(path, 'wb') as wave:
            wave.write(header + data)
PY
# Not waves: a name that *.wav matches through its short name, and a text.
cp waves/Lead.wav waves/Song.wave
echo 'not a wave' >waves/notes.txt

# Each wave's table, converted alone under a plain name.
tables=()
for i in "${!names[@]}"; do
    tables[$i]="$(cd plain && "$wine" "$exe" "$i.wav" 2>/dev/null | tr -d '\r')" || fail "${names[$i]}: not converted alone"
done

# expect LOCALE: the tables numbered in the order that `dir /on` lists the
# waves in LOCALE (which sorts as its language does), written by cmd /u as
# UTF-16, which holds every name.
expect() {
    local order name i position=0
    LC_ALL="$1" "$wine" cmd /u /c 'dir /b /on waves\*.wav > order.txt' 2>/dev/null
    mapfile -t order < <(iconv -f UTF-16LE -t UTF-8 order.txt | tr -d '\r' | grep -i '\.wav$')
    rm order.txt
    ((${#order[@]} == 20)) || fail "$1: dir /on listed ${#order[@]} waves, not 20: ${order[*]}"
    [[ "${order[*]}" != "${names[*]}" ]] || fail "$1: the files were made in the order of their names"
    # Upper and lower case alike: byte order would put Lead before bass.
    [[ " ${order[*]} " == *' bass.WAV '*' Lead.wav '* ]] || fail "$1: dir /on does not list bass.WAV before Lead.wav"
    expected=""
    for name in "${order[@]}"; do
        for i in "${!names[@]}"; do
            [[ "${names[$i]}" != "$name" ]] ||
                expected+="$(sed "1s/^@FM00/@FM$(printf '%02d' "$position")/" <<<"${tables[$i]}")"$'\n'
        done
        position=$((position + 1))
    done
}

mkdir bin
cp "$exe" bin/fdswave.exe
bin="Z:$dir/bin"
bin="${bin//\//\\}"
printf '%s\r\n' "$loop" >waves.bat
for case in chcp:437 chcp:65001 chcp:932 ja_JP.UTF-8:932; do
    code_page="${case#*:}"
    locale=en_US.UTF-8
    set_code_page="chcp $code_page > nul"
    if [[ "$case" != chcp:* ]]; then
        locale="${case%:*}"
        set_code_page="rem the locale's own code page"
    fi
    expect "$locale"
    rm -f waves.mml out.txt err.txt done.txt
    { printf '%s\r\n' '@echo off' "$set_code_page" 'chcp' "set \"PATH=$bin;%PATH%\"" 'call waves.bat' \
        'echo errorlevel=%errorlevel%'; } >run.bat
    # Standard input stays the terminal's, or Wine gives cmd no console.
    tmux -u -L "$socket" new-session -d -x 150 -y 20 -c "$dir" \
        "LC_ALL=$locale WINEPREFIX='${WINEPREFIX:-}' WINEDEBUG=-all '$wine' cmd /c run.bat >out.txt 2>err.txt; echo \$? >done.txt; sleep 600"
    for _ in $(seq 1 1200); do
        [[ -e done.txt ]] && break
        sleep 0.1
    done
    tmux -L "$socket" kill-server 2>/dev/null || true
    rm run.bat
    [[ -e done.txt ]] || { fail "$case: waves.bat did not end in 120 s"; continue; }
    shown_code_page="$(head -n 1 out.txt | tr -d '\r' | grep -o '[0-9]*$' || true)"
    [[ "$shown_code_page" == "$code_page" ]] ||
        { fail "$case: the console's code page is '$shown_code_page', not $code_page (locale missing?)"; continue; }
    grep -qx 'errorlevel=0'$'\r' out.txt || fail "$case: not errorlevel=0: $(cat out.txt err.txt)"
    [[ ! -s err.txt ]] || fail "$case: waves.bat said: $(cat err.txt)"
    cmp -s waves.mml <(printf '%s' "$expected" | crlf) ||
        fail "$case: waves.mml is not the 20 tables in the order of dir /on: $(diff <(tr -d '\r' <waves.mml) <(printf '%s' "$expected") | head -20)"
    [[ "$(ls)" == $'bin\ndone.txt\nerr.txt\nout.txt\nplain\nwaves\nwaves.bat\nwaves.mml' ]] ||
        fail "$case: the folder holds $(ls)"
    ((failures)) || echo "$case: the 20 names converted in the order of dir /on"
done

if ((failures)); then
    exit 1
fi
echo "waves.bat converted 20 awkward names, in the order of dir /on, at code pages 437, 65001 and 932 and in a Japanese locale"
