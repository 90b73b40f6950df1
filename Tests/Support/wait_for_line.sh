# Sourced by the tests that act on a running game once it has reached a point of its run.
# wait_for_line FILE PATTERN PID: waits, a twentieth of a second at a time and two minutes at most,
# until a line of FILE matches the grep PATTERN or the process PID has ended; true once it matches.
wait_for_line() {
    local file="$1" pattern="$2" pid="$3"
    for _ in $(seq 2400); do
        grep -q -- "$pattern" "$file" && return 0
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    grep -q -- "$pattern" "$file"
}
