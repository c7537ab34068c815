#!/usr/bin/env bash
# Fuzzes the real fdswave executable with AFL++ for a bounded time and fails
# on any crash or hang.
#
#   fuzz/run.sh SECONDS [sanitize|plain]
#
# sanitize (default) instruments a build with the address and undefined-
# behaviour sanitizers; plain fuzzes without them. Seeds are small generated
# WAV files: valid ones and each kind of bad header. Findings stay in
# fuzz/out/MODE/default/{crashes,hangs}.
#
# The fuzzed build gives each checkpoint's failure a branch of its own
# (FDSWAVE_FUZZ_CHECKPOINTS), so that a file failing at 80 and one failing at
# 94 are different paths; a second build logs comparisons (cmplog) so that the
# magic words are solved rather than guessed, with fuzz/wav.dict besides.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:?usage: fuzz/run.sh SECONDS [sanitize|plain]}"
mode="${2:-sanitize}"
build="$root/build/fuzz-$mode"
work="$root/fuzz/work/$mode"
out="$root/fuzz/out/$mode"

case "$mode" in
sanitize) export AFL_USE_ASAN=1 AFL_USE_UBSAN=1 ;;
plain) ;;
*) echo "unknown mode: $mode" >&2; exit 2 ;;
esac
fuzz_build() { # BUILD_DIR
    CXX=afl-clang-fast++ cmake -S "$root" -B "$1" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DBUILD_TESTING=OFF -DFDSWAVE_FUZZ_CHECKPOINTS=ON \
        -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
    cmake --build "$1" -j2 --target fdswave wavgen >/dev/null
}
fuzz_build "$build"
# The comparison-logging build goes without sanitizers.
cmplog="$root/build/fuzz-cmplog"
(unset AFL_USE_ASAN AFL_USE_UBSAN; export AFL_LLVM_CMPLOG=1; fuzz_build "$cmplog")

# Seeds: valid files, one file for each way a header can be wrong, and files
# with other chunks.
rm -rf "$work" "$out"
mkdir -p "$work/seeds" "$(dirname "$out")"
seeds="$work/seeds"
"$build/wavgen" sine 64 "$seeds/sine64.wav"
"$build/wavgen" saw 100 "$seeds/saw100.wav"
"$build/wavgen" square 1 "$seeds/one.wav"
patch_bytes() { # SOURCE TARGET OFFSET BYTES(printf format)
    cp "$seeds/$1" "$seeds/$2"
    printf "$4" | dd of="$seeds/$2" bs=1 seek="$3" conv=notrunc status=none
}
patch_bytes sine64.wav riff.wav 0 'RIFX'
patch_bytes sine64.wav wave.wav 8 'WAVX'
patch_bytes sine64.wav float.wav 20 '\003\000'
patch_bytes sine64.wav stereo.wav 22 '\002\000'
patch_bytes sine64.wav bits8.wav 34 '\010\000'
patch_bytes sine64.wav empty.wav 40 '\000\000\000\000'
patch_bytes sine64.wav long.wav 40 '\377\377\377\177'
head -c 30 "$seeds/sine64.wav" >"$seeds/cut30.wav"
# Files with other chunks: metadata before the data, chunks before the format
# chunk (an odd-sized one, a huge one), a longer format chunk.
"$build/wavgen" --info saw 64 "$seeds/list.wav"
with_chunk_first() { # TARGET CHUNK(printf format)
    { head -c 12 "$seeds/sine64.wav"; printf "$2"; tail -c +13 "$seeds/sine64.wav"; } >"$seeds/$1"
}
with_chunk_first junk-odd.wav 'JUNK\005\000\000\000abcde\000'
with_chunk_first huge.wav 'JUNK\377\377\377\377'
{ head -c 16 "$seeds/sine64.wav"; printf '\022\000\000\000'; head -c 36 "$seeds/sine64.wav" | tail -c 16
  printf '\000\000'; tail -c +37 "$seeds/sine64.wav"; } >"$seeds/fmt18.wav"

export AFL_SKIP_CPUFREQ=1 AFL_NO_UI=1 AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1 AFL_NO_AFFINITY=1
export ASAN_OPTIONS="abort_on_error=1:symbolize=0:detect_leaks=0"
export UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1"
afl-fuzz -i "$seeds" -o "$out" -V "$seconds" -m none -t 1000 -x "$root/fuzz/wav.dict" \
    -c "$cmplog/fdswave" -- "$build/fdswave" @@ >"$work/afl.log" 2>&1 ||
    { tail -30 "$work/afl.log"; exit 1; }

stats="$out/default/fuzzer_stats"
field() { sed -nE "s/^$1 *: *//p" "$stats"; }
crashes="$(find "$out/default/crashes" -type f -name 'id:*' | wc -l)"
hangs="$(find "$out/default/hangs" -type f -name 'id:*' | wc -l)"
echo "fuzz ($mode, ${seconds}s): executions $(field execs_done), paths $(field corpus_count)," \
    "edges $(field edges_found)/$(field total_edges), crashes $crashes, hangs $hangs"
if ((crashes + hangs > 0)); then
    echo "findings are in $out/default/crashes and $out/default/hangs" >&2
    exit 1
fi
