#!/usr/bin/env bash
# The zip's README.txt and CHANGELOG.txt, for Notepad: UTF-8 with a
# byte-order mark, CR LF line ends; no
# Markdown left outside the commands of the sources' code blocks and code
# spans, which are the only lines that may pass 80 characters (a command
# longer than a line stands whole on a line of its own, with at most the ";"
# that ends a command of a fix, to be copied). README.txt: every heading of
# the user's manual (MANUAL.md), the section "On Windows" first with the drop
# program before the prompt; the zip named with its version; and no file named
# that is not in the zip (a file of the source tree, a program or text of the
# kinds the zip holds, or a sound, picture or definition file that is not one
# of the reader's own); no command or name broken across lines; the usage
# report as fdswave.exe prints it; where the fixes are listed, which need sox
# and which ffmpeg, and where a Windows user gets them. CHANGELOG.txt: every
# release of CHANGELOG.md, newest first.
#   readme_text_test.sh ZIP VERSION SOURCE_DIR
set -euo pipefail
zip="$(realpath "$1")"
version="$2"
source_dir="$(realpath "$3")"
export LC_ALL=C.UTF-8
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
cd "$dir"
# As Explorer's "Extract All" unpacks it: into a folder of the zip's name.
top="fdswave-$version-win64"
mkdir "$top"
(cd "$top" && cmake -E tar xf "$zip")
readme="$top/README.txt"

failures=0
fail() {
    echo "FAIL $*"
    failures=$((failures + 1))
}

cp "$source_dir/MANUAL.md" manual.md

