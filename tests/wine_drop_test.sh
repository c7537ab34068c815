#!/usr/bin/env bash
# The zip's drag-and-drop script under Wine's cmd, as Explorer starts it for
# three dropped files: two that convert (one named outside ASCII and the code
# page) and one that is refused, whose older .mml must stay as it was. The
# script must then wait for a key, here fed through standard input.
#   wine_drop_test.sh WINE ZIP VERSION EXAMPLES_DIR
set -euo pipefail
wine="$1"
zip="$(realpath "$2")"
version="$3"
examples="$(realpath "$4")"
export WINEDEBUG=-all LC_ALL=en_US.UTF-8
dir="$(mktemp -d)"
runner=""
trap '[[ -n "$runner" ]] && kill "$runner" 2>/dev/null; rm -rf "$dir"' EXIT
cd "$dir"
cmake -E tar xf "$zip"
cp "$examples/sine100.wav" "lead one.wav"
cp "$examples/saw256.wav" ｗａｖｅ.wav
printf 'RIFX' >bad.wav
printf 'older\r\n' >bad.mml
mkfifo key

# The key arrives only once the script says it waits.
"$wine" cmd /c "fdswave-$version-win64\\fdswave-drop.bat" "lead one.wav" ｗａｖｅ.wav bad.wav \
    <key >out.txt 2>err.txt &
runner=$!
exec 9>key
for _ in $(seq 1 600); do
    grep -q 'Press any key' out.txt && break
    kill -0 "$runner" 2>/dev/null || break
    sleep 0.1
done
sleep 1
if ! kill -0 "$runner" 2>/dev/null; then
    echo "FAIL the script ended without waiting for a key; it printed:"
    cat out.txt err.txt
    exit 1
fi
printf 'x\r\n' >&9
exec 9>&-
status=0
wait "$runner" || status=$?
runner=""

failures=0
fail() {
    echo "FAIL $*"
    failures=$((failures + 1))
}
crlf_of() { sed 's/$/\r/' "$1"; }
cmp -s "lead one.mml" <(crlf_of "$examples/sine100.txt") || fail "lead one.mml is not the table"
cmp -s ｗａｖｅ.mml <(crlf_of "$examples/saw256.txt") || fail "ｗａｖｅ.mml is not the table"
[[ "$(cat bad.mml)" == $'older\r' ]] || fail "the refused file's older .mml was changed"
leftovers="$(ls | grep -v -e '^fdswave-' -e '^key$' -e '^out.txt$' -e '^err.txt$' -e '\.wav$' -e '\.mml$' || true)"
[[ -z "$leftovers" ]] || fail "left behind: $leftovers"
[[ "$(ls *.mml | wc -l)" == 3 ]] || fail "other .mml files: $(ls *.mml)"
for line in 'LINE_NO: 63' '*** Invalid file: bad.wav'; do
    grep -qxF "$line"$'\r' out.txt || fail "the refusal's report lacks \"$line\""
done
((status == 1)) || fail "status $status, not 1 for a refused file"
if ((failures)); then
    echo "the script printed:"
    cat out.txt err.txt
    echo "$failures failed"
    exit 1
fi
echo "two dropped files converted, the refused one wrote nothing, the script waited for a key"
