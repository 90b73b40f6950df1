#!/usr/bin/env python3
"""Makes the sample game's models (glTF 2.0 binary files) from Data/models/recipes.json.

Usage: make_models.py RECIPES OUTPUT_FOLDER [STAMP]

A recipe speaks the game's units and axes (centimetres, +X forward, +Y left, +Z up) so its
numbers read as data/models.json's boxes and bones do; the files get glTF's metres and +Y up.
A model is a list of bones (named nodes, each placed at a point of the model and hanging from
a parent) and of parts (boxes, tapered boxes, cylinders, cones, spheres) carried by the bones,
each of a named colour. A skinned model's parts are one mesh bent by its bones. Animations
turn or move bones through keyframes. The same recipe always gives the same bytes.

Every recipe is checked, and every model's size weighed, before the first is built (see
recipe_reader.py); nothing is written unless every model is made. Exit code 1: a recipe it cannot
make; 2: a recipe past its limits (numbers not finite or out of range, lists, copies or sizes);
each named in one line on stderr."""
import json
import math
import os
import struct
import sys

from recipe_reader import (LimitError, RecipeError, MAX_TOTAL_BYTES, MAX_FILE_BYTES, READ_TIMES_FILE_BYTES,
                           expand, read_book, read_model, shown)
from printable_text import MAX_LINE_BYTES, printable_text  # found where recipe_reader looks
from tool_files import FileRefused, FileTooLarge, read_bytes, write_bytes
from tool_folders import folder_below

FLOAT, UNSIGNED_BYTE, UNSIGNED_SHORT = 5126, 5121, 5123
ARRAY_BUFFER, ELEMENT_ARRAY_BUFFER = 34962, 34963
# The game refuses a model file holding a number past this many metres (or seconds).
MAX_FILE_NUMBER = 1.0e4


def to_gltf(p):
    # Game centimetres, +Z up, to glTF metres, +Y up: a proper rotation, so windings hold.
    return (p[0] / 100.0, p[2] / 100.0, -p[1] / 100.0)


def to_gltf_direction(n):
    return (n[0], n[2], -n[1])


def normalised(v):
    length = math.sqrt(sum(c * c for c in v))
    return tuple(c / length for c in v) if length > 0 else (0.0, 0.0, 1.0)


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def sub(a, b):
    return tuple(x - y for x, y in zip(a, b))


class Mesh:
    """Triangles in the game's frame: positions, normals, indices."""

    def __init__(self):
        self.positions, self.normals, self.indices = [], [], []

    def quad(self, a, b, c, d):
        # a, b, c, d counter-clockwise seen from outside; flat normal.
        normal = normalised(cross(sub(b, a), sub(c, a)))
        base = len(self.positions)
        self.positions += [a, b, c, d]
        self.normals += [normal] * 4
        self.indices += [base, base + 1, base + 2, base, base + 2, base + 3]

    def triangle(self, a, b, c, normal=None):
        normal = normal or normalised(cross(sub(b, a), sub(c, a)))
        base = len(self.positions)
        self.positions += [a, b, c]
        self.normals += [normal] * 3
        self.indices += [base, base + 1, base + 2]


def frame_for(axis):
    """Turns a shape made along +Z into one along the named axis ("x", "-y", ...)."""
    sign = -1.0 if axis.startswith("-") else 1.0
    name = axis.lstrip("+-")
    if name == "z":
        return lambda p: (p[0], sign * p[1], sign * p[2])
    if name == "x":
        return lambda p: (sign * p[2], p[1], -sign * p[0])
    if name == "y":
        return lambda p: (p[0], sign * p[2], -sign * p[1])
    raise RecipeError("axis must be x, y or z (with an optional sign), not %s" % shown(axis))


