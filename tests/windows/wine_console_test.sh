#!/usr/bin/env bash
# Runs the Windows executable under Wine on a terminal, where its standard
# output is a console whose code page (437 here) has no Japanese, and checks
# what the screen shows: the report names the file as typed.
#   wine_console_test.sh WINE FDSWAVE_EXE EXAMPLES_DIR
set -euo pipefail
wine="$1"
exe="$2"
examples="$3"
dir="$(mktemp -d)"
socket="fdswave-console-$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$dir"' EXIT
cp "$examples/sine100.wav" "$dir/波形.wav"
export LC_ALL=C.UTF-8 WINEDEBUG=-all
tmux -u -L "$socket" new-session -d -x 100 -y 20 -c "$dir" \
    "'$wine' '$exe' 無い.wav; echo \"status \$?\"; '$wine' '$exe' 波形.wav; echo \"status \$?\"; sleep 120"
screen=""
for _ in $(seq 1 600); do
    screen="$(tmux -u -L "$socket" capture-pane -p -J)"
    [[ "$(grep -c '^status ' <<<"$screen")" == 2 ]] && break
    sleep 0.1
done
expected="LINE_NO: 54
*** Can't open file: 無い.wav

status 1
$(cat "$examples/sine100.txt")
status 0"
actual="$(sed -e :a -e '/^\n*$/{$d;N;ba' -e '}' <<<"$screen")" # without trailing empty lines
if [[ "$actual" != "$expected" ]]; then
    echo "the console showed:"
    echo "$screen"
    exit 1
fi
echo "the console showed the report and the definition as expected"
