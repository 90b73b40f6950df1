#!/usr/bin/env bash
# Two game processes over loopback with the unit trace: the host flies its gunship; each
# helicopter's owner sends its motion and the other peer's copy follows it, so at the same
# game time both peers see every helicopter within 150 of the other's.
set -euo pipefail
game="$1"
keys="$2"
here="$(cd "$(dirname "$0")" && pwd)"
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; [ -n "${KEEP_NET_WORK:-}" ] || rm -rf "$work"' EXIT
port=$("$here/free_port.py")

mkdir -p "$work/host" "$work/join"
XDG_RUNTIME_DIR="$work/host" XDG_DATA_HOME="$work/host/data" \
    "$game" --realtime --frames 2100 --trace-units 0.25 --input-script "$keys" outpost --host --port "$port" \
    > "$work/host.out" 2>&1 &
host=$!
XDG_RUNTIME_DIR="$work/join" XDG_DATA_HOME="$work/join/data" \
    "$game" --realtime --frames 2100 --trace-units 0.25 outpost --join 127.0.0.1 --port "$port" --peer-port 0 \
    > "$work/join.out" 2>&1 &
joiner=$!

fail() {
    echo "$1" >&2
    for f in host.out join.out; do echo "== $f" >&2; grep -E '^unit [0-9.]+ (PlayerEntity|HeliPatrol|HeliCircler) ' "$work/$f" | tail -n 12 >&2 || true; tail -n 10 "$work/$f" >&2 || true; done
    exit 1
}
wait "$joiner" || fail "the joiner failed"
wait "$host" || fail "the host failed"

# The peers' game clocks start apart by their load times, and each copy trails its owner by
# the network's and the follow's delay: a helicopter the host owns is seen late on the joiner,
# one the joiner owns late on the host. Each helicopter is compared at the joiner's clock shift
# that best matches it, the joiner's place taken between its two lines around each host time;
# the shifts may differ by the two peers' delays together, at most a second.
python3 - "$work/host.out" "$work/join.out" <<'PY' || fail "the peers saw a helicopter more than 150 apart"
import math, sys

def read(path):
    tracks = {}
    for line in open(path):
        f = line.split()
        if len(f) == 7 and f[0] == "unit" and f[2] in ("PlayerEntity", "HeliPatrol", "HeliCircler"):
            tracks.setdefault(f[2], []).append((float(f[1]), float(f[4]), float(f[5]), float(f[6])))
    return tracks

def at(track, t):
    for a, b in zip(track, track[1:]):
        if a[0] <= t <= b[0]:
            f = (t - a[0]) / (b[0] - a[0]) if b[0] > a[0] else 0.0
            return tuple(a[i] + f * (b[i] - a[i]) for i in (1, 2, 3))
    return None

def gaps(host, join, shift):
    out = []
    for t, x, y, z in host:
        p = at(join, t + shift)
        if p:
            out.append((math.dist((x, y, z), p), t))
    return out

host, join = read(sys.argv[1]), read(sys.argv[2])
for name in ("PlayerEntity", "HeliPatrol", "HeliCircler"):
    if len(host.get(name, [])) < 15 or len(join.get(name, [])) < 15:
        sys.exit(f"{name}: too few trace lines")
flight = host["PlayerEntity"]
if abs(flight[-1][1] - flight[0][1]) < 1000:
    sys.exit("the host's gunship never flew")
shifts = [k * 0.05 for k in range(-30, 31)]
bad = False
chosen = []
for name in ("PlayerEntity", "HeliPatrol", "HeliCircler"):
    shift = min(shifts, key=lambda s: max((g for g, _ in gaps(host[name], join[name], s)), default=1e9))
    g = gaps(host[name], join[name], shift)
    worst, when = max(g)
    print(f"{name}: {len(g)} times, worst gap {worst:.1f} at {when:.2f} (joiner's clock {shift:+.2f} s)")
    bad |= len(g) < 15 or worst > 150
    chosen.append(shift)
if max(chosen) - min(chosen) > 1.0 + 1e-6:
    print("the copies trail their owners by more than a second together")
    bad = True
sys.exit(1 if bad else 0)
PY