def add_box(mesh, centre, size, top):
    hx, hy, hz = (s / 2.0 for s in size)
    tx, ty = top[0] / 2.0, top[1] / 2.0
    cx, cy, cz = centre
    b = [(cx + sx * hx, cy + sy * hy, cz - hz) for sx, sy in ((-1, -1), (1, -1), (1, 1), (-1, 1))]
    t = [(cx + sx * tx, cy + sy * ty, cz + hz) for sx, sy in ((-1, -1), (1, -1), (1, 1), (-1, 1))]
    mesh.quad(b[0], b[3], b[2], b[1])          # bottom
    for i in range(4):
        j = (i + 1) % 4
        if t[i] == t[j]:
            mesh.triangle(b[i], b[j], t[i])   # a ridge or an apex
        else:
            mesh.quad(b[i], b[j], t[j], t[i])
    if tx > 0 and ty > 0:
        mesh.quad(t[0], t[1], t[2], t[3])      # top


def add_round(mesh, centre, radius, length, sides, axis, tip_radius):
    turn = frame_for(axis)
    ring = [(math.cos(2 * math.pi * k / sides), math.sin(2 * math.pi * k / sides)) for k in range(sides)]
    h = length / 2.0

    def at(p):
        q = turn(p)
        return (centre[0] + q[0], centre[1] + q[1], centre[2] + q[2])

    slope = (radius - tip_radius) / length if length else 0.0
    for k in range(sides):
        c0, s0 = ring[k]
        c1, s1 = ring[(k + 1) % sides]
        low0, low1 = (radius * c0, radius * s0, -h), (radius * c1, radius * s1, -h)
        high0, high1 = (tip_radius * c0, tip_radius * s0, h), (tip_radius * c1, tip_radius * s1, h)
        n0 = turn(normalised((c0, s0, slope)))
        n1 = turn(normalised((c1, s1, slope)))
        base = len(mesh.positions)
        if tip_radius > 0:
            mesh.positions += [at(low0), at(low1), at(high1), at(high0)]
            mesh.normals += [n0, n1, n1, n0]
            mesh.indices += [base, base + 1, base + 2, base, base + 2, base + 3]
        else:
            mesh.positions += [at(low0), at(low1), at(high0)]
            mesh.normals += [n0, n1, turn(normalised(((c0 + c1) / 2, (s0 + s1) / 2, slope)))]
            mesh.indices += [base, base + 1, base + 2]
        mesh.triangle(at((0, 0, -h)), at(low1), at(low0), turn((0.0, 0.0, -1.0)))
        if tip_radius > 0:
            mesh.triangle(at((0, 0, h)), at(high0), at(high1), turn((0.0, 0.0, 1.0)))


