"""Checks where a burst fired down from a hover lands: ground_reach.py NAME OUT AUDIO PHASE...

OUT is the run's output (`unit` and `hit` trace lines of --trace-units), AUDIO its sound trace.
Each PHASE is START-END:LOW-HIGH:FAR in seconds of the input script and world units: the player's
gunship fires the chain gun from START to END, hovering LOW to HIGH over the ground its burst
strikes; every real shot that lands by the trace line a second after END strikes the ground (no
object) no farther than FAR across it from the gunship, its impact heard there, and at least three
land.
"""
import math
import sys


def main():
    name, out, audio = sys.argv[1:4]
    # The player's gunship: the helicopter whose chain gun writes the landings.
    shooter = None
    positions = []  # (time, x, y, z) of the shooter
    landings = []  # (time, x, y, z, object) of its real chain-gun shots
    rows = [line.split() for line in open(out)]
    for f in rows:
        if len(f) >= 14 and f[0] == "hit" and f[3].endswith("ChainGun") and f[13] == "real":
            shooter = shooter or f[2]
            landings.append((float(f[1]), *map(float, f[4:7]), f[11]))
    for f in rows:
        if len(f) >= 7 and f[0] == "unit" and f[2] == shooter:
            positions.append((float(f[1]), *map(float, f[4:7])))
    impacts = []
    for line in open(audio):
        f = line.split()
        if len(f) >= 6 and f[1] == "play" and f[2].startswith("impact/"):
            impacts.append(tuple(map(float, f[3:6])))
    bad = []
    for phase in sys.argv[4:]:
        span, heights, far = phase.split(":")
        start, end = map(float, span.split("-"))
        low, high = map(float, heights.split("-"))
        far = float(far)
        at_start = [p for p in positions if p[0] <= start + 1e-6]
        burst = [h for h in landings if start < h[0] <= end + 1.0 + 1e-6]
        if not at_start or len(burst) < 3:
            bad.append("%s: %d real shots landed%s" % (phase, len(burst), "" if at_start else ", no gunship"))
            continue
        height = at_start[-1][3] - burst[0][3]
        if not low <= height <= high:
            bad.append("%s: the gunship hovered %.0f over the ground it fired at" % (phase, height))
        for when, x, y, z, hit in burst:
            # Where the gunship was when the trace line before this landing was written.
            _, ux, uy, _ = max((p for p in positions if p[0] <= when + 1e-6), key=lambda p: p[0])
            across = math.hypot(x - ux, y - uy)
            if hit != "-":
                bad.append("%s: a shot at %.2f s struck %s, not the ground" % (phase, when, hit))
            if min((math.dist((x, y, z), at) for at in impacts), default=1e9) > 3:
                bad.append("%s: no impact was heard by the shot that landed at %.2f s" % (phase, when))
            if across > far:
                bad.append("%s: a shot at %.2f s landed %.0f across the ground from the gunship" %
                           (phase, when, across))
    for problem in bad:
        print("%s: %s" % (name, problem), file=sys.stderr)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
