#!/usr/bin/env bash
# Two game processes play the sample level over loopback in real time: the host waits for
# the joiner, both load, start and execute every message in the same frame. The joiner
# stops first; the host notices and plays on alone.
set -euo pipefail
game="$1"
here="$(cd "$(dirname "$0")" && pwd)"
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; [ -n "${KEEP_NET_WORK:-}" ] || rm -rf "$work"' EXIT
port=$("$here/free_port.py")
probe=60

mkdir -p "$work/host" "$work/join"
XDG_RUNTIME_DIR="$work/host" XDG_DATA_HOME="$work/host/data" \
    "$game" --realtime --frames 2700 outpost --host --port "$port" --net-trace "$work/host.trace" \
    --net-probe "$probe" > "$work/host.out" 2>&1 &
host=$!
XDG_RUNTIME_DIR="$work/join" XDG_DATA_HOME="$work/join/data" \
    "$game" --realtime --frames 1800 outpost --join 127.0.0.1 --port "$port" --peer-port 0 \
    --net-trace "$work/join.trace" --net-probe "$probe" > "$work/join.out" 2>&1 &
joiner=$!

fail() {
    echo "$1" >&2
    for f in host.out join.out host.trace join.trace; do echo "== $f" >&2; tail -n 25 "$work/$f" >&2 || true; done
    exit 1
}
wait "$joiner" || fail "the joiner failed"
wait "$host" || fail "the host failed"

# Both played with two players, and both ran StartGame and the probe's SetHP in one frame.
for side in host join; do
    grep -q 'players=2' "$work/$side.trace" || fail "$side never saw two players in play"
done
start_host=$(grep -m1 'type=StartGame ' "$work/host.trace" | sed 's/.*frame=\([0-9]*\).*/\1/')
start_join=$(grep -m1 'type=StartGame ' "$work/join.trace" | sed 's/.*frame=\([0-9]*\).*/\1/')
[ -n "$start_host" ] && [ "$start_host" = "$start_join" ] || fail "StartGame ran at '$start_host' and '$start_join'"
sethp_host=$(grep -m1 'type=SetHP sender=0' "$work/host.trace" | sed 's/.*frame=\([0-9]*\).*/\1/')
sethp_join=$(grep -m1 'type=SetHP sender=0' "$work/join.trace" | sed 's/.*frame=\([0-9]*\).*/\1/')
[ "$sethp_host" = "$((probe + 1))" ] && [ "$sethp_join" = "$sethp_host" ] || fail "the probe ran at '$sethp_host' and '$sethp_join'"
grep -q 'type=SetHP sender=0 local=1' "$work/host.trace" || fail "the host's own SetHP was not local"
grep -q 'type=SetHP sender=0 local=0' "$work/join.trace" || fail "the joiner took the host's SetHP as its own"
hp_host=$(grep '^probe ' "$work/host.trace" | sed 's/.*hp=//')
hp_join=$(grep '^probe ' "$work/join.trace" | sed 's/.*hp=//')
[ -n "$hp_host" ] && [ "$hp_host" = "$hp_join" ] || fail "hit points differ: '$hp_host' and '$hp_join'"

# The mission script runs on the host; its unit commands reach the joiner from the host,
# and the host, which applied them at once, never runs them again.
for type in SetUnitMarker ShowUnitHealthBar DeactivateUnit; do
    grep -q "type=$type sender=0 local=0" "$work/join.trace" || fail "the joiner never ran the host's $type"
    ! grep -q "type=$type " "$work/host.trace" || fail "the host ran its own $type twice"
done

# A queued command (the cargo plane's slow-down at 20 s) runs once on every peer, the
# sender included, in one frame; the joiner may have quit before it came.
grep -q 'type=ChangeAirplaneSpeed sender=0 local=1' "$work/host.trace" || fail "the host never ran its queued ChangeAirplaneSpeed"
plane_join=$(grep -m1 'type=ChangeAirplaneSpeed ' "$work/join.trace" | sed 's/.*frame=\([0-9]*\).*/\1/')
if [ -n "$plane_join" ]; then
    plane_host=$(grep -m1 'type=ChangeAirplaneSpeed ' "$work/host.trace" | sed 's/.*frame=\([0-9]*\).*/\1/')
    [ "$plane_join" = "$plane_host" ] || fail "ChangeAirplaneSpeed ran at '$plane_host' and '$plane_join'"
    grep -q 'type=ChangeAirplaneSpeed sender=0 local=0' "$work/join.trace" || fail "the joiner took the host's ChangeAirplaneSpeed as its own"
    [ "$(grep -c "frame=$plane_join type=ChangeAirplaneSpeed " "$work/join.trace")" = 1 ] || fail "the joiner ran ChangeAirplaneSpeed twice"
fi

# The host saw the joiner go and ended in play, alone, at normal speed.
grep -q '^Game state at exit: 9$' "$work/host.out" || fail "the host did not end in play"
grep -q '^Players at exit: 1$' "$work/host.out" || fail "the host kept the joiner's record"
grep -q '^Network state at exit: 5$' "$work/host.out" || fail "the host left play"
tail -n 3 "$work/host.trace" | grep -q 'speed=1.0000 players=1' || fail "the host did not run on alone at speed 1"
grep -q '^Peer [0-9a-f]* bytes sent: [1-9][0-9]* received: [1-9][0-9]*$' "$work/host.out" || fail "no traffic report"

# Peers in step hold normal speed: once settled (three lines into play), the clock lines read
# 1 +- 0.03 but for a lone correction after a wait the machine imposed (clock_lines.py).
for side in host join; do
    PYTHONPATH="$here" python3 -c '
import sys, clock_lines
lines = clock_lines.play_lines(sys.argv[1])
if len(lines) <= 5:
    sys.exit("too little play")
bad = clock_lines.unsettled_speeds(lines, lines[3][0])
sys.exit("speeds did not settle: %s" % bad if bad else 0)' "$work/$side.trace" \
        || fail "$side drifted from normal speed"
done
echo "StartGame at $start_host, probe at $sethp_host, hp $hp_host"
