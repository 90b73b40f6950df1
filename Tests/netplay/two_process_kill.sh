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

# The clock the game's trace lines read (CLOCK_MONOTONIC in ms, as 32 bits).
monotonic_ms() { python3 -c 'import time; print(int(time.clock_gettime(time.CLOCK_MONOTONIC) * 1000) & 0xFFFFFFFF)'; }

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
killed_ms=$(monotonic_ms)
wait_for_line "$work/joinerdies-host.trace" 'frame=[1-9][0-9]* .*players=1' 60 || fail "the host never dropped the joiner"
# Timed on the host's own clock lines (the same monotonic clock), not by this script's polls,
# which a busy machine delays: the drop came after the last line with two players. The limit
# of silence is 10 s; 2 s more is more than any stall of the service thread, while ENet alone
# keeps a dead peer 14 to 15 s.
dropped_in=$(awk -v killed="$killed_ms" '/^clock .*players=2$/ { split($2, m, "="); last = m[2] }
    END { d = last - killed; if (d < -2147483648) d += 4294967296; if (d > 2147483647) d -= 4294967296
          printf "%d\n", d < 0 ? 0 : d }' "$work/joinerdies-host.trace")
[ "$dropped_in" -le 12000 ] || fail "the host still had the dead joiner ${dropped_in} ms after its death"

wait "$hostdies_join" || fail "the joiner did not exit cleanly after losing its host"
grep -q '^Network state at exit: 7$' "$work/hostdies-join.out" || fail "the joiner stayed in the session"
grep -q '^Players at exit: 0$' "$work/hostdies-join.out" || fail "the joiner kept records"
grep -q '^Game state at exit: [34]$' "$work/hostdies-join.out" || fail "the joiner did not go back to the menu"

wait "$host_pid" || fail "the host did not exit cleanly"
grep -q '^Game state at exit: 9$' "$work/joinerdies-host.out" || fail "the host stopped playing"
grep -q '^Players at exit: 1$' "$work/joinerdies-host.out" || fail "the host kept the dead joiner"
tail -n 2 "$work/joinerdies-host.trace" | grep -q 'speed=1.0000 players=1' || fail "the host did not run at speed 1"
echo "dead joiner still listed ${dropped_in} ms after its death, dropped by the next clock line"
