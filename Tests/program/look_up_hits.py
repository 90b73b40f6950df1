"""Checks a burst fired up at the patrol helicopter: look_up_hits.py NAME OUT START-END HIGHER

OUT is the run's output (`unit`, `shots` and `hit` trace lines of --trace-units). The player's chain
gun fires from START to END seconds; all its real shots but two that were fired by the trace line a
second after END land, at least three, every one of them on the patrol helicopter (HeliPatrol) and
at least HIGHER above the gunship as it stood at the trace line before the landing.
"""
import sys


def main():
    name, out, span, higher = sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4])
    start, end = map(float, span.split("-"))
    gunship, shots, landings = [], [], []
    for line in open(out):
        f = line.split()
        if len(f) >= 7 and f[0] == "unit" and f[2] == "PlayerEntity":
            gunship.append((float(f[1]), float(f[6])))
        elif len(f) >= 6 and f[0] == "shots" and f[2] == "PlayerEntity" and f[3].endswith("ChainGun"):
            shots.append((float(f[1]), int(f[5])))
        elif len(f) >= 14 and f[0] == "hit" and f[3].endswith("ChainGun") and f[13] == "real":
            landings.append((float(f[1]), float(f[6]), f[11]))

    def fired_by(t):
        return max((n for when, n in shots if when <= t + 1e-6), default=0)

    fired = fired_by(end + 1.0) - fired_by(start)
    burst = [h for h in landings if start < h[0] <= end + 1.0 + 1e-6]
    bad = []
    if fired < 3 or len(burst) < max(3, fired - 2):
        bad.append("%d real shots fired, %d landed" % (fired, len(burst)))
    for when, z, struck in burst:
        below = [h for t, h in gunship if t <= when + 1e-6]
        if struck != "HeliPatrol":
            bad.append("a shot landed at %.2f s on %s, not on the patrol helicopter" % (when, struck))
        if not below or z - below[-1] < higher:
            bad.append("a shot landed at %.2f s %.0f above the gunship, not %.0f" %
                       (when, z - below[-1] if below else float("nan"), higher))
    for problem in bad:
        print("%s: %s" % (name, problem), file=sys.stderr)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