# plain_text TEXT MARKDOWN: TEXT has CR LF line ends, and outside the lines of
# MARKDOWN's code blocks (without their indentation) and its code spans, each
# alone on an indented line, no Markdown marks and no line past 80 characters.
# TEXT without its CRs is left in TEXT.lf.
plain_text() {
    local text="$1" name number line stripped mark start
    name="$(basename "$text")"
    [[ "$(tr -d '\r' <"$text" | tr -cd '\n' | wc -c)" == "$(grep -c $'\r$' "$text")" ]] ||
        fail "$name: a line without CR LF"
    # Notepad before Windows 10 version 1903 reads UTF-8 only after its mark.
    [[ "$(head -c 3 "$text" | od -An -tx1 | tr -d ' \n')" == efbbbf ]] ||
        fail "$name: no UTF-8 byte-order mark at its start"
    tr -d '\r' <"$text" | sed '1s/^\xEF\xBB\xBF//' >"$name.lf"
    { awk '/^ *```/ { code = !code; next } code { sub(/^ +/, ""); print }' "$2"
      awk '/^ *```/ { code = !code; next } !code' "$2" | { grep -o '`[^`]*`' || true; } | tr -d '`'; } |
        sort -u >code.txt
    number=0
    while IFS= read -r line; do
        number=$((number + 1))
        stripped="${line#"${line%%[! ]*}"}"
        # A code span alone on its line, or followed by the ";" that ends a
        # command of a fix, which the writer cannot break.
        if [[ "$line" == "    "* ]] && grep -qxF -- "${stripped%;}" code.txt; then
            continue
        fi
        ((${#line} <= 80)) || fail "$name: line $number has ${#line} characters: $line"
        for mark in '`' '](' '<!--' '-->' '![' '|---' '&lt;' '&amp;'; do
            [[ "$line" != *"$mark"* ]] || fail "$name: line $number holds Markdown's $mark: $line"
        done
        # Bold's ** (a report's *** is the program's own).
        [[ ! "$line" =~ (^|[^*])\*\*([^*]|$) ]] || fail "$name: line $number holds Markdown's **: $line"
        for start in '#' '|' '>' '```'; do
            [[ "$stripped" != "$start"* ]] || fail "$name: line $number starts with Markdown's $start: $line"
        done
    done <"$name.lf"
}
plain_text "$readme" manual.md
mv README.txt.lf readme.txt
plain_text "$top/CHANGELOG.txt" "$source_dir/CHANGELOG.md"

# Every release of the changelog, as its own line, in the same order; no
# section of unreleased changes, and no developer's command: a user's changelog.
grep -E '^## ' "$source_dir/CHANGELOG.md" | sed 's/^## //' | grep -v '^\[Unreleased\]' >releases.md.txt
! grep -n 'Unreleased' CHANGELOG.txt.lf || fail "CHANGELOG.txt has a section of unreleased changes"
! grep -n 'cmake --workflow' CHANGELOG.txt.lf || fail "CHANGELOG.txt speaks of cmake --workflow"
grep -xFf releases.md.txt CHANGELOG.txt.lf >releases.txt.txt || true
cmp -s releases.md.txt releases.txt.txt || fail "CHANGELOG.txt's releases are not CHANGELOG.md's:
$(diff releases.md.txt releases.txt.txt)"
(($(wc -l <releases.md.txt) > 1)) || fail "CHANGELOG.md has no releases: the check saw nothing"

# Every heading of the manual but the macOS zip's, as its own line; "On
# Windows" the first after the title.
headings=()
while IFS= read -r heading; do
    headings+=("$heading")
done < <(awk '/^ *```/ { code = !code; next } /^::: macos/ { mac = 1 } mac && /^:::$/ { mac = 0 }
    !code && !mac && /^#+ / { sub(/^#+ +/, ""); gsub(/`/, ""); print }' manual.md)
for heading in "${headings[@]}"; do
    grep -qxF -- "$heading" readme.txt || fail "no heading \"$heading\""
done
first_section="$(grep -B1 -m2 -E '^-+$' readme.txt | sed -n 1p)"
[[ "$first_section" == "On Windows" ]] || fail "the first section is \"$first_section\", not \"On Windows\""
# The drop route, then the prompt, the search path for the user's own folder,
# and PowerShell's way through cmd /c.
last=0
for phrase in 'fdswave-drop.exe' 'Opening a prompt' 'set "PATH=' 'cmd /c "fdswave lead.wav'; do
    at="$(grep -nF -m1 -- "$phrase" readme.txt | cut -d: -f1)"
    if [[ -z "$at" ]] || ((at < last)); then
        fail "\"$phrase\" is missing or comes too early (line ${at:-none}, after line $last)"
    else
        last=$at
    fi
done
grep -qF '*** Usage: fdswave.exe wave_file' readme.txt || fail "the usage line does not show fdswave.exe"
# The reports' list too names the program as it prints itself on Windows.
grep -qxF -- '-   48 *** Usage: fdswave.exe wave_file: fdswave was started without the name' readme.txt &&
    ! grep -nF '*** Usage: fdswave wave_file' readme.txt || fail "the reports' list does not show fdswave.exe's usage line"
# Where the fixes are listed: which fix needs sox and which ffmpeg, neither
# in Windows or the zip, and where a Windows user gets each; then the list,
# where each line of sox or ffmpeg starts with the program's name, as that
# sentence has it.
reports_intro="$(awk '/^Failure reports$/ { on = 1 } on && /^-   48 / { exit } on' readme.txt | tr '\n' ' ' | tr -s ' ')"
for phrase in 'A fix whose line starts with sox needs sox, and one whose line starts with ffmpeg needs ffmpeg' \
    'neither comes with Windows or with this zip' 'https://sourceforge.net/projects/sox/files/sox/' \
    'sox-14.4.2-win32.zip' 'https://ffmpeg.org/download.html' 'ffmpeg.exe' 'on the search path'; do
    [[ "$reports_intro" == *"$phrase"* ]] || fail "the failure reports do not say, before their list: $phrase"
done
report_commands="$(awk '/^<!-- reports:/ { on = 1; next } on && !/^(- |  )/ { exit } on' manual.md |
    { grep -o '`[^`]*`' || true; } | tr -d '`' | grep -wE 'sox|ffmpeg' || true)"
[[ -n "$report_commands" ]] || fail "no sox or ffmpeg line among the reports' fixes: the check saw nothing"
while IFS= read -r command; do
    [[ -z "$command" || "$command" == 'sox '* || "$command" == 'ffmpeg '* ]] ||
        fail "a fix's line of sox or ffmpeg does not start with its name: $command"
done <<<"$report_commands"
# No command or name broken across lines: each code span of the manual that
# README.txt holds (its lines joined) stands whole on one of its lines.
python3 - manual.md readme.txt <<'PY' || fail "a command or a name is broken across lines (above)"
import re, sys
manual, text = (open(path, encoding="utf-8").read() for path in sys.argv[1:])
prose = re.sub(r"^ *```.*?^ *```", "", manual, flags=re.S | re.M)
spans = {span for span in re.findall(r"`([^`\n]+)`", prose.replace("\n", " ")) if " " in span.strip()}
lines = text.split("\n")
joined = " ".join(line.strip() for line in lines)
broken = sorted(span for span in spans if span in joined and not any(span in line for line in lines))
for span in broken:
    print("broken across lines: " + span)
seen = sum(1 for span in spans if span in joined)
print("%d code spans with spaces in README.txt, %d broken" % (seen, len(broken)))
sys.exit(1 if broken or seen == 0 else 0)
PY
# No PowerShell line, which nothing here can run; no POSIX path for a
# Windows reader; no code span joined across a line into a run of spaces.
! grep -nE '^ *& |Set-Content|\$env:|^ *```powershell' readme.txt || fail "README.txt holds a PowerShell line"
! grep -nF '/dev/stdin' readme.txt || fail "README.txt speaks of /dev/stdin"
# Report 66's meaning, of pipes, terminals and consoles, as the table gives
# it to every system (the drop window shows it too), its lines joined.
meaning66="$(awk -F '\t' '$1 == 66 { print $3 }' "$source_dir/man/reports.tsv")"
[[ -n "$meaning66" ]] && tr '\r\n' '  ' <readme.txt | tr -s ' ' | grep -qF -- "$meaning66" || fail "report 66's meaning is not shown as the table has it"
! grep -nE 'POSIX|ulimit|\bls\b|/dev/|single quotes' readme.txt || fail "README.txt speaks of POSIX systems"
grep -qF '(dir lists them)' readme.txt || fail "report 54's fix is not in Windows' terms"
# A line that converts a bundled example (run by windows_zip_test.sh), the
# search path of the folder that "Extract All" makes beside the zip in
# Downloads, and the batch loop for cmd that the page's part speaks of.
grep -qx '    fdswave examples\\sine100.wav' readme.txt || fail "no line converts examples\\sine100.wav"
grep -qxF "    set \"PATH=%USERPROFILE%\\Downloads\\$top;%PATH%\"" readme.txt ||
    fail "the PATH line does not name %USERPROFILE%\\Downloads\\$top"
grep -qF 'as the batch loop numbers them' readme.txt && ! grep -qE '^ +for %%[a-z] in \(waves\\\*\.wav\)' readme.txt &&
    fail "README.txt speaks of the batch loop but has none for cmd"
! grep -nE "Can't allocate +memory" readme.txt | grep -vF "Can't allocate memory" ||
    fail "a code span joined across a line"
# The zip by its name, with the version; no placeholder left.
grep -qF "$top.zip" readme.txt || fail "README.txt does not name the zip $top.zip"
! grep -n 'VERSION' readme.txt || fail "README.txt leaves VERSION unfilled"

# Files named: every word that is a file of the source tree (a path, a name
# with an extension, or a name in capitals such as LICENSE), or that names a
# program, script or text as the zip holds them, must be in the zip. A Windows
# path counts by its last part (.\fdswave.exe is fdswave.exe).
# A file in a folder of the zip counts by its path and by its name alone.
(cd "$top" && find . -type f | sed 's|^\./||' && find . -type f | sed 's|.*/||') | sort -u >zip.txt
# The tree's own files: what a build, a fuzzing run or a benchmark left there
# (all ignored by git) is not the project's, and a seed named like a reader's
# file must not count as one of the project's.
if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$source_dir" -c core.quotePath=false ls-files --cached --others --exclude-standard >tree.txt
else
    (cd "$source_dir" && find . \( -path ./build -o -path ./.git -o -path ./fuzz/out -o -path ./fuzz/work \
        -o -path ./bench/data -o -path ./_build \) -prune -o -type f -print | sed 's|^\./||') >tree.txt
fi
{ cat tree.txt; sed 's|.*/||' tree.txt; } | grep -E '/|\.|^[A-Z]+$' | sort -u >tree_names.txt
tr -s ' \t"'"'"'(),;:&' '\n' <readme.txt | sed -E -e 's/[.]+$//' -e 's/.*\\//' | sort -u >words.txt
# Sound, picture and definition files, unless they stand for the reader's own.
grep -v '^#' "$source_dir/tests/lib/readers_own_files.txt" >readers_own.txt
{ grep -xFf tree_names.txt words.txt || true
  grep -E '\.(exe|bat|cmd|ps1|dll|txt|md)$' words.txt | grep -vxFf readers_own.txt || true
  grep -E '^[A-Za-z0-9_][A-Za-z0-9_.-]*\.(wav|svg|mml)$' words.txt | grep -vxFf readers_own.txt || true; } |
    sort -u >named.txt
named="$(wc -l <named.txt)"
while IFS= read -r word; do
    case "$word" in
    cmd.exe | powershell.exe | pwsh.exe | explorer.exe | notepad.exe) ;; # Windows' own
    ffmpeg.exe) ;; # of the ffmpeg that the fixes name, and say where to get
    *) fail "README.txt names $word, which is not in the zip" ;;
    esac
done < <(grep -vxFf zip.txt named.txt || true)
((named > 0)) || fail "no file named at all: the check saw nothing"

((failures == 0)) || { echo "$failures failed"; exit 1; }
echo "README.txt is plain text of $(wc -l <readme.txt) lines, Windows first, naming only files of the zip"
