#!/usr/bin/env bash
# Writes the manual's item on the zip's examples folder (in "On Windows" of
# MANUAL.md, the list item that begins "- `examples`:") from examples/list.tsv,
# so that adding an example needs no edit of the manual. With --check, changes
# nothing and fails, saying what differs, when the item is not what the list
# makes of it.
#   tools/manual_examples.sh [--check] [SOURCE_DIR]
set -euo pipefail
check=0
if [[ "${1:-}" == --check ]]; then
    check=1
    shift
fi
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
list="$root/examples/list.tsv"
manual="$root/MANUAL.md"

# "- `examples`: four WAV files ... `a.wav`, `b.wav` and `c.wav`, each with the
# table it gives in a text file of its name (`a.txt`), and `a.svg`, the
# sine's chart;" wrapped within 79 columns, its lines after the first indented
# by two spaces. The first example is the one with the chart.
item="$(tail -n +2 "$list" | awk -F '\t' '
    { name[++n] = $1; if (n == 1) { shape = $2; sub(/^(a|an) /, "", shape) } }
    END {
        if (n == 0) { print "examples/list.tsv lists no example" > "/dev/stderr"; exit 1 }
        split("one two three four five six seven eight nine ten eleven twelve", word, " ")
        count = n <= 12 ? word[n] : n
        files = ""
        for (i = 1; i <= n; i++)
            files = files (i == 1 ? "" : i == n ? " and " : ", ") "`" name[i] ".wav`"
        if (n == 1)
            text = "one WAV file of one cycle to try the programs on, " files ", with"
        else
            text = count " WAV files of one cycle each to try the programs on, " files ", each with"
        text = "- `examples`: " text " the table it gives in a text file of its name (`" name[1] ".txt`), and `" \
            name[1] ".svg`, the " shape "\047s chart;"
        words = split(text, w, " ")
        line = w[1]
        for (i = 2; i <= words; i++) {
            if (length(line) + 1 + length(w[i]) > 79) { print line; line = "  " w[i] }
            else line = line " " w[i]
        }
        print line
    }')"

# The manual with the item replaced: it runs from its first line to the line
# before the next item, or before a blank line.
made="$(ITEM="$item" awk '
    /^- `examples`: / { print ENVIRON["ITEM"]; inside = 1; found++; next }
    inside && (/^- / || /^$/) { inside = 0 }
    !inside { print }
    END { if (found != 1) { print FILENAME ": not one list item that begins \"- `examples`: \"" > "/dev/stderr"; exit 1 } }
' "$manual")"

if ((check)); then
    if ! diff -u --label "MANUAL.md" --label "MANUAL.md as examples/list.tsv makes it" "$manual" - <<<"$made"; then
        echo "MANUAL.md does not list the examples of examples/list.tsv: run tools/refresh.sh" >&2
        exit 1
    fi
    echo "MANUAL.md lists the $(($(wc -l <"$list") - 1)) examples of examples/list.tsv"
else
    printf '%s\n' "$made" >"$manual"
fi
