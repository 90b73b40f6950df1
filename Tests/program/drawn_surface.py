"""Checks that shots landed, and the gunship came to rest, on the drawn surfaces of what they met.

drawn_surface.py NAME OUT AUDIO SCENE MODELS PHASE... : OUT is the run's output (`unit` and `hit` trace
lines), AUDIO its sound trace, SCENE the level's scene file (where its entities stand, turned and
scaled), MODELS the folder of the made model files (X.Model is drawn from MODELS/X.glb). Each PHASE is
KIND:START-END in seconds of the input script:
- struck:KEY:START-ENDxN: at least N shots landed on the entity KEY in the span, each within 3 units of
  a triangle of its drawn model placed where it stands; with `heard` after the count, each is heard
  where its line says too (struck:KEY:START-ENDxN:heard);
- rest:START-END:LOW-HIGH: the gunship's lines in the span stand LOW to HIGH over the drawn surface
  right under it (the highest triangle under it of any other scene entity's model, else the ground of
  the level's terrain), and it does not rise or sink more than 3 over the span.
"""
import json
import math
import struct
import sys

NEAR = 3.0


def read_model(path):
    """The model file's triangles at rest, in game units and axes: a list of (a, b, c) points."""
    data = open(path, "rb").read()
    json_length = struct.unpack_from("<I", data, 12)[0]
    document = json.loads(data[20:20 + json_length])
    binary_at = 20 + json_length
    binary_length = struct.unpack_from("<I", data, binary_at)[0]
    blob = data[binary_at + 8:binary_at + 8 + binary_length]

    def accessor(index):
        a = document["accessors"][index]
        view = document["bufferViews"][a["bufferView"]]
        width = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4}[a["type"]]
        kind = {5126: "f", 5125: "I", 5123: "H", 5121: "B"}[a["componentType"]]
        stride = view.get("byteStride", struct.calcsize(kind) * width)
        start = view.get("byteOffset", 0) + a.get("byteOffset", 0)
        return [struct.unpack_from("<%d%s" % (width, kind), blob, start + k * stride) for k in range(a["count"])]

    def local(node):
        t = node.get("translation", [0, 0, 0])
        x, y, z, w = node.get("rotation", [0, 0, 0, 1])
        s = node.get("scale", [1, 1, 1])
        r = [[1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)],
             [2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)],
             [2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)]]
        return [[r[i][0] * s[0], r[i][1] * s[1], r[i][2] * s[2], t[i]] for i in range(3)]

    def compose(a, b):
        return [[sum(a[i][k] * b[k][j] for k in range(3)) + (a[i][3] if j == 3 else 0) for j in range(4)]
                for i in range(3)]

    triangles = []
    nodes = document.get("nodes", [])
    pending = [(root, [[1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0]]) for root in document["scenes"][0]["nodes"]]
    while pending:
        index, parent = pending.pop()
        node = nodes[index]
        matrix = compose(parent, local(node))
        pending += [(child, matrix) for child in node.get("children", [])]
        if "mesh" not in node:
            continue
        for primitive in document["meshes"][node["mesh"]]["primitives"]:
            points = accessor(primitive["attributes"]["POSITION"])
            order = [i[0] for i in accessor(primitive["indices"])]
            placed = []
            for p in points:
                g = [sum(matrix[i][k] * p[k] for k in range(3)) + matrix[i][3] for i in range(3)]
                placed.append((g[0] * 100.0, -g[2] * 100.0, g[1] * 100.0))
            triangles += [(placed[order[k]], placed[order[k + 1]], placed[order[k + 2]])
                          for k in range(0, len(order) - 2, 3)]
    return triangles


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def distance_to_triangle(p, a, b, c):
    """The nearest distance from the point to the triangle (its face, edges or corners)."""
    normal = cross(sub(b, a), sub(c, a))
    area = math.sqrt(dot(normal, normal))
    if area > 0:
        n = tuple(v / area for v in normal)
        height = dot(sub(p, a), n)
        foot = tuple(p[i] - height * n[i] for i in range(3))
        inside = all(dot(cross(sub(q1, q0), sub(foot, q0)), n) >= 0 for q0, q1 in ((a, b), (b, c), (c, a)))
        if inside:
            return abs(height)

    def to_segment(q0, q1):
        d = sub(q1, q0)
        length = dot(d, d)
        t = 0.0 if length == 0 else max(0.0, min(1.0, dot(sub(p, q0), d) / length))
        return math.dist(p, tuple(q0[i] + t * d[i] for i in range(3)))
    return min(to_segment(a, b), to_segment(b, c), to_segment(c, a))


