#!/usr/bin/env bash
# The example generator refuses sample counts that are no whole number or that
# a WAV header cannot describe, and then creates no file.
#   wavgen_test.sh WAVGEN
set -euo pipefail
wavgen="$1"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
status=0
for count in 9223372036854775809 18446744073709551617 2147483630 12abc -5 +5 " 5" 0 ""; do
    if "$wavgen" sine "$count" "$dir/w.wav" 2>"$dir/err"; then
        echo "accepted the count '$count'"
        status=1
    elif ! grep -q "^wavgen: the sample count must be a whole number from 1 to 2147483629: " "$dir/err"; then
        echo "count '$count': unexpected message: $(cat "$dir/err")"
        status=1
    elif [[ -e "$dir/w.wav" ]]; then
        echo "count '$count': a file was created"
        status=1
    fi
done
# The largest count is taken (checked on a full disk, so nothing is written).
if "$wavgen" sine 2147483629 /dev/full 2>"$dir/err" || ! grep -q "cannot write" "$dir/err"; then
    echo "the largest count was refused or its write failure not reported: $(cat "$dir/err")"
    status=1
fi
"$wavgen" --info sine 100 "$dir/info.wav"
# --info: an INFO LIST chunk between the format and data chunks.
printf 'LIST\024\0\0\0INFOISFT\007\0\0\0wavgen\0\0data' >"$dir/list"
cmp -s <(head -c 68 "$dir/info.wav" | tail -c 32) "$dir/list" ||
    { echo "--info wrote no INFO LIST chunk before the data"; status=1; }
# --cycles K: the shape K times over; a count that is no whole number from 1
# up is refused.
"$wavgen" sine 100 "$dir/one.wav"
"$wavgen" --cycles 3 sine 300 "$dir/three.wav"
cmp -s <(tail -c 600 "$dir/three.wav") <(for i in 1 2 3; do tail -c 200 "$dir/one.wav"; done) ||
    { echo "--cycles 3 sine 300 is not three cycles of sine 100"; status=1; }
for cycles in 0 -1 x 1x ""; do
    if "$wavgen" --cycles "$cycles" sine 100 "$dir/c.wav" 2>/dev/null; then
        echo "accepted --cycles '$cycles'"
        status=1
    fi
done
exit "$status"
