#!/usr/bin/env bash
# The table of reports has one row for each checkpoint of the converter, in
# order, each naming a fix whose text stands once in the table of fixes
# below it, and the manual shows it as it stands; so does the manual page
# MANUAL_PAGE, whose list pandoc makes of the manual's, where it is given. A
# fix reworded once is reworded in the manual and in the page's table for
# every report that names it.
#   reports_table_test.sh SOURCE_DIR [MANUAL_PAGE]
set -euo pipefail
root="$1"
page="${2:-}"
table="$root/man/reports.tsv"
# The reports (the lines before the blank line, after the header), and each
# with its fix's text in place of its key.
rows_of() { awk 'NR > 1 && $0 == "" { exit } NR > 1' "$1"; }
joined() {
    awk -F '\t' 'NR == 1 { next } part == 0 && $0 == "" { part = 1; next }
        part == 0 { row[++n] = $0; key[n] = $4; next } part == 1 { part = 2; next } { text[$1] = $2 }
        END { for (r = 1; r <= n; r++) { line = row[r]; sub(/[^\t]*$/, text[key[r]], line); print line } }' "$1"
}
# The checkpoints are the LINE_ constants of the sources.
from_sources="$(grep -rhoE '\bLINE_[A-Z_]+ = [0-9]+' "$root/src" | awk '{ print $3 }' | sort -n | uniq)"
from_table="$(rows_of "$table" | cut -f 1)"
if [[ "$from_sources" != "$from_table" ]]; then
    echo "checkpoints of the sources:" $from_sources
    echo "rows of $table:" $from_table
    exit 1
fi
# The messages are the converter's: its usage line, or one of its reports
# with NAME for the file's name.
bad="$(rows_of "$table" | cut -f 2 | grep -vxE '\*\*\* (Usage: fdswave wave_file|(Can.t open file|Invalid file|Unexpected EOF): NAME|Can.t allocate memory)' || true)"
[[ -z "$bad" ]] || { echo "not a message of the converter: $bad"; exit 1; }
bash "$root/tools/reports_table.sh" --check "$root"

# The grammar's check fails, saying why, on a fix that breaks a rule; and
# passes a fix of two sentences. Each case: a row's new fix, and the words
# that the message must hold (empty: it passes).
grammar_cases=(
    "Convert it to 16 bits into a new file beside it. Then convert that: sox --no-clobber -D input.wav -b 16 -c 1 -e signed-integer input-cycle.wav|"
    "Convert it:  sox --no-clobber -D input.wav -b 16 -c 1 -e signed-integer input-cycle.wav|two spaces in a row"
    "Convert it: sox --no-clobber -D input.wav -b 16 -c 1 -e signed-integer input-cycle.wav.|ends with the command"
    "Convert it, with sox --no-clobber -D input.wav -b 16 -c 1 -e signed-integer input-cycle.wav|does not follow \": \""
    "Convert it: sox --no-clobber -D input.wav -b 16 -c 1 -e signed-integer input-cycle.wav trim 1.0 100s|cuts: a fix converts the whole file"
    "Convert it: ffmpeg -n -i input.wav -af asetrate=44100 -ac 1 -c:a pcm_s16le input-cycle.wav|asetrate"
    "Convert it: sox --no-clobber -D input.wav -b 16 -c 1 -e signed-integer input.wav|writes over input.wav"
    "Convert it: sox --no-clobber -D input.wav -b 16 -c 1 -e signed-integer lead.wav|named as it with -cycle.wav"
    "Convert it: sox -D input.wav -b 16 -c 1 -e signed-integer input-cycle.wav|put --no-clobber first"
    "Convert it: ffmpeg -i input.wav -ac 1 -c:a pcm_s16le input-cycle.wav|put -n first"
    "Look: soxi input.wav|write sox --i"
)
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/man"
# The table with the text of the fix that report 94 names as FIX.
key94="$(rows_of "$table" | awk -F '\t' '$1 == "94" { print $4 }')"
with_fix() { # FIX
    FIX="$1" KEY="$key94" awk -F '\t' 'BEGIN { OFS = "\t" } $0 == "" { part = 1 }
        part && $1 == ENVIRON["KEY"] { $2 = ENVIRON["FIX"] } { print }' "$table"
}
for case in "${grammar_cases[@]}"; do
    fix="${case%|*}" why="${case##*|}"
    with_fix "$fix" >"$scratch/man/reports.tsv"
    cp "$root/MANUAL.md" "$scratch/MANUAL.md"
    bash "$root/tools/reports_table.sh" "$scratch" 2>/dev/null || true
    if said="$(bash "$root/tools/reports_table.sh" --check "$scratch" 2>&1)"; then
        [[ -z "$why" ]] || { echo "the check passes a fix that it should refuse ($why): $fix"; exit 1; }
    else
        [[ -n "$why" ]] || { echo "the check refuses a fix of two sentences: $fix"; echo "$said"; exit 1; }
        grep -qF -- "fix $key94 (report 94): " <<<"$said" && grep -qF -- "$why" <<<"$said" ||
            { echo "the check's message for \"$fix\" does not say why ($why):"; echo "$said"; exit 1; }
    fi
done
echo "the check refuses $((${#grammar_cases[@]} - 1)) fixes that break the grammar, each saying why, and passes one of two sentences"

