#!/usr/bin/env python3
"""Held at the mission area's edge under the turbo, the gunship and the view stay steady: the outpost
played from its start as a player plays it (Data/input/outpost_edge_turbo.txt: W, then left Alt,
held into the east edge and on), at 800x600 and 1280x720, the units traced every fixed step.

  edge_turbo_view.py GAME DATA

While the HUD warns "Return to the mission area!" and the gunship stands (it moves less than
RESTING_SPEED), from the `view` and the gunship's `unit` lines:
- no step turns the view faster than the airframe's lift may (no key turns or tilts it), nor moves
  the camera further than that turn swings the chase view's arm;
- the view's pitch never swings one way and back by more than SWING_DEGREES within a second;
- the gunship's place in the picture, 0.1 s apart, never swings one way and back by more than
  SWING_SHARE of the picture's height within a second.
"""
import math
import os
import subprocess
import sys
import tempfile

SIZES = ((800, 600), (1280, 720))
END_SECONDS = 40.0          # the script lets go of both keys
RESTING_SPEED = 50.0        # units a second
LEAST_RESTING_SECONDS = 8.0 # the gunship must stand at the edge this long, or the run proves nothing
MOST_TURN = 3.5             # degrees a step: the lift's 60 degrees a second, and half a degree
MOST_MOVE = 70.0            # units a step: that turn on the chase view's arm of some 1,140 units
SWING_DEGREES = 2.0
SWING_SHARE = 0.01
WINDOW_SECONDS = 1.0


def read(out):
    views, gunship, warned = {}, {}, set()
    for line in out.splitlines():
        f = line.split()
        if len(f) == 14 and f[0] == "view":
            views[f[1]] = tuple(map(float, f[2:]))
        elif len(f) >= 7 and f[0] == "unit" and f[2] == "PlayerEntity":
            gunship[f[1]] = tuple(map(float, f[4:7]))
        elif len(f) >= 6 and f[0] == "border" and f[2] == "PlayerEntity" and f[5] == "1":
            warned.add(f[1])
    return views, gunship, warned


def on_picture(view, point, width, height):
    """Where `point` stands in the picture of `view`, in pixels from its top left."""
    eye, forward, up = view[0:3], view[3:6], view[6:9]
    right = (forward[1] * up[2] - forward[2] * up[1], forward[2] * up[0] - forward[0] * up[2],
             forward[0] * up[1] - forward[1] * up[0])
    d = [point[i] - eye[i] for i in range(3)]
    depth = sum(d[i] * forward[i] for i in range(3))
    x = sum(d[i] * right[i] for i in range(3)) / depth / math.tan(math.radians(view[9] / 2))
    y = sum(d[i] * up[i] for i in range(3)) / depth / math.tan(math.radians(view[10] / 2))
    return (1 + x) / 2 * width, (1 - y) / 2 * height


def swing(series):
    """The largest swing one way and back within WINDOW_SECONDS: (size, its three times)."""
    worst = (0.0, None)
    for i, (t0, a) in enumerate(series):
        for j in range(i + 1, len(series)):
            t1, b = series[j]
            if t1 - t0 > WINDOW_SECONDS:
                break
            for t2, c in series[j + 1:]:
                if t2 - t0 > WINDOW_SECONDS:
                    break
                size = max(min(b - a, b - c), min(a - b, c - b))
                if size > worst[0]:
                    worst = (size, (t0, t1, t2))
    return worst


def check(out, width, height):
    views, gunship, warned = read(out)
    resting, previous = [], None
    for when in sorted(views, key=float):
        at = gunship.get(when)
        moved = math.dist(at, previous) / 0.05 if at and previous else None
        previous = at
        if at and moved is not None and moved < RESTING_SPEED and when in warned and float(when) < END_SECONDS:
            resting.append((float(when), views[when], at))
    if len(resting) * 0.05 < LEAST_RESTING_SECONDS:
        return ["the gunship stood warned at the edge for %.2f s, less than %.0f s"
                % (len(resting) * 0.05, LEAST_RESTING_SECONDS)]
    problems = []
    for (t0, a, ga), (t1, b, gb) in zip(resting, resting[1:]):
        if t1 - t0 > 0.051:
            continue
        dot = sum(a[3 + i] * b[3 + i] for i in range(3))
        turn = math.degrees(math.acos(max(-1.0, min(1.0, dot))))
        move = math.dist([a[i] - ga[i] for i in range(3)], [b[i] - gb[i] for i in range(3)])
        if turn > MOST_TURN or move > MOST_MOVE:
            problems.append("%.2f s: the view turned %.1f degrees and moved %.1f in one step" % (t1, turn, move))
    pitch = [(t, math.degrees(math.asin(max(-1.0, min(1.0, v[5]))))) for t, v, _ in resting]
    size, times = swing(pitch)
    if size > SWING_DEGREES:
        problems.append("the view's pitch swung %.1f degrees and back at %.2f, %.2f and %.2f s" % ((size,) + times))
    # Pictures 0.1 s apart.
    places = [(t, on_picture(v, g, width, height)) for t, v, g in resting if round(t * 20) % 2 == 0]
    for axis, name in ((0, "across"), (1, "up and down")):
        size, times = swing([(t, p[axis]) for t, p in places])
        if size > SWING_SHARE * height:
            problems.append("the gunship swung %.1f pixels %s the picture and back at %.2f, %.2f and %.2f s"
                            % ((size, name) + times))
    return problems


def main():
    game, data = os.path.realpath(sys.argv[1]), os.path.realpath(sys.argv[2])
    script = os.path.join(data, "input", "outpost_edge_turbo.txt")
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        os.environ["XDG_RUNTIME_DIR"] = folder
        os.environ["XDG_DATA_HOME"] = os.path.join(folder, "data")
        for width, height in SIZES:
            size = "%dx%d" % (width, height)
            done = subprocess.run([game, "--play", "outpost", "--window-size", size, "--frames",
                                   str(int(END_SECONDS * 60) + 60), "--trace-units", "0.05", "--input-script", script],
                                  cwd=folder, capture_output=True, text=True, timeout=600)
            if done.returncode != 0:
                problems = ["the run ended with code %d: %s" % (done.returncode, done.stderr.strip()[-300:])]
            else:
                problems = check(done.stdout, width, height)
            for problem in problems:
                print("%s: %s" % (size, problem), file=sys.stderr)
            failures += bool(problems)
    if failures:
        return 1
    print("held at the edge under the turbo, the gunship and the view stay steady")
    return 0


if __name__ == "__main__":
    sys.exit(main())
