#!/usr/bin/env bash
# Regenerates the examples into a scratch folder and compares them with the
# bundled ones, file by file, in both directions.
#   examples_reproducible.sh EXAMPLES_DIR BUILD_DIR
set -euo pipefail
examples="$1"
build="$2"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
"$examples/make_examples.sh" "$build" "$out"
status=0
for f in "$out"/* "$examples"/*.wav "$examples"/*.txt "$examples"/*.svg; do
    name="$(basename "$f")"
    if ! cmp -s "$out/$name" "$examples/$name"; then
        echo "differs or missing: $name"
        status=1
    fi
done
exit "$status"
