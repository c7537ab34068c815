#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks what lands there: the
# converter and the chart command run, and their manual pages render.
# The documents installed name only what is installed.
#   install_test.sh BUILD_DIR EXAMPLES_DIR INSTALL_PREFIX SOURCE_DIR
set -euo pipefail
build="$1"
examples="$2"
named_prefix="$3"
source_dir="$4"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
"$prefix/bin/fdswave" "$examples/sine100.wav" | cmp - "$examples/sine100.txt"
page="$(MANWIDTH=80 man -l "$prefix/share/man/man1/fdswave.1" 2>&1)"
for heading in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" DIAGNOSTICS EXAMPLE "SEE ALSO"; do
    grep -q "^$heading" <<<"$page" || { echo "manual page lacks $heading"; exit 1; }
done
grep -q "Can't allocate memory" <<<"$page"
"$prefix/bin/fdswave-chart" "$examples/sine100.wav" | cmp - "$examples/sine100.svg"
page="$(MANWIDTH=80 man -l "$prefix/share/man/man1/fdswave-chart.1" 2>&1)"
for heading in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" DIAGNOSTICS EXAMPLE "SEE ALSO"; do
    grep -q "^$heading" <<<"$page" || { echo "the chart's manual page lacks $heading"; exit 1; }
done
bash "$source_dir/tests/package_docs_test.sh" "$prefix" "$named_prefix"
echo "installed and rendered: $(find "$prefix" -type f | sed "s|$prefix/||" | tr '\n' ' ')"
