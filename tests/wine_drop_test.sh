#!/usr/bin/env bash
# The zip's drop program under Wine, given the files' paths as words, as
# Explorer passes them through CreateProcessW: the first group through the
# probe's CreateProcessW launcher, the others by Wine, which hands each word of
# its own command line to the program whole. No shell reads a name. Each group
# of files is one drop, as one call:
#   - names with ^ , ; = & % ! and spaces, in a folder named so too, non-ASCII
#     and astral characters, each beside the file that cmd would have made of
#     it, whose older .mml must stay;
#   - a folder of more than 260 characters;
#   - 100 files in one call, a command line longer than cmd takes;
#   - the same stem twice: the first wins, the second writes nothing;
#   - a refused file among good ones: its report, its older .mml kept;
#   - no fdswave.exe beside the program: said once, nothing written;
#   - targets that cannot be written: a folder in the .mml's place, a .mml
#     that another program holds open, and a read-only folder (immutable when
#     run as root, which ignores permissions);
#   - the wait for a key: none with the output to a file or a pipe or the
#     console shared with cmd, one on a console of its own (tmux gives Wine's
#     console a terminal).
#   wine_drop_test.sh WINE ZIP VERSION EXAMPLES_DIR PROBE_EXE
set -euo pipefail
wine="$1"
zip="$(realpath "$2")"
version="$3"
examples="$(realpath "$4")"
probe="$(realpath "$5")"
export WINEDEBUG=-all LC_ALL=C.UTF-8
dir="$(mktemp -d)"
socket="fdswave-drop-$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$dir"' EXIT
cd "$dir"
cmake -E tar xf "$zip"
top="$dir/fdswave-$version-win64"
drop_exe="$top/fdswave-drop.exe"

failures=0
fail() {
    echo "FAIL $*"
    failures=$((failures + 1))
}
crlf_of() { sed 's/$/\r/' "$1"; }
# The Windows form of a path here (Wine's drive Z: is /).
windows_path() { local p="Z:$1"; echo "${p//\//\\}"; }

# The four examples and their tables, used in turn so that a wrong file shows
# as a wrong table.
waves=(sine100 saw256 triangle48 square80-list)
# put FILE N: the N-th example (mod 4) as FILE
put() { cp "$examples/${waves[$2 % 4]}.wav" "$1"; }
# has_table FILE.mml N: FILE.mml is the N-th example's table with CR LF
has_table() { cmp -s "$1" <(crlf_of "$examples/${waves[$2 % 4]}.txt"); }
older() { printf 'older\r\n' >"$1"; }
is_older() { [[ "$(cat "$1")" == $'older\r' ]]; }

# drop FILE...: one call, standard input empty, output to out.txt and
# err.txt, status in $status. A wait for a key would end it by the timeout.
drop() {
    status=0
    timeout 120 "$wine" "$drop_exe" "$@" </dev/null >out.txt 2>err.txt || status=$?
    if ((status == 124)); then
        fail "the drop program did not end (a wait for a key with its output redirected?)"
    fi
}
expect_status() {
    ((status == $1)) || fail "$2: status $status, not $1; it printed: $(cat out.txt err.txt)"
}
shows() { grep -qxF "$1"$'\r' out.txt || fail "the output lacks \"$1\": $(cat out.txt)"; }
no_scratch() {
    local left
    left="$(find "$1" -name 'fdswave-*.tmp')"
    [[ -z "$left" ]] || fail "scratch files left: $left"
}

# --- names that cmd would change
folder='R&B ^,;=%! x'
mkdir "$folder"
names=('bass&lead.wav' 'a^b.wav' 'a,b.wav' 'a;b.wav' 'a=b.wav' 'x%OS%.wav' '!a!b!.wav'
       'with space.wav' 'ｗａｖｅ 表.wav' '🎵 x.wav')
decoys=(ab a b xWindows_NT with)
for i in "${!names[@]}"; do
    put "$folder/${names[$i]}" "$i"
done
for decoy in "${decoys[@]}"; do
    put "$folder/$decoy.wav" 3
    older "$folder/$decoy.mml"
done
# Full Windows paths, as Explorer gives them, and a relative one, as typed.
words=()
for name in "${names[@]}"; do
    words+=("$(windows_path "$dir/$folder/$name")")
done
words[1]="$folder/${names[1]}"
status=0
timeout 120 "$wine" "$probe" run fdswave-drop.exe "$(windows_path "$drop_exe")" "${words[@]}" \
    </dev/null >out.txt 2>err.txt || status=$?
expect_status 0 "names with ^ , ; = & % ! and spaces"
for i in "${!names[@]}"; do
    stem="${names[$i]%.wav}"
    has_table "$folder/$stem.mml" "$i" || fail "$stem.mml is not the table of ${names[$i]}"
    shows "\"${names[$i]}\" converted to \"$stem.mml\""
