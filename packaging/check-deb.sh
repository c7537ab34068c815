#!/usr/bin/env bash
# Builds the Debian source package (debian/) and its binary package with
# dpkg-buildpackage as a sponsor would: from an upstream tarball that git
# archive makes of the tree without debian/, with debian/ added beside it, as a
# 3.0 (quilt) source package. It builds twice, in two folders, the second time
# with DEB_BUILD_OPTIONS=nocheck and the nocheck profile, and checks that
# - the first build runs the upstream tests (dh_auto_test, ctest) and the
#   second runs none;
# - both builds give the same bytes: source package and binary packages;
# - lintian --pedantic finds no tag in the .dsc, the .changes and the .deb but
#   those that debian/source/lintian-overrides gives with their reason, and the
#   three left out below until the project has a public address;
# - every file in the .deb is dated as the newest entry of debian/changelog,
#   whose version it carries, and the documents are there;
# - the unpacked programs convert and draw the sine example, and the installed
#   documents name only files that the package installs;
# - the package's autopkgtest passes on this machine (the null testbed: it
#   installs the package here; the package is removed again afterwards unless
#   it was installed before).
#   packaging/check-deb.sh   (from anywhere; works in build/debian)
# The sources are the commit checked out, or, when the tree differs from it,
# the tree as it is: the files that git tracks and the new ones it does not
# ignore (through an index of its own: git's index and branches stay as they
# are).
set -euo pipefail
cd "$(dirname "$0")/.."
top="$PWD"
work="$top/build/debian"
version="$(dpkg-parsechangelog -S Version)"
upstream="${version%-*}"
epoch="$(dpkg-parsechangelog -S Timestamp)"
arch="$(dpkg --print-architecture)"
start=$SECONDS
# dpkg-deb dates every file of the package that is newer than the entry as the
# entry (SOURCE_DATE_EPOCH); an entry from the future would leave the build's
# own dates in it.
if ((epoch > $(date +%s))); then
    echo "debian/changelog's newest entry is dated $(date -u -d "@$epoch"), after now: date it when it is made"
    exit 1
fi
rm -rf "$work"
mkdir -p "$work"

index="$work/index"
cp "$(git rev-parse --git-path index)" "$index"
GIT_INDEX_FILE="$index" git add -A
tree="$(GIT_INDEX_FILE="$index" git write-tree)"
rm "$index"
if [[ "$tree" == "$(git rev-parse 'HEAD^{tree}')" ]]; then
    sources=HEAD
    echo "the sources: commit $(git rev-parse --short HEAD)"
else
    sources="$tree"
    echo "the sources: the tree as it is, which differs from commit $(git rev-parse --short HEAD)"
fi
orig="fdswave_$upstream.orig.tar.gz"
git archive --format=tar --prefix="fdswave-$upstream/" "$sources" -- . ':(exclude)debian' |
    gzip -9 -n >"$work/$orig"
git archive --format=tar --prefix="fdswave-$upstream/" -o "$work/debian.tar" "$sources" -- debian
echo "upstream tarball: git archive without debian/, $(stat -c %s "$work/$orig") bytes"

# build FOLDER [DEB_BUILD_OPTIONS...]: the upstream tarball unpacked, debian/
# added, and both packages built in build/debian/FOLDER; the log in
# build/debian/FOLDER.log. With nocheck, the nocheck profile too.
build() {
    local dir="$work/$1" options="parallel=2${2:+ ${*:2}}" profiles=()
    [[ " $options " == *" nocheck "* ]] && profiles=(--build-profiles=nocheck)
    mkdir -p "$dir"
    cp "$work/$orig" "$dir/"
    tar -xzf "$dir/$orig" -C "$dir"
    tar -xf "$work/debian.tar" -C "$dir"
    # Warnings are errors here, as in every CI build, but not in the package's
    # own flags. The folder is clean: a cleaning before the source package is
    # made would change the date of debian/ in it.
    if ! (cd "$dir/fdswave-$upstream" && DEB_BUILD_OPTIONS="$options" DEB_CXXFLAGS_APPEND=-Werror \
        dpkg-buildpackage -us -uc --build=full --no-pre-clean "${profiles[@]}" >"$work/$1.log" 2>&1); then
        tail -n 40 "$work/$1.log"
        echo "dpkg-buildpackage failed in $dir; the whole log is $work/$1.log"
        exit 1
    fi
    echo "built in $dir (DEB_BUILD_OPTIONS=$options): $(cd "$dir" && ls -- *.dsc *.deb | tr '\n' ' ')"
}
build one
build two nocheck