def height_under(x, y, ceiling, triangles):
    """The highest point of a triangle straight under (x, y), no higher than the ceiling; None where
    there is none."""
    best = None
    for a, b, c in triangles:
        d = (b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1])
        if d == 0:
            continue
        u = ((x - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (y - a[1])) / d
        v = ((b[0] - a[0]) * (y - a[1]) - (x - a[0]) * (b[1] - a[1])) / d
        if u >= 0 and v >= 0 and u + v <= 1:
            z = a[2] + u * (b[2] - a[2]) + v * (c[2] - a[2])
            if z <= ceiling:
                best = z if best is None else max(best, z)
    return best


class Level:
    def __init__(self, scene_path, models, out_lines):
        scene = json.load(open(scene_path))
        self.models = models
        self.terrain = scene["terrain"]
        self.entities = {}

        def walk(entities):
            for e in entities:
                yield e
                yield from walk(e.get("children", []))
        for e in walk(scene["entities"]):
            if e.get("model") and e.get("key"):
                self.entities.setdefault(e["key"], []).append(e)
        # A unit stands where its lines last put it; scenery where the scene does.
        self.units = {}
        for f in out_lines:
            if len(f) >= 7 and f[0] == "unit":
                self.units.setdefault(f[2], []).append((float(f[1]), tuple(map(float, f[4:7]))))
        self.cache = {}

    def drawn(self, key, when=None):
        """The entity's drawn triangles where it stands (each entity of that key)."""
        placed = []
        for entity in self.entities.get(key, []):
            model = entity["model"].replace("\\", "/")
            if model not in self.cache:
                self.cache[model] = read_model("%s/%s.glb" % (self.models, model.rsplit(".", 1)[0]))
            at = tuple(entity.get("position", [0, 0, 0]))
            if key in self.units and when is not None:
                at = min(self.units[key], key=lambda u: abs(u[0] - when))[1]
            yaw = math.radians(entity.get("orientation", [0, 0, 0])[0])
            s = entity.get("scaling", [1, 1, 1])
            cy, sy = math.cos(yaw), math.sin(yaw)

            def place(p):
                x, y, z = p[0] * s[0], p[1] * s[1], p[2] * s[2]
                return (at[0] + cy * x - sy * y, at[1] + sy * x + cy * y, at[2] + z)
            placed += [tuple(place(p) for p in t) for t in self.cache[model]]
        return placed

    def ground(self, x, y):
        t = self.terrain
        ox, oy = t["origin"]
        cells = t["sectorCount"][0] * t["cellsPerSector"]
        size = t["sectorSize"] / t["cellsPerSector"]
        gx, gy = (x - ox) / size, (y - oy) / size
        i, j = min(int(gx), cells - 1), min(int(gy), cells - 1)
        u, v = gx - i, gy - j
        h = lambda a, b: t["heights"][b * (cells + 1) + a]
        return h(i, j) * (1 - u) * (1 - v) + h(i + 1, j) * u * (1 - v) + h(i, j + 1) * (1 - u) * v + h(i + 1, j + 1) * u * v

    def surface_under(self, x, y, z, when):
        """The drawn surface under the point: the ground, or what stands on it, the gunship aside."""
        heights = [self.ground(x, y)]
        for key in self.entities:
            if key == "PlayerEntity":
                continue
            h = height_under(x, y, z, self.drawn(key, when))
            if h is not None:
                heights.append(h)
        return max(heights)


def main():
    name, out, audio, scene, models = sys.argv[1:6]
    lines = [line.split() for line in open(out)]
    level = Level(scene, models, lines)
    hits = [{"time": float(f[1]), "weapon": f[3], "point": tuple(map(float, f[4:7])), "struck": f[11], "kind": f[13]}
            for f in lines if len(f) >= 14 and f[0] == "hit"]
    gunship = [(float(f[1]), tuple(map(float, f[4:7]))) for f in lines
               if len(f) >= 7 and f[0] == "unit" and f[2] == "PlayerEntity"]
    heard = [(float(f[0]), tuple(map(float, f[3:6]))) for f in (line.split() for line in open(audio))
             if len(f) >= 6 and f[1] == "play" and f[2].startswith("impact/")]
    bad = []
    for phase in sys.argv[6:]:
        kind, _, rest = phase.partition(":")
        if kind == "struck":
            key, span, *flags = rest.split(":")
            span, _, count = span.partition("x")
            start, end = map(float, span.split("-"))
            # Trace lines come every interval: a landing is written by the line after it.
            landed = [h for h in hits if start < h["time"] <= end + 0.5 and h["struck"] == key]
            if len(landed) < int(count or 1):
                bad.append("%s: %d shots landed on %s, %s wanted" % (phase, len(landed), key, count or 1))
            drawn = level.drawn(key, start)
            gaps = []
            for h in landed:
                gap = min(distance_to_triangle(h["point"], *t) for t in drawn)
                gaps.append(gap)
                if gap > NEAR:
                    bad.append("%s: a %s shot landed on %s at (%.1f, %.1f, %.1f), %.1f off its drawn surface" %
                               (phase, h["kind"], key, h["point"][0], h["point"][1], h["point"][2], gap))
                if "heard" in flags and min((math.dist(h["point"], at) for t, at in heard
                                             if start <= t <= end + 0.5), default=1e9) > NEAR:
                    bad.append("%s: the shot landed on %s at %s was heard nowhere near" % (phase, key, h["point"]))
            print("%s: %s: %d shots landed, the farthest %.1f off the drawn surface" %
                  (name, phase, len(landed), max(gaps, default=0.0)))
        elif kind == "rest":
            span, _, bounds = rest.partition(":")
            start, end = map(float, span.split("-"))
            low, high = map(float, bounds.split("-"))
            held = [g for g in gunship if start <= g[0] <= end]
            if not held:
                bad.append("%s: no gunship lines" % phase)
                continue
            overs = []
            for when, (x, y, z) in held:
                over = z - level.surface_under(x, y, z, when)
                overs.append(over)
                if not low <= over <= high:
                    bad.append("%s: at %.2f s the gunship stood %.1f over the drawn surface under it at (%.0f, %.0f)" %
                               (phase, when, over, x, y))
                    break
            print("%s: %s: the gunship stood %.1f to %.1f over the drawn surface under it" %
                  (name, phase, min(overs), max(overs)))
            heights = [z for _, (_, _, z) in held]
            if max(heights) - min(heights) > NEAR:
                bad.append("%s: the gunship moved from %.1f to %.1f in height while resting" %
                           (phase, min(heights), max(heights)))
        else:
            bad.append("%s: no such phase" % phase)
    for problem in bad:
        print("%s: %s" % (name, problem), file=sys.stderr)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
