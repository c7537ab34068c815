#!/usr/bin/env bash
# The version and the release date are kept once, in CMakeLists.txt; the
# newest release of CHANGELOG.md (an "## [Unreleased]" section above it is
# fine) and the newest entry of the Debian changelog must name the same ones.
# Every SHOWN file (the built manual pages, the page's index.html) must name
# "fdswave VERSION" and no other version of fdswave; a manual page, the date. Then the same check must
# refuse copies where one of them disagrees.
#   version_test.sh VERSION RELEASE_DATE CHANGELOG.md debian/changelog [SHOWN...]
set -euo pipefail
version="$1"
date="$2"
changelog_md="$3"
changelog_deb="$4"
shown=("${@:5}")

# Prints what disagrees and returns 1, or returns 0: FILE names "fdswave
# VERSION" (a manual page's hyphen written "\-" in its name too) and no other
# version of fdswave.
shows() { # VERSION FILE DATE
    local v="$1" file="$2" named
    named="$(sed 's/\\-/-/g' "$file" | grep -oE 'fdswave [0-9]+\.[0-9]+\.[0-9]+' | sort -u || true)"
    [[ "$named" == "fdswave $v" ]] || { echo "$file names '${named//$'\n'/, }', not fdswave $v"; return 1; }
    # A manual page's date is the release's.
    if [[ "$(head -c 4 "$file")" == ".TH " ]]; then
        local page_date
        page_date="$(head -n 1 "$file" | awk '{ print $4 }')"
        [[ "$page_date" == "$3" ]] || { echo "$file is dated '$page_date', not $3"; return 1; }
    fi
}

# Prints what disagrees and returns 1, or returns 0.
agree() { # VERSION DATE CHANGELOG.md DEBIAN_CHANGELOG
    local v="$1" d="$2" md="$3" deb="$4" heading md_version md_date deb_version deb_date
    heading="$(grep -m1 -E '^## \[[0-9]' "$md" || true)"
    md_version="$(sed -E 's/^## \[([^]]*)\].*/\1/' <<<"$heading")"
    md_date="$(sed -nE 's/^## \[[^]]*\] - ([0-9]{4}-[0-9]{2}-[0-9]{2})$/\1/p' <<<"$heading")"
    # "fdswave (1.1.0-1) unstable; ...": the upstream version is before the
    # last hyphen; the entry's trailer line carries its date.
    deb_version="$(sed -nE '1s/^fdswave \(([^)]*)-[^-)]+\) .*/\1/p' "$deb")"
    deb_date="$(sed -nE 's/^ -- .*>  (.*)$/\1/p' "$deb" | head -n1)"
    deb_date="$(date -u -d "$deb_date" +%F 2>/dev/null || echo "unreadable: $deb_date")"
    local bad=0
    [[ "$md_version" == "$v" ]] || { echo "$md: newest release is '$md_version', not $v"; bad=1; }
    [[ "$md_date" == "$d" ]] || { echo "$md: newest release dated '$md_date', not $d"; bad=1; }
    [[ "$deb_version" == "$v" ]] || { echo "$deb: newest entry is '$deb_version' (with a Debian revision), not $v"; bad=1; }
    [[ "$deb_date" == "$d" ]] || { echo "$deb: newest entry dated '$deb_date', not $d"; bad=1; }
    return $bad
}

agree "$version" "$date" "$changelog_md" "$changelog_deb"
echo "version $version of $date agrees with $(basename "$changelog_md") and the Debian changelog"
for file in "${shown[@]}"; do
    shows "$version" "$file" "$date"
    echo "$file names fdswave $version"
done

dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
cp "$changelog_md" "$dir/md"
cp "$changelog_deb" "$dir/deb"
sed '0,/^## \[[0-9]/s/^## \[[0-9][^]]*\]/## [9.9.9]/' "$changelog_md" >"$dir/md-version"
sed '0,/^## \[[0-9]/s/ - [0-9-]*$/ - 1999-01-01/' "$changelog_md" >"$dir/md-date"
sed '1s/(\([^)]*\)-\([^-)]*\))/(9.9.9-\2)/' "$changelog_deb" >"$dir/deb-version"
sed '1s/(\([^)]*\)-\([^-)]*\))/(\1)/' "$changelog_deb" >"$dir/deb-native"
sed '0,/^ -- /s/>  .*$/>  Fri, 01 Jan 1999 12:00:00 +0000/' "$changelog_deb" >"$dir/deb-date"
for bad in "9.9.9 $date $dir/md $dir/deb" "$version $date $dir/md-version $dir/deb" \
    "$version $date $dir/md-date $dir/deb" "$version $date $dir/md $dir/deb-version" \
    "$version $date $dir/md $dir/deb-native" "$version $date $dir/md $dir/deb-date" \
    "$version 1999-01-01 $dir/md $dir/deb"; do
    # shellcheck disable=SC2086
    if agree $bad >/dev/null; then
        echo "a disagreement went unnoticed: $bad"
        exit 1
    fi
done
for file in "${shown[@]}"; do
    sed -E "0,/fdswave $version/s//fdswave 9.9.9/" "$file" >"$dir/shown-other"
    { cat "$file"; echo "fdswave 9.9.9"; } >"$dir/shown-both"
    for bad in shown-other shown-both; do
        if shows "$version" "$dir/$bad" "$date" >/dev/null; then
            echo "a disagreement went unnoticed: $bad of $file"
            exit 1
        fi
    done
done
echo "and each of $((7 + 2 * ${#shown[@]})) disagreements is noticed"
