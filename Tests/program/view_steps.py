#!/usr/bin/env python3
"""The chase view moves on continuously under every key sequence a player may press: the outpost
played from its start with keys only, in a hover and in fast flight, in both seats and with a co-op
gunner on the pad, with the units traced every fixed step (`--trace-units 0.05`).

  view_steps.py GAME DATA [NAME ...]
DATA: the repository's Data folder (its input scripts). NAMEs pick rows of the table; all by default.

From each step's `view` line and the gunship's `unit` line it takes where the camera stands from the
gunship and where it looks. No step may move it by more than three times the step before it (the
springs that follow a key take half of what is left each step, so a view set moving gathers pace
over a few steps), nor, from rest, by more than a key and the airframe's lift start it moving: a
jump of the view, however short, moves one step by far more than the one before it. A seat change
cuts to the other seat (the game's change speed), so the steps next to a C are left out. Each row
prints the largest step it saw.
"""
import math
import os
import subprocess
import sys
import tempfile

# The most a step may move past three times the step before it: a held key's first step (half of a
# 60-degree-a-second tilt step) and the lift's (a whole one), with room for the co-op camera, which
# steps once for each of the two views; on the chase view's arm of some 1,140 units.
LEAST_PLACE = 120.0   # units
LEAST_TURN = 6.0      # degrees
# A seat change's cut, and the step on either side of it.
CUT_SECONDS = 0.15

# Play begins at 12.0 s, the opening cutscene over, the gunship hovering where the level puts it.
# name | (seconds from 12.0, key, held seconds) ... | co-op (the pad's stick instead of an arrow)
SEQUENCES = [
    ("forward_then_up", [(0.0, "W", 4.0), (1.0, "UP", 2.0)]),
    ("up_then_forward", [(0.0, "UP", 2.5), (1.0, "W", 3.0)]),
    ("fast_up_then_down", [(0.0, "W", 5.0), (2.0, "UP", 0.6), (2.8, "DOWN", 1.5), (4.5, "UP", 1.0)]),
    ("turbo_up", [(0.0, "W", 4.0), (0.0, "LALT", 4.0), (2.0, "UP", 1.5)]),
    ("turning_up_and_down", [(0.0, "LEFT", 4.0), (0.5, "UP", 1.5), (2.5, "DOWN", 1.5), (1.0, "W", 3.0)]),
    ("climb_and_sink", [(0.0, "E", 2.0), (0.5, "UP", 1.0), (2.0, "Q", 2.0), (2.5, "DOWN", 1.0),
                        (0.0, "W", 4.0)]),
    ("slide_up", [(0.0, "D", 2.5), (0.5, "UP", 1.5), (2.5, "A", 2.0), (3.0, "DOWN", 1.0)]),
    ("brake_looking_up", [(0.0, "W", 2.5), (1.5, "UP", 2.0), (2.5, "S", 2.0), (4.0, "DOWN", 1.0)]),
    ("hover_up_down_up", [(0.0, "UP", 0.8), (1.0, "DOWN", 2.0), (3.2, "UP", 1.0)]),
    ("gunner_seat", [(0.0, "W", 4.0), (1.0, "C", 0.1), (1.5, "UP", 1.0), (2.7, "DOWN", 1.0),
                     (4.0, "C", 0.1), (4.2, "UP", 1.0)]),
    ("seat_change_looking_up", [(0.0, "W", 3.5), (1.0, "UP", 1.5), (2.0, "C", 0.1), (3.0, "C", 0.1)]),
]
# The co-op outpost through the menus (Data/input/menu_coop.txt: the keyboard flies, the pad's left
# stick tilts the shared view), play from 30.0 s.
COOP = ("coop_gunner_up", [(0.0, "W", 4.0), (1.0, "STICK_UP", 1.0), (2.5, "STICK_DOWN", 0.5)])

SOLO_START, COOP_START = 12.0, 30.0


def script(rows, start, prefix=""):
    events = []
    for at, key, held in rows:
        t0, t1 = start + at, start + at + held
        if key.startswith("STICK_"):
            y = "1" if key == "STICK_UP" else "-1"
            events += [(t0, "pad 0 stick left 0 " + y), (t1, "pad 0 stick left 0 0")]
        else:
            events += [(t0, "key CT_KB_%s down" % key), (t1, "key CT_KB_%s up" % key)]
    events.sort(key=lambda e: e[0])
    return prefix + "".join("%.2f %s\n" % e for e in events)


