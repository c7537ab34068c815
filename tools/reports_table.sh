#!/usr/bin/env bash
# Writes the table of reports, man/reports.tsv, into the user's manual
# (MANUAL.md), between its markers, so that the two never disagree; the
# manual page and the zips' texts are made of the manual by pandoc. With
# --check, changes nothing and fails when the manual is not what the table
# makes of it. The table is two tables (man/reports.md): the reports
# (checkpoint, message, meaning, the key of its fix), a blank line, and the
# fixes (key, text), so that each fix's text stands once.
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
# The reports: four fields each, the first a checkpoint number, no field
# empty, the last a fix's key. After one blank line the fixes: the header
# fix, text; then a key and its text a line, each key once, each text once,
# each fix named by a report.
if ! awk -F '\t' '
        function complain(text) { printf "%s:%d: %s\n", FILENAME, NR, text; bad = 1 }
        NR == 1 { next }
        part == 0 && $0 == "" { part = 1; next }
        part == 0 {
            if (NF != 4 || $1 !~ /^[0-9]+$/ || $2 == "" || $3 == "" || $4 == "") complain("not four fields, a checkpoint first")
            else { used[$4] = used[$4] " " $1; order[++rows] = $4; row_line[rows] = NR }
            next
        }
        part == 1 { if ($0 != "fix\ttext") complain("after the blank line, the header fix, text of the fixes"); part = 2; next }
        {
            if (NF != 2 || $1 !~ /^[a-z0-9]+(-[a-z0-9]+)*$/ || $2 == "") { complain("not a fix: a key of small letters, digits and hyphens, a tab, the text"); next }
            if ($1 in text) complain("the fix " $1 " stands twice")
            if ($2 in key) complain("the fixes " key[$2] " and " $1 " have the same text: give the reports one fix")
            text[$1] = $2; key[$2] = $1
            if (!($1 in used)) complain("no report names the fix " $1)
        }
        END {
            if (part != 2) { printf "%s: no table of fixes after a blank line\n", FILENAME; bad = 1 }
            for (r = 1; r <= rows; r++) if (!(order[r] in text)) { printf "%s:%d: no fix %s in the table of fixes\n", FILENAME, row_line[r], order[r]; bad = 1 }
            exit bad
        }' "$table" >&2; then
    exit 1
fi

# The fixes, each with the reports that name it: key, text, checkpoints.
fixes() {
    awk -F '\t' 'NR == 1 { next }
        part == 0 && $0 == "" { part = 1; next }
        part == 0 { used[$4] = used[$4] (used[$4] == "" ? "" : ", ") $1; next }
        part == 1 { part = 2; next }
        { print $1 "\t" $2 "\t" used[$1] }' "$table"
}
# The reports with their fixes' texts: checkpoint, message, meaning, fix.
reports() {
    awk -F '\t' 'NR == 1 { next }
        part == 0 && $0 == "" { part = 1; next }
        part == 0 { order[++n] = $0; key[n] = $4; next }
        part == 1 { part = 2; next }
        { text[$1] = $2 }
        END { for (r = 1; r <= n; r++) { line = order[r]; sub(/[^\t]*$/, text[key[r]], line); print line } }' "$table"
}