done
for decoy in "${decoys[@]}"; do
    is_older "$folder/$decoy.mml" || fail "$decoy.mml was changed"
done
shows "${#names[@]} of ${#names[@]} files converted."
no_scratch "$folder"

# --- a folder of more than 260 characters, and the program itself in one
deep="$dir"
for letter in w x y z; do
    deep+="/R&B %OS% $(printf "$letter%.0s" {1..70})"
done
mkdir -p "$deep"
put "$deep/long.wav" 0
put "$deep/長 %OS%.wav" 1
older "$deep/long.mml"
drop "$(windows_path "$deep/long.wav")" "$(windows_path "$deep/長 %OS%.wav")"
expect_status 0 "a folder of ${#deep} characters"
has_table "$deep/long.mml" 0 || fail "long.mml in the long folder is not the table"
has_table "$deep/長 %OS%.mml" 1 || fail "長 %OS%.mml in the long folder is not the table"
no_scratch "$deep"
((${#deep} > 260)) || fail "the long folder is not long enough"

# --- 100 files in one call
mkdir many
words=()
length=0
for i in $(seq 0 99); do
    name="$(printf 'wave %03d ^&%%OS%%! %s.wav' "$i" "$(printf 'n%.0s' {1..60})")"
    put "many/$name" "$i"
    words+=("$(windows_path "$dir/many/$name")")
    length=$((length + ${#words[-1]} + 3))
done
((length > 8191)) || fail "the command line of $length characters is not past cmd's 8191"
drop "${words[@]}"
expect_status 0 "100 files"
for i in $(seq 0 99); do
    stem="$(printf 'wave %03d ^&%%OS%%! %s' "$i" "$(printf 'n%.0s' {1..60})")"
    has_table "many/$stem.mml" "$i" || fail "many/$stem.mml is not its table"
done
[[ "$(find many -name '*.mml' | wc -l)" == 100 ]] || fail "not 100 .mml files: $(ls many)"
shows "100 of 100 files converted."

# --- the same stem twice, and a file whose table would be itself
# (Case as Windows folds it, beyond ASCII too: Ω and ω.)
mkdir stems
put stems/song.wav 0
put stems/SONG.wave 1
put stems/other.mml 2
put stems/Ωmega.wav 3
put stems/ωMEGA.WAV 1
drop stems/song.wav stems/SONG.wave stems/other.mml stems/Ωmega.wav stems/ωMEGA.WAV
expect_status 1 "the same stem twice"
has_table stems/song.mml 0 || fail "song.mml is not the first file's table"
has_table stems/Ωmega.mml 3 || fail "Ωmega.mml is not the first file's table"
[[ "$(ls stems)" == $'SONG.wave\nother.mml\nsong.mml\nsong.wav\nΩmega.mml\nΩmega.wav\nωMEGA.WAV' ]] ||
    fail "stems/ holds: $(ls stems)"
cmp -s stems/other.mml "$examples/${waves[2]}.wav" || fail "other.mml, dropped itself, was changed"
shows "\"SONG.wave\" not converted: \"SONG.mml\" is the table of \"song.wav\", dropped before it."
shows "\"ωMEGA.WAV\" not converted: \"ωMEGA.mml\" is the table of \"Ωmega.wav\", dropped before it."
shows "\"other.mml\" not converted: its table would replace it."
shows "2 of 5 files converted."

# --- a refused file among good ones
mkdir mixed
put mixed/one.wav 0
printf 'RIFX' >mixed/bad.wav
older mixed/bad.mml
put mixed/two.wav 1
drop mixed/one.wav mixed/bad.wav mixed/two.wav
expect_status 1 "a refused file among good ones"
has_table mixed/one.mml 0 || fail "one.mml is not its table"
has_table mixed/two.mml 1 || fail "two.mml is not its table"
is_older mixed/bad.mml || fail "the refused file's older .mml was changed"
for line in '"bad.wav" refused, nothing written:' 'LINE_NO: 63' '*** Invalid file: bad.wav' \
    '2 of 3 files converted.'; do
    shows "$line"
done
no_scratch mixed

# --- a folder in the .mml's place
mkdir -p taken/good.mml
put taken/good.wav 0
drop taken/good.wav
expect_status 1 "a folder in the .mml's place"
[[ -d taken/good.mml && -z "$(ls taken/good.mml)" ]] || fail "the folder good.mml was changed"
grep -qF '"good.wav" not converted: "good.mml" could not be replaced' out.txt ||
    fail "no report of the .mml that could not be replaced: $(cat out.txt)"
no_scratch taken

# --- a .mml that another program holds open
mkdir held
put held/good.wav 0
older held/good.mml
rm -f key
mkfifo key
"$wine" "$probe" hold "$(windows_path "$dir/held/good.mml")" <key >held.txt 2>&1 &
holder=$!
exec 9>key
for _ in $(seq 1 600); do
    grep -q '^held' held.txt && break
    kill -0 "$holder" 2>/dev/null || break
    sleep 0.1
done
grep -q '^held' held.txt || fail "the probe could not hold good.mml: $(cat held.txt)"
drop held/good.wav
exec 9>&-
wait "$holder" || fail "the probe that held good.mml failed: $(cat held.txt)"
expect_status 1 "a .mml held open"
is_older held/good.mml || fail "the .mml held open was changed"
grep -qF '"good.wav" not converted: "good.mml" could not be replaced' out.txt ||
    fail "no report of the .mml held open: $(cat out.txt)"
no_scratch held

# --- no converter beside the program
mkdir alone
cp "$drop_exe" alone/
put alone/one.wav 0
put alone/two.wav 1
older alone/one.mml
status=0
timeout 120 "$wine" alone/fdswave-drop.exe alone/one.wav alone/two.wav </dev/null >out.txt 2>err.txt ||
    status=$?
expect_status 1 "no converter beside the program"
is_older alone/one.mml || fail "one.mml was changed without a converter"
[[ ! -e alone/two.mml ]] || fail "two.mml was written without a converter"
[[ "$(grep -cF 'fdswave.exe could not be started from "' out.txt)" == 1 ]] ||
    fail "not one report of the converter that could not be started: $(cat out.txt)"
shows "0 of 2 files converted."
no_scratch alone

# --- a read-only folder
mkdir locked
put locked/good.wav 0
printf 'RIFX' >locked/bad.wav
older locked/good.mml
# Root writes where permissions forbid it, but not into an immutable folder.
if ((EUID != 0)) && chmod a-w locked; then
    locked_by="permissions"
elif ((EUID == 0)) && chattr +i locked 2>/dev/null; then
    locked_by="the immutable attribute"
    trap 'chattr -i "$dir/locked"; tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$dir"' EXIT
else
    locked_by=""
    echo "SKIP the read-only folder: this file system cannot make one for $(id -un)"
fi
if [[ -n "$locked_by" ]]; then
    drop locked/good.wav locked/bad.wav
    if ((EUID == 0)); then chattr -i locked; else chmod u+w locked; fi
    expect_status 1 "a folder made read-only by $locked_by"
    is_older locked/good.mml || fail "good.mml in the read-only folder was changed"
    [[ "$(ls locked)" == $'bad.wav\ngood.mml\ngood.wav' ]] || fail "locked/ holds: $(ls locked)"
    for line in '"good.wav" not converted: no file can be written in its folder:' \
        '"bad.wav" not converted: no file can be written in its folder:'; do
        grep -qF "$line" out.txt || fail "the read-only folder: no \"$line\": $(cat out.txt)"
    done
    shows "0 of 2 files converted."
fi

# --- the wait for a key, on a terminal
put plain.wav 0
# screen_until PATTERN: the screen once a line matches PATTERN (up to 60 s)
screen_until() {
    local screen
    for _ in $(seq 1 600); do
        screen="$(tmux -u -L "$socket" capture-pane -p -J)"
        grep -q "$1" <<<"$screen" && break
        sleep 0.1
    done
    echo "$screen"
}
tmux -u -L "$socket" new-session -d -x 200 -y 30 -c "$dir" \
    "'$wine' cmd /c 'fdswave-$version-win64\\fdswave-drop.exe' plain.wav; echo \"shared \$?\";
     { '$wine' '$drop_exe' plain.wav; echo \"pipe \$?\" >&2; } | cat;
     '$wine' '$drop_exe' plain.wav; echo \"own \$?\"; sleep 120"
screen="$(screen_until 'Press any key')"
grep -qx 'shared 0' <<<"$screen" || fail "started by cmd on its console, it did not end by itself:
$screen"
grep -qx 'pipe 0' <<<"$screen" || fail "with its output to a pipe, it did not end by itself:
$screen"
grep -q 'Press any key' <<<"$screen" || fail "on a console of its own it did not ask for a key:
$screen"
sleep 1
screen="$(tmux -u -L "$socket" capture-pane -p -J)"
! grep -q '^own ' <<<"$screen" || fail "on a console of its own it ended without a key:
$screen"
# A key may be read before the program listens; it is sent until it ends.
for _ in $(seq 1 20); do
    tmux -u -L "$socket" send-keys x
    screen="$(tmux -u -L "$socket" capture-pane -p -J)"
    grep -q '^own ' <<<"$screen" && break
    sleep 1
done
grep -qx 'own 0' <<<"$screen" || fail "a key did not end it on its own console:
$screen"

((failures == 0)) || { echo "$failures failed"; exit 1; }
echo "every drop converted the files named, kept what it could not replace, and waited only on its own console"
