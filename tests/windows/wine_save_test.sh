#!/usr/bin/env bash
# The manual's cmd lines that save a definition (save-cmd) and a chart
# (save-chart-cmd) only on success, each typed at Wine's cmd prompt and run as
# a line of a batch file, in three folders: a file that converts beside an
# older result, which it replaces; a refused file beside an older result,
# which stays, with the report shown; a refused file alone, where no result
# appears. No .new file may be left anywhere, and in the batch file
# %errorlevel% after the line is 0 on success and 1 on a refusal. The same
# lines through cmd /c, as PowerShell users are given them (save-ps-cmd,
# save-chart-ps-cmd), likewise. The lines that put the program's folder on the
# search path and go to the user's folder (path-cmd), typed and in a batch
# file, then the save line there; the batch loop (batch-cmd). With PROBE_EXE, the save line's refusal of a
# file of a non-ASCII name on a console (a terminal, tmux) of code page 1252
# (en_US) and 932 (ja_JP): the screen shows the name as it is.
#   wine_save_test.sh WINE FDSWAVE_EXE MANUAL EXAMPLES_DIR [CHART_EXE [PROBE_EXE]]
# (CHART_EXE: fdswave-chart.exe, by default the one beside FDSWAVE_EXE)
set -euo pipefail
wine="$1"
exe="$(realpath "$2")"
readme="$(realpath "$3")"
examples="$(realpath "$4")"
chart_exe="$(realpath "${5:-$(dirname "$2")/fdswave-chart.exe}")"
probe="${6:+$(realpath "$6")}"
export WINEDEBUG=-all
dir="$(mktemp -d)"
socket="fdswave-save-$$"
trap 'for s in "$socket"-*; do tmux -L "$s" kill-server 2>/dev/null || true; done; rm -rf "$dir"' EXIT
source "$(dirname "$0")/../lib/readme_block.sh"
cd "$dir"
crlf() { sed 's/$/\r/'; }

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# check MARKER RESULT: the line after MARKER, typed and in a batch file, in
# each case's folder; RESULT is the file it saves (lead.mml, lead.svg).
check() {
    local marker="$1" result="$2" line way case work
    line="$(block "$marker")"
    [[ -n "$line" ]] || { fail "no $marker line in $readme"; return; }
    for way in typed batch; do
        for case in converts refused refused-alone; do
            work="$marker-$way-$case"
            mkdir "$work"
            cp "$exe" "$work/fdswave.exe"
            cp "$chart_exe" "$work/fdswave-chart.exe"
            if [[ "$case" == converts ]]; then
                cp "$examples/sine100.wav" "$work/lead.wav"
            else
                printf 'RIFX' >"$work/lead.wav"
            fi
            [[ "$case" == refused-alone ]] || printf 'older\r\n' >"$work/$result"
            if [[ "$way" == typed ]]; then
                # One line a session: Wine's cmd reading a pipe runs only the
                # first line of what it reads at once.
                (cd "$work" && printf '%s\r\n' "$line" | "$wine" cmd) >"$work.out" 2>"$work.err"
            else
                printf '%s\r\n' '@echo off' "$line" 'echo errorlevel=%errorlevel%' >"$work/save.bat"
                (cd "$work" && "$wine" cmd /c save.bat) >"$work.out" 2>"$work.err" || true
                rm "$work/save.bat"
                local want=1
                [[ "$case" != converts ]] || want=0
                grep -qx "errorlevel=$want"$'\r' "$work.out" ||
                    fail "$work: not errorlevel=$want after the line: $(cat "$work.out" "$work.err")"
            fi
            case "$case" in
            converts)
                if [[ "$result" == lead.mml ]]; then
                    cmp -s "$work/lead.mml" <(crlf <"$examples/sine100.txt") ||
                        fail "$work: lead.mml is not the table"
                else
                    # The same bytes on every system: LF line ends.
                    [[ "$(head -c 5 "$work/lead.svg")" == '<svg ' ]] &&
                        tail -c 7 "$work/lead.svg" | cmp -s - <(printf '</svg>\n') &&
                        ! grep -q $'\r' "$work/lead.svg" || fail "$work: lead.svg is not a whole SVG image"
                fi
                ;;
            refused)
                [[ "$(cat "$work/$result")" == $'older\r' ]] || fail "$work: the older $result changed" ;;
            refused-alone)
                [[ ! -e "$work/$result" ]] || fail "$work: $result was made" ;;
            esac
            local left
            left="$(cd "$work" && ls | grep -vxF -e lead.wav -e "$result" -e fdswave.exe -e fdswave-chart.exe || true)"
            [[ -z "$left" ]] || fail "$work: left behind: $left"
            # The report is shown: on standard output by the definition's
            # line, on standard error by the chart command.
            if [[ "$case" != converts ]]; then
                for report_line in 'LINE_NO: 63' '*** Invalid file: lead.wav'; do
                    grep -qF "$report_line"$'\r' "$work.out" "$work.err" ||
                        fail "$work: the report line \"$report_line\" was not shown"
                done
            fi
        done
    done
}
check save-cmd lead.mml
check save-chart-cmd lead.svg
check save-ps-cmd lead.mml
check save-chart-ps-cmd lead.svg

