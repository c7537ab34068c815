#!/usr/bin/env bash
# Types the README's cmd line that saves a definition only on success at
# Wine's cmd prompt, in three folders: a file that converts beside an older
# .mml, which it replaces; a refused file beside an older .mml, which stays,
# with the report shown; a refused file alone, where no .mml appears. No
# lead.mml.new may be left anywhere.
#   wine_save_test.sh WINE FDSWAVE_EXE README EXAMPLES_DIR
set -euo pipefail
wine="$1"
exe="$(realpath "$2")"
readme="$3"
examples="$(realpath "$4")"
export WINEDEBUG=-all
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
source "$(dirname "$0")/readme_block.sh"
line="$(block save-cmd)"
[[ -n "$line" ]] || { echo "no save-cmd line in $readme"; exit 1; }
cd "$dir"
crlf() { sed 's/$/\r/'; }
for case in converts refused refused-alone; do
    mkdir "$case"
    cp "$exe" "$case/fdswave.exe"
done
cp "$examples/sine100.wav" converts/lead.wav
printf 'RIFX' >refused/lead.wav
printf 'RIFX' >refused-alone/lead.wav
printf 'older\r\n' >converts/lead.mml
printf 'older\r\n' >refused/lead.mml
# The line as typed at the prompt, in each folder. One line a session: Wine's
# cmd reading a pipe runs only the first line of what it reads at once.
for case in converts refused refused-alone; do
    (cd "$case" && printf '%s\r\n' "$line" | "$wine" cmd) >>out.txt 2>>err.txt
done

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
cmp -s converts/lead.mml <(crlf <"$examples/sine100.txt") || fail "converts: lead.mml is not the table"
[[ "$(cat refused/lead.mml)" == $'older\r' ]] || fail "refused: the older lead.mml changed"
[[ ! -e refused-alone/lead.mml ]] || fail "refused-alone: lead.mml was made"
left="$(ls -d */lead.mml.new 2>/dev/null || true)"
[[ -z "$left" ]] || fail "left behind: $left"
# The first line of each report follows cmd's prompt.
for report_line in 'LINE_NO: 63' '*** Invalid file: lead.wav'; do
    count="$(grep -c "$(sed 's/[*.]/\\&/g' <<<"$report_line")"$'\r$' out.txt || true)"
    ((count == 2)) || fail "the report line \"$report_line\" was shown $count times, not twice"
done
if ((failures)); then
    echo "cmd printed:"
    cat out.txt err.txt
    exit 1
fi
echo "at Wine's cmd prompt the README's save line replaced lead.mml on success, kept it on a refusal, and showed the reports"
