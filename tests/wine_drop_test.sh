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
#   - one name in two folders, each line naming its folder;
#   - the same stem twice: the first converted wins, the second writes
#     nothing; a refused first file leaves the .mml to the second;
#   - a dropped .mml (an MML song, a WAV file so named) beside its .wav, in
#     both orders, and a song beside a dropped .wav: no dropped file and no
#     .mml that is not a table is ever written;
#   - one folder by two paths (C: and Z:): one target;
#   - a song, an empty .mml, a table saved as UTF-16, one renumbered @FM03 and
#     a saved failure report in the place of the .mml, each named for what it
#     is;
#   - names that Win32 path handling would change (a trailing dot or space)
#     beside the file it would make of them; an empty name, a drive root, a
#     table name past 255 characters; names that Windows keeps for devices
#     (AUX, CON, COM1, LPT1, NUL, COM¹, with any extension);
#   - a converter killed by the system (a file-size limit), one that cannot
#     write, one ended as taskkill /F ends it, and a drop stopped midway: the
#     older .mml stays, no temporary file is left;
#   - one file dropped twice; a whole folder's files, the ones that are not
#     WAV files named on one line; a file gone since the drop; the refused
#     files named again before the count;
#   - a refused file among good ones: its report, meaning and fix, its older
#     .mml kept; the fix with the file's own name and the new file's beside
#     it, in cmd's double quotes;
#   - a file of many cycles beside one of one cycle: the first gets the
#     reading, the cut that makes one cycle of it and the word that its table
#     was written all the same; the second no such lines. The cut line, and
#     the commands of two refused files' fixes (a stereo file and a FLAC file
#     so named), names with a space and a quote, are typed at Wine's cmd, where
#     the probe, as sox.exe or ffmpeg.exe, prints the words that cmd gives it;
#     this system's sox or ffmpeg then runs with those words (sox and ffmpeg
#     for Windows are not here): the file read stays as it was, and what the
#     command writes converts; a refused name with a % gets a note that cmd
#     may read it as part of a variable;
#   - no fdswave.exe beside the program: said once with the fix, nothing
#     written;
#   - targets that cannot be written: a folder in the .mml's place, a .mml
#     that another program holds open (twice, for two files of one target),
#     and a read-only folder (immutable when run as root, which ignores
#     permissions); and a dropped file that another program holds open;
#   - the wait for a key: none with the output to a file or a pipe or the
#     console shared with cmd, one on a console of its own (tmux gives Wine's
#     console a terminal).
# A refusal's meaning and fix are those of the table of reports, REPORTS_TSV.
#   wine_drop_test.sh WINE ZIP VERSION EXAMPLES_DIR PROBE_EXE REPORTS_TSV
set -euo pipefail
wine="$1"
zip="$(realpath "$2")"
version="$3"
examples="$(realpath "$4")"
probe="$(realpath "$5")"
reports="$(realpath "$6")"
export WINEDEBUG=-all LC_ALL=C.UTF-8
dir="$(mktemp -d)"
socket="fdswave-drop-$$"
# Folders outside $dir to remove, and folders made immutable (chattr:DIR).
trap_cleanup=()
cleanup() {
    tmux -L "$socket" kill-server 2>/dev/null || true
    tmux -L "$socket-stop" kill-server 2>/dev/null || true
    local item
    for item in "${trap_cleanup[@]}"; do
        case "$item" in
        chattr:*) chattr -i "${item#chattr:}" 2>/dev/null || true ;;
        *) rm -rf "$item" ;;
        esac
    done
    rm -rf "$dir"
}
trap cleanup EXIT
cd "$dir"
# As Explorer's "Extract All" unpacks it: into a folder of the zip's name.
top="$dir/fdswave-$version-win64"
mkdir "$top"
(cd "$top" && cmake -E tar xf "$zip")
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
mapfile -t waves < <(tail -n +2 "$examples/list.tsv" | cut -f 1)
((${#waves[@]} >= 4)) || { echo "the drop test takes four examples; examples/list.tsv has ${#waves[@]}"; exit 1; }
# put FILE N: the N-th example (mod 4) as FILE
put() { cp "$examples/${waves[$2 % 4]}.wav" "$1"; }
# has_table FILE.mml N: FILE.mml is the N-th example's table with CR LF
has_table() { cmp -s "$1" <(crlf_of "$examples/${waves[$2 % 4]}.txt"); }
older() { printf 'older\r\n' >"$1"; }
is_older() { [[ "$(cat "$1")" == $'older\r' ]]; }
# older_table FILE.mml: a table that a converted file replaces (the last
# example's, which no test expects as a result)
older_table() { crlf_of "$examples/${waves[3]}.txt" >"$1"; }
# in_folder DIR: how the window names the folder DIR
in_folder() { echo "in \"$(windows_path "$dir/$1")\""; }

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
    shows "\"${names[$i]}\" converted to \"$stem.mml\" $(in_folder "$folder")."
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
older_table "$deep/long.mml"
drop "$(windows_path "$deep/long.wav")" "$(windows_path "$deep/長 %OS%.wav")"
expect_status 0 "a folder of ${#deep} characters"
has_table "$deep/long.mml" 0 || fail "long.mml in the long folder is not the table"
has_table "$deep/長 %OS%.mml" 1 || fail "長 %OS%.mml in the long folder is not the table"
no_scratch "$deep"
# The window shortens the folder to its drive and its last name.
shows "\"long.wav\" converted to \"long.mml\" in \"Z:\\...\\${deep##*/}\", replacing its older table."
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
shows "\"SONG.wave\" $(in_folder stems) not converted: \"SONG.mml\" is the table of \"song.wav\", converted before it. Rename one of the two, then drop it again."
shows "\"ωMEGA.WAV\" $(in_folder stems) not converted: \"ωMEGA.mml\" is the table of \"Ωmega.wav\", converted before it. Rename one of the two, then drop it again."
shows "\"other.mml\" $(in_folder stems) not converted: its table would take its own name and replace it. If it is a WAV file, rename it to end in .wav, then drop it again."
shows "2 of 5 files converted."

# --- one name in two folders: each line names its folder
mkdir -p twins/a twins/b
put "twins/a/lead & 1.wav" 0
put "twins/b/lead & 1.wav" 1
drop "twins/a/lead & 1.wav" "$(windows_path "$dir/twins/b/lead & 1.wav")"
expect_status 0 "one name in two folders"
has_table "twins/a/lead & 1.mml" 0 || fail "twins/a: lead & 1.mml is not its table"
has_table "twins/b/lead & 1.mml" 1 || fail "twins/b: lead & 1.mml is not its table"
for twin in a b; do
    shows "\"lead & 1.wav\" converted to \"lead & 1.mml\" $(in_folder "twins/$twin")."
done

# --- a refused first file leaves the target to the next one
mkdir first
printf 'RIFX' >first/song.wav
put first/Song.wave 1
drop first/song.wav first/Song.wave
expect_status 1 "a refused first file of two sharing a target"
has_table first/Song.mml 1 || fail "Song.mml is not the table of the second file, the one converted"
[[ "$(ls first)" == $'Song.mml\nSong.wave\nsong.wav' ]] || fail "first/ holds: $(ls first)"
shows "\"song.wav\" $(in_folder first) refused, nothing written:"
shows "\"Song.wave\" converted to \"Song.mml\" $(in_folder first)."
no_scratch first

# --- a dropped .mml beside its .wav, in both orders: an MML song, and a WAV
# file named x.mml; and a song that is not dropped. Nothing of them changes.
mkdir songs
song() { printf '#TITLE castle\r\n@FM00 = { 00 }\r\nA t120 o4 l8 cdefgab>c\r\n' >"$1"; }
is_song() { cmp -s "$1" <(song /dev/stdout); }
for order in mml-first wav-first; do
    rm -rf songs/*
    put songs/castle.wav 0
    song songs/castle.mml
    put songs/x.wav 1
    put songs/x.mml 2
    if [[ "$order" == mml-first ]]; then
        drop songs/castle.mml songs/castle.wav songs/x.mml songs/x.wav
    else
        drop songs/castle.wav songs/castle.mml songs/x.wav songs/x.mml
    fi
    expect_status 1 "$order: a .mml dropped beside its .wav"
    is_song songs/castle.mml || fail "$order: the song castle.mml was changed"
    cmp -s songs/x.mml "$examples/${waves[2]}.wav" || fail "$order: the WAV file x.mml was changed"
    for stem in castle x; do
        shows "\"$stem.wav\" $(in_folder songs) not converted: its table would replace \"$stem.mml\", which was dropped with it, and no dropped file is ever replaced. Select the WAV files alone (sort the folder by Type in Explorer), then drop them again."
    done
    # The song, no WAV file, is listed on one line; the WAV file named x.mml is not.
    shows "\"x.mml\" $(in_folder songs) not converted: its table would take its own name and replace it. If it is a WAV file, rename it to end in .wav, then drop it again."
    shows "1 file is not a WAV file, so it was not converted: \"castle.mml\". To convert a sound of another kind, make a WAV file of it first (README.txt, \"Which WAV files are read\")."
    ! grep -qF '"castle.mml" in' out.txt || fail "$order: the song castle.mml got a line of its own: $(cat out.txt)"
    shows "0 of 4 files converted."
    [[ "$(ls songs)" == $'castle.mml\ncastle.wav\nx.mml\nx.wav' ]] || fail "$order: songs/ holds: $(ls songs)"
done
# Not dropped, the song is no table: kept, and the window says how to go on.
# Nor are an empty .mml, a table saved as UTF-16 by Windows PowerShell 5.1's
# >, a table renumbered @FM03 and a failure report that a plain > saved: each
# kept and named for what it is. A table of fdswave, with the CR LF of Windows
# or the LF of other systems, is replaced.
printf '' >songs/x.mml
put songs/lf.wav 2
cp "$examples/${waves[3]}.txt" songs/lf.mml
put songs/wide.wav 0
{ printf '\xff\xfe'; crlf_of "$examples/${waves[3]}.txt" | iconv -f UTF-8 -t UTF-16LE; } >songs/wide.mml
put songs/third.wav 1
crlf_of "$examples/${waves[3]}.txt" | sed '1s/^@FM00/@FM03/' >songs/third.mml
put songs/report.wav 2
printf 'LINE_NO: 63\r\n*** Invalid file: report.wav\r\n\r\n' >songs/report.mml
sums_before="$(cd songs && md5sum -- castle.mml x.mml wide.mml third.mml report.mml)"
drop songs/castle.wav songs/x.wav songs/lf.wav songs/wide.wav songs/third.wav songs/report.wav
expect_status 1 "a song beside a dropped .wav"
[[ "$(cd songs && md5sum -- castle.mml x.mml wide.mml third.mml report.mml)" == "$sums_before" ]] ||
    fail "a .mml that is not one table was changed"
has_table songs/lf.mml 2 || fail "lf.mml, an older table with LF line ends, was not replaced"
kept_lines=(
    castle "holds something other than one table of fdswave (a song, or other text), so it is kept. Rename or move it, then drop the file again."
    x "is empty, so it is kept: only a .mml that holds one table is replaced. Delete it, then drop the file again."
    wide "holds a table saved as UTF-16 text, as the > of Windows PowerShell 5.1 saves it, which music compilers do not read; it is kept. Delete it, then drop the file again: the new table is saved as plain text."
    third "holds a table numbered @FM03 (renumbered for a song), so it is kept. Rename or move it, then drop the file again."
    report "holds a failure report of fdswave, as a plain > saves it in the place of a table, so it is kept. Delete it, then drop the file again.")
for ((i = 0; i < ${#kept_lines[@]}; i += 2)); do
    stem="${kept_lines[i]}"
    shows "\"$stem.wav\" $(in_folder songs) not converted: \"$stem.mml\" ${kept_lines[i + 1]}"
done
shows "\"lf.wav\" converted to \"lf.mml\" $(in_folder songs), replacing its older table."
# The files refused, named again before the count.
shows "Not converted, for the reasons above:"
for stem in castle x wide third report; do
    shows "  \"$stem.wav\" $(in_folder songs)"
done
shows "1 of 6 files converted."
no_scratch songs

# --- one folder by two paths: Wine's drive C: and the same folder through Z:
prefix="${WINEPREFIX:-$HOME/.wine}"
both="fdswave-drop-test-$$"
mkdir -p "$prefix/drive_c/$both/R3"
trap_cleanup+=("$prefix/drive_c/$both")
put "$prefix/drive_c/$both/R3/song.wav" 0
put "$prefix/drive_c/$both/R3/Song.wave" 1
drop "C:\\$both\\R3\\song.wav" "$(windows_path "$prefix/drive_c/$both/R3/Song.wave")"
expect_status 1 "one folder by two paths"
has_table "$prefix/drive_c/$both/R3/song.mml" 0 || fail "song.mml in R3 is not the first file's table"
shows "\"song.wav\" converted to \"song.mml\" in \"C:\\$both\\R3\"."
grep -qF "\"Song.wave\" in \"Z:\\" out.txt &&
    grep -qF "not converted: \"Song.mml\" is the table of \"song.wav\", converted before it." out.txt ||
    fail "the second path to R3 was not refused as the same target: $(cat out.txt)"
[[ "$(ls "$prefix/drive_c/$both/R3")" == $'Song.wave\nsong.mml\nsong.wav' ]] ||
    fail "R3 holds: $(ls "$prefix/drive_c/$both/R3")"
rm -rf "${prefix:?}/drive_c/$both"

# --- names that Win32 path handling would change, each beside the file it
# would become; names that are no file
mkdir exact
put exact/song.wav 0
put 'exact/song.wav.' 1
put exact/tone.wav 2
put 'exact/tone.wav ' 1
mkdir exact/sub
long_stem="$(printf 'n%.0s' {1..253})"
put "exact/$long_stem.w" 0
exact_inputs=(song.wav 'song.wav.' tone.wav 'tone.wav ' "$long_stem.w")
sums_before="$(cd exact && md5sum -- "${exact_inputs[@]}")"
drop 'exact/song.wav.' 'exact/sub/../tone.wav ' '' "$(windows_path "$dir/exact/sub")" 'Z:\' \
    "exact/$long_stem.w"
expect_status 1 "names that Win32 path handling would change"
[[ "$(cd exact && md5sum -- "${exact_inputs[@]}")" == "$sums_before" ]] || fail "a dropped file was changed"
has_table 'exact/song.wav.mml' 1 || fail "song.wav.mml is not the table of \"song.wav.\""
has_table exact/tone.mml 1 || fail "tone.mml is not the table of \"tone.wav \""
[[ ! -e exact/song.mml ]] || fail "song.wav was converted in the place of \"song.wav.\""
shows "\"song.wav.\" converted to \"song.wav.mml\" $(in_folder exact)."
shows "\"tone.wav \" converted to \"tone.mml\" $(in_folder exact)."
shows "An empty name was given: there is no file to convert."
shows "\"$(windows_path "$dir/exact/sub")\" not converted: it is a folder, not a WAV file. Drop the WAV files in it."
shows "\"Z:\\\" not converted: it is a folder, not a WAV file. Drop the WAV files in it."
shows "\"$long_stem.w\" $(in_folder exact) not converted: the name of its table would be 257 characters long, and a name has at most 255. Give the file a shorter name, then drop it again."
shows "2 of 6 files converted."
no_scratch exact

# --- names that Windows keeps for devices, whatever follows them: refused, as
# ordinary programs could not open their tables; names like them convert
mkdir devices
device_names=(aux.wav CON.wav COM1.wav lpt1.WAV nul 'COM¹.wav' 'con .x.wav')
devices=(AUX CON COM1 LPT1 NUL 'COM¹' CON)
renamed=(aux-wave.wav CON-wave.wav COM1-wave.wav lpt1-wave.WAV nul-wave.wav 'COM¹-wave.wav' 'con -wave.x.wav')
for i in "${!device_names[@]}"; do
    put "devices/${device_names[$i]}" "$i"
done
put devices/com10.wav 0
put devices/console.wav 1
drop "${device_names[@]/#/devices/}" devices/com10.wav devices/console.wav
expect_status 1 "names kept for devices"
for i in "${!device_names[@]}"; do
    table="${device_names[$i]%%.*}"
    [[ "${device_names[$i]}" == *.* ]] && table="${device_names[$i]%.*}"
    shows "\"${device_names[$i]}\" $(in_folder devices) not converted: Windows keeps the name ${devices[$i]} for a device, whatever follows it, so ordinary programs could not open its table \"$table.mml\" (nor this file). Rename the WAV file, such as to \"${renamed[$i]}\", then drop it again."
done
has_table devices/com10.mml 0 || fail "com10.mml is not the table of com10.wav"
has_table devices/console.mml 1 || fail "console.mml is not the table of console.wav"
[[ "$(find devices -name '*.mml' | wc -l)" == 2 ]] || fail "devices/ holds: $(ls devices)"
shows "2 of 9 files converted."
no_scratch devices

# --- a converter killed by the system: a file-size limit of 0 kills it at its
# first write (Wine then reports status 0); the window's text goes through a
# pipe, which the limit does not cover. Needs a running wineserver (started
# outside the limit), as the tests' fixture keeps it.
mkdir killed
put killed/one.wav 0
older_table killed/one.mml
put killed/two.wav 1
{
    status=0
    (ulimit -f 0 && exec "$wine" "$drop_exe" killed/one.wav killed/two.wav </dev/null 2>err.txt) ||
        status=$?
    echo "$status" >status.txt
} | cat >out.txt
status="$(cat status.txt)"
expect_status 1 "a converter killed by the system"
has_table killed/one.mml 3 || fail "killed: the older one.mml was changed"
[[ ! -e killed/two.mml ]] || fail "killed: two.mml was made"
shows "\"one.wav\" $(in_folder killed) not converted: fdswave.exe ended without printing a whole table (0 bytes; it may have been stopped); \"one.mml\" stays as it was."
shows "\"two.wav\" $(in_folder killed) not converted: fdswave.exe ended without printing a whole table (0 bytes; it may have been stopped), nothing written."
shows "0 of 2 files converted."
no_scratch killed
# A converter that cannot write (the limit's signal ignored, so the write fails
# with "file too large"): its error line, with the fix.
mkdir full
put full/one.wav 0
older_table full/one.mml
{
    status=0
    (trap '' XFSZ && ulimit -f 0 && exec "$wine" "$drop_exe" full/one.wav </dev/null 2>err.txt) ||
        status=$?
    echo "$status" >status.txt
} | cat >out.txt
status="$(cat status.txt)"
expect_status 1 "a converter that cannot write"
has_table full/one.mml 3 || fail "full: the older one.mml was changed"
grep -qF "\"one.wav\" $(in_folder full) not converted: fdswave.exe could not write its table to a new file in its folder; \"one.mml\" stays as it was. It said: fdswave: cannot write " out.txt ||
    fail "full: the converter's error line is not shown: $(cat out.txt)"
shows "If the drive is full, make room on it; then drop the file again."
no_scratch full
# A converter ended from outside, as taskkill /F ends one: status 1, nothing
# printed (the probe as fdswave.exe, ending itself so).
mkdir ended
cp "$drop_exe" ended/
cp "$probe" ended/fdswave.exe
put ended/one.wav 0
older_table ended/one.mml
status=0
WINDOWS_PROBE_TERMINATE=1 timeout 120 "$wine" ended/fdswave-drop.exe ended/one.wav </dev/null >out.txt 2>err.txt ||
    status=$?
expect_status 1 "a converter ended by taskkill /F"
has_table ended/one.mml 3 || fail "ended: the older one.mml was changed"
shows "\"one.wav\" $(in_folder ended) not converted: fdswave.exe was ended before it finished (as the Task Manager's \"End task\" or taskkill /F end a program); \"one.mml\" stays as it was. Drop the file again."
no_scratch ended

# --- one file dropped twice, by two paths: converted once, said so
mkdir twice
put twice/a.wav 0
drop twice/a.wav "$(windows_path "$dir/twice/a.wav")"
expect_status 0 "one file dropped twice"
has_table twice/a.mml 0 || fail "twice: a.mml is not its table"
shows "\"a.wav\" $(in_folder twice) is the same file as \"a.wav\" $(in_folder twice), dropped twice: it is taken once, and the line for it above says how that went. Nothing more to do."
shows "1 of 1 file converted."

# --- a whole folder selected: the files that are not WAV files on one line,
# without a fix each; a file gone since the drop
mkdir whole
put whole/one.wav 0
put whole/two.wav 1
song whole/song.mml
printf 'notes\r\n' >whole/notes.txt
cp "$examples/sine100.svg" whole/one.svg
drop whole/notes.txt whole/one.svg whole/one.wav whole/song.mml whole/two.wav whole/gone.wav
expect_status 1 "a whole folder"
has_table whole/one.mml 0 || fail "whole: one.mml is not its table"
has_table whole/two.mml 1 || fail "whole: two.mml is not its table"
is_song whole/song.mml || fail "whole: song.mml was changed"
shows "3 files are not WAV files, so they were not converted: \"notes.txt\", \"one.svg\", \"song.mml\". To convert a sound of another kind, make a WAV file of it first (README.txt, \"Which WAV files are read\")."
shows "\"gone.wav\" $(in_folder whole) not converted: there is no file of that name there: it was moved, renamed or deleted since it was dropped. Find it in Explorer, then drop it again."
! grep -qE 'What it means|"(notes.txt|one.svg|song.mml)" in' out.txt ||
    fail "whole: a file that is not a WAV file got lines of its own: $(cat out.txt)"
shows "Not converted, for the reasons above:"
shows "  \"gone.wav\" $(in_folder whole)"
shows "2 of 6 files converted."
no_scratch whole

# --- a drop stopped midway, as by closing its window while it converts: on a
# terminal of its own (tmux), which goes away with every process on it. The
# tables made so far are whole, the older .mml files as they were, and no
# temporary file stays.
mkdir stopped
for i in $(seq 0 59); do
    put "stopped/w$i.wav" "$i"
    older_table "stopped/w$i.mml"
done
: >out.txt
tmux -u -L "$socket-stop" new-session -d -x 100 -y 20 -c "$dir" \
    "'$wine' '$drop_exe' stopped/w*.wav >out.txt 2>err.txt"
seen=""
for _ in $(seq 1 1500); do
    seen="$(find stopped -name 'fdswave-*.tmp')"
    (($(grep -c ' converted to ' out.txt || true) >= 3)) && [[ -n "$seen" ]] && break
    sleep 0.02
done
tmux -L "$socket-stop" kill-server 2>/dev/null || true
[[ -n "$seen" ]] || fail "stopped: no temporary file was seen while it converted: $(cat out.txt)"
# until_no_scratch TENTHS: waits up to TENTHS tenths of a second for the
# temporary files of stopped/ to go
until_no_scratch() {
    local tries
    for ((tries = 0; tries < $1; tries++)); do
        [[ -z "$(find stopped -name 'fdswave-*.tmp')" ]] && return
        sleep 0.1
    done
}
until_no_scratch 50
# Wine, unlike Windows, can leave a converter that it was starting when the
# drop ended stuck in its own start-up, before any of its code runs, holding
# the file it inherited. Such a process (any holder of the temporary file but
# the wineserver) is ended here, as closing the window ends it on Windows;
# then the system alone removes the file.
for link in /proc/[0-9]*/fd/*; do
    target="$(readlink "$link" 2>/dev/null)" || continue
    [[ "$target" == "$dir/stopped/fdswave-"*.tmp* ]] || continue
    holder="${link#/proc/}"
    holder="${holder%%/*}"
    [[ "$(cat "/proc/$holder/comm" 2>/dev/null)" != wineserver* ]] || continue
    echo "stopped: ending $(tr '\0' ' ' <"/proc/$holder/cmdline" 2>/dev/null), stuck in Wine's start-up"
    kill -KILL "$holder" 2>/dev/null || true
done
until_no_scratch 100
no_scratch stopped
converted_before_stop="$(grep -c ' converted to ' out.txt || true)"
((converted_before_stop < 60)) || fail "stopped: the drop ended before it was stopped"
for i in $(seq 0 59); do
    has_table "stopped/w$i.mml" "$i" || has_table "stopped/w$i.mml" 3 ||
        fail "stopped: w$i.mml is neither its table nor the older one"
done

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
# Its meaning and fix, from the table of reports.
meaning="$(awk -F'\t' '$1 == 63 { print $3 }' "$reports")"
fix="$(awk -F'\t' '$1 == 63 { print $4 }' "$reports")"
[[ -n "$meaning" && -n "$fix" ]] || fail "no row 63 in $reports"
fix="${fix//input-cycle.wav/\"bad-cycle.wav\"}"
fix="${fix//input.wav/\"bad.wav\"}"
for line in "\"bad.wav\" $(in_folder mixed) refused; \"bad.mml\" stays as it was:" 'LINE_NO: 63' \
    '*** Invalid file: bad.wav' "What it means: $meaning" "How to fix it: $fix" \
    'Not converted, for the reasons above:' "  \"bad.wav\" $(in_folder mixed)" '2 of 3 files converted.'; do
    shows "$line"
done
no_scratch mixed

# --- a file of many cycles, one of one cycle, and the shown lines at cmd
# typed LINE FOLDER: LINE typed at Wine's cmd prompt in FOLDER, with the probe
# as sox.exe and ffmpeg.exe there; sets WORDS to the words the program got.
typed() {
    local line="$1" folder="$2"
    cp "$probe" "$folder/sox.exe"
    cp "$probe" "$folder/ffmpeg.exe"
    # The words, each after "word: " (the first one after the prompt too). A
    # run that gave none, as Wine now and then fails one on its own, is made
    # once more, with a note.
    for try in 1 2; do
        (cd "$folder" && printf '%s\r\n' "$line" | timeout 120 "$wine" cmd) >typed.txt 2>&1 || true
        mapfile -t WORDS < <(tr -d '\r' <typed.txt | sed -n 's/^\(Z:.*>\)\{0,1\}word: //p')
        ((${#WORDS[@]} == 0 && try == 1)) || break
        echo "note: no word came back from: $line; typing it once more"
    done
    rm "$folder/sox.exe" "$folder/ffmpeg.exe"
}
# run_native LINE FOLDER: LINE's program here, with the words cmd gave it, in
# FOLDER; fails when it changes the file it reads or writes nothing that
# converts. The file read is the word after -D or -i; the file written the
# .wav word after it.
run_native() {
    local line="$1" folder="$2" program="${1%% *}" input="" output="" i before
    typed "$line" "$folder"
    for ((i = 0; i + 1 < ${#WORDS[@]}; i++)); do
        [[ "${WORDS[i]}" == -D || "${WORDS[i]}" == -i ]] && input="${WORDS[i + 1]}"
    done
    for ((i = ${#WORDS[@]} - 1; i >= 0; i--)); do
        [[ "${WORDS[i]}" == *.wav && "${WORDS[i]}" != "$input" ]] && { output="${WORDS[i]}"; break; }
    done
    [[ -n "$input" && -f "$folder/$input" && -n "$output" ]] ||
        { fail "cmd gave $program the words: ${WORDS[*]} (of $line)"; return; }
    before="$(cksum <"$folder/$input")"
    rm -f "$folder/$output"
    (cd "$folder" && "$program" "${WORDS[@]}") </dev/null >/dev/null 2>native.txt ||
        fail "$program ${WORDS[*]} failed: $(tail -n 3 native.txt)"
    [[ "$(cksum <"$folder/$input")" == "$before" ]] || fail "$line changed $input"
    # Kept under a name of its own, since two commands may write one name.
    cp "$folder/$output" "$folder/made ${#outputs[@]}.wav" ||
        fail "$program ${WORDS[*]} wrote no $output"
    outputs+=("$folder/made ${#outputs[@]}.wav")
    echo "ran at cmd, then here: $program ${WORDS[*]}"
}
# The example sine's cycle (441 Hz at 44100 Hz) 441 times: one second of a tone.
le32() { local n="$1"; printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((n & 255)) $((n >> 8 & 255)) \
    $((n >> 16 & 255)) $((n >> 24 & 255)))"; }
many="many cycles"
tone="it's a tone.wav"
mkdir "$many"
{
    printf RIFF && le32 $((36 + 441 * 200)) && tail -c +9 "$examples/sine100.wav" | head -c 32 &&
        le32 $((441 * 200)) && for _ in $(seq 441); do tail -c 200 "$examples/sine100.wav"; done
} >"$many/$tone"
put "$many/one.wav" 0
before="$(cksum <"$many/$tone")"
drop "$many/$tone" "$many/one.wav"
expect_status 0 "a file of many cycles and one of one"
# The reading is the chart command's: 441 cycles of 100 samples, and a start.
start="$(cd "$many" && WINEDEBUG=-all "$wine" "$top/fdswave-chart.exe" "$tone" 2>/dev/null |
    sed -n 's/.*<g id="cycles" data-cycles="441" data-period="100" data-start="\([0-9]*\)".*/\1/p')"
[[ -n "$start" ]] || fail "the chart command does not read 441 cycles of 100 samples in $tone"
cut="sox -D \"$tone\" -b 16 -c 1 -e signed-integer \"it's a tone-cycle.wav\" trim ${start}s 100s"
expected="\"$tone\" converted to \"it's a tone.mml\" $(in_folder "$many").
\"$tone\" holds about 441 cycles of about 100 samples each, not one: its table squeezes all of them into its 64 entries. \"it's a tone.mml\" was written all the same, as asked.
To make a file of one cycle beside it, type this at a cmd prompt in its folder (with sox for Windows), then drop \"it's a tone-cycle.wav\" here:
$cut
\"one.wav\" converted to \"one.mml\" $(in_folder "$many").
2 of 2 files converted."
cmp -s out.txt <(sed 's/$/\r/' <<<"$expected") ||
    fail "the window of a file of many cycles and one of one cycle: $(diff <(tr -d '\r' <out.txt) <(cat <<<"$expected"))"
[[ "$(cksum <"$many/$tone")" == "$before" ]] || fail "$tone was changed"
has_table "$many/one.mml" 0 || fail "one.mml is not its table"
# Two refused files; the commands of their fixes as the window shows them.
stereo="it's stereo.wav"
flac="a 'flac' file.wav"
outputs=()
if command -v sox >/dev/null && command -v ffmpeg >/dev/null; then
    sox -D -r 44100 -n -b 16 -c 2 "$many/$stereo" synth 2 sine 441
    sox -D -r 44100 -n -b 16 -c 1 "$many/flac.flac" synth 2 sine 441 && mv "$many/flac.flac" "$many/$flac"
    drop "$many/$stereo" "$many/$flac"
    expect_status 1 "two refused files"
    run_native "$cut" "$many"
    fixes=0
    while IFS= read -r shown; do
        rest="${shown#How to fix it: }"
        while [[ "$rest" =~ :\ ((sox|ffmpeg)\ [^\;]*)(.*)$ ]]; do
            rest="${BASH_REMATCH[3]}"
            [[ "${BASH_REMATCH[1]}" == "sox --i "* ]] && continue
            run_native "${BASH_REMATCH[1]}" "$many"
            fixes=$((fixes + 1))
        done
    done < <(tr -d '\r' <out.txt | grep '^How to fix it: ')
    ((fixes == 3)) || fail "not three commands in the fixes shown: $(cat out.txt)"
    # What they wrote converts; the cut is one cycle, of which the window
    # says nothing more.
    drop "$many/it's a tone-cycle.wav" "${outputs[@]}"
    expect_status 0 "the cut of $tone and what the fixes made"
    tr -d '\r' <out.txt | grep -A1 -F "\"it's a tone-cycle.wav\" converted to " | tail -n 1 |
        grep -qF '"made 0.wav" converted to ' || fail "the cut's window: $(cat out.txt)"
    has_table "$many/it's a tone-cycle.mml" 0 || fail "the cut is not the example's cycle"
    shows "$((${#outputs[@]} + 1)) of $((${#outputs[@]} + 1)) files converted."
else
    echo "sox or ffmpeg is missing here: the lines shown are not run"
fi
# A % in a name, which cmd may read as part of a variable: a note says so.
printf 'RIFX' >"$many/100%.wav"
drop "$many/100%.wav"
expect_status 1 "a refused file whose name holds a %"
shows "How to fix it: $(awk -F'\t' '$1 == 63 { print $4 }' "$reports" |
    sed 's/input-cycle\.wav/"100%-cycle.wav"/g; s/input\.wav/"100%.wav"/g')"
shows "The name holds a %, which the cmd prompt may read as part of a variable's name: rename the file without it before you type a line that names it."
no_scratch "$many"

# --- a folder in the .mml's place
mkdir -p taken/good.mml
put taken/good.wav 0
drop taken/good.wav
expect_status 1 "a folder in the .mml's place"
[[ -d taken/good.mml && -z "$(ls taken/good.mml)" ]] || fail "the folder good.mml was changed"
shows "\"good.wav\" $(in_folder taken) not converted: \"good.mml\" is a folder, which a table cannot replace. Rename or move that folder, then drop the file again."
no_scratch taken

# --- a .mml that another program holds open, and a second file of that
# target, which is told the same; and a dropped file held open
mkdir held
put held/good.wav 0
put held/GOOD.wave 1
older_table held/good.mml
put held/input.wav 2
# hold FILE: the probe keeps FILE open, shared with no one, until the file
# descriptor given as $2 is closed; its pid in $holder
holders=()
hold() {
    local fifo="$dir/key-$2"
    rm -f "$fifo"
    mkfifo "$fifo"
    "$wine" "$probe" hold "$(windows_path "$dir/$1")" <"$fifo" >"$dir/held-$2.txt" 2>&1 &
    holders+=($!)
    eval "exec $2>\"\$fifo\""
    for _ in $(seq 1 600); do
        grep -q '^held' "$dir/held-$2.txt" && break
        kill -0 "${holders[-1]}" 2>/dev/null || break
        sleep 0.1
    done
    grep -q '^held' "$dir/held-$2.txt" || fail "the probe could not hold $1: $(cat "$dir/held-$2.txt")"
}
hold held/good.mml 8
hold held/input.wav 9
drop held/good.wav held/GOOD.wave held/input.wav
exec 8>&- 9>&-
for holder in "${holders[@]}"; do
    wait "$holder" || fail "a probe that held a file failed: $(cat held-*.txt)"
done
expect_status 1 "a .mml held open"
has_table held/good.mml 3 || fail "the .mml held open was changed"
[[ ! -e held/input.mml ]] || fail "input.mml was made of a file held open"
for name in good.wav GOOD.wave; do
    shows "\"$name\" $(in_folder held) not converted: \"${name%.*}.mml\" is open in another program, which keeps it from being read and replaced. Close it there, then drop the file again."
done
shows "\"input.wav\" $(in_folder held) not converted: it is open in another program, which keeps it from being read. Close it there, then drop it again."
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
[[ "$(grep -F "fdswave.exe could not be started from \"$(windows_path "$dir/alone")\": " out.txt |
    grep -cF '. fdswave-drop.exe runs the fdswave.exe of its own folder, and that folder has none. Unpack the whole zip (right-click it, "Extract All...") and drop the files on the fdswave-drop.exe of the unpacked folder.')" == 1 ]] ||
    fail "not one report, with its fix, of the converter that could not be started: $(cat out.txt)"
shows "0 of 2 files converted."
no_scratch alone

# --- a read-only folder
mkdir locked
put locked/good.wav 0
printf 'RIFX' >locked/bad.wav
older_table locked/good.mml
# Root writes where permissions forbid it, but not into an immutable folder.
if ((EUID != 0)) && chmod a-w locked; then
    locked_by="permissions"
elif ((EUID == 0)) && chattr +i locked 2>/dev/null; then
    locked_by="the immutable attribute"
    trap_cleanup+=(chattr:"$dir/locked")
else
    locked_by=""
    echo "SKIP the read-only folder: this file system cannot make one for $(id -un)"
fi
if [[ -n "$locked_by" ]]; then
    drop locked/good.wav locked/bad.wav
    if ((EUID == 0)); then chattr -i locked; else chmod u+w locked; fi
    expect_status 1 "a folder made read-only by $locked_by"
    has_table locked/good.mml 3 || fail "good.mml in the read-only folder was changed"
    [[ "$(ls locked)" == $'bad.wav\ngood.mml\ngood.wav' ]] || fail "locked/ holds: $(ls locked)"
    for name in good.wav bad.wav; do
        line="\"$name\" $(in_folder locked) not converted: no file can be written in its folder:"
        grep -F "$line" out.txt |
            grep -qF ". The table is written beside the WAV file: copy the WAV file to a folder of yours, such as Documents, and drop the copy." ||
            fail "the read-only folder: no \"$line\" with its fix: $(cat out.txt)"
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