# The two tables' own rules: a report names a fix that is there, each fix is
# named, no two fixes have the same text. Each case: an awk program that
# makes the table wrong, and the words of the check's message.
table_cases=(
    '$1 == "85" { $4 = "no-such-fix" } { print }|no fix no-such-fix in the table of fixes'
    '{ print } $0 == "fix\ttext" { print "unused-fix\tSomething to do." }|no report names the fix unused-fix'
    '$1 == "85" { $4 = "duplicate" } { print } $0 == "fix\ttext" { print "duplicate\tExport or download it again, then convert the new file." }|have the same text'
    '$0 != "" { print }|no table of fixes after a blank line'
)
for case in "${table_cases[@]}"; do
    program="${case%|*}" why="${case##*|}"
    awk -F '\t' 'BEGIN { OFS = "\t" } '"$program" "$table" >"$scratch/man/reports.tsv"
    cp "$root/MANUAL.md" "$scratch/MANUAL.md"
    if said="$(bash "$root/tools/reports_table.sh" --check "$scratch" 2>&1)" || ! grep -qF -- "$why" <<<"$said"; then
        echo "the check does not refuse a table that breaks its rules ($why):"; echo "$said"; exit 1
    fi
done
echo "the check refuses ${#table_cases[@]} tables that break the rules of the two tables, each saying why"

# A fix reworded once, in its one place, is reworded for every report that
# names it: in the manual that tools/reports_table.sh writes, and in the
# page's table that the build makes (cmake/web_reports.cmake). Its text
# holds ";" and "[...]", which CMake's lists would otherwise split or keep.
key62="$(rows_of "$table" | awk -F '\t' '$1 == "62" { print $4 }')"
naming="$(rows_of "$table" | awk -F '\t' -v key="$key62" '$4 == key { print $1 }' | tr '\n' ' ')"
((${#naming} > 4)) || { echo "report 62's fix is named by no other report: $naming"; exit 1; }
reworded="Save or download it once more [all of it]; then convert that new file."
KEY="$key62" FIX="$reworded" awk -F '\t' 'BEGIN { OFS = "\t" } $0 == "" { part = 1 }
    part && $1 == ENVIRON["KEY"] { $2 = ENVIRON["FIX"] } { print }' "$table" >"$scratch/man/reports.tsv"
[[ "$(diff "$table" "$scratch/man/reports.tsv" | grep -c '^>')" == 1 ]] ||
    { echo "rewording fix $key62 changed more than one line of the table"; exit 1; }
cp "$root/MANUAL.md" "$scratch/MANUAL.md"
bash "$root/tools/reports_table.sh" "$scratch"
cmake -DIN="$scratch/man/reports.tsv" -DOUT="$scratch/reports.js" -P "$root/cmake/web_reports.cmake"
# The script's one string, as the page's JavaScript reads it (its escapes are JSON's).
python3 -c 'import json, sys; text = open(sys.argv[1], encoding="utf-8").read()
sys.stdout.write(json.loads(text[text.index("= \"") + 2:text.rindex("\";") + 1]))' "$scratch/reports.js" >"$scratch/page-table.tsv"
for checkpoint in $naming; do
    message="$(rows_of "$table" | awk -F '\t' -v c="$checkpoint" '$1 == c { print $2 }')"
    grep -qxF -- "  Fix: $reworded" <(grep -A1 -F -- "- **$checkpoint** \`$message\`" "$scratch/MANUAL.md") ||
        { echo "the manual does not show report $checkpoint with the reworded fix"; exit 1; }
    grep -qxF -- "$checkpoint"$'\t'"$message"$'\t'"$(rows_of "$table" | awk -F '\t' -v c="$checkpoint" '$1 == c { print $3 }')"$'\t'"$reworded" "$scratch/page-table.tsv" ||
        { echo "the page's table does not give report $checkpoint the reworded fix"; exit 1; }
done
echo "fix $key62 reworded on one line: the manual and the page's table show it for reports $naming"

shown="the manual shows the table"
if [[ -n "$page" ]]; then
    # Each paragraph on one line: the checkpoint with the message, the
    # meaning, and the fix. pandoc ends a line after each word that ends a
    # sentence and groff sets two spaces after it there (man/reports.md):
    # read as one.
    rendered="$(MANWIDTH=2000 LC_ALL=C man -l "$page" 2>/dev/null | sed -E 's/^ *//; s/([.?!]["'"'"')*]*)  /\1 /g')"
    while IFS=$'\t' read -r checkpoint message meaning fix; do
        for line in "$checkpoint $message" "$meaning" "Fix: $fix"; do
            if ! grep -qxF -- "$line" <<<"$rendered"; then
                echo "the manual page does not show this line of man/reports.tsv (report $checkpoint):"
                echo "  $line"
                # The page's line that starts as this one does, word by word
                # against it.
                nearest="$(grep -F -- "${line:0:24}" <<<"$rendered" | head -n 1)"
                if [[ -n "$nearest" ]]; then
                    echo "it shows (- the table, + the page, one word a line):"
                    diff <(tr ' ' '\n' <<<"$line") <(tr ' ' '\n' <<<"$nearest") | grep '^[<>]' |
                        sed 's/^</-/; s/^>/+/' | head -n 20
                    [[ "$nearest" == *"  "* ]] && echo "(two spaces in a row on the page: see man/reports.md, \"Sentences\")"
                else
                    echo "no line of the page starts as it does"
                fi
                exit 1
            fi
        done
    done < <(joined "$table")
    shown+=", and so does the manual page"
fi
echo "$(rows_of "$table" | wc -l) checkpoints; $shown"
