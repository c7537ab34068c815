#!/usr/bin/env bash
# Builds the Debian source package (debian/) and its binary package with
# dpkg-buildpackage, twice, each time from a fresh clean copy of the tree in a
# folder of its own, and checks that
# - both builds give the same bytes: source package and binary packages;
# - lintian --pedantic finds no tag in the .dsc and the .deb (but the few left
#   out below, each with its reason);
# - every file in the .deb is dated as the newest entry of debian/changelog,
#   whose version it carries, and the documents are there;
# - the unpacked programs convert and draw the sine example, and the installed
#   documents name only files that the package installs;
# - the package's autopkgtest passes on this machine (the null testbed: it
#   installs the package here; the package is removed again afterwards unless
#   it was installed before).
#   packaging/check-deb.sh   (from anywhere; works in build/debian)
# The copies hold the files that git tracks and the new ones it does not
# ignore, as they are in the tree, dated as the changelog entry; the upstream
# tarball is that copy without debian/.
set -euo pipefail
cd "$(dirname "$0")/.."
top="$PWD"
work="$top/build/debian"
version="$(dpkg-parsechangelog -S Version)"
upstream="${version%-*}"
epoch="$(dpkg-parsechangelog -S Timestamp)"
arch="$(dpkg --print-architecture)"
# The copies' files are dated as the changelog entry, or now when the entry is
# dated in the future (make would warn of files from the future).
copy_time=$((epoch < $(date +%s) ? epoch : $(date +%s)))
rm -rf "$work"
mkdir -p "$work"

# build FOLDER: the clean copy, its upstream tarball and both packages in
# build/debian/FOLDER; the log in build/debian/FOLDER.log.
build() {
    local dir="$work/$1" tree="$work/$1/fdswave-$upstream"
    mkdir -p "$tree"
    git ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' f; do [[ -e "$f" ]] && printf '%s\0' "$f"; done |
        tar -c --null -T - | tar -x -C "$tree"
    find "$tree" -exec touch -h -d "@$copy_time" {} +
    tar -C "$dir" -c --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$copy_time" \
        --exclude="fdswave-$upstream/debian" "fdswave-$upstream" | gzip -9 -n >"$dir/fdswave_$upstream.orig.tar.gz"
    # Warnings are errors here, as in every CI build, but not in the package's
    # own flags. The copy is clean: a cleaning before the source package is
    # made would change the date of debian/ in it.
    if ! (cd "$tree" && DEB_BUILD_OPTIONS=parallel=2 DEB_CXXFLAGS_APPEND=-Werror \
        dpkg-buildpackage -us -uc --build=full --no-pre-clean >"$work/$1.log" 2>&1); then
        tail -n 40 "$work/$1.log"
        echo "dpkg-buildpackage failed in $tree; the whole log is $work/$1.log"
        exit 1
    fi
    echo "built in $dir: $(cd "$dir" && ls -- *.dsc *.deb | tr '\n' ' ')"
}
build one
build two

# The .buildinfo and .changes files name the build's folder and time; every
# other file must be the same.
products=(fdswave_"$version".dsc fdswave_"$upstream".orig.tar.gz fdswave_"$version".debian.tar.xz
          fdswave_"$version"_"$arch".deb fdswave-dbgsym_"$version"_"$arch".deb)
for f in "${products[@]}"; do
    cmp "$work/one/$f" "$work/two/$f"
    echo "two builds of $f are the same $(stat -c %s "$work/one/$f") bytes"
done
dsc="$work/one/fdswave_$version.dsc"
deb="$work/one/fdswave_${version}_$arch.deb"

