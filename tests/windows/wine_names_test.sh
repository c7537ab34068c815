#!/usr/bin/env bash
# Runs the Windows executable under Wine in one locale, whose ANSI code page
# Wine takes from it, and checks that every name reaches the file system as
# typed: names that the code page lacks would otherwise be turned into others
# by "best fit" (a full-width a into a, Ł into L, a full-width slash into \,
# ¥ into \ under 932), and under 932 a trail byte equal to \ would cut a name
# in the report. Each such name lies beside the file it would become, with
# other samples, so a wrong file shows as a wrong table.
#   wine_names_test.sh WINE FDSWAVE_EXE PROBE_EXE EXAMPLES_DIR LOCALE CODE_PAGE
set -euo pipefail
wine="$1"
exe="$2"
probe="$3"
examples="$4"
export LC_ALL="$5" WINEDEBUG=-all
code_page="$6"
exe="$(realpath "$exe")"
probe="$(realpath "$probe")"
examples="$(realpath "$examples")"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
cd "$dir"

# Every Wine run here writes its standard error to a file: the services that
# the first run in a prefix starts keep it open, and the test would not end
# while they held the pipe of its own standard error.
# The locale must be there, or Wine quietly takes another code page.
actual_code_page="$("$wine" "$probe" code-page 2>probe-err.txt | tr -d '\r')"
if [[ "$actual_code_page" != "$code_page" ]]; then
    echo "under LC_ALL=$LC_ALL Wine's code page is $actual_code_page, not $code_page (locale missing?)"
    cat probe-err.txt
    exit 1
fi

failures=0
# run_wine PROGRAM ARGUMENT: runs it under Wine, standard output to out.bin and
# standard error to err.txt, its status in $actual. A run that Wine failed on
# its own is made once more, with a note: nothing at all on either stream (1
# run in some thousands, cause unknown; the program says why on every path of
# its own) or the assertion of Wine's loader at exit. A fault of the program's
# repeats, and the second run is the one checked.
run_wine() {
    local try
    for try in 1 2; do
        actual=0
        "$wine" "$@" >out.bin 2>err.txt || actual=$?
        if [[ "$actual" == 0 ]] || { [[ -s out.bin || -s err.txt ]] &&
            ! grep -q 'Inconsistency detected by ld.so' err.txt; }; then
            return
        fi
        ((try == 2)) || echo "note: Wine failed to run $* (status $actual, $(wc -c <err.txt) bytes of standard error); running once more"
    done
}

# expect NAME STATUS EXPECTED_TEXT_FILE: the run's standard output, with CR LF
# line ends, and its status.
expect() {
    local name="$1" status="$2" expected="$3" actual=0
    run_wine "$exe" "$name"
    if [[ "$actual" != "$status" ]] || ! cmp -s out.bin <(sed 's/$/\r/' "$expected") || [[ -s err.txt ]]; then
        echo "FAIL $name: status $actual (expected $status); output:"
        od -c out.bin | head -8
        cat err.txt
        failures=$((failures + 1))
    else
        echo "ok   $name"
    fi
}

sine="$examples/sine100.txt"
saw="$examples/saw256.txt"
cp "$examples/sine100.wav" a.wav
cp "$examples/sine100.wav" Lódz.wav
mkdir a && cp "$examples/sine100.wav" a/b.wav
cp "$examples/saw256.wav" ａ.wav
cp "$examples/saw256.wav" Łódź.wav
cp "$examples/saw256.wav" a／b.wav
cp "$examples/saw256.wav" ¥a.wav
for name in ａ.wav Łódź.wav a／b.wav ¥a.wav; do
    expect "$name" 0 "$saw"
done
for name in a.wav Lódz.wav 'a\b.wav' a/b.wav; do
    expect "$name" 0 "$sine"
done

# Missing files are named whole, in UTF-8.
for name in 表.wav 能力.wav ａ.wav/表.wav; do
    printf 'LINE_NO: 54\n*** Can'"'"'t open file: %s\n\n' "${name##*/}" >expected.txt
    expect "$name" 1 expected.txt
done

# So is the executable in the usage report.
cp "$exe" 表.exe
printf 'LINE_NO: 48\n*** Usage: 表.exe wave_file\n\n' >expected.txt
run_wine ./表.exe
if [[ "$actual" != 1 ]] || ! cmp -s out.bin <(sed 's/$/\r/' expected.txt); then
    echo "FAIL usage of 表.exe: status $actual; output:"
    od -c out.bin | head -8
    failures=$((failures + 1))
else
    echo "ok   usage of 表.exe"
fi

# Paths past the 260 characters of MAX_PATH: given whole, relative, with "..",
# and with a name outside the code page.
deep=""
for letter in w x y z; do
    deep+="folder-$(printf "$letter%.0s" {1..70})/"
done
last="folder-$(printf 'z%.0s' {1..70})"
mkdir -p "$deep"
cp "$examples/sine100.wav" "${deep}long.wav"
cp "$examples/saw256.wav" "${deep}長ａ.wav"
expect "$dir/${deep}long.wav" 0 "$sine"
expect "${deep}long.wav" 0 "$sine"
expect "${deep}../$last/../$last/long.wav" 0 "$sine"
expect "$dir\\${deep//\//\\}長ａ.wav" 0 "$saw"
printf 'LINE_NO: 54\n*** Can'"'"'t open file: %s\n\n' "$last" >expected.txt
expect "$dir/${deep%/}" 1 expected.txt # a folder is no file
if ((${#dir} + ${#deep} + 8 <= 260)); then
    echo "the long path is not long enough"
    exit 1
fi

((failures == 0)) || { echo "$failures failed"; exit 1; }
echo "every name was the file opened (code page $code_page)"
