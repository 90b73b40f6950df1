#!/usr/bin/env bash
# A peer killed in play: the host drops the dead joiner within the connection's timeout
# and plays on alone at normal speed; a joiner whose host dies goes back to the menu.
set -euo pipefail
game="$1"
here="$(cd "$(dirname "$0")" && pwd)"
work=$(mktemp -d)
trap 'kill -9 $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT

fail() {
    echo "$1" >&2
    for f in "$work"/*.out "$work"/*.trace; do echo "== $f" >&2; tail -n 20 "$f" >&2 || true; done
    exit 1
}

# Starts a host and a joiner named after the run; their pids land in host_pid, join_pid.
start_pair() {
    local run="$1" host_frames="$2" join_frames="$3"
    local port
    port=$("$here/free_port.py")
    mkdir -p "$work/$run-host" "$work/$run-join"
    XDG_RUNTIME_DIR="$work/$run-host" XDG_DATA_HOME="$work/$run-host/data" \
        "$game" --realtime --frames "$host_frames" outpost --host --port "$port" \
        --net-trace "$work/$run-host.trace" > "$work/$run-host.out" 2>&1 &
    host_pid=$!
    XDG_RUNTIME_DIR="$work/$run-join" XDG_DATA_HOME="$work/$run-join/data" \
        "$game" --realtime --frames "$join_frames" outpost --join 127.0.0.1 --port "$port" --peer-port 0 \
        --net-trace "$work/$run-join.trace" > "$work/$run-join.out" 2>&1 &
    join_pid=$!
}

# Waits until a trace file holds a line matching the pattern; false after the limit.
wait_for_line() {
    local file="$1" pattern="$2" seconds="$3"
    for _ in $(seq 1 $((seconds * 10))); do
        grep -q "$pattern" "$file" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}

# Both pairs start at once (each peer mostly waits on the real-time clock).
start_pair hostdies 6000 6000
hostdies_host=$host_pid hostdies_join=$join_pid
start_pair joinerdies 4200 6000

# 1. The host dies in play.
wait_for_line "$work/hostdies-join.trace" 'frame=[1-9][0-9]* .*players=2' 120 || fail "the first pair never got into play"
kill -9 "$hostdies_host"

# 2. The joiner dies in play.
wait_for_line "$work/joinerdies-host.trace" 'frame=[1-9][0-9]* .*players=2' 120 || fail "the second pair never got into play"
wait_for_line "$work/joinerdies-join.trace" 'frame=[1-9][0-9]* .*players=2' 60 || fail "the joiner never got into play"
kill -9 "$join_pid"
killed_at=$(date +%s)
wait_for_line "$work/joinerdies-host.trace" 'frame=[1-9][0-9]* .*players=1' 60 || fail "the host never dropped the joiner"
dropped_in=$(( $(date +%s) - killed_at ))
[ "$dropped_in" -le 13 ] || fail "the host took ${dropped_in}s to drop the dead joiner"

wait "$hostdies_join" || fail "the joiner did not exit cleanly after losing its host"
grep -q '^Network state at exit: 7$' "$work/hostdies-join.out" || fail "the joiner stayed in the session"
grep -q '^Players at exit: 0$' "$work/hostdies-join.out" || fail "the joiner kept records"
grep -q '^Game state at exit: [34]$' "$work/hostdies-join.out" || fail "the joiner did not go back to the menu"

wait "$host_pid" || fail "the host did not exit cleanly"
grep -q '^Game state at exit: 9$' "$work/joinerdies-host.out" || fail "the host stopped playing"
grep -q '^Players at exit: 1$' "$work/joinerdies-host.out" || fail "the host kept the dead joiner"
tail -n 2 "$work/joinerdies-host.trace" | grep -q 'speed=1.0000 players=1' || fail "the host did not run at speed 1"
echo "dead joiner dropped in ${dropped_in}s"
