#!/usr/bin/env bash
# Two game processes through a relay that holds every datagram 100 +- 20 ms each way: once
# settled, both run at normal speed and their frames at equal times stay together, on a busy
# machine too (clock_lines.py takes out what the machine's waits did to the lines).
set -euo pipefail
game="$1"
here="$(cd "$(dirname "$0")" && pwd)"
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; [ -n "${KEEP_NET_WORK:-}" ] || rm -rf "$work"' EXIT
fail() {
    echo "$1" >&2
    for f in host.out join.out host.trace join.trace; do echo "== $f" >&2; tail -n 25 "$work/$f" >&2 || true; done
    exit 1
}
host_port=$("$here/free_port.py")
relay_port=$("$here/free_port.py")
[ "$host_port" != "$relay_port" ] || relay_port=$("$here/free_port.py")
"$here/udp_relay.py" "$relay_port" "$host_port" 100 20 &
relay=$!

mkdir -p "$work/host" "$work/join"
XDG_RUNTIME_DIR="$work/host" XDG_DATA_HOME="$work/host/data" \
    "$game" --realtime --frames 3000 outpost --host --port "$host_port" --net-trace "$work/host.trace" \
    > "$work/host.out" 2>&1 &
host=$!
# The joiner's connect attempt gives up after a few seconds: it starts once the host runs
# its loop (its first clock line), which on a loaded machine can take a while.
for _ in $(seq 1 1200); do
    grep -q '^clock ' "$work/host.trace" 2>/dev/null && break
    kill -0 "$host" 2>/dev/null || fail "the host ended before it ran"
    sleep 0.1
done
XDG_RUNTIME_DIR="$work/join" XDG_DATA_HOME="$work/join/data" \
    "$game" --realtime --frames 2700 outpost --join 127.0.0.1 --port "$relay_port" --peer-port 0 \
    --net-trace "$work/join.trace" > "$work/join.out" 2>&1 &
joiner=$!
wait "$joiner" || fail "the joiner failed"
wait "$host" || fail "the host failed"
kill "$relay" 2>/dev/null || true

PYTHONPATH="$here" python3 - "$work/host.trace" "$work/join.trace" <<'PY' || fail "the peers did not keep in step through the relay"
import sys
import clock_lines

host, join = clock_lines.play_lines(sys.argv[1]), clock_lines.play_lines(sys.argv[2])
if len(host) < 14 or len(join) < 14:
    sys.exit("too little play: %d and %d clock lines" % (len(host), len(join)))
# After ten seconds of play.
settled_from = host[0][0] + 10000
bad = clock_lines.unsettled_speeds(host, settled_from) + clock_lines.unsettled_speeds(join, settled_from)
if bad:
    sys.exit("speeds did not settle at 1 +- 0.03: %s" % bad)
# A peer the machine kept waiting writes its line with steps still owed: its own lines show
# by how much (clock_lines.py), and the clocks are compared with that taken out.
lags = clock_lines.own_lags(host) + clock_lines.own_lags(join)
differences = sorted(clock_lines.frame_differences(clock_lines.on_time(host), clock_lines.on_time(join), settled_from))
if not differences:
    sys.exit("no clock lines of the two peers at equal times")
raw = sorted(clock_lines.frame_differences(host, join, settled_from))
worst = differences[-1]
typical = differences[len(differences) // 2]
print("frame difference at equal times: typical %.2f, largest %.2f (%.2f as written; %d lines waited, at most %.2f steps)"
      % (typical, worst, raw[-1], sum(1 for l in lags if l > 0), max(lags)))
# Each line counts whole steps, so each side's frame is up to a step behind its own time:
# one sample may show up to two steps apart while the peers run together. The typical
# difference is what the clocks hold.
if typical > 1.0:
    sys.exit("frames at equal times differ by %.2f typically" % typical)
if worst > 2.5:
    sys.exit("frames at equal times differ by %.2f" % worst)
PY