def add_sphere(mesh, centre, radius, sides):
    rows = max(3, sides // 2)
    for r in range(rows):
        for k in range(sides):
            points = []
            for dr, dk in ((0, 0), (0, 1), (1, 1), (1, 0)):
                lat = math.pi * (r + dr) / rows - math.pi / 2
                lon = 2 * math.pi * (k + dk) / sides
                points.append((math.cos(lat) * math.cos(lon), math.cos(lat) * math.sin(lon), math.sin(lat)))
            base = len(mesh.positions)
            for p in points:
                mesh.positions.append(tuple(centre[i] + radius[i] * p[i] for i in range(3)))
                mesh.normals.append(normalised(tuple(p[i] / radius[i] for i in range(3))))
            # The poles' degenerate edges make two triangles of which one is a point: dropped.
            if r == 0:
                mesh.indices += [base, base + 2, base + 3]
            elif r == rows - 1:
                mesh.indices += [base, base + 1, base + 2]
            else:
                mesh.indices += [base, base + 1, base + 2, base, base + 2, base + 3]


def build_part(shape, measures):
    mesh = Mesh()
    centre, sides = measures["at"], measures["sides"]
    if shape == "box":
        add_box(mesh, centre, measures["size"], measures["top"])
    elif shape in ("cylinder", "cone"):
        add_round(mesh, centre, measures["radius"], measures["length"], sides, measures["axis"], measures["tip"])
    else:
        add_sphere(mesh, centre, measures["radius"], sides)
    return mesh


def axis_quaternion(axis, degrees):
    axes = {"x": (1.0, 0.0, 0.0), "y": (0.0, 1.0, 0.0), "z": (0.0, 0.0, 1.0)}
    if axis not in axes:
        raise RecipeError("a turn's axis must be x, y or z, not %s" % shown(axis))
    g = to_gltf_direction(axes[axis])
    half = math.radians(degrees) / 2.0
    s = math.sin(half)
    return (g[0] * s, g[1] * s, g[2] * s, math.cos(half))


def multiply(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return (aw * bx + ax * bw + ay * bz - az * by, aw * by - ax * bz + ay * bw + az * bx,
            aw * bz + ax * by - ay * bx + az * bw, aw * bw - ax * bx - ay * by - az * bz)


def turn_quaternion(turns):
    # [("z", 30), ("x", 10)]: turned about game Z by 30 degrees, then about X by 10.
    q = (0.0, 0.0, 0.0, 1.0)
    for axis, degrees in turns:
        q = multiply(q, axis_quaternion(axis, degrees))
    return q


class Writer:
    def __init__(self, name):
        self.name = name
        self.blob = bytearray()
        self.views, self.accessors = [], []

    def add(self, data, component, kind, count, target=None, bounds=None):
        while len(self.blob) % 4:
            self.blob.append(0)
        view = {"buffer": 0, "byteOffset": len(self.blob), "byteLength": len(data)}
        if target:
            view["target"] = target
        self.blob += data
        self.views.append(view)
        accessor = {"bufferView": len(self.views) - 1, "componentType": component, "count": count, "type": kind}
        if bounds:
            accessor["min"], accessor["max"] = bounds
        self.accessors.append(accessor)
        return len(self.accessors) - 1

    def floats(self, rows, kind, target=None, bounded=False):
        flat = [c for row in rows for c in row]
        # The recipe's ranges keep every number finite; this guards the file, should one slip.
        if not all(map(math.isfinite, flat)) or max(map(abs, flat)) > MAX_FILE_NUMBER:
            raise LimitError("%s: the recipe makes a number that is not finite or out of range" % self.name)
        bounds = None
        if bounded:
            width = len(rows[0])
            bounds = ([min(r[i] for r in rows) for i in range(width)], [max(r[i] for r in rows) for i in range(width)])
        return self.add(struct.pack("<%df" % len(flat), *flat), FLOAT, kind, len(rows), target, bounds)


def make_model(recipe):
    name, skinned = recipe.label, recipe.skinned
    world = [point for _, _, point in recipe.bones]
    writer = Writer(name)
    # Parts grouped by bone (or, skinned, into one mesh) and by colour: one primitive a colour.
    groups = {}
    low, high = [math.inf] * 3, [-math.inf] * 3
    for bone, colour, shape, measures in recipe.parts:
        mesh = build_part(shape, measures)
        for p in mesh.positions:
            for i in range(3):
                low[i], high[i] = min(low[i], p[i]), max(high[i], p[i])
        groups.setdefault((-1 if skinned else bone, colour), []).append((bone, mesh))
    if recipe.box is not None:
        box_low, box_high = recipe.box
        # The file's meshes give the game the model's box: they must fill the table's box, no more.
        if any(abs(low[i] - box_low[i]) > 0.5 or abs(high[i] - box_high[i]) > 0.5 for i in range(3)):
            raise RecipeError("%s: its parts fill %s..%s, not its box %s..%s" %
                              (name, [round(v, 1) for v in low], [round(v, 1) for v in high], box_low, box_high))

    materials, material_index = [], {}
    meshes_of = {}
    for (owner, colour), members in sorted(groups.items(), key=lambda item: (item[0][0], item[0][1])):
        if colour not in material_index:
            material_index[colour] = len(materials)
            materials.append({"pbrMetallicRoughness": {"baseColorFactor": [round(c / 255.0, 4) for c in colour] + [1.0],
                                                       "metallicFactor": 0.0, "roughnessFactor": 0.9}})
        positions, normals, indices, joints = [], [], [], []
        for bone, mesh in members:
            origin = (0.0, 0.0, 0.0) if skinned else world[bone]
            base = len(positions)
            positions += [to_gltf(sub(p, origin)) for p in mesh.positions]
            normals += [to_gltf_direction(n) for n in mesh.normals]
            indices += [base + i for i in mesh.indices]
            joints += [bone] * len(mesh.positions)
        attributes = {"POSITION": writer.floats(positions, "VEC3", ARRAY_BUFFER, True),
                      "NORMAL": writer.floats(normals, "VEC3", ARRAY_BUFFER)}
        if skinned:
            attributes["JOINTS_0"] = writer.add(b"".join(struct.pack("<4B", j, 0, 0, 0) for j in joints),
                                                UNSIGNED_BYTE, "VEC4", len(joints), ARRAY_BUFFER)
            attributes["WEIGHTS_0"] = writer.floats([(1.0, 0.0, 0.0, 0.0)] * len(joints), "VEC4", ARRAY_BUFFER)
        primitive = {"attributes": attributes, "material": material_index[colour],
                     "indices": writer.add(struct.pack("<%dH" % len(indices), *indices), UNSIGNED_SHORT, "SCALAR",
                                           len(indices), ELEMENT_ARRAY_BUFFER)}
        meshes_of.setdefault(owner, []).append(primitive)

    nodes = []
    children = [[] for _ in recipe.bones]
    for i, (bone_name, parent, point) in enumerate(recipe.bones):
        offset = point if parent is None else sub(point, world[parent])
        node = {}
        if bone_name:
            node["name"] = bone_name
        if any(offset):
            node["translation"] = [round(c, 6) for c in to_gltf(offset)]
        nodes.append(node)
        if parent is not None:
            children[parent].append(i)
    for i, found in enumerate(children):
        if found:
            nodes[i]["children"] = found
    meshes = []
    for owner in sorted(meshes_of):
        meshes.append({"primitives": meshes_of[owner]})
        if owner >= 0:
            nodes[owner]["mesh"] = len(meshes) - 1
    roots = [i for i, (_, parent, _) in enumerate(recipe.bones) if parent is None]
    skins = []
    if skinned:
        if len(roots) != 1:
            raise RecipeError("%s: a skinned model's bones need one root" % name)
        inverse = []
        for p in world:
            g = to_gltf(p)
            inverse.append((1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -g[0], -g[1], -g[2], 1))
        skins.append({"joints": list(range(len(recipe.bones))), "skeleton": roots[0],
                      "inverseBindMatrices": writer.floats(inverse, "MAT4")})
        nodes.append({"mesh": 0, "skin": 0})
        roots.append(len(nodes) - 1)

    animations = []
    for channels_of, names in recipe.animations:
        samplers, channels = [], []
        for bone, path, times, frames in channels_of:
            if path == "turn":
                values = [turn_quaternion(turns) for turns in frames]
                target = "rotation"
            else:
                rest = nodes[bone].get("translation", [0.0, 0.0, 0.0])
                values = [tuple(r + m for r, m in zip(rest, to_gltf(move))) for move in frames]
                target = "translation"
            time_accessor = writer.floats([(t,) for t in times], "SCALAR", None, True)
            value_accessor = writer.floats(values, "VEC4" if target == "rotation" else "VEC3")
            samplers.append({"input": time_accessor, "output": value_accessor, "interpolation": "LINEAR"})
            channels.append({"sampler": len(samplers) - 1, "target": {"node": bone, "path": target}})
        for animation_name in names:
            animations.append({"name": animation_name, "samplers": samplers, "channels": channels})

    while len(writer.blob) % 4:
        writer.blob.append(0)
    document = {"asset": {"version": "2.0", "generator": "Valdrake model recipes"},
                "scene": 0, "scenes": [{"nodes": roots}], "nodes": nodes, "meshes": meshes,
                "materials": materials, "accessors": writer.accessors, "bufferViews": writer.views,
                "buffers": [{"byteLength": len(writer.blob)}]}
    if skins:
        document["skins"] = skins
    if animations:
        document["animations"] = animations
    text = json.dumps(document, separators=(",", ":"), allow_nan=False).encode("utf-8")
    text += b" " * (-len(text) % 4)
    body = struct.pack("<II", len(text), 0x4E4F534A) + text + struct.pack("<II", len(writer.blob), 0x004E4942)
    body += bytes(writer.blob)
    data = struct.pack("<III", 0x46546C67, 2, 12 + len(body)) + body
    if len(data) > MAX_FILE_BYTES:
        raise LimitError("%s: %d bytes, over the 256 KiB a sample model may take" % (name, len(data)))
    if recipe.reads > READ_TIMES_FILE_BYTES * len(data):
        raise LimitError("%s.animations: their keys, read once a name, make %d bytes for the game to read, over "
                         "%d times the file's %d bytes" % (name, recipe.reads, READ_TIMES_FILE_BYTES, len(data)))
    return data


def make_models(recipes):
    """Every model of the recipe file RECIPES, by output path. All are checked, and their sizes
    weighed, before the first is built."""
    colours, models = read_book(recipes)
    models = expand(models)
    checked, least = [], 0
    for name in sorted(models):
        if name.startswith("/") or ".." in name.split("/"):
            raise RecipeError("%s: a model's name stays inside the output folder" % printable_text(name))
        recipe = read_model(name, models[name], colours)
        least += recipe.least_bytes
        if least > MAX_TOTAL_BYTES:
            raise LimitError("models: the models up to %s take at least %d bytes, over the 8 MiB the sample set may "
                             "take" % (recipe.label, least))
        checked.append(recipe)
    made, total = {}, 0
    for recipe in checked:
        made[recipe.name] = make_model(recipe)
        total += len(made[recipe.name])
    if total > MAX_TOTAL_BYTES:
        raise LimitError("models: the models take %d bytes, over the 8 MiB the sample set may take" % total)
    return made


def holds(path, data):
    """Whether the file PATH holds DATA already: a model left as it stands need not be packed
    again. A pipe or a folder in its place is refused."""
    try:
        return read_bytes(path, len(data)) == data
    except FileTooLarge:
        return False
    except FileRefused as refusal:
        if isinstance(refusal.__cause__, FileNotFoundError):
            return False
        raise


def write_models(made, folder):
    for name, data in made.items():
        names = name.split("/")
        # Each folder on the way is a real one below FOLDER: a link among them is refused.
        path = os.path.join(folder_below(folder, names[:-1]), names[-1] + ".glb")
        if not holds(path, data):
            write_bytes(path, data)


def say(text):
    """One line on stderr, escaped and cut as the game's messages are."""
    print(printable_text(text, MAX_LINE_BYTES), file=sys.stderr)


def main(argv):
    if len(argv) not in (3, 4):
        if len(argv) > 4:
            say("make_models.py: one argument too many: %s" % printable_text(argv[4]))
        print(__doc__.splitlines()[2], file=sys.stderr)
        return 2
    recipes, folder = argv[1], argv[2]
    shown_recipes = printable_text(recipes)
    try:
        made = make_models(recipes)
        write_models(made, folder)
        if len(argv) == 4:
            write_bytes(argv[3], b"%d models, %d bytes\n" % (len(made), sum(len(data) for data in made.values())))
    except FileRefused as error:
        say(str(error))
        return 1
    except LimitError as error:
        say("%s: %s" % (shown_recipes, error))
        return 2
    except OSError as error:
        # The file the system refused, named once.
        where = printable_text(os.fsdecode(error.filename)) if error.filename else shown_recipes
        say("%s: %s" % (where, error.strerror or error))
        return 1
    except (ValueError, RecipeError) as error:
        say("%s: %s" % (shown_recipes, error))
        return 1
    except (AttributeError, IndexError, KeyError, TypeError) as error:
        say("%s: a recipe is not shaped as the 'about' lines say (%s)" % (shown_recipes, error))
        return 1
    except (MemoryError, RecursionError) as error:
        say("%s: more than the tool can hold (%s)" % (shown_recipes, type(error).__name__))
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
