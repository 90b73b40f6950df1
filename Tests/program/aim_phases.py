"""Checks what a player meets while he aims: aim_phases.py NAME OUT LISTS CONTEXT PHASE...

OUT is the run's output (`shots` and `hit` trace lines), LISTS the prefix of its draw lists (LISTS.F.txt
for frame F, 60 frames a second), CONTEXT the view whose crosshair counts ("-" any). Each PHASE is
KIND:START-END in seconds of the input script:
- down: while the aim-down control is held the crosshair never rises on the screen;
- up: while aim-up is held it never falls;
- fire: the chain-gun burst fired then lands, all its real shots but two, at least three of them;
- seat:START the gunner's crosshair stands in the middle of his sight after the seat change;
- clear: in the pictures LISTS.F.png of every half second the own airframe never stands under the
  crosshair.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Support"))
from screen_picture import Picture  # noqa: E402

FPS = 60


def frames(start, end, step=6):
    return range(round(start * FPS) + step, round(end * FPS) + 1, step)


def crosshair(lists, frame, context):
    centre = None
    for line in open("%s.%d.txt" % (lists, frame)):
        f = line.split()
        if len(f) < 9 or f[0] != "mask":
            continue
        texture = f[8].replace("\\", "/").lower()
        if texture.endswith(("aim/crosshair.dds", "aim/crosshair_02.dds")) and context in ("-", f[2]):
            x, y, w, h = map(float, f[3:7])
            centre = (x + w / 2, y + h / 2)
    return centre


def sight(lists, frame):
    masks = {}
    for line in open("%s.%d.txt" % (lists, frame)):
        f = line.split()
        if len(f) >= 9 and f[0] == "mask":
            x, y, w, h = map(float, f[3:7])
            masks[f[8].replace("\\", "/").lower().rsplit("/", 1)[-1]] = (x + w / 2, y + h / 2, w)
    aim = masks.get("gunnerview_aim1_02.dds") or masks.get("gunnerview_aim1.dds")
    return masks.get("gunnerview_bg.dds"), aim


def olive(r, g, b):
    # The airframe's dark olive, lit or in shade; the ground is tan, the sky and walls blue-grey.
    return r + g + b < 240 and 0 <= g - r <= 20 and b < g


def airframe_under(picture, centre):
    """How many of the 9 points within 4 pixels of the crosshair's middle show the airframe (the
    rotor's thin mast may stand at their edge)."""
    x, y = centre
    return sum(olive(*picture.pixel(int(x + dx), int(y + dy))[:3])
               for dy in range(-4, 5, 4) for dx in range(-4, 5, 4))


def main():
    name, out, lists, context = sys.argv[1:5]
    shots, landings = [], []
    for line in open(out):
        f = line.split()
        if len(f) >= 6 and f[0] == "shots" and f[3].endswith("ChainGun"):
            shots.append((float(f[1]), int(f[5])))
        elif len(f) >= 14 and f[0] == "hit" and f[3].endswith("ChainGun") and f[13] == "real":
            landings.append(float(f[1]))
    bad = []
    for phase in sys.argv[5:]:
        kind, span = phase.split(":")
        start, _, end = span.partition("-")
        start = float(start)
        end = float(end) if end else start
        if kind in ("down", "up"):
            seen = [(frame, crosshair(lists, frame, context)) for frame in frames(start, end)]
            missing = [frame for frame, at in seen if at is None]
            if missing:
                bad.append("%s: no crosshair drawn at frames %s" % (phase, missing))
                continue
            for (f0, a), (f1, b) in zip(seen, seen[1:]):
                moved = b[1] - a[1]
                if (kind == "down" and moved < -0.5) or (kind == "up" and moved > 0.5):
                    bad.append("%s: the crosshair went from %.1f to %.1f between frames %d and %d" %
                               (phase, a[1], b[1], f0, f1))
        elif kind == "fire":
            # Trace lines come every half second; the last shots land by the line after the burst.
            def fired_by(t):
                return max((n for when, n in shots if when <= t + 1e-6), default=0)
            fired = fired_by(end + 1.0) - fired_by(start)
            landed = sum(1 for when in landings if start < when <= end + 1.0)
            if fired < 3 or landed < max(3, fired - 2):
                bad.append("%s: %d real shots fired, %d landed" % (phase, fired, landed))
        elif kind == "seat":
            frame = round((start + 0.1) * FPS)
            bg, aim = sight(lists, frame)
            if not bg or not aim:
                bad.append("%s: no gunner's sight or crosshair at frame %d" % (phase, frame))
            elif abs(aim[0] - bg[0]) > 0.01 * bg[2] or abs(aim[1] - bg[1]) > 0.01 * bg[2]:
                bad.append("%s: the crosshair stands at %.0f,%.0f, the sight's middle at %.0f,%.0f" %
                           (phase, aim[0], aim[1], bg[0], bg[1]))
        elif kind == "clear":
            for frame in frames(start, end, 30):
                at = crosshair(lists, frame, context)
                if at is None:
                    bad.append("%s: no crosshair drawn at frame %d" % (phase, frame))
                    continue
                covered = airframe_under(Picture("%s.%d.png" % (lists, frame)), at)
                if covered > 3:
                    bad.append("%s: the airframe stands under the crosshair at frame %d (%d of 9 points)" %
                               (phase, frame, covered))
        else:
            bad.append("unknown phase %s" % phase)
    for problem in bad:
        print("%s: %s" % (name, problem), file=sys.stderr)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
