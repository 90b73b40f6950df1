#!/usr/bin/env bash
# A run ended by SIGTERM quits as one whose window is closed: exit code 0, the run's summary,
# and in the sanitizer build no leak report. The leak check, which the other window tests leave
# off, is on here; the libraries' own leaks that cannot be mended are suppressed by name (see
# cmake/SanitizerDefaults.cpp). First a window run on a virtual display, then a headless one.
set -euo pipefail
game="$1"
here="$(cd "$(dirname "$0")" && pwd)"
unset WAYLAND_DISPLAY ALSOFT_LOGLEVEL
. "$here/xvfb_display.sh"
. "$here/../Support/wait_for_line.sh"
export ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=1"

# Waits for the game ($pid) to end after the signal, and checks how it ended.
ended_cleanly() {
    local what="$1" out="$2" err="$3" status=0
    for _ in $(seq 600); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && { echo "$what: SIGTERM did not end the game" >&2; exit 1; }
    wait "$pid" || status=$?
    pid=""
    if [ "$status" -ne 0 ] || ! grep -q '^Game state at exit: ' "$out" || grep -q 'Sanitizer' "$err"; then
        cat "$out" "$err" >&2
        echo "$what: exit code $status after SIGTERM, not a clean quit" >&2
        exit 1
    fi
    echo "$what: SIGTERM quit cleanly"
}

"$game" --window --window-size 480x270 >"$runtime/out" 2>"$runtime/err" &
pid=$!
shown=""
for _ in $(seq 60); do
    grep -q "no window" "$runtime/err" && { cat "$runtime/err"; echo "no window on the virtual display: skipped"; exit 77; }
    python3 "$here/xsend.py" key Shift_L >/dev/null 2>&1 && { shown=1; break; }
    sleep 1
done
[ -n "$shown" ] || { cat "$runtime/err" >&2; echo "no window of the game on the display" >&2; exit 1; }
# A few drawn frames of the title first.
sleep 3
kill -TERM "$pid"
ended_cleanly "the window run" "$runtime/out" "$runtime/err"

# Headless, in play: signalled once the first unit lines show the level running.
"$game" --play outpost --frames 100000 --trace-units 1 >"$runtime/out2" 2>"$runtime/err2" &
pid=$!
wait_for_line "$runtime/out2" '^unit ' "$pid" ||
    { cat "$runtime/err2" >&2; echo "the headless run never reached play" >&2; exit 1; }
kill -TERM "$pid"
ended_cleanly "the headless run" "$runtime/out2" "$runtime/err2"
