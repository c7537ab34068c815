#!/usr/bin/env bash
# Writes the table of reports, man/reports.tsv (checkpoint, message, meaning,
# fix), into the user's manual (MANUAL.md), between its markers, so that the
# two never disagree; the manual page and the zips' texts are made of the
# manual by pandoc. With --check, changes nothing and fails when the manual is
# not what the table makes of it.
#   tools/reports_table.sh [--check] [SOURCE_DIR]
set -euo pipefail
check=0
if [[ "${1:-}" == --check ]]; then
    check=1
    shift
fi
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
table="$root/man/reports.tsv"

header="$(head -n 1 "$table")"
if [[ "$header" != $'checkpoint\tmessage\tmeaning\tfix' ]]; then
    echo "$table: the first line is not the header checkpoint, message, meaning, fix" >&2
    exit 1
fi
# Every row has four fields, the first a checkpoint number, and no field is empty.
if ! awk -F '\t' 'NR > 1 && (NF != 4 || $1 !~ /^[0-9]+$/ || $2 == "" || $3 == "" || $4 == "") {
        printf "%s:%d: not four fields, a checkpoint first\n", FILENAME, NR; bad = 1 }
        END { exit bad }' "$table" >&2; then
    exit 1
fi

# The grammar of a fix (man/reports.md): its commands, and what they may write.
# Each broken rule is named in a plain message with the row's checkpoint.
if ! awk -F '\t' '
        function complain(text) { printf "man/reports.tsv, report %s: %s\n", $1, text; bad = 1 }
        NR == 1 { next }
        {
            rest = $4
            if (rest ~ /(^|[^-])soxi/) complain("soxi is not in sox'"'"'s Windows package: write sox --i")
            if (rest ~ /(^|[ (])grep /) complain("grep is not a Windows command: say what to look for in the output instead")
            while (match(rest, /: (sox|ffmpeg|fdswave(-chart)?) [^;]*/)) {
                command = substr(rest, RSTART + 2, RLENGTH - 2)
                rest = substr(rest, RSTART + RLENGTH)
                if (command ~ /[|<>]/) complain("the command \"" command "\" pipes or redirects, which cmd and a POSIX shell read differently")
                # What the command reads and writes: sox reads the first .wav
                # named and writes the second; ffmpeg reads after -i and writes
                # the last word; sox --i and fdswave only read.
                n = split(command, word, " ")
                reads = ""; writes = ""
                if (word[1] == "sox" && word[2] != "--i") {
                    for (i = 2; i <= n; i++) if (word[i] ~ /\.wav$/) { if (reads == "") reads = word[i]; else if (writes == "") writes = word[i] }
                } else if (word[1] == "ffmpeg") {
                    for (i = 2; i < n; i++) if (word[i] == "-i") reads = word[i + 1]
                    writes = word[n]
                }
                if (writes == "") continue
                if (writes == reads) complain("the command \"" command "\" writes over " reads ", the file it reads")
                else if (writes !~ /-cycle\.wav$/) complain("the command \"" command "\" writes " writes "; a fix writes a new file beside the one it reads, named as it with -cycle.wav (input.wav: input-cycle.wav)")
                else if (reads != "" && writes != substr(reads, 1, length(reads) - 4) "-cycle.wav") complain("the command \"" command "\" reads " reads " but writes " writes ", not " substr(reads, 1, length(reads) - 4) "-cycle.wav")
            }
        }
        END { exit bad }' "$table" >&2; then
    exit 1
fi

# The rows as a Markdown list. A command in a fix follows ": " and runs to the
# next "; " or the end of the fix (": sox ...", ": soxi ...", ": ffmpeg ...",
# ": fdswave ..."); it is shown as code. A blank line ends the list, before
# the end marker.
render() {
    awk -F '\t' '
        NR == 1 { next }
        {
            rest = $4; fix = ""
            while (match(rest, /: (soxi?|ffmpeg|fdswave(-chart)?) [^;]*/)) {
                fix = fix substr(rest, 1, RSTART + 1) "`" substr(rest, RSTART + 2, RLENGTH - 2) "`"
                rest = substr(rest, RSTART + RLENGTH)
            }
            printf "- **%s** `%s`: %s\n  Fix: %s\n", $1, $2, $3, fix rest
        }' "$table"
}

# Replaces what stands between the line BEGIN and the line END of FILE with
# the text on standard input and a blank line; prints the result.
between() {
    local file="$1" begin="$2" end="$3" rows
    rows="$(cat)"
    ROWS="$rows" BEGIN_MARK="$begin" END_MARK="$end" awk '
        BEGIN { begin = ENVIRON["BEGIN_MARK"]; end = ENVIRON["END_MARK"] }
        $0 == begin { print; print ENVIRON["ROWS"]; print ""; inside = 1; found++; next }
        $0 == end { inside = 0 }
        !inside { print }
        END { if (found != 1 || inside) { print FILENAME ": no single pair of markers " begin > "/dev/stderr"; exit 1 } }
    ' "$file"
}

status=0
update() {
    local file="$1" begin="$2" end="$3" made
    made="$(render | between "$file" "$begin" "$end")"
    if ((check)); then
        if ! diff -u "$file" - <<<"$made"; then
            echo "$file does not show man/reports.tsv as it stands: run tools/reports_table.sh" >&2
            status=1
        fi
    else
        printf '%s\n' "$made" >"$file"
    fi
}
update "$root/MANUAL.md" "<!-- reports: tools/reports_table.sh writes this list from man/reports.tsv -->" \
    "<!-- /reports -->"
exit "$status"
