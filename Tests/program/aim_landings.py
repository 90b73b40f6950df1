"""Checks a scripted run's landed shots against the crosshair its shooter saw.

aim_landings.py NAME OUT AUDIO WIDTH: every landing (a `hit` trace line of OUT), fake chain-gun shots
included, lies on the shooter's view of its firing within 8 pixels of the crosshair drawn then (a
missile within 2 % of WIDTH), or hit the unit the aim had locked; every bullet impact the sound trace
AUDIO hears lies on a chain-gun landing, and none splashes as water on the dry outpost.
"""
import math
import sys


def main():
    name, out, audio, width = sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4])
    bad = []
    landed = []
    for line in open(out):
        f = line.split()
        if not f or f[0] != "hit":
            continue
        weapon, point = f[3], tuple(map(float, f[4:7]))
        sx, sy, cx, cy = map(float, f[7:11])
        hit, lock, kind = f[11], f[12], f[13] if len(f) > 13 else "real"
        if weapon.endswith("ChainGun"):
            landed.append(point)
        if lock != "-":
            if hit != lock:
                bad.append("a shot locked on %s hit %s" % (lock, hit))
            continue
        # A missile leaves a pylon beside the gun and steers onto the line to what the crosshair covers.
        near = 8 if weapon.endswith("ChainGun") else 0.02 * width
        if cx < 0 or sx < 0 or math.hypot(sx - cx, sy - cy) > near:
            bad.append("%s %s shot hit %s,%s on the screen, the crosshair stood at %s,%s" % (kind, weapon, sx, sy, cx, cy))
    for line in open(audio):
        f = line.split()
        if len(f) < 6 or f[1] != "play" or not f[2].startswith("impact/bullet"):
            continue
        at = tuple(map(float, f[3:6]))
        if f[2] == "impact/bullet_water":
            bad.append("a bullet splashed as water at %s" % (at,))
        if min((math.dist(at, p) for p in landed), default=1e9) > 3:
            bad.append("an impact at %s %s lies on no landed shot" % (f[0], at))
    for problem in bad:
        print("%s: %s" % (name, problem), file=sys.stderr)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
