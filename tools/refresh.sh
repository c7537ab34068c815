#!/usr/bin/env bash
# Renews every generated file that is committed, from its one source:
# - the table of reports in the user's manual, MANUAL.md (man/reports.tsv);
# - the examples, their tables and the first one's chart (examples/list.tsv),
#   made by the dev build's wavgen, fdswave and fdswave-chart;
# - with --screenshot, the README's picture of the page (web/screenshot.png),
#   from the one that the last web-suite run left in build/suites/
#   (web.one_cycle_and_play_in_chromium makes it).
# Then `git status` shows what changed.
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
    cp "$shot" web/screenshot.png
    echo "refreshed: web/screenshot.png"
fi
git status --short -- MANUAL.md examples web/screenshot.png
