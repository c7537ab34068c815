#!/usr/bin/env bash
# Start-up: fdswave on a 64-sample file, where start-up is nearly all of the
# run, against `cat` of the same file, timed side by side by hyperfine
# (package hyperfine), for the release build (its C++ runtime linked in where
# the compiler can) and the same build linked as the compiler does by default
# (the shared libstdc++, as the Debian package links it). Prints hyperfine's
# table, each median's ratio to cat's, and fails when the release build's is
# above 1.2.
#
#   bench/startup.sh [RUNS]        (default 500 runs of each command)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-500}"
data="$root/bench/data"
release="$root/build/release"
shared="$root/build/bench-shared-runtime"

cmake --workflow --preset release >/dev/null
cmake --preset release -B "$shared" -DFDSWAVE_STATIC_RUNTIME=OFF >/dev/null
cmake --build "$shared" --target fdswave >/dev/null
if ldd "$release/fdswave" | grep -q libstdc++; then
    echo "note: the release build loads the shared libstdc++ (this compiler cannot link it in)"
fi
mkdir -p "$data"
[[ -f "$data/small.wav" ]] || "$release/wavgen" noise 64 "$data/small.wav"
file="$data/small.wav"
cmp -s <("$release/fdswave" "$file") <("$shared/fdswave" "$file")

json="$(mktemp)"
trap 'rm -f "$json"' EXIT
hyperfine --shell=none --warmup 50 --runs "$runs" --export-json "$json" \
    --command-name cat "cat $file" \
    --command-name "fdswave (release)" "$release/fdswave $file" \
    --command-name "fdswave (shared runtime)" "$shared/fdswave $file"
python3 - "$json" <<'EOF'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
cat = results["cat"]["median"]
print(f"{'command':<26} {'median ms':>10} {'mean ms':>9} {'ratio to cat':>13}")
for name, r in results.items():
    print(f"{name:<26} {r['median'] * 1000:>10.3f} {r['mean'] * 1000:>9.3f} {r['median'] / cat:>13.2f}")
ratio = results["fdswave (release)"]["median"] / cat
verdict = "ok" if ratio <= 1.2 else "MISSED"
print(f"release build: {ratio:.2f} times cat's median [target <= 1.2: {verdict}]")
sys.exit(0 if ratio <= 1.2 else 1)
EOF
