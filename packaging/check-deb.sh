#!/usr/bin/env bash
# Builds the Debian package twice, in two build folders, and checks that both
# are the same bytes, that every file in it is dated as the newest entry of
# packaging/changelog, that it holds the documents, that lintian finds nothing
# (no error, warning or info tag, no override), that the unpacked executables
# convert and draw the sine example, and that its documents name only files
# it installs.
#   packaging/check-deb.sh   (from anywhere; uses build/deb and build/deb-again)
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --workflow --preset deb
rm -rf build/deb-again
cmake --preset deb -B build/deb-again >/dev/null
cmake --build build/deb-again -j2 >/dev/null
(cd build/deb-again && cpack >/dev/null)
deb="$(ls build/deb/fdswave_*_amd64.deb)"
again="build/deb-again/$(basename "$deb")"
cmp "$deb" "$again"
echo "two builds of $(basename "$deb") are the same $(stat -c %s "$deb") bytes"

dpkg-deb --field "$deb"
listing="$(dpkg-deb --fsys-tarfile "$deb" | tar -tv --full-time)"
echo "$listing"
stamp="$(date -u -d "@$(dpkg-parsechangelog -l packaging/changelog -S Timestamp)" '+%F %T')"
if grep -v -F " $stamp " <<<"$listing"; then
    echo "the files above are not dated $stamp, as packaging/changelog is"
    exit 1
fi
[[ "$(dpkg-deb --field "$deb" Version)" == "$(dpkg-parsechangelog -l packaging/changelog -S Version)" ]]
for f in usr/bin/fdswave usr/bin/fdswave-chart usr/share/man/man1/fdswave.1.gz \
    usr/share/man/man1/fdswave-chart.1.gz usr/share/doc/fdswave/copyright \
    usr/share/doc/fdswave/changelog.Debian.gz usr/share/doc/fdswave/changelog.gz \
    usr/share/doc/fdswave/README.md.gz usr/share/doc/fdswave/examples/sine100.wav \
    usr/share/doc/fdswave/examples/sine100.txt usr/share/doc/fdswave/examples/sine100.svg; do
    grep -q " \./$f$" <<<"$listing" || { echo "the package lacks /$f"; exit 1; }
done

lintian --info --display-info --display-experimental --pedantic \
    --fail-on error,warning,info,override "$deb"
echo "lintian: no error, warning or info tag, no override"

unpacked="$(mktemp -d)"
trap 'rm -rf "$unpacked"' EXIT
dpkg -x "$deb" "$unpacked"
"$unpacked/usr/bin/fdswave" examples/sine100.wav | cmp - examples/sine100.txt
for example in examples/*.wav examples/*.txt examples/sine100.svg; do
    cmp "$example" "$unpacked/usr/share/doc/fdswave/$example"
done
gzip -dc "$unpacked/usr/share/doc/fdswave/changelog.gz" | cmp - CHANGELOG.md
"$unpacked/usr/bin/fdswave-chart" examples/sine100.wav | cmp - examples/sine100.svg
gzip -dc "$unpacked/usr/share/doc/fdswave/README.md.gz" | cmp - build/deb/manual/README.md
echo "the unpacked package converts and draws examples/sine100.wav as expected and holds the examples, the user's manual and CHANGELOG.md"
tests/package_docs_test.sh "$unpacked/usr" /usr
