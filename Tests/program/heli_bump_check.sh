#!/usr/bin/env bash
# Two helicopters that meet bounce apart and both take the collision's damage; neither rides the
# other. From the outpost's start (Data/input/outpost_bump.txt) the gunship flies east at full
# speed, slid north into the circling helicopter's line by the pond, meets it nose first and is
# left there without Q or E. In a copy of the outpost whose script says both helicopters' health
# each time either one's falls: the gunship never stands higher than it flew in at, both are hurt
# at a meeting heard as a collision, and the gunship is pushed away from the circler.
set -euo pipefail
game=$(realpath "$1")
archiver="$2"
source_dir=$(realpath "$3")
source "$source_dir/Tests/Support/outpost_copy.sh"
outpost_copy "$game" "$archiver" "$source_dir/Data/levels/outpost/data" "" "" \
    "$source_dir/Tests/program/outpost_heli_bump_health.lua"

cd "$runtime"
timeout 600 "$game" --data-root "$packed" --play outpost --frames 2500 --trace-units 0.05 \
    --audio-trace sounds.txt --input-script "$source_dir/Data/input/outpost_bump.txt" >run.out
python3 - run.out sounds.txt <<'PY'
import math, sys

lines = [line.split() for line in open(sys.argv[1])]
track = {"PlayerEntity": {}, "HeliCircler": {}}
health = []
now = 0.0
for f in lines:
    if len(f) >= 7 and f[0] == "unit":
        now = float(f[1])
        if f[2] in track:
            track[f[2]][now] = tuple(map(float, f[4:7]))
    elif len(f) == 3 and f[0] == "health":
        health.append((now, f[1], float(f[2])))
meetings = [float(f[0]) for f in (line.split() for line in open(sys.argv[2]))
            if len(f) >= 3 and f[1] == "play" and f[2] == "collision/unit"]
gunship, circler = track["PlayerEntity"], track["HeliCircler"]
bad = []
# Flown in at full speed from 12.5 s; the flight holds its height from there.
flown_in = [z for t, (_, _, z) in gunship.items() if 12.0 <= t <= 12.5]
top = max(((z, t) for t, (_, _, z) in gunship.items() if t >= 12.5), default=None)
if not flown_in or top is None or max(gunship) < 41.0:
    bad.append("the gunship's lines end before 41 s")
elif top[0] > flown_in[-1] + 3.0:
    bad.append("with neither Q nor E held the gunship stood at %.1f at %.2f s, flown in at %.1f" %
               (top[0], top[1], flown_in[-1]))
# The script's health watches are looked at every half second; each firing says both
# helicopters' health, and one is hurt where it reads lower than it read before.
hurt = []
last = {"gunship": 100.0, "circler": 100.0}
for t, who, percent in health:
    if who in last and percent < last[who]:
        hurt.append((t, who))
    last[who] = percent
both = [m for m in meetings
        if any(m <= t <= m + 0.6 and who == "gunship" for t, who in hurt) and
        any(m <= t <= m + 0.6 and who == "circler" for t, who in hurt)]
if not both:
    bad.append("no meeting hurt both helicopters (meetings heard at %s; health fell at %s)" %
               (meetings, health))
# A bounce apart: in the half second after the first meeting that hurt both, the gunship moves
# away from the circler by at least 20 more than its flight alone took it in the half second before.
def at(track, t):
    return track[min(track, key=lambda k: abs(k - t))]


for m in both[:1]:
    g0, g1, gm, c = at(gunship, m - 0.5), at(gunship, m + 0.5), at(gunship, m), at(circler, m)
    away = [gm[i] - c[i] for i in range(2)]
    length = math.hypot(*away) or 1.0
    push = sum(((g1[i] - gm[i]) - (gm[i] - g0[i])) * away[i] / length for i in range(2))
    if push < 20.0:
        bad.append("the helicopters met at %.2f s and the gunship was pushed %.1f away from the circler" % (m, push))
for problem in bad:
    print(problem, file=sys.stderr)
print("meetings %s, health %s" % (meetings, health))
sys.exit(1 if bad else 0)
PY
echo "the helicopters met, bounced apart and both were hurt; the gunship never climbed on its own"
