"""Checks that a burst into the pond splashes on water the player sees.

pond_water.py NAME OUT START-END FRAME... : OUT is the run's output (`hit` trace lines), START-END the
burst in seconds of the input script; each FRAME names a picture NAME.FRAME.png and its draw list
NAME.FRAME.txt (60 frames a second) taken during or after the burst.
- The chain gun's real rounds of the burst, at least three, splash on the pond's surface (one above
  its height 0) within 8 pixels of the crosshair drawn at their firing.
- In every picture the middle of the crosshair (a box around it, the crosshair's own strokes and a
  tracer's line outvoted) shows water: bluer than green, darker than the sky; neither the ground's
  green or dust nor the sky.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Support"))
from screen_picture import DrawList, Picture  # noqa: E402

SPLASH_HEIGHT = 1.0


def crosshair_middle(lists):
    for item in lists.items:
        if item["kind"] == "mask" and item["texture"].replace("\\", "/").lower().endswith("/crosshair.dds"):
            return item["x"] + item["w"] / 2, item["y"] + item["h"] / 2
    return None


def middle_colour(picture, x, y):
    """The median of each channel over a box a hundredth of the width across."""
    half = max(3, picture.width // 200)
    seen = [picture.pixel(px, py)
            for py in range(int(y) - half, int(y) + half + 1) for px in range(int(x) - half, int(x) + half + 1)
            if 0 <= px < picture.width and 0 <= py < picture.height]
    return tuple(sorted(p[k] for p in seen)[len(seen) // 2] for k in range(3))


def is_water(c):
    r, g, b = c
    return b >= g + 12 and b >= r + 25 and r + g + b < 420


def main():
    name, out, span = sys.argv[1], sys.argv[2], sys.argv[3]
    start, end = map(float, span.split("-"))
    bad = []
    real = []
    for line in open(out):
        f = line.split()
        if len(f) >= 14 and f[0] == "hit" and f[3] == "GunshipChainGun" and start < float(f[1]) <= end + 0.5:
            point = tuple(map(float, f[4:7]))
            sx, sy, cx, cy = map(float, f[7:11])
            if f[13] == "real":
                real.append(point)
            if abs(point[2] - SPLASH_HEIGHT) > 0.5:
                bad.append("a round landed at %s, not on the pond's surface" % (point,))
            if cx < 0 or sx < 0 or abs(sx - cx) > 8 or abs(sy - cy) > 8:
                bad.append("a round landed at %.1f,%.1f on the screen, the crosshair stood at %.1f,%.1f" % (sx, sy, cx, cy))
    if len(real) < 3:
        bad.append("%d real rounds landed in the burst" % len(real))
    for frame in sys.argv[4:]:
        middle = crosshair_middle(DrawList("%s.%s.txt" % (name, frame)))
        if middle is None:
            bad.append("no crosshair drawn at frame %s" % frame)
            continue
        colour = middle_colour(Picture("%s.%s.png" % (name, frame)), *middle)
        if not is_water(colour):
            bad.append("at frame %s the crosshair's middle (%.0f,%.0f) shows %s, not water" %
                       (frame, middle[0], middle[1], colour))
        else:
            print("%s: frame %s, water %s under the crosshair" % (name, frame, colour))
    for problem in bad:
        print("%s: %s" % (name, problem), file=sys.stderr)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
