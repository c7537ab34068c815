#!/usr/bin/env bash
# Renews every generated file that is committed, from its one source:
# - the table of reports in the user's manual, MANUAL.md (man/reports.tsv);
# - the examples, their tables and the first one's chart (examples/list.tsv),
#   made by the dev build's wavgen, fdswave and fdswave-chart, and the
#   manual's list of them (tools/manual_examples.sh);
# - with --screenshot, the README's picture of the page (web/screenshot.png),
#   from the one that the last web-suite run left in build/suites/
#   (web.one_cycle_and_play_in_chromium makes it), when it looks different
#   (tools/same_picture.py, package python3-pil).
# Then it runs the checks that the tests hold these files to, and `git status`
# shows what changed.
#   tools/refresh.sh [--screenshot]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
screenshot=0
case "${1:-}" in
"") ;;
--screenshot) screenshot=1 ;;
*) echo "usage: tools/refresh.sh [--screenshot]" >&2; exit 2 ;;
esac

tools/reports_table.sh
echo "refreshed: the table of reports in MANUAL.md"

cmake --preset dev >/dev/null
cmake --build --preset dev --target wavgen fdswave fdswave-chart >/dev/null
examples/make_examples.sh build/dev examples
echo "refreshed: examples/ (every example of examples/list.tsv)"
tools/manual_examples.sh
echo "refreshed: the list of examples in MANUAL.md"

if ((screenshot)); then
    shot=build/suites/web-one-cycle.png
    if [[ ! -f "$shot" ]]; then
        echo "no $shot: run cmake --workflow --preset web-suite first" >&2
        exit 1
    fi
    if [[ -n "$(find web -newer "$shot" -type f ! -name screenshot.png)" ]]; then
        echo "$shot is older than the page's files: run cmake --workflow --preset web-suite again" >&2
        exit 1
    fi
    # Renewed only when the page looks different: a render of the same page
    # differs in a few pixels' anti-aliasing, and would commit a new file.
    same=1
    if [[ -f web/screenshot.png ]]; then
        same=0
        /usr/bin/python3 -B tools/same_picture.py web/screenshot.png "$shot" || same=$?
    fi
    case "$same" in
    0) echo "kept: web/screenshot.png (the page looks the same)" ;;
    1) cp "$shot" web/screenshot.png
       echo "refreshed: web/screenshot.png" ;;
    *) exit 1 ;;
    esac
fi
# The checks of reports.table_agrees, readme.examples_listed and
# examples.reproducible, which need only what was built above.
tools/reports_table.sh --check >/dev/null
tools/manual_examples.sh --check
bash tests/examples_reproducible.sh examples build/dev
echo "checked: the manual shows the table of reports and the examples; the examples are reproducible"
git status --short -- MANUAL.md examples web/screenshot.png
