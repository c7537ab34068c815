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
shown="the manual shows the table"
if [[ -n "$page" ]]; then
    # Each paragraph on one line: the checkpoint with the message, the
    # meaning, and the fix.
    rendered="$(MANWIDTH=2000 LC_ALL=C man -l "$page" 2>/dev/null | sed 's/^ *//')"
    while IFS=$'\t' read -r checkpoint message meaning fix; do
        for line in "$checkpoint $message" "$meaning" "Fix: $fix"; do
            grep -qxF -- "$line" <<<"$rendered" || { echo "the manual page does not show: $line"; exit 1; }
        done
    done < <(tail -n +2 "$table")
    shown+=", and so does the manual page"
fi
echo "$(($(wc -l <"$table") - 1)) checkpoints; $shown"