# ctest's summary, "100% tests passed, 0 tests failed out of N", ends the
# tests' part of the log.
summary="$(grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$work/one.log" || true)"
ran="$(grep -cE '^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed' "$work/one.log" || true)"
if [[ "$summary" != "100% tests passed, 0 tests failed out of $ran" ]] || ((ran == 0)); then
    echo "the build's log shows no whole run of the tests: '$summary', $ran passed"
    exit 1
fi
# Among them the unit tests (suites such as Check), the converter's end-to-end
# cases (native.*) and the autopkgtest's script on the built programs.
for test in 'Check\.' 'native\.Cli\.' 'debian\.autopkgtest_script' 'release\.version_agrees'; do
    grep -qE "Test +#[0-9]+: $test" "$work/one.log" || { echo "the build ran no test $test"; exit 1; }
done
if grep -qE 'Test +#[0-9]+:|tests passed|No tests were found' "$work/two.log" ||
    ! grep -q 'dh_auto_configure -- -DBUILD_TESTING=OFF' "$work/two.log"; then
    echo "the nocheck build configured or ran tests; its log is $work/two.log"
    exit 1
fi
echo "the build ran the upstream tests: $summary; with nocheck it built none and ran none"

# The .buildinfo and .changes files name the build's options and time; every
# other file must be the same.
products=(fdswave_"$version".dsc "$orig" fdswave_"$version".debian.tar.xz
          fdswave_"$version"_"$arch".deb fdswave-dbgsym_"$version"_"$arch".deb)
for f in "${products[@]}"; do
    cmp "$work/one/$f" "$work/two/$f"
    echo "two builds of $f are the same $(stat -c %s "$work/one/$f") bytes"
done
dsc="$work/one/fdswave_$version.dsc"
changes="$work/one/fdswave_${version}_$arch.changes"
deb="$work/one/fdswave_${version}_$arch.deb"

# The project has no public address yet: no home page, no release site to
# watch, no repository or bug tracker to name. The three tags that ask for
# them are left out until it has one (then: Homepage in debian/control,
# debian/watch, debian/upstream/metadata, and these go). So is the one that
# asks the first upload to close its ITP bug ("intent to package"), whose
# report gives the home page: the sponsor files it and adds "Closes: #N" to
# the changelog's entry.
no_address=debian-watch-file-is-missing,no-homepage-field,upstream-metadata-file-is-missing
no_itp=initial-upload-closes-no-bugs
packages=("$dsc" "$changes" "$deb")
lint() { lintian --pedantic --display-info --display-experimental --suppress-tags "$no_address,$no_itp" "$@"; }
tags="$(lint --fail-on error,warning,info,pedantic,experimental "${packages[@]}")" ||
    { echo "$tags"; echo "lintian found tags or failed"; exit 1; }
[[ -z "$tags" ]] || { echo "$tags"; echo "lintian found tags"; exit 1; }
# The overridden tags, as lintian shows them (O:); an override that no longer
# matches would be a tag of its own above (unused-override).
overridden="$(lint --show-overrides --fail-on none "${packages[@]}" | grep '^O: ' || true)"
echo "lintian --pedantic: no tag in $(basename "$dsc"), $(basename "$changes") and $(basename "$deb")" \
    "but $(grep -c . <<<"$overridden" || true) overridden, with their reason, by debian/source/lintian-overrides and debian/fdswave.lintian-overrides:"
if [[ -n "$overridden" ]]; then
    mapfile -t lines <<<"$overridden"
    printf '  %s\n' "${lines[@]}"
fi
echo "(and left out until the project has a public address: $no_address; and $no_itp until its ITP bug is filed)"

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
tests/packaging/package_docs_test.sh "$unpacked/usr" /usr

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
echo "every check of the Debian package passed in $((SECONDS - start)) s"
