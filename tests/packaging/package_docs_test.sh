#!/usr/bin/env bash
# Lists every file and link that the installed documents name, and checks
# that each is installed: the user's manual and the other texts of
# share/doc/fdswave, and the manual pages. Named are: links and pictures of
# the Markdown; absolute paths under the installed prefix; manual pages of
# fdswave's own; the names of readmes, licenses, changelogs and Windows
# programs; every .wav, .svg and .mml file that is not one of the names that
# stand for the reader's own files. A path of the sources' tree (examples/,
# tests/, build/, ...) is never installed, so naming one fails. Web addresses are listed, not fetched.
# The changelogs are history: they name files of past versions and of other
# platforms' packages, so only their links are checked.
#   package_docs_test.sh TREE PREFIX
# TREE is the installed tree of PREFIX (/usr for the Debian package).
set -euo pipefail
tree="$1"
prefix="${2%/}"
docs="$tree/share/doc/fdswave"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
checked=0
ok() { echo "  $1: $2"; checked=$((checked + 1)); }

# The names that stand for the reader's own files in the commands shown.
readers_own="$(grep -v '^#' "$(dirname "$0")/../lib/readers_own_files.txt" | tr '\n' ' ')"

[[ -d "$docs" ]] || { echo "no $docs"; exit 1; }
shopt -s nullglob
documents=("$docs"/* "$tree"/share/man/man*/*)
((${#documents[@]} > 0)) || { echo "no documents installed"; exit 1; }
for document in "${documents[@]}"; do
    [[ -f "$document" ]] || continue # the examples' folder holds no documents
    name="${document#"$tree"/}"
    case "$document" in
    *.gz) text="$(gzip -dc "$document")" ;;
    *) text="$(cat "$document")" ;;
    esac
    # A manual page's comments are never shown.
    text="$(grep -v '^\.\\"' <<<"$text" || true)"
    echo "$name names:"
    # Markdown links and pictures: an anchor of a heading of the same text,
    # or a file beside the document.
    while IFS= read -r target; do
        [[ -n "$target" ]] || continue
        if [[ "$target" == http://* || "$target" == https://* ]]; then
            ok "web address" "$target"
        elif [[ "$target" == \#* ]]; then
            # GitHub's anchors: lower case, punctuation dropped, spaces to -.
            anchors="$(sed -n 's/^#\{1,6\} //p' <<<"$text" | tr 'A-Z' 'a-z' | sed 's/[^a-z0-9 _-]//g; s/ /-/g')"
            grep -qxF -- "${target#\#}" <<<"$anchors" && ok "link" "$target" ||
                fail "$name links to $target, a heading it does not have"
        elif [[ -e "$(dirname "$document")/$target" ]]; then
            ok "link" "$target"
        else
            fail "$name links to $target, which is not installed beside it"
        fi
    done < <(grep -oE '\]\([^)]*\)' <<<"$text" | sed 's/^](//; s/)$//')
    if [[ "$name" == */changelog* ]]; then
        continue
    fi
    # Absolute paths under the prefix (in a manual page "\-" is a hyphen).
    while IFS= read -r path; do
        [[ -n "$path" ]] || continue
        path="${path%.}"
        [[ -e "$tree${path#"$prefix"}" ]] && ok "file" "$path" || fail "$name names $path, which is not installed"
    done < <(sed 's/\\-/-/g' <<<"$text" | grep -oE "$prefix/[A-Za-z0-9_./+-]*" || true)
    # Paths of the sources' tree.
    while IFS= read -r path; do
        [[ -n "$path" ]] || continue
        fail "$name names $path, a file of the sources that is not installed"
    done < <(grep -oE '(^|[ `(])(examples|tests|tools|build|src|win|web|bench|fuzz|packaging|cmake)/[A-Za-z0-9_./-]*' <<<"$text" || true)
    # fdswave's own manual pages.
    while IFS= read -r page; do
        [[ -n "$page" ]] || continue
        title="${page%% *}" section="${page##* }"
        if compgen -G "$tree/share/man/man$section/$title.$section*" >/dev/null; then
            ok "manual page" "$title($section)"
        else
            fail "$name names the manual page $title($section), which is not installed"
        fi
    done < <(sed 's/\\-/-/g' <<<"$text" | sed -nE 's/^\.BR (fdswave[a-z-]*) \(([0-9])\).*/\1 \2/p' | sort -u)
    # Readmes, licenses, changelogs and Windows programs, beside the document
    # or, for a manual page, in share/doc/fdswave (compressed or not).
    while IFS= read -r file; do
        [[ -n "$file" ]] || continue
        if [[ -e "$docs/$file" || -e "$docs/$file.gz" ]]; then
            ok "file" "$file"
        else
            fail "$name names $file, which is not installed in share/doc/fdswave"
        fi
    done < <(sed 's/\\-/-/g' <<<"$text" |
        grep -oE '\b(README|LICENSE|CHANGELOG|copyright|changelog)(\.[A-Za-z]+)*\b|\b[A-Za-z0-9_-]+\.(exe|bat)\b' |
        grep -vxE 'copyright|changelog' | sort -u || true)
    # Sound, picture and definition files: the reader's own (the names that
    # stand for them in commands) or files of the package, found by name.
    while IFS= read -r file; do
        [[ -n "$file" ]] || continue
        base="${file##*/}"
        if [[ " $readers_own " == *" $base "* ]]; then
            ok "the reader's file" "$file"
        elif [[ "$file" == /* ]]; then
            continue # an absolute path, checked above
        elif [[ -n "$(find "$tree" -name "$base" -print -quit)" ]]; then
            ok "file" "$file"
        else
            fail "$name names $file, which is not installed"
        fi
    done < <(sed 's/\\-/-/g' <<<"$text" | grep -oE '[A-Za-z0-9_./-]*[A-Za-z0-9_]\.(wav|svg|mml)\b' | sort -u || true)
    # The word "copyright" in backticks is the file's name.
    if grep -qF '`copyright`' <<<"$text"; then
        [[ -e "$docs/copyright" ]] && ok "file" "copyright" || fail "$name names copyright, which is not installed"
    fi
done
((failures == 0)) || exit 1
echo "the installed documents name $checked files, links and pages, all installed"