# The project has no public address yet: no home page, no release site to
# watch, no repository or bug tracker to name. The three tags that ask for
# them are left out until it has one (then: Homepage in debian/control,
# debian/watch, debian/upstream/metadata, and these go).
no_address=debian-watch-file-is-missing,no-homepage-field,upstream-metadata-file-is-missing
# The table of reports, man/reports.tsv, holds one report a line, and the
# README's and the manual page's lists written from it keep each on one line:
# the longest, with its fix, are longer than the 512 characters after which
# lintian takes a source file for machine-made (an experimental tag).
long_lines=very-long-line-length-in-source-file
tags="$(lintian --pedantic --display-info --display-experimental --show-overrides \
    --suppress-tags "$no_address,$long_lines" \
    --fail-on error,warning,info,pedantic,experimental,override "$dsc" "$deb")" ||
    { echo "$tags"; echo "lintian failed"; exit 1; }
[[ -z "$tags" ]] || { echo "$tags"; echo "lintian found tags"; exit 1; }
echo "lintian --pedantic: no tag in $(basename "$dsc") and $(basename "$deb") (these left out: $no_address,$long_lines)"

dpkg-deb --field "$deb"
listing="$(dpkg-deb --fsys-tarfile "$deb" | tar -tv --full-time)"
echo "$listing"
stamp="$(date -u -d "@$epoch" '+%F %T')"
if grep -v -F " $stamp " <<<"$listing"; then
    echo "the files above are not dated $stamp, as debian/changelog is"
    exit 1
fi
[[ "$(dpkg-deb --field "$deb" Version)" == "$version" ]]
for f in usr/bin/fdswave usr/bin/fdswave-chart usr/share/man/man1/fdswave.1.gz \
    usr/share/man/man1/fdswave-chart.1.gz usr/share/doc/fdswave/copyright \
    usr/share/doc/fdswave/changelog.Debian.gz usr/share/doc/fdswave/changelog.gz \
    usr/share/doc/fdswave/README.md.gz usr/share/doc/fdswave/examples/sine100.wav \
    usr/share/doc/fdswave/examples/sine100.txt usr/share/doc/fdswave/examples/sine100.svg; do
    grep -q " \./$f$" <<<"$listing" || { echo "the package lacks /$f"; exit 1; }
done

unpacked="$work/unpacked"
dpkg -x "$deb" "$unpacked"
"$unpacked/usr/bin/fdswave" examples/sine100.wav | cmp - examples/sine100.txt
"$unpacked/usr/bin/fdswave-chart" examples/sine100.wav | cmp - examples/sine100.svg
for example in examples/*.wav examples/*.txt examples/sine100.svg; do
    cmp "$example" "$unpacked/usr/share/doc/fdswave/$example"
done
gzip -dc "$unpacked/usr/share/doc/fdswave/changelog.gz" | cmp - CHANGELOG.md
gzip -dc "$unpacked/usr/share/doc/fdswave/changelog.Debian.gz" | cmp - debian/changelog
gzip -dc "$unpacked/usr/share/doc/fdswave/README.md.gz" |
    cmp - "$work/one/fdswave-$upstream/_build/manual/README.md"
grep -qF 'license'"'"'s text is in `copyright`' "$work/one/fdswave-$upstream/_build/manual/README.md"
echo "the unpacked package converts and draws examples/sine100.wav as expected and holds the examples, the user's manual and both changelogs"
tests/package_docs_test.sh "$unpacked/usr" /usr

installed_before=0
dpkg-query -W -f='${Status}' fdswave 2>/dev/null | grep -q "install ok installed" && installed_before=1
status=0
autopkgtest --output-dir "$work/autopkgtest" "$deb" "$dsc" -- null >"$work/autopkgtest.log" 2>&1 || status=$?
if ((installed_before == 0)) && dpkg-query -W -f='${Status}' fdswave 2>/dev/null | grep -q "install ok installed"; then
    dpkg --purge fdswave >/dev/null
fi
grep -E '^(ok|FAIL): ' "$work/autopkgtest.log" || true
if ((status != 0)); then
    tail -n 40 "$work/autopkgtest.log"
    echo "autopkgtest failed (status $status); the whole log is $work/autopkgtest.log"
    exit 1
fi
echo "autopkgtest: $(cat "$work/autopkgtest/summary")"
