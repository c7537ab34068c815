#!/usr/bin/env bash
# The sox and ffmpeg lines that the zip's README.txt shows as code (the fixes
# of its reports among them) work as typed at Windows' cmd prompt: they name
# only what sox's and ffmpeg's Windows packages and cmd have (no soxi, no grep,
# no pipe into a POSIX tool), and each, typed at Wine's cmd prompt, gives its
# program the very words that a POSIX shell gives it, which the tests of the
# README's recipes and of the reports' fixes run with sox and ffmpeg. The
# probe, copied as sox.exe and ffmpeg.exe, stands in for the two programs
# (their Windows builds are not here) and prints the words it was given.
#   wine_readme_lines_test.sh WINE ZIP VERSION PROBE_EXE
set -euo pipefail
wine="$1"
zip="$(realpath "$2")"
version="$3"
probe="$(realpath "$4")"
export WINEDEBUG=-all
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
cd "$dir"
# Unpacked as Explorer's "Extract All" does, into a folder named as the zip.
mkdir "fdswave-$version-win64"
(cd "fdswave-$version-win64" && cmake -E tar xf "$zip")
readme="$dir/fdswave-$version-win64/README.txt"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The code lines: indented, starting with the program's name; a fix's line
# ends at its "; ".
mapfile -t lines < <(tr -d '\r' <"$readme" | grep -E '^ {4,}(sox|ffmpeg) ' | sed -E 's/^ +//; s/;( .*)?$//' |
    sort -u)
((${#lines[@]} >= 10)) || fail "only ${#lines[@]} sox and ffmpeg lines in README.txt"
grep -q 'sox --i input.wav' <<<"$(printf '%s\n' "${lines[@]}")" || fail "no sox --i line in README.txt"

mkdir work
cp "$probe" work/sox.exe
cp "$probe" work/ffmpeg.exe
for line in "${lines[@]}"; do
    if [[ "$line" =~ (^|[^-])\<(soxi|grep)\> || "$line" == *"|"* ]]; then
        fail "not at Windows' cmd prompt: $line"
        continue
    fi
    # The words a POSIX shell gives the program, and those that cmd gives it.
    eval "posix=($line)"
    # A run in which the program printed nothing at all, as Wine now and then
    # fails a run on its own, is made once more, with a note; a fault of the
    # line's repeats.
    for try in 1 2; do
        (cd work && printf '%s\r\n' "$line" | "$wine" cmd) >typed.txt 2>&1 || true
        mapfile -t words < <(tr -d '\r' <typed.txt | sed -n 's/^\(Z:.*>\)\{0,1\}word: //p')
        ((${#words[@]} == 0 && try == 1)) || break
        echo "note: no word came back from: $line ($(tr -d '\r' <typed.txt | tail -n 2 | tr '\n' ' ')); typing it once more"
    done
    if [[ "$(printf '%s\n' "${words[@]}")" != "$(printf '%s\n' "${posix[@]:1}")" ]]; then
        fail "cmd gives ${posix[0]} other words than a POSIX shell for: $line: $(printf '[%s] ' "${words[@]}")"
    else
        echo "ok: $line"
    fi
done

((failures == 0)) || exit 1
echo "${#lines[@]} sox and ffmpeg lines of README.txt give their program the same words at Wine's cmd as in a POSIX shell"