# The program in the folder that "Extract All" makes beside the zip in the
# user's Downloads folder (%USERPROFILE%\Downloads), here of this test's own
# name in the prefix's profile; the files in the user's folders; run from a
# third folder. The manual's folder of waves stands for these.
windows_path() { local p="Z:$1"; echo "${p//\//\\}"; }
path_lines="$(block path-cmd)"
[[ "$path_lines" == *'%USERPROFILE%\Downloads\fdswave-VERSION-win64;'* && "$path_lines" == *'C:\Music\waves'* ]] ||
    fail "the path-cmd lines do not name %USERPROFILE%\Downloads\fdswave-VERSION-win64 and C:\Music\waves: $path_lines"
profile="$("$wine" cmd /c echo %USERPROFILE% 2>/dev/null | tr -d '\r')"
downloads="$("$wine" winepath -u "$profile\Downloads" 2>/dev/null | tr -d '\r')"
[[ -n "$profile" && "$downloads" == /* ]] || fail "no %USERPROFILE%\Downloads in Wine: '$profile', '$downloads'"
tools="$downloads/fdswave-test $$-win64"
mkdir -p "$tools" "$dir/elsewhere"
trap 'rm -rf "$tools"; for s in "$socket"-*; do tmux -L "$s" kill-server 2>/dev/null || true; done; rm -rf "$dir"' EXIT
cp "$exe" "$tools/fdswave.exe"
save_line="$(block save-cmd)"
for way in typed batch; do
    for case in converts refused; do
        work="$dir/user-$way-$case"
        mkdir "$work"
        if [[ "$case" == converts ]]; then
            cp "$examples/sine100.wav" "$work/lead.wav"
        else
            printf 'RIFX' >"$work/lead.wav"
        fi
        lines="${path_lines//VERSION/test $$}"
        lines="${lines//'C:\Music\waves'/$(windows_path "$work")}"
        if [[ "$way" == typed ]]; then
            # A line at a time, each once the one before has run.
            { while IFS= read -r line; do printf '%s\r\n' "$line"; sleep 2; done <<<"$lines"
              printf '%s\r\n' "$save_line"; sleep 3; } |
                (cd "$dir/elsewhere" && "$wine" cmd) >"$work.out" 2>"$work.err"
        else
            { printf '%s\r\n' '@echo off'; sed 's/$/\r/' <<<"$lines"; printf '%s\r\n' "$save_line" 'echo errorlevel=%errorlevel%'; } >"$dir/elsewhere/run.bat"
            (cd "$dir/elsewhere" && "$wine" cmd /c run.bat) >"$work.out" 2>"$work.err" || true
            rm "$dir/elsewhere/run.bat"
            want=1
            [[ "$case" != converts ]] || want=0
            grep -qx "errorlevel=$want"$'\r' "$work.out" ||
                fail "$work: not errorlevel=$want after the lines: $(cat "$work.out" "$work.err")"
        fi
        if [[ "$case" == converts ]]; then
            cmp -s "$work/lead.mml" <(crlf <"$examples/sine100.txt") ||
                fail "$work: lead.mml is not the table: $(cat "$work.out" "$work.err")"
        else
            [[ ! -e "$work/lead.mml" ]] || fail "$work: lead.mml was made"
            grep -qF '*** Invalid file: lead.wav'$'\r' "$work.out" || fail "$work: the report was not shown"
        fi
        expected_files=lead.wav
        [[ "$case" != converts ]] || expected_files=$'lead.mml\nlead.wav'
        [[ "$(ls "$work")" == "$expected_files" ]] || fail "$work holds: $(ls "$work")"
        [[ -z "$(ls "$dir/elsewhere")" ]] || fail "$way: a file was left in the current folder: $(ls "$dir/elsewhere")"
    done
done

# The batch loop (batch-cmd) as waves.bat, with the program's folder on the
# search path: every .wav file of waves\ (not Song.wave, which Windows'
# short names let *.wav match) in the order of the names, numbered, into
# waves.mml with CR LF line ends; a name with % & ! and a space among them. At
# a refused file: its name and report, errorlevel 1, no waves.mml, no file
# left. An empty folder: the message and errorlevel 1. Beside an older
# waves.mml, or a folder waves.mml.parts: it says so, converts nothing,
# leaves errorlevel 1 and keeps their bytes.
loop="$(block batch-cmd)"
[[ -n "$loop" ]] || fail "no batch-cmd block in $readme"
there_already=' is there already: nothing converted (rename or move it first)'
for case in converts refused empty older parts; do
    work="$dir/loop-$case"
    mkdir -p "$work/waves"
    printf '%s\r\n' "$loop" >"$work/waves.bat"
    expected=""
    if [[ "$case" != empty ]]; then
        cp "$examples/sine100.wav" "$work/waves/100% r&b! one.wav"
        cp "$examples/saw256.wav" "$work/waves/saw256.wav"
        cp "$examples/triangle48.wav" "$work/waves/triangle48.WAV"
        cp "$examples/saw256.wav" "$work/waves/song.wave"
        n=0
        for table in sine100 saw256 triangle48; do
            expected+="$(sed "1s/^@FM00/@FM0$n/" "$examples/$table.txt")"$'\n'
            n=$((n + 1))
        done
    fi
    [[ "$case" != refused ]] || printf 'RIFX' >"$work/waves/sine-bad.wav"
    # Bytes that a rewrite would change: no line end at the end, a lone CR.
    [[ "$case" != older ]] || printf 'older\r\n@FM00 =\rmine' >"$work/waves.mml"
    if [[ "$case" == parts ]]; then
        mkdir "$work/waves.mml.parts"
        printf 'mine' >"$work/waves.mml.parts/0.txt"
    fi
    (cd "$work" && find . -path ./waves.bat -prune -o -type f -print0 | sort -z | xargs -0 sha256sum) >"$work.before"
    { printf '%s\r\n' '@echo off' "set \"PATH=$(windows_path "$tools");%PATH%\"" 'call waves.bat' \
        'echo errorlevel=%errorlevel%'; } >"$work/run.bat"
    (cd "$work" && "$wine" cmd /c run.bat) >"$work.out" 2>"$work.err" || true
    rm "$work/run.bat"
    want_files=$'waves\nwaves.bat'
    case "$case" in
    converts)
        want_files+=$'\nwaves.mml'
        grep -qx 'errorlevel=0'$'\r' "$work.out" || fail "loop: not errorlevel=0: $(cat "$work.out" "$work.err")"
        cmp -s "$work/waves.mml" <(printf '%s' "$expected" | crlf) ||
            fail "loop: waves.mml is not the three tables numbered: $(cat "$work/waves.mml" "$work.err")" ;;
    refused)
        grep -qx 'errorlevel=1'$'\r' "$work.out" || fail "loop refused: not errorlevel=1: $(cat "$work.out")"
        for line in 'waves\sine-bad.wav:' 'LINE_NO: 63' '*** Invalid file: sine-bad.wav'; do
            grep -qxF "$line"$'\r' "$work.err" || fail "loop refused: \"$line\" not shown: $(cat "$work.err")"
        done ;;
    empty)
        grep -qx 'errorlevel=1'$'\r' "$work.out" || fail "loop empty: not errorlevel=1: $(cat "$work.out")"
        grep -qxF 'waves\ holds no .wav file: nothing converted'$'\r' "$work.err" ||
            fail "loop empty: the message was not shown: $(cat "$work.err")" ;;
    older | parts)
        name=waves.mml
        [[ "$case" == older ]] || name=waves.mml.parts
        want_files+=$'\n'"$name"
        grep -qx 'errorlevel=1'$'\r' "$work.out" || fail "loop beside $name: not errorlevel=1: $(cat "$work.out")"
        cmp -s "$work.err" <(printf '%s%s\r\n' "$name" "$there_already") ||
            fail "loop beside $name: it said: $(cat "$work.err")" ;;
    esac
    # Every file that was there keeps its bytes: those of the waves, and an
    # older waves.mml and waves.mml.parts.
    (cd "$work" && find . -path ./waves.bat -prune -o -type f -print0 | sort -z | xargs -0 sha256sum) >"$work.after"
    [[ "$case" != converts ]] || sed -i '/ [.]\/waves[.]mml$/d' "$work.after"
    cmp -s "$work.before" "$work.after" ||
        fail "loop $case: files that were there changed: $(diff "$work.before" "$work.after")"
    [[ "$(ls "$work")" == "$want_files" ]] || fail "loop $case: $work holds $(ls "$work")"
done

# The save line's refusal of a file of a non-ASCII name, on a console of code
# page 1252 and of 932: the report names the file as it is.
if [[ -n "$probe" ]]; then
    name='リードé'
    for locale in en_US.UTF-8:1252 ja_JP.UTF-8:932; do
        code_page="${locale#*:}"
        locale="${locale%:*}"
        actual="$(LC_ALL="$locale" "$wine" "$probe" code-page 2>/dev/null | tr -d '\r')"
        [[ "$actual" == "$code_page" ]] ||
            { fail "under $locale Wine's code page is $actual, not $code_page (locale missing?)"; continue; }
        work="$dir/page-$code_page"
        mkdir "$work"
        cp "$exe" "$work/fdswave.exe"
        printf 'RIFX' >"$work/$name.wav"
        printf '%s' "${save_line//lead/$name}" >"$work.line"
        tmux -u -L "$socket-$code_page" new-session -d -x 150 -y 20 -c "$work" \
            "LC_ALL=$locale '$wine' cmd /c \"\$(cat '$work.line')\"; echo \"status \$?\"; sleep 120"
        screen=""
        for _ in $(seq 1 600); do
            screen="$(tmux -u -L "$socket-$code_page" capture-pane -p -J)"
            grep -q '^status ' <<<"$screen" && break
            sleep 0.1
        done
        tmux -L "$socket-$code_page" kill-server 2>/dev/null || true
        shown="$(grep -v '^$' <<<"$screen")"
        [[ "$shown" == "LINE_NO: 63"$'\n'"*** Invalid file: $name.wav"$'\n'"status 1" ]] ||
            fail "code page $code_page: the console showed:
$screen"
        [[ "$(ls "$work")" == $'fdswave.exe\n'"$name.wav" ]] || fail "code page $code_page: $work holds $(ls "$work")"
    done
fi

if ((failures)); then
    exit 1
fi
echo "at Wine's cmd prompt and in a batch file the manual's save lines replaced the result on success, kept it on a refusal with the report shown and errorlevel 1, and left no .new file; its batch loop numbered the waves of a folder, stopped at a refused file and at an empty folder, and kept an older waves.mml and waves.mml.parts byte for byte"
