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
for _ in $(seq 60); do
    python3 "$here/xsend.py" close && break
    sleep 1
done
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
# The headless default plays exactly 60 steps; a window played in real time until it was closed.
steps=$(sed -n 's/^Fixed steps run: \([0-9]*\)$/\1/p' "$runtime/out")
[ -n "$steps" ] && [ "$steps" -gt 60 ] || { echo "the run was not played in a window: $steps steps" >&2; exit 1; }
# OpenAL's and ALSA's own lines stay quiet; without a device the game says so once.
if grep -E "^(AL lib|ALSA lib)" "$runtime/err" >&2; then
    echo "the sound libraries printed their own lines" >&2; exit 1
fi
[ "$(grep -c "sound is off" "$runtime/err" || true)" -le 1 ] || { echo "the missing device was named twice" >&2; exit 1; }
