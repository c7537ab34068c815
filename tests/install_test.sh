#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks what lands there: the
# converter and the chart command run, and their manual pages render.
# The documents installed name only what is installed. Then the README's line
# that undoes the install removes every file of it and its documents' folder,
# and nothing else of the prefix.
#   install_test.sh BUILD_DIR EXAMPLES_DIR INSTALL_PREFIX SOURCE_DIR
set -euo pipefail
build="$1"
examples="$2"
named_prefix="$3"
source_dir="$4"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
# Files of other programs, which the uninstall line must leave.
mkdir -p "$prefix/bin" "$prefix/share/doc/other"
echo other >"$prefix/bin/other"
echo other >"$prefix/share/doc/other/README"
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
installed="$(find "$prefix" -type f | sed "s|$prefix/||" | sort)"
echo "installed and rendered: $(tr '\n' ' ' <<<"$installed")"

readme="$source_dir/README.md"
source "$source_dir/tests/readme_block.sh"
line="$(block uninstall)"
[[ "$line" == *build/release/install_manifest.txt* && "$line" == */usr/local/share/doc/fdswave* ]] ||
    { echo "the README's uninstall line is not as expected: $line"; exit 1; }
line="${line//build\/release\//$build/}"
sh -c "${line//\/usr\/local/$prefix}"
left="$(cd "$prefix" && find . -mindepth 1 | sort)"
expected="$(printf '%s\n' ./bin ./bin/other ./share ./share/doc ./share/doc/other ./share/doc/other/README \
    ./share/man ./share/man/man1)"
if [[ "$left" != "$expected" ]]; then
    echo "after the README's uninstall line the prefix holds:"
    echo "$left"
    echo "instead of:"
    echo "$expected"
    exit 1
fi
echo "the README's uninstall line removed the $(grep -c "" "$build/install_manifest.txt") files of the install and share/doc/fdswave, and nothing else"
