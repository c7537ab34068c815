#!/usr/bin/env bash
# The Windows zip as a user unpacks it: one folder fdswave-VERSION-win64/ with
# the converter, the chart command, the program to drop files on, the README's
# user part, the license and the changelog, the license with CR LF line ends;
# each program's version information as Windows reads it (under Wine) and its
# manifest.
#   windows_zip_test.sh WINE ZIP PROBE_EXE VERSION SOURCE_DIR
set -euo pipefail
wine="$1"
zip="$(realpath "$2")"
probe="$(realpath "$3")"
version="$4"
source_dir="$(realpath "$5")"
export WINEDEBUG=-all
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
cd "$dir"
cmake -E tar xf "$zip"
top="fdswave-$version-win64"

failures=0
fail() {
    echo "FAIL $*"
    failures=$((failures + 1))
}

listing="$(find . -mindepth 1 | sed 's|^\./||' | LC_ALL=C sort)"
expected_listing="$top
$top/CHANGELOG.txt
$top/LICENSE.txt
$top/README.txt
$top/fdswave-chart.exe
$top/fdswave-drop.exe
$top/fdswave.exe"
[[ "$listing" == "$expected_listing" ]] || fail "the zip holds:
$listing"

# Every line ends with CR LF, the last one too; the text is the source's.
cmp -s "$top/LICENSE.txt" <(sed 's/$/\r/' "$source_dir/LICENSE") ||
    fail "LICENSE.txt is not LICENSE with CR LF line ends"

# README.txt and CHANGELOG.txt: their own test (readme_text_test.sh).

# Each program's version information, as Windows reads it, of the one version,
# and its manifest: UTF-8 code page and long paths.
for program in fdswave fdswave-chart fdswave-drop; do
    # Standard error to a file: Wine's services, which the first run in a prefix
    # starts, keep it open, and a pipe held that way would never end the test.
    info="$("$wine" "$probe" version "$top/$program.exe" 2>probe-err.txt | tr -d '\r')" ||
        fail "$program.exe: no version information: $(cat probe-err.txt)"
    for line in "fixed FileVersion=$version.0" "fixed ProductVersion=$version.0" \
        "FileVersion=$version" "ProductVersion=$version" "ProductName=fdswave" \
        "OriginalFilename=$program.exe" "InternalName=$program" "CompanyName=The fdswave authors" \
        "LegalCopyright=$(grep -m1 '^Copyright' "$source_dir/LICENSE")"; do
        grep -qxF "$line" <<<"$info" || fail "$program.exe: the version information lacks \"$line\": $info"
    done
    grep -q '^FileDescription=..' <<<"$info" || fail "$program.exe: the version information has no description"
    for setting in '<activeCodePage xmlns="http://schemas.microsoft.com/SMI/2019/WindowsSettings">UTF-8</activeCodePage>' \
        '<longPathAware xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">true</longPathAware>'; do
        grep -aqF "$setting" "$top/$program.exe" || fail "$program.exe: the manifest lacks $setting"
    done
done
# Each program's own description.
descriptions="$(for program in fdswave fdswave-chart fdswave-drop; do
    "$wine" "$probe" version "$top/$program.exe" 2>/dev/null | tr -d '\r' | grep '^FileDescription='
done | sort -u | wc -l)"
((descriptions == 3)) || fail "the three programs do not have three descriptions"

((failures == 0)) || { echo "$failures failed"; exit 1; }
echo "the zip holds $top/ with the converter, the drop program, the manual, license and changelog as expected"
