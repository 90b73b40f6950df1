#!/usr/bin/env python3
"""The objectives' health bar (its red parts and frame) stands clear of the radar's ring in
every view that draws both: single play and each co-op half, at 800 x 600, 1280 x 720 and
1920 x 1080. The ring is the radar's round picture; no point of a bar part lies inside it.

  bar_clear_of_radar.py GAME INPUT_DIR
"""
import math
import os
import subprocess
import sys
import tempfile

SIZES = ["800x600", "1280x720", "1920x1080"]
# The warehouse's bar shows in both runs by these frames.
RUNS = [("single", ["--play", "outpost", "--input-script", "outpost_hud.txt", "--frames", "900"], 899),
        ("co-op", ["--input-script", "menu_coop.txt", "--frames", "1791"], 1790)]
BAR_PARTS = ("HpBarRed1.dds", "HpBarRed2.dds", "HpBarRed3.dds", "HpFrame1.dds", "HpFrame2.dds", "HpFrame3.dds")


def masks(path):
    for line in open(path, encoding="utf-8"):
        fields = line.split()
        if len(fields) >= 9 and fields[0] == "mask":
            yield int(fields[2], 16), [float(v) for v in fields[3:7]], fields[8]


def distance_to_box(cx, cy, box):
    x, y, w, h = box
    dx = max(x - cx, 0.0, cx - (x + w))
    dy = max(y - cy, 0.0, cy - (y + h))
    return math.hypot(dx, dy)


def main():
    game, inputs = sys.argv[1], sys.argv[2]
    faults = []
    with tempfile.TemporaryDirectory() as work:
        for name, args, frame in RUNS:
            for size in SIZES:
                runtime = os.path.join(work, f"run_{name}_{size}")
                os.makedirs(runtime, mode=0o700)
                env = dict(os.environ, XDG_RUNTIME_DIR=runtime, XDG_DATA_HOME=os.path.join(runtime, "data"))
                env.pop("DISPLAY", None)
                env.pop("WAYLAND_DISPLAY", None)
                listed = os.path.join(runtime, "list.txt")
                command = [game] + [os.path.join(inputs, a) if a.endswith(".txt") else a for a in args]
                command += ["--window-size", size, "--draw-list", f"{frame}:{listed}"]
                run = subprocess.run(command, env=env, capture_output=True, timeout=600)
                where = f"{name} at {size}"
                if run.returncode != 0:
                    faults.append(f"{where}: exit code {run.returncode}: {run.stderr[-300:]!r}")
                    continue
                drawn = list(masks(listed))
                rings = [(c, box) for c, box, texture in drawn if texture.endswith("\\RadarBase.dds")]
                bars = [(c, box, texture) for c, box, texture in drawn if texture.rsplit("\\", 1)[-1] in BAR_PARTS]
                if not rings or not bars:
                    faults.append(f"{where}: {len(rings)} radars and {len(bars)} bar parts drawn")
                    continue
                for ring_contexts, (x, y, w, h) in rings:
                    cx, cy, radius = x + w / 2, y + h / 2, w / 2
                    for bar_contexts, box, texture in bars:
                        if not ring_contexts & bar_contexts:
                            continue
                        gap = distance_to_box(cx, cy, box) - radius
                        if gap < 0:
                            faults.append(f"{where}, view {ring_contexts:x}: {texture} lies {-gap:.1f} px inside "
                                          f"the radar's ring")
    for fault in faults:
        print(fault, file=sys.stderr)
    if faults:
        sys.exit(1)
    print(f"{len(RUNS) * len(SIZES)} runs: the health bar stands clear of the radar's ring")


main()
