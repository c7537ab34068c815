#!/usr/bin/env bash
# A Mac user's Terminal session, as the macOS zip's README.txt gives it, in
# each SHELL (zsh, the Mac's, and bash): the folder unpacked into
# ~/Downloads, its programs put on the search path (mac-path) from another
# folder, where the bundled sine converts; the same after the line that keeps
# the search path in the login profile (mac-profile), in a new login shell;
# the copy to /usr/local (mac-usr-local, into a folder that stands for it,
# sudo running the command as it is); and the batch loop (batch-posix) on a
# folder of the examples and on an empty one. Each block must stand in
# README.txt as the manual has it, with the zip's version. The programs of
# PROGRAM_DIR (a Linux build) stand in for the Mac programs.
#   macos_session_test.sh MANUAL README_TXT EXAMPLES_DIR MAN_DIR PROGRAM_DIR VERSION SHELL...
set -euo pipefail
readme="$(realpath "$1")"
readme_txt="$(realpath "$2")"
examples="$(realpath "$3")"
man_dir="$(realpath "$4")"
program_dir="$(realpath "$5")"
version="$6"
shells=("${@:7}")
((${#shells[@]})) || { echo "no shell given"; exit 1; }
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
source "$(dirname "$0")/../lib/readme_block.sh"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The manual's blocks, with the zip's version; each line in README.txt as an
# indented line of code.
declare -A blocks
for marker in mac-path mac-profile mac-usr-local batch-posix; do
    text="$(block "$marker")"
    text="${text//fdswave-VERSION-/fdswave-$version-}"
    [[ -n "$text" ]] || { fail "no $marker block in $readme"; continue; }
    blocks[$marker]="$text"
    while IFS= read -r line; do
        [[ -z "$line" ]] || grep -qxF -- "    $line" "$readme_txt" || fail "README.txt lacks the $marker line: $line"
    done <<<"$text"
done
((failures == 0)) || exit 1
sine_line="$(sed -n 2p <<<"${blocks[mac-path]}")"
[[ "$sine_line" == "fdswave \"\$HOME/Downloads/fdswave-$version-macos/examples/sine100.wav\"" ]] ||
    fail "the mac-path block's second line is not the sine's: $sine_line"

folder_name="fdswave-$version-macos"
expected="$(cat "$examples/sine100.txt")"
for shell in "${shells[@]}"; do
    name="$(basename "$shell")"
    home="$dir/$name-home"
    folder="$home/Downloads/$folder_name"
    mkdir -p "$folder/examples" "$home/elsewhere"
    cp "$readme_txt" "$folder/README.txt"
    cp "$examples"/* "$folder/examples/"
    cp "$man_dir/fdswave.1" "$man_dir/fdswave-chart.1" "$folder/"
    cp "$program_dir/fdswave" "$program_dir/fdswave-chart" "$folder/"
    # A session with the system's search path only, in HOME.
    session() { # WORKING_DIR SHELL_ARGUMENTS...
        local at="$1"
        shift
        (cd "$at" && env -i HOME="$home" PATH=/usr/bin:/bin LC_ALL=C "$shell" "$@")
    }
    if session "$home/elsewhere" -c 'command -v fdswave' >/dev/null; then
        fail "$name: fdswave is found before the search path is set"
    fi

    out="$(session "$home/elsewhere" -c "${blocks[mac-path]}" 2>&1)" || true
    [[ "$out" == "$expected" ]] || fail "$name: the mac-path lines printed: $out"

    # The profile line as the manual gives it for zsh, and for bash its file.
    profile_line="${blocks[mac-profile]}"
    [[ "$name" != bash ]] || profile_line="${profile_line//'~/.zprofile'/'~/.bash_profile'}"
    session "$home/elsewhere" -c "$profile_line" || fail "$name: the mac-profile line failed"
    out="$(session "$home/elsewhere" -l -c "$sine_line" 2>&1)" || true
    [[ "$out" == "$expected" ]] || fail "$name: in a new login shell after the mac-profile line: $out"

    # /usr/local as a folder of HOME; sudo runs the command as it is.
    usr_local="${blocks[mac-usr-local]//\/usr\/local/$home/usr-local}"
    session "$folder" -c "sudo() { \"\$@\"; }
$usr_local" || fail "$name: the mac-usr-local lines failed"
    for file in bin/fdswave bin/fdswave-chart share/man/man1/fdswave.1 share/man/man1/fdswave-chart.1; do
        cmp -s "$home/usr-local/$file" "$folder/${file##*/}" || fail "$name: /usr/local/$file is not the folder's"
    done

    # The batch loop, with the search path of the mac-path block, from
    # another folder: the examples numbered; an empty folder refused.
    export_line="$(sed -n 1p <<<"${blocks[mac-path]}")"
    mkdir "$home/elsewhere/waves"
    cp "$examples"/*.wav "$home/elsewhere/waves/"
    n=0
    for txt in "$examples"/*.txt; do
        sed "1s/^@FM00/@FM$(printf '%02d' "$n")/" "$txt"
        n=$((n + 1))
    done >"$dir/expected.mml"
    session "$home/elsewhere" -c "$export_line
${blocks[batch-posix]}" || fail "$name: the batch loop failed"
    cmp -s "$home/elsewhere/waves.mml" "$dir/expected.mml" || fail "$name: waves.mml is not the examples' tables numbered"
    # (The loop never replaces a waves.mml: the one it made goes first.)
    rm "$home/elsewhere/waves"/* "$home/elsewhere/waves.mml"
    if err="$(session "$home/elsewhere" -c "$export_line
${blocks[batch-posix]}" 2>&1)"; then
        fail "$name: the batch loop took an empty folder"
    fi
    [[ "$err" == "waves/ holds no .wav file: nothing converted" ]] || fail "$name: on an empty folder: $err"
done

((failures == 0)) || exit 1
echo "in ${shells[*]}: the README's search path, login profile and /usr/local lines converted the sine from another" \
    "folder, and its batch loop numbered $n examples and refused an empty folder"
