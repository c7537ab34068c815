#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks what lands there: the
# converter and the chart command run, and their manual pages render; the
# manual page's example, on the installed example file, prints what it shows.
# The documents installed name only what is installed. CONTRIBUTING.md's lines
# that remove an install remove it all.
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
# The manual page's example, run on the installed example file, prints what
# the page shows.
example="$(sed -n '/^\.SH EXAMPLE/,/^\.fi/p' "$prefix/share/man/man1/fdswave.1" | sed -n '/^\$ fdswave /,/^\.fi/p' | sed '$d')"
shown_file="$(head -n 1 <<<"$example" | sed 's/^\$ fdswave //')"
[[ "$shown_file" == "$named_prefix"/share/doc/fdswave/examples/*.wav ]] ||
    { echo "the manual page's example converts $shown_file, not an installed example"; exit 1; }
"$prefix/bin/fdswave" "$prefix${shown_file#"$named_prefix"}" | cmp - <(tail -n +2 <<<"$example") ||
    { echo "the manual page's example does not print what it shows"; exit 1; }
"$prefix/bin/fdswave-chart" "$examples/sine100.wav" | cmp - "$examples/sine100.svg"
page="$(MANWIDTH=80 man -l "$prefix/share/man/man1/fdswave-chart.1" 2>&1)"
for heading in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" DIAGNOSTICS EXAMPLE "SEE ALSO"; do
    grep -q "^$heading" <<<"$page" || { echo "the chart's manual page lacks $heading"; exit 1; }
done
bash "$source_dir/tests/packaging/package_docs_test.sh" "$prefix" "$named_prefix"
installed="$(find "$prefix" -type f | sed "s|$prefix/||" | tr '\n' ' ')"
echo "installed and rendered: $installed"

# CONTRIBUTING.md's lines that remove the install, with this build and prefix in
# place of build/release and /usr/local: no file is left, nor fdswave's folder.
readme="$source_dir/CONTRIBUTING.md"
source "$source_dir/tests/lib/readme_block.sh"
uninstall="$(block uninstall)"
[[ "$uninstall" == *install_manifest.txt* ]] || { echo "no uninstall lines in CONTRIBUTING.md"; exit 1; }
uninstall="${uninstall//build\/release/$build}"
(cd "$prefix" && bash -ec "${uninstall//\/usr\/local/$prefix}")
left="$(find "$prefix" -mindepth 1 -not -type d)"
[[ -z "$left" && ! -e "$prefix/share/doc/fdswave" ]] ||
    { echo "the uninstall lines leave: $left $(ls -d "$prefix/share/doc/fdswave" 2>/dev/null)"; exit 1; }
echo "the uninstall lines remove all $(wc -w <<<"$installed") files and fdswave's folders"
