#!/usr/bin/env bash
# Runs the Windows executable under Wine on a terminal, where its standard
# output is a console, and checks the very text that reaches the console's wide
# output (WriteConsoleW, as Wine's console trace shows it): each line feed
# after a carriage return, the name in UTF-16, and the usage report naming the
# executable by its module's file when it was started as plain "fdswave". A
# console's screen cannot show a missing carriage return: it starts a new line
# at a bare line feed too.
#   wine_console_output_test.sh WINE FDSWAVE_EXE PROBE_EXE EXAMPLES_DIR
set -euo pipefail
wine="$(realpath "$1")"
exe="$(realpath "$2")"
probe="$(realpath "$3")"
examples="$(realpath "$4")"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
cd "$dir"
cp "$examples/sine100.wav" sine.wav
windows_exe="Z:${exe//\//\\}"
export LC_ALL=C.UTF-8

failures=0
# expect NAME WORD...: the texts that the converter, started as "fdswave" with
# the words, hands to WriteConsoleW, as Wine writes them in its trace.
expect() {
    local name="$1" expected="$2"
    shift 2
    local command="WINEDEBUG=trace+console '$wine' '$probe' run fdswave '$windows_exe'"
    for word in "$@"; do
        command+=" '$word'"
    done
    # A terminal, so that standard output is a console.
    script -qec "$command 2>trace.txt" /dev/null </dev/null >screen.txt || true
    local actual
    actual="$(grep -a 'WriteConsoleW' trace.txt | sed -n 's/.*,L"\(.*\)",[0-9]*,[0-9A-F]*,[0-9A-F]*)$/\1/p')"
    if [[ "$actual" != "$expected" ]]; then
        echo "$name: the console got"
        echo "  $actual"
        echo "instead of"
        echo "  $expected"
        failures=$((failures + 1))
    else
        echo "$name: as expected"
    fi
}

expect "usage" 'LINE_NO: 48\r\n*** Usage: fdswave.exe wave_file\r\n\r\n'
expect "a name outside ASCII" \
    "LINE_NO: 54\\r\\n*** Can't open file: \\7121\\3044.wav\\r\\n\\r\\n" 無い.wav
expect "a definition" "$(sed -e 's/$/\\r\\n/' "$examples/sine100.txt" | tr -d '\n')" sine.wav
((failures == 0))
