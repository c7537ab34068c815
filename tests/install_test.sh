#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks what lands there: the
# executable runs, and the manual page renders.
#   install_test.sh BUILD_DIR EXAMPLES_DIR
set -euo pipefail
build="$1"
examples="$2"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
"$prefix/bin/fdswave" "$examples/sine100.wav" | cmp - "$examples/sine100.txt"
page="$(MANWIDTH=80 man -l "$prefix/share/man/man1/fdswave.1" 2>&1)"
for heading in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" DIAGNOSTICS EXAMPLE "SEE ALSO"; do
    grep -q "^$heading" <<<"$page" || { echo "manual page lacks $heading"; exit 1; }
done
grep -q "Can't allocate memory" <<<"$page"
echo "installed and rendered: $(find "$prefix" -type f | sed "s|$prefix/||" | tr '\n' ' ')"
