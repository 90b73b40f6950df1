# Sourced by the window tests. It makes the test's runtime folder ($runtime, the game's runtime
# and data folders), starts a virtual X display on the first display number nobody holds and
# exports DISPLAY; at exit it ends the game ($pid, when the test set it) and the display.
# Without Xvfb the test is skipped (exit code 77).
runtime=$(mktemp -d)
export XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$runtime/data"
# In a sanitizer build: SDL, D-Bus and the GL driver SDL unloads at exit keep allocations of
# their own for the process's life; the leak check would count them as the game's.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
xvfb=""
pid=""
window_test_cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$runtime"
}
trap window_test_cleanup EXIT

command -v Xvfb >/dev/null || { echo "Xvfb is not installed: skipped"; exit 77; }
for n in $(seq 90 250); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
        Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >"$runtime/xvfb.log" 2>&1 &
        xvfb=$!
        for _ in $(seq 100); do
            [ -e "/tmp/.X11-unix/X$n" ] && break
            kill -0 "$xvfb" 2>/dev/null || break
            sleep 0.1
        done
        if [ -e "/tmp/.X11-unix/X$n" ]; then
            export DISPLAY=":$n"
            break
        fi
        xvfb=""
    fi
done
[ -n "$xvfb" ] || { echo "no free X display could be started" >&2; exit 1; }