def cuts(rows, start):
    return [start + at for at, key, _ in rows if key == "C"]


def read_trace(out):
    views, gunship = {}, {}
    for line in out.splitlines():
        f = line.split()
        if len(f) >= 11 and f[0] == "view":
            views[f[1]] = tuple(map(float, f[2:8]))
        elif len(f) >= 7 and f[0] == "unit" and f[2] == "PlayerEntity":
            gunship[f[1]] = tuple(map(float, f[4:7]))
    steps = []
    for when in sorted(views, key=float):
        if when in gunship:
            v, g = views[when], gunship[when]
            steps.append((float(when), tuple(v[i] - g[i] for i in range(3)), v[3:6]))
    return steps


def moves(steps):
    """Per step: its time, how far the camera moved from the gunship, and how far it turned."""
    result = []
    for (_, a, fa), (t, b, fb) in zip(steps, steps[1:]):
        dot = sum(x * y for x, y in zip(fa, fb)) / (math.sqrt(sum(x * x for x in fa)) * math.sqrt(sum(x * x for x in fb)))
        result.append((t, math.dist(a, b), math.degrees(math.acos(max(-1.0, min(1.0, dot))))))
    return result


def jumps(steps, first, last, cut_times):
    found, largest = [], [0.0, 0.0]
    m = moves(steps)
    for i in range(1, len(m)):
        t = m[i][0]
        if t < first or t > last or any(-0.01 <= t - c <= CUT_SECONDS + 0.01 for c in cut_times):
            continue
        for k, least, unit in ((1, LEAST_PLACE, ""), (2, LEAST_TURN, " degrees")):
            largest[k - 1] = max(largest[k - 1], m[i][k])
            if m[i][k] > max(least, 3.0 * m[i - 1][k]):
                found.append("%.2f s: the view %s %.1f%s in one step, %.1f in the step before it"
                             % (t, "moved" if k == 1 else "turned", m[i][k], unit, m[i - 1][k]))
    return found, largest


def run(game, data, name, rows, coop, folder):
    start = COOP_START if coop else SOLO_START
    prefix = ""
    if coop:
        with open(os.path.join(data, "input", "menu_coop.txt")) as menu:
            prefix = "".join(line for line in menu if not line.startswith("#"))
    path = os.path.join(folder, name + ".txt")
    with open(path, "w") as f:
        f.write(script(rows, start, prefix))
    end = start + max(at + held for at, _, held in rows) + 1.0
    frames = int(end * 60) + 30
    args = [game, "--frames", str(frames), "--trace-units", "0.05", "--input-script", path]
    if not coop:
        args[1:1] = ["--play", "outpost"]
    done = subprocess.run(args, cwd=folder, capture_output=True, text=True, timeout=600)
    if done.returncode != 0:
        return ["the run ended with code %d: %s" % (done.returncode, done.stderr.strip()[-300:])], [0.0, 0.0]
    steps = read_trace(done.stdout)
    if not steps or steps[-1][0] < end - 0.5:
        return ["the trace ends at %s s, before %.1f s" % (steps[-1][0] if steps else "-", end - 0.5)], [0.0, 0.0]
    return jumps(steps, start - 0.5, end, cuts(rows, start))


def main():
    game, data = os.path.realpath(sys.argv[1]), os.path.realpath(sys.argv[2])
    wanted = set(sys.argv[3:])
    table = [(n, r, False) for n, r in SEQUENCES] + [(COOP[0], COOP[1], True)]
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        os.environ["XDG_RUNTIME_DIR"] = folder
        os.environ["XDG_DATA_HOME"] = os.path.join(folder, "data")
        for name, rows, coop in table:
            if wanted and name not in wanted:
                continue
            found, largest = run(game, data, name, rows, coop, folder)
            print("%s: largest step %.1f units, %.1f degrees" % (name, largest[0], largest[1]))
            for problem in found:
                print("%s: %s" % (name, problem), file=sys.stderr)
            failures += bool(found)
    if failures:
        print("%d key sequences moved the view by a jump" % failures, file=sys.stderr)
        return 1
    print("the view moved on continuously under every key sequence")
    return 0


if __name__ == "__main__":
    sys.exit(main())
