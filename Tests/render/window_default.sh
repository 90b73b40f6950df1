#!/usr/bin/env bash
# The program started with no options where there is a display opens its window and plays
# until the window is closed, saying nothing of a missing sound device but its own one line.
set -euo pipefail
game="$1"
here="$(cd "$(dirname "$0")" && pwd)"
unset WAYLAND_DISPLAY ALSOFT_LOGLEVEL
. "$here/xvfb_display.sh"

"$game" >"$runtime/out" 2>"$runtime/err" &
pid=$!
sleep 5
if grep -q "no window" "$runtime/err"; then
    cat "$runtime/err"
    echo "no window on the virtual display: skipped"
    exit 77
fi
kill -0 "$pid" 2>/dev/null || {
    cat "$runtime/out" "$runtime/err" >&2; echo "the game did not keep its window open for 5 s" >&2; exit 1; }
# A sanitizer build may still be starting: the window is there once the close finds it.
closed=""
for _ in $(seq 60); do
    python3 "$here/xsend.py" close && { closed=1; break; }
    sleep 1
done
[ -n "$closed" ] || { cat "$runtime/err" >&2; echo "no window of the game on the display" >&2; exit 1; }
for _ in $(seq 300); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && { echo "closing the window did not end the game" >&2; exit 1; }
status=0
wait "$pid" || status=$?
pid=""
cat "$runtime/out"
[ "$status" -eq 0 ] || { cat "$runtime/err" >&2; echo "exit code $status after closing" >&2; exit 1; }
# Only drawn frames print the renderer's count; the headless default draws none.
grep -q '^Mesh buffer draws rendered: ' "$runtime/out" || { echo "the run drew no frame in a window" >&2; exit 1; }
if grep -E "no display|no window" "$runtime/err" >&2; then
    echo "the run fell back to headless" >&2; exit 1
fi
# OpenAL's and ALSA's own lines stay quiet; without a device the game says so once.
if grep -E "^(AL lib|ALSA lib)" "$runtime/err" >&2; then
    echo "the sound libraries printed their own lines" >&2; exit 1
fi
[ "$(grep -c "sound is off" "$runtime/err" || true)" -le 1 ] || { echo "the missing device was named twice" >&2; exit 1; }
