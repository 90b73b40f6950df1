# Sourced by the window tests: start_xvfb RUNTIME starts a virtual X display on the first
# display number nobody holds and exports DISPLAY; its pid is in $xvfb (empty: none started).
# Without Xvfb the test is skipped (exit code 77).
xvfb=""
start_xvfb() {
    local runtime="$1" n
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
                return 0
            fi
            xvfb=""
        fi
    done
    echo "no free X display could be started" >&2
    exit 1
}
