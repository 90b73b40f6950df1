#!/usr/bin/env python3
"""The chase view moves on continuously under every key sequence a player may press: the outpost
played from its start with keys only, in a hover and in fast flight, in both seats, and in co-op with
the keyboard flying and the pad's gunner tilting the shared view, and the other way round, with the
units traced every fixed step (`--trace-units 0.05`). In co-op the opening cutscene shows in both
halves, no player's camera laid over it.

  view_steps.py GAME DATA [NAME ...]
DATA: the repository's Data folder (its input scripts). NAMEs pick rows of the table; all by default.

From each step's `view` line (and on a split screen its `view2` line, the right half) and the
gunship's `unit` line it takes where the camera stands from the gunship and where it looks. No step
may move it by more than three times the step before it (the springs that follow a key take half of
what is left each step, so a view set moving gathers pace over a few steps), nor, from rest, by more
than a key and the airframe's lift start it moving: a jump of the view, however short, moves one step
by far more than the one before it. Nor may a step turn it faster than the player's turn or tilt and
the airframe's lift together can, or the lift alone while no such key is held: a camera moved on
twice in a step turns twice as fast. A seat change cuts to the other seat (the game's change speed), so the
steps next to a C are left out. Each row prints the largest step it saw.
"""
import math
import os
import subprocess
import sys
import tempfile

# The most a step may move past three times the step before it: a held key's first step (half of a
# 60-degree-a-second tilt step) and the lift's (a whole one), on the chase view's arm of some 1,140
# units.
LEAST_PLACE = 90.0    # units
LEAST_TURN = 6.0      # degrees
# The most a step may turn the view: the player's turn or tilt (60 degrees a second) and the
# airframe's lift (as fast) while such a key is held or its spring still settles, the lift alone
# otherwise; half a degree over either for the springs' last share.
MOST_TURN_TILTED = 6.5  # degrees
MOST_TURN_FREE = 3.5    # degrees
TILT_KEYS = ("UP", "DOWN", "LEFT", "RIGHT", "STICK_UP", "STICK_DOWN")
SETTLE_SECONDS = 0.1
# A seat change's cut, and the step on either side of it.
CUT_SECONDS = 0.15

# Play begins at 12.0 s, the opening cutscene over, the gunship hovering where the level puts it.
# name | (seconds from 12.0, key, held seconds) ... | co-op (the pad's stick instead of an arrow)
SEQUENCES = [
    ("forward_then_up", [(0.0, "W", 4.0), (1.0, "UP", 2.0)]),
    ("up_then_forward", [(0.0, "UP", 2.5), (1.0, "W", 3.0)]),
    ("fast_up_then_down", [(0.0, "W", 5.0), (2.0, "UP", 0.6), (2.8, "DOWN", 1.5), (4.5, "UP", 1.0)]),
    ("turbo_up", [(0.0, "W", 4.0), (0.0, "LALT", 4.0), (2.0, "UP", 1.5)]),
    # W waits until the turn has swung the nose clear of the power line's second pole.
    ("turning_up_and_down", [(0.0, "LEFT", 4.0), (0.5, "UP", 1.5), (2.5, "DOWN", 1.5), (1.1, "W", 3.0)]),
    ("climb_and_sink", [(0.0, "E", 2.0), (0.5, "UP", 1.0), (2.0, "Q", 2.0), (2.5, "DOWN", 1.0),
                        (0.0, "W", 4.0)]),
    ("slide_up", [(0.0, "D", 2.5), (0.5, "UP", 1.5), (2.5, "A", 2.0), (3.0, "DOWN", 1.0)]),
    ("brake_looking_up", [(0.0, "W", 2.5), (1.5, "UP", 2.0), (2.5, "S", 2.0), (4.0, "DOWN", 1.0)]),
    ("hover_up_down_up", [(0.0, "UP", 0.8), (1.0, "DOWN", 2.0), (3.2, "UP", 1.0)]),
    ("gunner_seat", [(0.0, "W", 4.0), (1.0, "C", 0.1), (1.5, "UP", 1.0), (2.7, "DOWN", 1.0),
                     (4.0, "C", 0.1), (4.2, "UP", 1.0)]),
    ("seat_change_looking_up", [(0.0, "W", 3.5), (1.0, "UP", 1.5), (2.0, "C", 0.1), (3.0, "C", 0.1)]),
]
# The co-op outpost through the menus, play from 30.0 s: menu_coop.txt, the keyboard flies and the
# pad's left stick tilts the shared view; menu_coop_pad_pilot.txt, the pad's right stick flies and the
# keyboard's arrows tilt it. Each half of the split screen is checked. W let go, no key is held.
COOP = [
    ("coop_gunner_up", "menu_coop.txt", [(0.0, "W", 4.0), (1.0, "STICK_UP", 1.0), (2.5, "STICK_DOWN", 0.5)]),
    ("coop_forward_then_up", "menu_coop.txt", [(0.0, "W", 4.0), (1.0, "UP", 1.5)]),
    ("coop_pad_pilot_up_down", "menu_coop_pad_pilot.txt",
     [(0.0, "PAD_FORWARD", 4.0), (1.0, "UP", 1.0), (2.5, "DOWN", 0.5)]),
]

