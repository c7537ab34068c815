#!/usr/bin/env bash
# The version and the release date are kept once, in CMakeLists.txt; the
# newest release of CHANGELOG.md (an "## [Unreleased]" section above it is
# fine) must name the same ones, and the newest entry of the Debian changelog
# the same upstream version, whatever its Debian revision (-1, -2, a binNMU's
# +b1) and its date: a later upload, a binNMU or a sponsor's entry of another
# day builds as well. Without a Debian changelog (the upstream tarball, which
# has no debian/: give "-"), that part is left out. Every SHOWN file (the built
# manual pages, the page's index.html) must name "fdswave VERSION" and no
# other version of fdswave; a manual page, the date. Then the same check must
# refuse copies where one of them disagrees.
#   version_test.sh VERSION RELEASE_DATE CHANGELOG.md debian/changelog|- [SHOWN...]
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
agree() { # VERSION DATE CHANGELOG.md DEBIAN_CHANGELOG|-
    local v="$1" d="$2" md="$3" deb="$4" heading md_version md_date deb_version
    heading="$(grep -m1 -E '^## \[[0-9]' "$md" || true)"
    md_version="$(sed -E 's/^## \[([^]]*)\].*/\1/' <<<"$heading")"
    md_date="$(sed -nE 's/^## \[[^]]*\] - ([0-9]{4}-[0-9]{2}-[0-9]{2})$/\1/p' <<<"$heading")"
    local bad=0
    [[ "$md_version" == "$v" ]] || { echo "$md: newest release is '$md_version', not $v"; bad=1; }
    [[ "$md_date" == "$d" ]] || { echo "$md: newest release dated '$md_date', not $d"; bad=1; }
    if [[ "$deb" != - ]]; then
        # "fdswave (1.1.0-1) unstable; ...": the upstream version is before the
        # last hyphen; a Debian revision must follow it.
        deb_version="$(sed -nE '1s/^fdswave \(([^)]*)-[^-)]+\) .*/\1/p' "$deb")"
        [[ "$deb_version" == "$v" ]] ||
            { echo "$deb: newest entry is '$deb_version' (with a Debian revision), not $v"; bad=1; }
    fi
    return $bad
}

agree "$version" "$date" "$changelog_md" "$changelog_deb"
if [[ "$changelog_deb" == - ]]; then
    echo "version $version of $date agrees with $(basename "$changelog_md") (no Debian changelog here)"
else
    echo "version $version of $date agrees with $(basename "$changelog_md") and the Debian changelog"
fi
for file in "${shown[@]}"; do
    shows "$version" "$file" "$date"
    echo "$file names fdswave $version"
done

dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
cp "$changelog_md" "$dir/md"
sed '0,/^## \[[0-9]/s/^## \[[0-9][^]]*\]/## [9.9.9]/' "$changelog_md" >"$dir/md-version"
sed '0,/^## \[[0-9]/s/ - [0-9-]*$/ - 1999-01-01/' "$changelog_md" >"$dir/md-date"
bad_cases=("9.9.9 $date $dir/md -" "$version $date $dir/md-version -" "$version $date $dir/md-date -"
    "$version 1999-01-01 $dir/md -")
if [[ "$changelog_deb" != - ]]; then
    cp "$changelog_deb" "$dir/deb"
    sed '1s/(\([^)]*\)-\([^-)]*\))/(9.9.9-\2)/' "$changelog_deb" >"$dir/deb-version"
    sed '1s/(\([^)]*\)-\([^-)]*\))/(\1)/' "$changelog_deb" >"$dir/deb-native"
    bad_cases+=("9.9.9 $date $dir/md $dir/deb" "$version $date $dir/md $dir/deb-version"
        "$version $date $dir/md $dir/deb-native")
    # A second upload a day later and a binNMU of it, each as a new entry on
    # top, carry the same upstream version: they agree.
    upstream_revision="$(sed -nE '1s/^fdswave \(([^)]*)\) .*/\1/p' "$changelog_deb")"
    upstream="${upstream_revision%-*}"
    entry() { # VERSION EXTRA: an entry dated a day after the release
        printf 'fdswave (%s) unstable; urgency=medium%s\n\n  * Rebuild.\n\n' "$1" "$2"
        printf ' -- Someone <someone@example.org>  %s\n\n' "$(date -u -R -d "$date 12:00 +1 day")"
    }
    { entry "$upstream-2" ""; cat "$changelog_deb"; } >"$dir/deb-later"
    { entry "$upstream-2+b1" ", binary-only=yes"; cat "$dir/deb-later"; } >"$dir/deb-binnmu"
    for good in deb-later deb-binnmu; do
        agree "$version" "$date" "$dir/md" "$dir/$good" >/dev/null ||
            { echo "a later upload was refused: $good: $(agree "$version" "$date" "$dir/md" "$dir/$good")"; exit 1; }
    done
fi
for bad in "${bad_cases[@]}"; do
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
echo "and each of $((${#bad_cases[@]} + 2 * ${#shown[@]})) disagreements is noticed"
