"""Checks that the level's ground meets the sky without a hard edge:
ground_meets_sky.py NAME OUT SCENE PICTURE...

OUT is the run's output (`view` lines of --trace-units), SCENE the level's scene file, each PICTURE
NAME.FRAME.png taken after FRAME at a moment the trace saw. In each column of a picture the row is
found where the terrain lies at the far clip's depth (the traced view's ray meeting the scene's
height field there, its cells split as the renderer and the physics split them): where a view cuts
the ground off short of the horizon, it ends there. When bare sky stands right above that row (a
pixel of the sky's hue, however the view's vignette darkens it) and ground right below it (neither
sky nor dark nor bright), the two differing by more than EDGE, the ground ends against the sky in a
hard line. At most STRAY of the columns may show one: a building, a unit or the gunship's own parts
may stand at that row against the sky.
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Support"))
from screen_picture import picture_view, read_png, traced_view  # noqa: E402

# The sky's clear colour: the vignette scales it, keeping the ratios of its channels.
SKY = (140.0, 173.0, 217.0)
RATIO_SLACK = 0.035
# The three channels' summed difference across the row that makes an edge.
EDGE = 36
STRAY = 0.08


class Terrain:
    def __init__(self, scene_file):
        terrain = json.load(open(scene_file))["terrain"]
        self.x0, self.y0 = terrain["origin"]
        self.count = terrain["sectorCount"][0] * terrain["cellsPerSector"] + 1
        self.spacing = terrain["sectorSize"] / terrain["cellsPerSector"]
        self.heights = terrain["heights"]
        # The water stands over the pond's bed: nothing shows below height 0.
        self.lowest, self.highest = max(min(self.heights), 0.0), max(self.heights)

    def height(self, x, y):
        u = min(max((x - self.x0) / self.spacing, 0.0), self.count - 1.000001)
        v = min(max((y - self.y0) / self.spacing, 0.0), self.count - 1.000001)
        i, j = int(u), int(v)
        u, v = u - i, v - j
        at = lambda a, b: self.heights[(j + b) * self.count + i + a]  # noqa: E731
        # The cell folds along the diagonal from its (1, 0) corner to its (0, 1) corner.
        if u + v <= 1.0:
            return at(0, 0) + (at(1, 0) - at(0, 0)) * u + (at(0, 1) - at(0, 0)) * v
        return at(1, 1) + (at(0, 1) - at(1, 1)) * (1 - u) + (at(1, 0) - at(1, 1)) * (1 - v)


def is_sky(p):
    return (p[2] >= 40 and abs(p[0] / p[2] - SKY[0] / SKY[2]) <= RATIO_SLACK
            and abs(p[1] / p[2] - SKY[1] / SKY[2]) <= RATIO_SLACK)


def is_ground(p):
    """Neither sky nor the dark airframe and rotor nor the HUD's white."""
    return not is_sky(p) and min(p) >= 40 and max(p) <= 235


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def far_edge_row(view, terrain, sx, height):
    """The row in column sx (-1 to 1) where the terrain lies at the far clip's depth; None when the
    column meets it nowhere below the horizon."""
    eye, forward, up, far = view[0:3], view[3:6], view[6:9], view[11]
    left = cross(up, forward)
    tan_x, tan_y = math.tan(math.radians(view[9] / 2)), math.tan(math.radians(view[10] / 2))
    if abs(up[2]) < 1e-3:
        return None

    def above_ground(sy):
        p = [eye[i] + far * (forward[i] - sx * tan_x * left[i] + sy * tan_y * up[i]) for i in range(3)]
        return p[2] - terrain.height(p[0], p[1])

    # Between the rows of the lowest and the highest ground at that depth, never above the horizon.
    base = forward[2] - sx * tan_x * left[2]
    low = ((terrain.lowest - 1 - eye[2]) / far - base) / (tan_y * up[2])
    high = min(((terrain.highest + 1 - eye[2]) / far - base) / (tan_y * up[2]), -base / (tan_y * up[2]))
    if (above_ground(low) > 0) == (above_ground(high) > 0):
        return None
    for _ in range(30):
        middle = (low + high) / 2
        if (above_ground(middle) > 0) == (above_ground(low) > 0):
            low = middle
        else:
            high = middle
    return (1 - (low + high) / 2) / 2 * height


def hard_edges(path, view, terrain):
    """(columns looked at, columns with a hard edge, the first edge's pixel)."""
    with open(path, "rb") as f:
        header = f.read(24)
    width, height = int.from_bytes(header[16:20], "big"), int.from_bytes(header[20:24], "big")
    gap = max(1, round(height / 540))
    grid = max(2, width // 400)
    edges = []
    for px in range(0, width, grid):
        row = far_edge_row(view, terrain, 2 * (px + 0.5) / width - 1, height)
        if row is not None and gap <= row < height - 1 - gap:
            edges.append((px, int(row)))
    if not edges:
        return 0, 0, None
    # Rows past the last edge are never read: decoding stops there.
    _, _, step, rows = read_png(path, max(py for _, py in edges) + 1 + gap)
    edged, first = 0, None
    for px, py in edges:
        at = px * step
        above, below = rows[py - gap][at:at + 3], rows[py + 1 + gap][at:at + 3]
        if is_sky(above) and is_ground(below) and sum(abs(above[i] - below[i]) for i in range(3)) > EDGE:
            edged += 1
            first = first or (px, py)
    return len(edges), edged, first


def main():
    name, out, scene_file = sys.argv[1:4]
    pictures = sys.argv[4:]
    terrain = Terrain(scene_file)
    views = {}
    for line in open(out):
        view = traced_view(line.split())
        if view:
            views[view[0]] = view[1]
    bad = []
    for path in pictures:
        frame, view = picture_view(views, path)
        if view is None:
            bad.append(f"{path}: no view traced at frame {frame}")
            continue
        looked, edged, first = hard_edges(path, view, terrain)
        if looked == 0:
            bad.append(f"{path}: no column of the view shows the ground at the far clip")
        elif edged > STRAY * looked:
            bad.append(f"{path}: the ground ends against bare sky in {edged} of {looked} columns (first at "
                       f"{first[0]}, {first[1]})")
        else:
            print(f"{path}: {edged} of {looked} columns show an edge")
    if bad:
        sys.exit("\n".join(f"{name}: {b}" for b in bad))
    print(f"{name}: the ground meets the sky without an edge in {len(pictures)} pictures")


if __name__ == "__main__":
    main()
