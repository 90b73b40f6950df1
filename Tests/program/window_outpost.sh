#!/usr/bin/env bash
# An input script played in a window means the game moments it means headless: its seconds are
# the game's clock, so a slow load, slow frames or a busy machine move no key. The outpost
# script is played headless, then in a window on a virtual display; the window run ends with
# the same result within five fixed steps of the headless one, and the Esc of the console
# script, which closes the console, pauses nothing there either.
set -euo pipefail
game="$1"
script="$2"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/../render/xvfb_display.sh"

fail() {
    echo "$1" >&2
    exit 1
}
steps() { sed -n 's/^Fixed steps run: \([0-9][0-9]*\)$/\1/p' <<<"$1"; }

headless=$(timeout 300 "$game" --play outpost --input-script "$script" 2>"$runtime/headless.err") ||
    { cat "$runtime/headless.err" >&2; fail "the headless run failed"; }
grep -q '^Mission result: won$' <<<"$headless" || fail "the headless run did not win: $headless"

# A small window draws quickly; the result must not depend on it.
status=0
window=$(timeout 600 "$game" --window --window-size 320x180 --play outpost --input-script "$script" \
    --menu-trace "$runtime/menu.txt" 2>"$runtime/window.err") || status=$?
if grep -q "no window" "$runtime/window.err"; then
    cat "$runtime/window.err"
    echo "no window on the virtual display: skipped"
    exit 77
fi
[ "$status" -eq 0 ] || { cat "$runtime/window.err" >&2; fail "the window run failed with exit code $status"; }
grep -q '^Mesh buffer draws rendered: ' <<<"$window" || fail "the window run drew no frame: $window"
grep -q '^Mission result: won$' <<<"$window" || fail "the window run did not win: $window"
grep -q ' statement StartPauseMenu() ' "$runtime/menu.txt" && fail "the window run paused the game"

expected=$(steps "$headless")
got=$(steps "$window")
[ -n "$expected" ] && [ -n "$got" ] || fail "a run reported no fixed steps: $headless / $window"
difference=$((got > expected ? got - expected : expected - got))
echo "won after $got steps in the window, $expected headless"
[ "$difference" -le 5 ] || fail "the window run won after $got steps, the headless one after $expected"
