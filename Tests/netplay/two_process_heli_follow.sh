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
# the follow's and the network's delay: a helicopter the host owns is seen late on the joiner,
# one the joiner owns late on the host. Each helicopter is compared at the joiner's clock shift
# that fits it best (least squares; the worst gap is flat over a fifth of a second wherever it
# falls in a hover), the joiner's place taken between its two lines around each host time.
# The shifts differ by the two copies' delays together. The follow closes 30 % of a gap of 100
# or more a step, less below it, so a copy trails by the gap at which that closes one step's
# flight: over a second together for the slow patrol and circler. Past that trail, the network
# may add at most a sync interval and a step a copy.
python3 - "$work/host.out" "$work/join.out" <<'PY' || fail "the peers saw a helicopter more than 150 apart, or its copy trailed by more than the follow and a sync"
import bisect, math, sys

STEP = 0.05
SYNC = 4 * STEP

def read(path):
    tracks = {}
    for line in open(path):
        f = line.split()
        if len(f) == 7 and f[0] == "unit" and f[2] in ("PlayerEntity", "HeliPatrol", "HeliCircler"):
            tracks.setdefault(f[2], []).append((float(f[1]), float(f[4]), float(f[5]), float(f[6])))
    return tracks

def at(track, times, t):
    i = bisect.bisect_right(times, t)
    if i == 0 or i == len(track):
        return track[-1][1:] if track and t == track[-1][0] else None
    a, b = track[i - 1], track[i]
    f = (t - a[0]) / (b[0] - a[0]) if b[0] > a[0] else 0.0
    return tuple(a[k] + f * (b[k] - a[k]) for k in (1, 2, 3))

def gaps(host, join, shift):
    times = [p[0] for p in join]
    out = []
    for t, x, y, z in host:
        p = at(join, times, t + shift)
        if p:
            out.append((math.dist((x, y, z), p), t))
    return out

def follow_trail(track):
    """The copy's delay the follow alone gives, weighted as the least-squares shift weighs it."""
    num = den = 0.0
    for a, b in zip(track, track[1:]):
        speed = math.dist(a[1:], b[1:]) / (b[0] - a[0]) if b[0] > a[0] else 0.0
        if speed < 1.0:
            continue
        step = speed * STEP
        # The steady gap d: 0.3 d = step from 100 on, else 0.3 (d - 15) d / 85 = step.
        d = step / 0.3 if step >= 30.0 else (15.0 + math.sqrt(225.0 + 4.0 * step * 85.0 / 0.3)) / 2.0
        num += speed * speed * d / speed
        den += speed * speed
    return num / den if den else 0.0

host, join = read(sys.argv[1]), read(sys.argv[2])
for name in ("PlayerEntity", "HeliPatrol", "HeliCircler"):
    if len(host.get(name, [])) < 15 or len(join.get(name, [])) < 15:
        sys.exit(f"{name}: too few trace lines")
flight = host["PlayerEntity"]
if abs(flight[-1][1] - flight[0][1]) < 1000:
    sys.exit("the host's gunship never flew")
shifts = [k * 0.01 for k in range(-150, 151)]
bad = False
chosen = {}
for name in ("PlayerEntity", "HeliPatrol", "HeliCircler"):
    def squares(s):
        g = gaps(host[name], join[name], s)
        return sum(d * d for d, _ in g) / len(g) if len(g) >= 15 else 1e18
    shift = min(shifts, key=squares)
    g = gaps(host[name], join[name], shift)
    worst, when = max(g)
    trail = follow_trail(host[name])
    print(f"{name}: {len(g)} times, worst gap {worst:.1f} at {when:.2f} (joiner's clock {shift:+.2f} s, "
          f"the follow's trail {trail:.2f} s)")
    bad |= len(g) < 15 or worst > 150
    chosen[name] = (shift, trail)
late, early = max(chosen.values()), min(chosen.values())
allowed = late[1] + early[1] + 2 * (SYNC + STEP)
print(f"the copies trail their owners by {late[0] - early[0]:.2f} s together, {allowed:.2f} s allowed")
if late[0] - early[0] > allowed + 1e-6:
    bad = True
sys.exit(1 if bad else 0)
PY
