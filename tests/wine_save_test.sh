#!/usr/bin/env bash
# The README's cmd lines that save a definition (save-cmd) and a chart
# (save-chart-cmd) only on success, each typed at Wine's cmd prompt and run as
# a line of a batch file, in three folders: a file that converts beside an
# older result, which it replaces; a refused file beside an older result,
# which stays, with the report shown; a refused file alone, where no result
# appears. No .new file may be left anywhere, and in the batch file
# %errorlevel% after the line is 0 on success and 1 on a refusal.
#   wine_save_test.sh WINE FDSWAVE_EXE README EXAMPLES_DIR [CHART_EXE]
# (CHART_EXE: fdswave-chart.exe, by default the one beside FDSWAVE_EXE)
set -euo pipefail
wine="$1"
exe="$(realpath "$2")"
readme="$(realpath "$3")"
examples="$(realpath "$4")"
chart_exe="$(realpath "${5:-$(dirname "$2")/fdswave-chart.exe}")"
export WINEDEBUG=-all
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
source "$(dirname "$0")/readme_block.sh"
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

if ((failures)); then
    exit 1
fi
echo "at Wine's cmd prompt and in a batch file the README's save lines replaced the result on success, kept it on a refusal with the report shown and errorlevel 1, and left no .new file"