# The grammar of a fix (man/reports.md): its commands, what they may write,
# and its sentences. Each broken rule is named in a plain message with the
# row's checkpoint and why the rule is there.
# A command follows ": " and runs to the next "; ", to ". " (the end of its
# sentence) or to the end of the fix; `split_fix` leaves the commands in
# command[1..n] and the prose between them in prose[0..n].
fix_grammar='
function split_fix(fix,    rest, n, at, stop) {
    rest = fix; n = 0
    while (match(rest, /: (soxi?|ffmpeg|fdswave(-chart)?) [^;]*/)) {
        at = RSTART; stop = RLENGTH
        if (index(substr(rest, at + 2, stop - 2), ". ") > 0) stop = index(substr(rest, at + 2, stop - 2), ". ") + 1
        prose[n] = substr(rest, 1, at + 1)
        command[++n] = substr(rest, at + 2, stop - 2)
        rest = substr(rest, at + stop)
    }
    prose[n] = rest
    return n
}
'
if ! fixes | awk -F '\t' "$fix_grammar"'
        function complain(text) { printf "man/reports.tsv, fix %s (report %s): %s\n", $1, $3, text; bad = 1 }
        {
            if ($2 ~ /  /) complain("two spaces in a row; write one after a sentence'"'"'s end (the manual page'"'"'s two there are groff'"'"'s own, man/reports.md)")
            n = split_fix($2)
            if (n > 0 && prose[n] == "" && command[n] ~ /\.$/) complain("the fix ends with the command \"" command[n] "\" and a full stop, which would be read as the command'"'"'s last character: end the fix without it")
            for (i = 0; i <= n; i++) {
                if (match(prose[i], /(^|[ (])(soxi?|ffmpeg|fdswave(-chart)?) (-[^ ]*|[^ ]*\.wav)[^;]*/)) {
                    stray = substr(prose[i], RSTART, RLENGTH)
                    sub(/^[ (]/, "", stray)
                    if (index(stray, ". ") > 0) stray = substr(stray, 1, index(stray, ". ") - 1)
                    complain("\"" stray "\" reads as a command but does not follow \": \", so it is shown as prose and the fixes'"'"' test cannot run it: put \": \" before it, or name the program alone")
                }
            }
            for (i = 1; i <= n; i++) {
                c = command[i]
                if (c ~ /(^|[-])soxi /) complain("soxi is not in sox'"'"'s Windows package: write sox --i")
                if (c ~ /[|<>]/) complain("the command \"" c "\" pipes or redirects, which cmd and a POSIX shell read differently")
                if (c ~ / (trim|-af atrim|atrim=)/ || c ~ /atrim/) complain("the command \"" c "\" cuts: a fix converts the whole file, since a cut at a fixed place empties a file of one cycle; the cut is the chart command'"'"'s, the drop window'"'"'s or the page'"'"'s, from the new file")
                if (c ~ /asetrate/) complain("the command \"" c "\" writes another rate over the samples (asetrate): keep the rate or resample it with -ar, so that a cycle lasts the rate divided by the pitch")
                # What the command reads and writes: sox reads the first .wav
                # named and writes the second; ffmpeg reads after -i and writes
                # the last word; sox --i and fdswave only read.
                nw = split(c, word, " ")
                reads = ""; writes = ""
                if (word[1] == "sox" && word[2] != "--i") {
                    for (w = 2; w <= nw; w++) if (word[w] ~ /\.wav$/) { if (reads == "") reads = word[w]; else if (writes == "") writes = word[w] }
                } else if (word[1] == "ffmpeg") {
                    for (w = 2; w < nw; w++) if (word[w] == "-i") reads = word[w + 1]
                    writes = word[nw]
                }
                if (writes == "") continue
                # A line never replaces a file: where the new name is taken
                # (the user'"'"'s own edit, a fix run before), the tool refuses.
                if (word[1] == "sox" && word[2] != "--no-clobber") complain("the command \"" c "\" writes " writes " and would replace a file of that name: put --no-clobber first, as sox --no-clobber -D ...")
                if (word[1] == "ffmpeg" && word[2] != "-n") complain("the command \"" c "\" writes " writes " and would replace a file of that name: put -n first, as ffmpeg -n -i ...")
                if (writes == reads) complain("the command \"" c "\" writes over " reads ", the file it reads")
                else if (writes !~ /-cycle\.wav$/) complain("the command \"" c "\" writes " writes "; a fix writes a new file beside the one it reads, named as it with -cycle.wav (input.wav: input-cycle.wav)")
                else if (reads != "" && writes != substr(reads, 1, length(reads) - 4) "-cycle.wav") complain("the command \"" c "\" reads " reads " but writes " writes ", not " substr(reads, 1, length(reads) - 4) "-cycle.wav")
            }
            if ($2 ~ /(^|[ (])grep /) complain("grep is not a Windows command: say what to look for in the output instead")
        }
        END { exit bad }' >&2; then
    exit 1
fi

# The rows as a Markdown list, each command of a fix shown as code. A blank
# line ends the list, before the end marker.
render() {
    reports | awk -F '\t' "$fix_grammar"'
        {
            n = split_fix($4); fix = prose[0]
            for (i = 1; i <= n; i++) fix = fix "`" command[i] "`" prose[i]
            printf "- **%s** `%s`: %s\n  Fix: %s\n", $1, $2, $3, fix
        }'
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
