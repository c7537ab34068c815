#!/usr/bin/env bash
# The table of reports has one row for each checkpoint of the converter, in
# order, and the manual shows it as it stands; so does the manual page
# MANUAL_PAGE, whose list pandoc makes of the manual's, where it is given.
#   reports_table_test.sh SOURCE_DIR [MANUAL_PAGE]
set -euo pipefail
root="$1"
page="${2:-}"
table="$root/man/reports.tsv"
# The checkpoints are the LINE_ constants of the sources.
from_sources="$(grep -rhoE '\bLINE_[A-Z_]+ = [0-9]+' "$root/src" | awk '{ print $3 }' | sort -n | uniq)"
from_table="$(tail -n +2 "$table" | cut -f 1)"
if [[ "$from_sources" != "$from_table" ]]; then
    echo "checkpoints of the sources:" $from_sources
    echo "rows of $table:" $from_table
    exit 1
fi
# The messages are the converter's: its usage line, or one of its reports
# with NAME for the file's name.
bad="$(tail -n +2 "$table" | cut -f 2 | grep -vxE '\*\*\* (Usage: fdswave wave_file|(Can.t open file|Invalid file|Unexpected EOF): NAME|Can.t allocate memory)' || true)"
[[ -z "$bad" ]] || { echo "not a message of the converter: $bad"; exit 1; }
bash "$root/tools/reports_table.sh" --check "$root"

# The grammar's check fails, saying why, on a fix that breaks a rule; and
# passes a fix of two sentences. Each case: a row's new fix, and the words
# that the message must hold (empty: it passes).
grammar_cases=(
    "Convert it to 16 bits into a new file beside it. Then convert that: sox -D input.wav -b 16 -c 1 -e signed-integer input-cycle.wav|"
    "Convert it:  sox -D input.wav -b 16 -c 1 -e signed-integer input-cycle.wav|two spaces in a row"
    "Convert it: sox -D input.wav -b 16 -c 1 -e signed-integer input-cycle.wav.|ends with the command"
    "Convert it, with sox -D input.wav -b 16 -c 1 -e signed-integer input-cycle.wav|does not follow \": \""
    "Convert it: sox -D input.wav -b 16 -c 1 -e signed-integer input-cycle.wav trim 1.0 100s|cuts: a fix converts the whole file"
    "Convert it: ffmpeg -i input.wav -af asetrate=44100 -ac 1 -c:a pcm_s16le input-cycle.wav|asetrate"
    "Convert it: sox -D input.wav -b 16 -c 1 -e signed-integer input.wav|writes over input.wav"
    "Convert it: sox -D input.wav -b 16 -c 1 -e signed-integer lead.wav|named as it with -cycle.wav"
    "Look: soxi input.wav|write sox --i"
)
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/man"
for case in "${grammar_cases[@]}"; do
    fix="${case%|*}" why="${case##*|}"
    FIX="$fix" awk -F '\t' 'BEGIN { OFS = "\t" } $1 == "94" { $4 = ENVIRON["FIX"] } { print }' "$table" >"$scratch/man/reports.tsv"
    cp "$root/MANUAL.md" "$scratch/MANUAL.md"
    bash "$root/tools/reports_table.sh" "$scratch" 2>/dev/null || true
    if said="$(bash "$root/tools/reports_table.sh" --check "$scratch" 2>&1)"; then
        [[ -z "$why" ]] || { echo "the check passes a fix that it should refuse ($why): $fix"; exit 1; }
    else
        [[ -n "$why" ]] || { echo "the check refuses a fix of two sentences: $fix"; echo "$said"; exit 1; }
        grep -qF -- "report 94: " <<<"$said" && grep -qF -- "$why" <<<"$said" ||
            { echo "the check's message for \"$fix\" does not say why ($why):"; echo "$said"; exit 1; }
    fi
done
echo "the check refuses $((${#grammar_cases[@]} - 1)) fixes that break the grammar, each saying why, and passes one of two sentences"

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
    done < <(tail -n +2 "$table")
    shown+=", and so does the manual page"
fi
echo "$(($(wc -l <"$table") - 1)) checkpoints; $shown"
