#!/usr/bin/env bash
# The zip's README.txt, for Notepad: CR LF line ends; no Markdown left outside
# the command lines of the README's code blocks, which are the only lines that
# may pass 80 characters; every heading of the README's manual parts, the
# section "On Windows" first with the drop program before the prompt; the zip
# named with its version; and no file named that is not in the zip (a file of
# the source tree, a program or text of the kinds the zip holds, or a sound,
# picture or definition file that is not one of the reader's own).
#   readme_text_test.sh ZIP VERSION SOURCE_DIR
set -euo pipefail
zip="$(realpath "$1")"
version="$2"
source_dir="$(realpath "$3")"
export LC_ALL=C.UTF-8
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
cd "$dir"
cmake -E tar xf "$zip"
top="fdswave-$version-win64"
readme="$top/README.txt"

failures=0
fail() {
    echo "FAIL $*"
    failures=$((failures + 1))
}

[[ "$(tr -d '\r' <"$readme" | tr -cd '\n' | wc -c)" == "$(grep -c $'\r$' "$readme")" ]] ||
    fail "a line without CR LF"
tr -d '\r' <"$readme" >readme.txt

# The manual parts of the README, and the lines of their code blocks without
# their indentation.
awk '/^<!-- \/manual -->$/ { inside = 0; next } /^<!-- manual -->$/ { inside = 1; next }
     inside' "$source_dir/README.md" >manual.md
awk '/^ *```/ { code = !code; next } code { sub(/^ +/, ""); print }' manual.md | sort -u >code.txt

# Markdown's marks and the width, outside code lines.
number=0
while IFS= read -r line; do
    number=$((number + 1))
    stripped="${line#"${line%%[! ]*}"}"
    if [[ "$line" == "    "* ]] && grep -qxF -- "$stripped" code.txt; then
        continue
    fi
    ((${#line} <= 80)) || fail "line $number has ${#line} characters: $line"
    for mark in '`' '](' '<!--' '-->' '![' '|---' '&lt;' '&amp;'; do
        [[ "$line" != *"$mark"* ]] || fail "line $number holds Markdown's $mark: $line"
    done
    # Bold's ** (a report's *** is the program's own).
    [[ ! "$line" =~ (^|[^*])\*\*([^*]|$) ]] || fail "line $number holds Markdown's **: $line"
    for start in '#' '|' '>' '```'; do
        [[ "$stripped" != "$start"* ]] || fail "line $number starts with Markdown's $start: $line"
    done
done <readme.txt

# Every heading of the manual, as its own line; "On Windows" the first after
# the title.
headings=()
while IFS= read -r heading; do
    headings+=("$heading")
done < <(awk '/^ *```/ { code = !code; next } !code && /^#+ / { sub(/^#+ +/, ""); gsub(/`/, ""); print }' manual.md)
for heading in "${headings[@]}"; do
    grep -qxF -- "$heading" readme.txt || fail "no heading \"$heading\""
done
first_section="$(grep -B1 -m2 -E '^-+$' readme.txt | sed -n 1p)"
[[ "$first_section" == "On Windows" ]] || fail "the first section is \"$first_section\", not \"On Windows\""
# The drop route, then the prompt, PowerShell's way to run the program and to save.
last=0
for phrase in 'fdswave-drop.exe' 'Opening a prompt' '& .\fdswave.exe lead.wav' 'Set-Content'; do
    at="$(grep -nF -m1 -- "$phrase" readme.txt | cut -d: -f1)"
    if [[ -z "$at" ]] || ((at < last)); then
        fail "\"$phrase\" is missing or comes too early (line ${at:-none}, after line $last)"
    else
        last=$at
    fi
done
grep -qF '*** Usage: fdswave.exe wave_file' readme.txt || fail "the usage line does not show fdswave.exe"
# The zip by its name, with the version; no placeholder left.
grep -qF "$top.zip" readme.txt || fail "README.txt does not name the zip $top.zip"
! grep -n 'VERSION' readme.txt || fail "README.txt leaves VERSION unfilled"

# Files named: every word that is a file of the source tree (a path, a name
# with an extension, or a name in capitals such as LICENSE), or that names a
# program, script or text as the zip holds them, must be in the zip. A Windows
# path counts by its last part (.\fdswave.exe is fdswave.exe).
(cd "$top" && find . -type f | sed 's|^\./||') | sort -u >zip.txt
(cd "$source_dir" && find . -path ./build -prune -o -path ./.git -prune -o -type f -print |
    sed 's|^\./||') >tree.txt
{ cat tree.txt; sed 's|.*/||' tree.txt; } | grep -E '/|\.|^[A-Z]+$' | sort -u >tree_names.txt
tr -s ' \t"'"'"'(),;:&' '\n' <readme.txt | sed -E -e 's/[.]+$//' -e 's/.*\\//' | sort -u >words.txt
# Sound, picture and definition files, unless they stand for the reader's own.
grep -v '^#' "$source_dir/tests/readers_own_files.txt" >readers_own.txt
{ grep -xFf tree_names.txt words.txt || true; grep -E '\.(exe|bat|cmd|ps1|dll|txt|md)$' words.txt || true
  grep -E '^[A-Za-z0-9_][A-Za-z0-9_.-]*\.(wav|svg|mml)$' words.txt | grep -vxFf readers_own.txt || true; } |
    sort -u >named.txt
named="$(wc -l <named.txt)"
while IFS= read -r word; do
    case "$word" in
    cmd.exe | powershell.exe | pwsh.exe | explorer.exe | notepad.exe) ;; # Windows' own
    *) fail "README.txt names $word, which is not in the zip" ;;
    esac
done < <(grep -vxFf zip.txt named.txt || true)
((named > 0)) || fail "no file named at all: the check saw nothing"

((failures == 0)) || { echo "$failures failed"; exit 1; }
echo "README.txt is plain text of $(wc -l <readme.txt) lines, Windows first, naming only files of the zip"