SOLO_START, COOP_START = 12.0, 30.0
# The pad's sticks: the left one tilts a gunner's view, the right one's forward flies a pilot.
PAD_STICKS = {"STICK_UP": ("left", "1"), "STICK_DOWN": ("left", "-1"), "PAD_FORWARD": ("right", "1")}


def script(rows, start, prefix=""):
    events = []
    for at, key, held in rows:
        t0, t1 = start + at, start + at + held
        if key in PAD_STICKS:
            stick, y = PAD_STICKS[key]
            events += [(t0, "pad 0 stick %s 0 %s" % (stick, y)), (t1, "pad 0 stick %s 0 0" % stick)]
        else:
            events += [(t0, "key CT_KB_%s down" % key), (t1, "key CT_KB_%s up" % key)]
    events.sort(key=lambda e: e[0])
    return prefix + "".join("%.2f %s\n" % e for e in events)


def cuts(rows, start):
    return [start + at for at, key, _ in rows if key == "C"]


def tilted_spans(rows, start):
    """When a key that turns or tilts the view is held, or just let go and its spring still settles."""
    return [(start + at, start + at + held + SETTLE_SECONDS) for at, key, held in rows if key in TILT_KEYS]


def read_trace(out, view="view"):
    views, gunship = {}, {}
    for line in out.splitlines():
        f = line.split()
        if len(f) >= 11 and f[0] == view:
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


def jumps(steps, first, last, cut_times, tilted=()):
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
        # A step ends at t: a key held at any time in it counts.
        held = any(t0 < t + 0.01 and t - 0.05 < t1 + 0.01 for t0, t1 in tilted)
        most = MOST_TURN_TILTED if held else MOST_TURN_FREE
        if m[i][2] > most:
            found.append("%.2f s: the view turned %.1f degrees in one step, more than %.1f %s"
                         % (t, m[i][2], most, "with a turn or tilt key held" if held else "without one held"))
    return found, largest


def cutscene_views(out):
    """The opening cutscene runs from the first traced step to "cutscene finished": its camera
    places no half's view, so a view traced then is a player's camera laid over it."""
    lines = out.splitlines()
    first = next((i for i, line in enumerate(lines) if line.startswith("unit ")), None)
    end = next((i for i, line in enumerate(lines) if line == "cutscene finished"), None)
    if first is None or end is None:
        return ["the opening cutscene was not traced to its end"]
    shown = [line.split()[1] for line in lines[first:end] if line.split()[:1] in (["view"], ["view2"])]
    if shown:
        return ["a player's camera took a half of the screen during the opening cutscene, from %s s" % shown[0]]
    return []


def run(game, data, name, rows, menu, folder):
    start = COOP_START if menu else SOLO_START
    prefix = ""
    if menu:
        with open(os.path.join(data, "input", menu)) as lines:
            prefix = "".join(line for line in lines if not line.startswith("#"))
    path = os.path.join(folder, name + ".txt")
    with open(path, "w") as f:
        f.write(script(rows, start, prefix))
    end = start + max(at + held for at, _, held in rows) + 1.0
    frames = int(end * 60) + 30
    args = [game, "--frames", str(frames), "--trace-units", "0.05", "--input-script", path]
    if not menu:
        args[1:1] = ["--play", "outpost"]
    done = subprocess.run(args, cwd=folder, capture_output=True, text=True, timeout=600)
    if done.returncode != 0:
        return ["the run ended with code %d: %s" % (done.returncode, done.stderr.strip()[-300:])], [0.0, 0.0]
    found, largest = [], [0.0, 0.0]
    if menu:
        found += cutscene_views(done.stdout)
    # A split screen's halves: the left one's view line and the right one's.
    for view, half in (("view", ""), ("view2", "the right half: ")) if menu else (("view", ""),):
        steps = read_trace(done.stdout, view)
        if not steps or steps[-1][0] < end - 0.5:
            found.append("%sthe trace ends at %s s, before %.1f s" % (half, steps[-1][0] if steps else "-", end - 0.5))
            continue
        problems, most = jumps(steps, start - 0.5, end, cuts(rows, start), tilted_spans(rows, start))
        found += [half + problem for problem in problems]
        largest = [max(a, b) for a, b in zip(largest, most)]
    return found, largest


def main():
    game, data = os.path.realpath(sys.argv[1]), os.path.realpath(sys.argv[2])
    wanted = set(sys.argv[3:])
    table = [(n, r, None) for n, r in SEQUENCES] + [(n, r, menu) for n, menu, r in COOP]
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        os.environ["XDG_RUNTIME_DIR"] = folder
        os.environ["XDG_DATA_HOME"] = os.path.join(folder, "data")
        for name, rows, menu in table:
            if wanted and name not in wanted:
                continue
            found, largest = run(game, data, name, rows, menu, folder)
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
