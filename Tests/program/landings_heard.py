"""Checks where a run's rockets, missiles and chain-gun rounds landed against what was heard and drawn.

landings_heard.py NAME OUT AUDIO LISTS WIDTH PHASE... : OUT is the run's output (`unit`, `hit` and `shots`
trace lines), AUDIO its sound trace, LISTS the prefix of its draw lists (LISTS.F.txt for frame F, 60
frames a second), WIDTH the view's width. Each PHASE is KIND:START-END in seconds of the input script:
- rocketaim: the crosshair of the missiles and the rocket pods stands on the chain gun's in every draw
  list of the span, and while the aim-down control is held it never rises on the screen;
- heard: every impact or splash heard in the span lies within 3 units of a `hit` line, and every `hit`
  line of a shot landed then lies within 3 units of one heard (a chain-gun round on a unit excepted);
- WEAPON (a weapon's name): its shots landed in the span, at least as many as the phase's count after
  an `x` (WEAPON:START-ENDxN; for the chain gun all its real shots but two), each within 8 pixels of the
  crosshair drawn at its firing (a rocket or missile within 2 % of the width), at least 200 across the
  ground from the gunship, and a shot into the water on its surface (a round's splash one unit above it).
"""
import math
import sys

FPS = 60
WATER_HEIGHT = 0.0    # the pond's surface, where a rocket's or missile's explosion splashes
SPLASH_HEIGHT = 1.0   # and the one unit a round's splash stands above it


def frames(start, end, step=6):
    return range(round(start * FPS) + step, round(end * FPS) + 1, step)


def centres(lists, frame):
    """The chain gun's and the rockets' crosshairs' middles in that frame's draw list."""
    found = {}
    for line in open("%s.%d.txt" % (lists, frame)):
        f = line.split()
        if len(f) >= 9 and f[0] == "mask":
            name = f[8].replace("\\", "/").lower().rsplit("/", 1)[-1]
            if name in ("crosshair.dds", "crosshairrocket.dds", "crosshairrocketno.dds"):
                x, y, w, h = map(float, f[3:7])
                found["rockets" if "rocket" in name else "gun"] = (x + w / 2, y + h / 2)
    return found.get("gun"), found.get("rockets")


def main():
    name, out, audio, lists, width = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], float(sys.argv[5])
    landings, gunship, shots = [], [], []
    for line in open(out):
        f = line.split()
        if len(f) >= 7 and f[0] == "unit" and f[2] == "PlayerEntity":
            gunship.append((float(f[1]), tuple(map(float, f[4:7]))))
        elif len(f) >= 14 and f[0] == "hit":
            landings.append({"time": float(f[1]), "weapon": f[3], "point": tuple(map(float, f[4:7])),
                             "screen": tuple(map(float, f[7:9])), "crosshair": tuple(map(float, f[9:11])),
                             "struck": f[11], "kind": f[13]})
        elif len(f) >= 6 and f[0] == "shots" and f[2] == "PlayerEntity":
            shots.append((float(f[1]), f[3], int(f[5])))
    heard = []
    for line in open(audio):
        f = line.split()
        if len(f) >= 6 and f[1] == "play" and f[2].startswith("impact/"):
            heard.append((float(f[0]), f[2], tuple(map(float, f[3:6]))))

    def gunship_at(t):
        return min(gunship, key=lambda g: abs(g[0] - t))[1]

    bad = []
    for phase in sys.argv[6:]:
        kind, span = phase.split(":")
        span, _, count = span.partition("x")
        start, _, end = span.partition("-")
        start, end = float(start), float(end)
        # Trace lines come every half second: a landing is written by the line after it.
        written = [l for l in landings if start < l["time"] <= end + 0.5]
        if kind == "rocketaim":
            seen = [(frame,) + centres(lists, frame) for frame in frames(start, end)]
            for frame, gun, rockets in seen:
                if gun is None or rockets is None:
                    bad.append("%s: no crosshair or no rocket crosshair drawn at frame %d" % (phase, frame))
                elif math.dist(gun, rockets) > 1.5:
                    bad.append("%s: the rocket crosshair stood at %.1f,%.1f, the chain gun's at %.1f,%.1f (frame %d)" %
                               (phase, rockets[0], rockets[1], gun[0], gun[1], frame))
            drawn = [(frame, rockets) for frame, _, rockets in seen if rockets is not None]
            for (f0, a), (f1, b) in zip(drawn, drawn[1:]):
                if b[1] - a[1] < -0.5:
                    bad.append("%s: the rocket crosshair rose from %.1f to %.1f between frames %d and %d" %
                               (phase, a[1], b[1], f0, f1))
        elif kind == "heard":
            sounds = [h for h in heard if start <= h[0] <= end]
            for when, event, at in sounds:
                if min((math.dist(at, l["point"]) for l in written), default=1e9) > 3:
                    bad.append("%s: %s heard at %.2f %s lies on no landing's line" % (phase, event, when, at))
            # A chain-gun round striking a computer's unit is heard only on a player's own; the
            # ground, the water and the scenery always answer.
            for l in written:
                if l["struck"] != "-" and l["weapon"].endswith("ChainGun"):
                    continue
                if min((math.dist(l["point"], at) for _, _, at in sounds), default=1e9) > 3:
                    bad.append("%s: a %s %s landing at %s was heard nowhere" % (phase, l["kind"], l["weapon"], l["point"]))
        else:
            mine = [l for l in written if l["weapon"] == kind]
            chain = kind.endswith("ChainGun")
            real = [l for l in mine if l["kind"] == "real"]
            if chain:
                def fired_by(t):
                    return max((n for when, weapon, n in shots if weapon == kind and when <= t + 1e-6), default=0)
                fired = fired_by(end + 0.5) - fired_by(start)
                if fired < 3 or len(real) < fired - 2:
                    bad.append("%s: %d real shots fired, %d landed" % (phase, fired, len(real)))
            elif len(real) < int(count or 1):
                bad.append("%s: %d shots landed, %s wanted" % (phase, len(real), count or 1))
            near = 8 if chain else 0.02 * width
            for l in mine:
                (sx, sy), (cx, cy) = l["screen"], l["crosshair"]
                if cx < 0 or sx < 0 or math.hypot(sx - cx, sy - cy) > near:
                    bad.append("%s: a %s shot landed at %.1f,%.1f on the screen, the crosshair stood at %.1f,%.1f" %
                               (phase, l["kind"], sx, sy, cx, cy))
                own = gunship_at(l["time"])
                across = math.hypot(l["point"][0] - own[0], l["point"][1] - own[1])
                if across < 200:
                    bad.append("%s: a %s shot landed %.0f across the ground from the gunship, under its airframe" %
                               (phase, l["kind"], across))
            for when, event, at in heard:
                splash = WATER_HEIGHT if "explosion" in event else SPLASH_HEIGHT
                if start <= when <= end + 0.5 and event.endswith("_water") and abs(at[2] - splash) > 0.5:
                    bad.append("%s: a splash heard at %.2f stands at height %.1f, off the water" % (phase, when, at[2]))
    for problem in bad:
        print("%s: %s" % (name, problem), file=sys.stderr)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
