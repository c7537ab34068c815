#!/usr/bin/env bash
# Runs the manual's POSIX lines that save a definition and a chart only on
# success: on a file that converts, on refused files with and without an
# older result, and where the new file cannot be made. Each must leave the
# result only on success, never a report or a half-written file in it, and
# show a refusal's report. The manual pages must show the manual's save lines.
#   save_recipe_test.sh MANUAL MANUAL_PAGE EXAMPLES_DIR BUILD_DIR
set -euo pipefail
readme="$1"
page="$2"
examples="$3"
export PATH="$(cd "$4" && pwd):$PATH"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
source "$(dirname "$0")/../lib/readme_block.sh"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The manual page shows the same lines as the manual.
rendered="$(MANWIDTH=250 LC_ALL=C man -l "$page" 2>/dev/null | sed 's/^ *//')"
for marker in save-posix save-cmd; do
    line="$(block "$marker")"
    [[ -n "$line" ]] || fail "no $marker line in $readme"
    grep -qxF -- "$line" <<<"$rendered" || fail "the manual page does not show the $marker line: $line"
done

# A stereo file without samples, which both programs refuse at 86.
stereo() {
    printf 'RIFF\044\0\0\0WAVEfmt \020\0\0\0\001\0\002\0\104\254\0\0\020\261\002\0\004\0\020\0data\0\0\0\0'
}
# Runs LINE in a fresh folder where lead.wav is WAVE (a file, or "stereo"),
# with an older result OLDER (empty: none), and checks the folder afterwards.
#   try WHAT LINE RESULT WAVE OLDER EXPECTED_RESULT EXPECTED_STATUS EXPECTED_STDOUT
try() {
    local what="$1" line="$2" result="$3" wave="$4" older="$5" want="$6" want_status="$7" want_out="$8"
    local work="$dir/$what" status=0
    mkdir "$work"
    if [[ "$wave" == stereo ]]; then stereo >"$work/lead.wav"; else cp "$wave" "$work/lead.wav"; fi
    [[ -z "$older" ]] || printf '%s' "$older" >"$work/$result"
    (cd "$work" && sh -c "$line") >"$work.out" 2>/dev/null || status=$?
    ((status == want_status)) || fail "$what: status $status, not $want_status"
    if [[ -z "$want" ]]; then
        [[ ! -e "$work/$result" ]] || fail "$what: $result was left"
    else
        cmp -s "$work/$result" "$want" || fail "$what: $result is not as it should be"
    fi
    local left
    left="$(cd "$work" && ls | grep -vxF -e lead.wav -e "$result" || true)"
    [[ -z "$left" ]] || fail "$what: left behind: $left"
    cmp -s "$work.out" <(printf '%s' "$want_out") || fail "$what: it printed: $(cat "$work.out")"
}
report=$'LINE_NO: 86\n*** Invalid file: lead.wav\n'
save="$(block save-posix)"
printf 'older\n' >"$dir/older"
try mml-converts "$save" lead.mml "$examples/sine100.wav" "" "$examples/sine100.txt" 0 ""
try mml-replaces "$save" lead.mml "$examples/sine100.wav" $'older\n' "$examples/sine100.txt" 0 ""
try mml-refused "$save" lead.mml stereo "" "" 1 "$report"$'\n'
try mml-refused-older "$save" lead.mml stereo $'older\n' "$dir/older" 1 "$report"$'\n'
chart="$(grep -m1 '^fdswave-chart lead.wav > lead.svg' "$readme" || true)"
[[ -n "$chart" ]] || fail "no chart line in $readme"
# The chart command's manual page, beside the converter's, shows it too.
MANWIDTH=250 LC_ALL=C man -l "$(dirname "$page")/fdswave-chart.1" 2>/dev/null | sed 's/^ *//' |
    grep -qxF -- "$chart" || fail "the chart's manual page does not show the manual's line: $chart"
# The chart of lead.wav, which is titled by its name.
mkdir "$dir/chart"
cp "$examples/sine100.wav" "$dir/chart/lead.wav"
(cd "$dir/chart" && fdswave-chart lead.wav >"$dir/lead.svg")
try svg-converts "$chart" lead.svg "$examples/sine100.wav" "" "$dir/lead.svg" 0 ""
try svg-refused "$chart" lead.svg stereo "" "" 1 ""
try svg-refused-older "$chart" lead.svg stereo $'older\n' "$dir/older" 1 ""

# Where the new file cannot be made (a folder holds its name; a read-only
# folder would not stop root): nothing changes, status 1.
mkdir -p "$dir/blocked/lead.mml.new"
cp "$examples/sine100.wav" "$dir/blocked/lead.wav"
printf 'older\n' >"$dir/blocked/lead.mml"
status=0
(cd "$dir/blocked" && sh -c "$save") >/dev/null 2>&1 || status=$?
((status == 1)) || fail "no new file: status $status"
cmp -s "$dir/blocked/lead.mml" "$dir/older" || fail "no new file: lead.mml changed"

((failures == 0)) || exit 1
echo "the manual's save lines keep a result only on success and show the report; the manual page shows them"
