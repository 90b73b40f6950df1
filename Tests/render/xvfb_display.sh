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
# Xvfb itself takes the first display number nobody holds and names it once it listens: two
# tests starting together never end up on one display, which the first to finish would close.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$runtime/display" >"$runtime/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 300); do
    [ -s "$runtime/display" ] && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.1
done
[ -s "$runtime/display" ] || { cat "$runtime/xvfb.log" >&2; echo "no free X display could be started" >&2; exit 1; }
export DISPLAY=":$(tr -d '[:space:]' <"$runtime/display")"
