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
#   those that debian/source/lintian-overrides gives with their reason, the
#   four left out below until the project has a public address, and, from a
#   lintian older than the package's Standards-Version, those of its older
#   policy, which are named;
# - every file in the .deb is dated as the newest entry of debian/changelog,
#   whose version it carries, and the documents are there;
# - the unpacked programs convert and draw the sine example, and the installed
#   documents name only files that the package installs;
# - the package's autopkgtest passes on this machine (the null testbed: it
#   installs the package here; the package is removed again afterwards unless
#   it was installed before);
# - a -2 upload dated a day later builds and passes its tests, the version's
#   among them;
# - a cross build for arm64 (where g++-aarch64-linux-gnu is installed) builds
#   no tests and gives AArch64 programs;
# - the upstream tarball alone, without debian/, passes its own tests.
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
# build/debian/FOLDER.log. With nocheck, the nocheck profile too. The
# variables before it: `entry`, a changelog entry put on top of
# debian/changelog first; `host`, the architecture to cross-build for (with
# the cross profile, binary packages only).
entry="" host=""
build() {
    local dir="$work/$1" options="parallel=2${2:+ ${*:2}}" profiles=() what=(--build=full)
    [[ " $options " == *" nocheck "* ]] && profiles=(nocheck)
    mkdir -p "$dir"
    cp "$work/$orig" "$dir/"
    tar -xzf "$dir/$orig" -C "$dir"
    tar -xf "$work/debian.tar" -C "$dir"
    if [[ -n "$entry" ]]; then
        printf '%s\n\n' "$entry" | cat - "$dir/fdswave-$upstream/debian/changelog" >"$dir/changelog"
        mv "$dir/changelog" "$dir/fdswave-$upstream/debian/changelog"
    fi
    if [[ -n "$host" ]]; then
        profiles+=(cross)
        what=(--build=any --host-arch="$host")
    fi
    if ((${#profiles[@]})); then
        profiles=("--build-profiles=$(IFS=,; echo "${profiles[*]}")")
    fi
    # Warnings are errors here, as in every CI build, but not in the package's
    # own flags. The folder is clean: a cleaning before the source package is
    # made would change the date of debian/ in it.
    if ! (cd "$dir/fdswave-$upstream" && DEB_BUILD_OPTIONS="$options" DEB_CXXFLAGS_APPEND=-Werror \
        dpkg-buildpackage -us -uc "${what[@]}" --no-pre-clean "${profiles[@]}" >"$work/$1.log" 2>&1); then
        tail -n 40 "$work/$1.log"
        echo "dpkg-buildpackage failed in $dir; the whole log is $work/$1.log"
        exit 1
    fi
    echo "built in $dir (DEB_BUILD_OPTIONS=$options): $(cd "$dir" && ls -- *.dsc *.deb 2>/dev/null | tr '\n' ' ')"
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
# A lintian older than the package's Standards-Version (bookworm's knows
# policy up to 4.6.2) says so, and reads the fields by its older policy, under
# which Priority was to be given and Rules-Requires-Root was to be said: the
# package leaves both out, as the newer policy has them by default. Those
# tags, and only where the lintian here is older, are left out.
standards="$(sed -n 's/^Standards-Version: //p' debian/control)"
known="$(python3 -c 'import json, sys; print(max((r["version"] for r in json.load(open(sys.argv[1]))["releases"]),
    key=lambda v: [int(x) for x in v.split(".")]))' /usr/share/lintian/data/debian-policy/releases.json)"
older_lintian=""
older_tags='^W: fdswave( source)?: recommended-field .*Priority|^P: fdswave source: silent-on-rules-requiring-root '
if dpkg --compare-versions "$standards" gt "$known"; then
    older_lintian=",newer-standards-version"
fi
packages=("$dsc" "$changes" "$deb")
lint() {
    lintian --pedantic --display-info --display-experimental --suppress-tags "$no_address,$no_itp$older_lintian" "$@"
}
tags="$(lint --fail-on none "${packages[@]}")" || { echo "$tags"; echo "lintian failed"; exit 1; }
if [[ -n "$older_lintian" ]]; then
    older_found="$(grep -E "$older_tags" <<<"$tags" || true)"
    tags="$(grep -vE "$older_tags" <<<"$tags" || true)"
fi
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
if [[ -n "$older_lintian" ]]; then
    echo "(and, since this lintian knows policy up to $known only, not $standards: ${older_lintian#,}, and"
    echo "$older_found"
    echo ")"
fi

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

# A later upload of the same upstream version, as a sponsor or a second
# upload makes it: a -2 entry dated a day after the first on top of
# debian/changelog. Its build runs the upstream tests, the version's among
# them, as the first did.
later="$(date -u -R -d "@$((epoch + 86400))")"
entry="fdswave ($upstream-2) unstable; urgency=medium

  * Rebuild a day later.

 -- Someone Else <someone@example.org>  $later"
build later
entry=""
grep -qE "Test +#[0-9]+: release\.version_agrees .* Passed" "$work/later.log" ||
    { echo "the -2 build did not pass release.version_agrees; its log is $work/later.log"; exit 1; }
grep -qE '^100% tests passed, 0 tests failed out of [0-9]+' "$work/later.log" ||
    { echo "the -2 build's tests did not all pass; its log is $work/later.log"; exit 1; }
[[ "$(dpkg-deb --field "$work/later/fdswave_${upstream}-2_$arch.deb" Version)" == "$upstream-2" ]]
echo "a -2 upload dated $later builds and passes its tests"

# A cross build for arm64, where Debian's cross compiler is installed
# (package g++-aarch64-linux-gnu): without nocheck, the rules build no tests,
# which the build machine could not run. The package itself needs arm64's
# libraries as dpkg knows them (dpkg --add-architecture arm64; packages
# libc6:arm64 and libstdc++6:arm64), from which dpkg-shlibdeps takes its
# Depends; without them the build goes as far as the programs (debian/rules
# build-arch for arm64), and says so.
if [[ "$arch" != arm64 ]] && command -v aarch64-linux-gnu-g++ >/dev/null; then
    if dpkg-query -W -f='${Status}\n' libc6:arm64 libstdc++6:arm64 2>/dev/null | grep -c "install ok installed" |
        grep -qx 2; then
        host=arm64
        build arm64
        host=""
        cross_deb="$work/arm64/fdswave_${version}_arm64.deb"
        [[ "$(dpkg-deb --field "$cross_deb" Architecture)" == arm64 ]]
        dpkg -x "$cross_deb" "$work/arm64/unpacked"
        cross_program="$work/arm64/unpacked/usr/bin/fdswave"
        cross_what="the package $(basename "$cross_deb")"
    else
        cross_dir="$work/arm64/fdswave-$upstream"
        mkdir -p "$work/arm64"
        tar -xzf "$work/$orig" -C "$work/arm64"
        tar -xf "$work/debian.tar" -C "$work/arm64"
        if ! (cd "$cross_dir" && DEB_BUILD_OPTIONS=parallel=2 DEB_BUILD_PROFILES=cross DEB_CXXFLAGS_APPEND=-Werror \
            dpkg-architecture -a arm64 -c debian/rules build-arch >"$work/arm64.log" 2>&1); then
            tail -n 40 "$work/arm64.log"
            echo "the cross build for arm64 failed; the whole log is $work/arm64.log"
            exit 1
        fi
        cross_program="$cross_dir/_build/fdswave"
        cross_what="the programs (debian/rules build-arch; the .deb needs libc6:arm64 and libstdc++6:arm64, not installed here)"
    fi
    machine="$(od -An -tx1 -j18 -N2 "$cross_program" | tr -d ' \n')"
    [[ "$machine" == b700 ]] || { echo "the arm64 build's fdswave is of machine $machine, not AArch64 (b7 00)"; exit 1; }
    if grep -qE 'Test +#[0-9]+:|tests passed' "$work/arm64.log" ||
        ! grep -q 'dh_auto_configure -- -DBUILD_TESTING=OFF' "$work/arm64.log"; then
        echo "the cross build configured or ran tests; its log is $work/arm64.log"
        exit 1
    fi
    echo "cross-built for arm64 without nocheck: an AArch64 fdswave, no tests built; $cross_what"
    if command -v qemu-aarch64 >/dev/null; then
        qemu-aarch64 -L /usr/aarch64-linux-gnu "$cross_program" examples/sine100.wav | cmp - examples/sine100.txt
        echo "and under qemu-aarch64 it converts examples/sine100.wav as expected"
    fi
else
    echo "no cross build: aarch64-linux-gnu-g++ (package g++-aarch64-linux-gnu) is missing, or this is arm64"
fi

# The upstream tarball alone, without debian/, as a user or another
# distribution builds it: its own tests pass (the whole suite that the tools
# here allow, not only the package's part).
alone="$work/alone"
mkdir -p "$alone"
tar -xzf "$work/$orig" -C "$alone"
[[ ! -e "$alone/fdswave-$upstream/debian" ]]
if ! (cmake -S "$alone/fdswave-$upstream" -B "$alone/build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON &&
    cmake --build "$alone/build" && ctest --test-dir "$alone/build" --output-on-failure --timeout 300) \
    >"$work/alone.log" 2>&1; then
    tail -n 40 "$work/alone.log"
    echo "the upstream tarball's own tests failed; the whole log is $work/alone.log"
    exit 1
fi
echo "the upstream tarball alone: $(grep -E '^[0-9]+% tests passed' "$work/alone.log")"
echo "every check of the Debian package passed in $((SECONDS - start)) s"
