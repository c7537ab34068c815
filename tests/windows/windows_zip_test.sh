#!/usr/bin/env bash
# The Windows zip as a user unpacks it: Explorer's "Extract All" makes a
# folder of the zip's name, so the zip holds no folder of its own to nest in
# it, but the converter, the chart command, the program to drop files on, the
# user's manual, the license and the changelog, the license with CR LF
# line ends, the examples (the tables with CR LF, as fdswave.exe prints them)
# in examples/ and the page in page/; each program's version information as
# Windows reads it (under Wine) and its manifest.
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
top="fdswave-$version-win64"
mkdir "$top"
(cd "$top" && cmake -E tar xf "$zip")

failures=0
fail() {
    echo "FAIL $*"
    failures=$((failures + 1))
}

listing="$(cd "$top" && find . -mindepth 1 | sed 's|^\./||' | LC_ALL=C sort)"
# The examples as examples/list.tsv names them (each WAV file and its table),
# and the first one's chart.
mapfile -t examples < <(tail -n +2 "$source_dir/examples/list.tsv" | cut -f 1)
expected_listing="$({
    printf '%s\n' CHANGELOG.txt LICENSE.txt README.txt examples fdswave-chart.exe fdswave-drop.exe \
        fdswave.exe page page/app.js page/converter.js page/index.html page/mediabunny-LICENSE.txt \
        page/one_cycle.js page/play.js page/reports.js page/style.css "examples/${examples[0]}.svg"
    for example in "${examples[@]}"; do printf 'examples/%s.txt\nexamples/%s.wav\n' "$example" "$example"; done
} | LC_ALL=C sort)"
[[ "$listing" == "$expected_listing" ]] || fail "the zip holds:
$listing"

# The examples: the sounds and the chart as they are, the tables with CR LF.
for example in "$source_dir"/examples/*.wav "$source_dir/examples/sine100.svg"; do
    cmp -s "$example" "$top/examples/${example##*/}" || fail "examples/${example##*/} is not the source's"
done
for table in "$source_dir"/examples/*.txt; do
    cmp -s "$top/examples/${table##*/}" <(sed 's/$/\r/' "$table") ||
        fail "examples/${table##*/} is not the source's table with CR LF line ends"
done
# The page of this version, whose index.html loads the other files.
grep -qF "<p id=\"version\">fdswave $version</p>" "$top/page/index.html" ||
    fail "page/index.html is not the page of version $version"
for file in style.css app.js one_cycle.js play.js reports.js converter.js; do
    grep -qE "(src|href)=\"$file\"" "$top/page/index.html" || fail "page/index.html does not load $file"
    [[ -s "$top/page/$file" ]] || fail "page/$file is empty"
done

# The page's files with CR LF line ends, as the zip's other texts, and
# otherwise the web build's; its scripts still parse (Node's --check).
node="$(command -v node || command -v nodejs || true)"
for file in "$top"/page/*; do
    name="${file##*/}"
    [[ "$(tr -d '\r' <"$file" | tr -cd '\n' | wc -c)" == "$(grep -c $'\r$' "$file")" ]] ||
        fail "page/$name has a line without CR LF"
    if [[ -n "$node" && "$name" == *.js ]]; then
        "$node" --check "$file" 2>node-err.txt || fail "page/$name does not parse: $(cat node-err.txt)"
    fi
done

# README.txt's line that converts a bundled example, typed at cmd in the
# unpacked folder, prints the example's table.
example_line="$(tr -d '\r' <"$top/README.txt" | sed -nE 's/^    (fdswave examples\\[^ ]+\.wav)$/\1/p' | head -n 1)"
if [[ -z "$example_line" ]]; then
    fail "README.txt has no line that converts an example (fdswave examples\\NAME.wav)"
else
    example="${example_line##*\\}"
    (cd "$top" && printf '%s\r\n' "$example_line" | "$wine" cmd) >typed.txt 2>&1 || true
    tr -d '\r' <typed.txt >typed-lf.txt
    while IFS= read -r line; do
        grep -qF -- "$line" typed-lf.txt ||
            fail "\"$example_line\" typed at cmd in the unpacked folder did not print \"$line\": $(cat typed-lf.txt)"
    done <"$source_dir/examples/${example%.wav}.txt"
fi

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
echo "the zip holds, without a folder of its own, the converter, the drop program, the manual, license, changelog, examples and page as expected"
