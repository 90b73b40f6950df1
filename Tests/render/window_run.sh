#!/usr/bin/env bash
# The game in a window on a virtual X display of its own: timed input from a script and
# real key events reach the title state, and closing the window ends the game cleanly.
set -euo pipefail
game="$1"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/xvfb_display.sh"

# 1. The bundled input script's Enter, at 9.5 s of the game's clock, takes the title to the main menu.
out=$("$game" --window --window-size 480x270 --frames 700 \
      --input-script "$here/../../Data/input/press_enter.txt" 2>"$runtime/err1") || {
    cat "$runtime/err1" >&2; echo "the windowed run failed" >&2; exit 1; }
if grep -q "no window" "$runtime/err1"; then
    cat "$runtime/err1"
    echo "no window on the virtual display: skipped"
    exit 77
fi
grep -q '^Game state at exit: 4$' <<<"$out" || {
    echo "the input script's Enter did not reach the title: $out" >&2; exit 1; }

# 2. A real key press through the X server, then the window manager's close.
"$game" --window --window-size 480x270 >"$runtime/out2" 2>"$runtime/err2" &
pid=$!
# The splashes take eight seconds from the first drawn frame, and a press before they end is
# dropped; a slow sanitizer start-up can take several seconds more.
sleep 18
python3 "$here/xsend.py" key Return
sleep 2
python3 "$here/xsend.py" close
status=0
for _ in $(seq 300); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    echo "closing the window did not end the game" >&2
    exit 1
fi
wait "$pid" || status=$?
pid=""
cat "$runtime/out2"
[ "$status" -eq 0 ] || { cat "$runtime/err2" >&2; echo "exit code $status after closing" >&2; exit 1; }
grep -q '^Game state at exit: 4$' "$runtime/out2" || { echo "the key press did not reach the title" >&2; exit 1; }
