"""The content check's rules for what a level's bodies are and where they stand.

Every entity whose class gives it a physics body must name a model to draw, so that nothing the
player cannot see pushes or stops anything. No unit, and no leg of a route a unit travels (a
scene path, a chain of path nodes, a traffic link), may lie inside the drawn shape of a body that
stands: a building, a wall, a post, a tree. A standing body's shape is its collision model where
its model has one (the collision side file's shape list, else the triangles of the collision
model's recipe), else its physics side file's shape list, else its model's box from the model
table; each is placed as the scene places the entity (position, rotation, scale). A route is
checked along its straight legs and along the smooth curve through its nodes, whichever the unit
follows, and through each turn; a unit on the ground stands on the level's ground."""
import math
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "ModelTool"))
import make_models  # noqa: E402
import recipe_reader  # noqa: E402

# The scene classes whose entities carry a physics body in the game.
BODY_CLASSES = frozenset((
    "Unit_AirPlaneOnPath", "Unit_Artillery", "Unit_Helicopter", "Unit_Infantry", "Unit_Critter",
    "Unit_LandVehicle", "Unit_Train", "Unit_Mine", "Unit_OilField",
    "Cover_Building", "Cover_Static", "Destructible_Static", "Indestructible_Static", "Destructible_Dynamic",
    "Indestructible_Dynamic", "Editor_TargetEntity", "Tree_Dynamic", "Wire_Node"))
# Of those, the bodies that stand where they are placed: nothing drives or stands inside them.
STANDING_CLASSES = frozenset((
    "Cover_Building", "Cover_Static", "Destructible_Static", "Indestructible_Static", "Tree_Dynamic", "Wire_Node"))
# Units: each is placed clear of every standing body and travels its routes clear of them.
UNIT_CLASSES = frozenset(name for name in BODY_CLASSES if name.startswith("Unit_"))
# Every body that is not standing is placed clear of the standing ones: a body set inside
# another is thrown out of it, or held there, hidden, by the physics.
PLACED_CLASSES = BODY_CLASSES - STANDING_CLASSES
# Units that fly: they keep the height their scene or path gives; the others stand on the ground.
FLYING_CLASSES = frozenset(("Unit_AirPlaneOnPath", "Unit_Helicopter"))
# An area of this function hides its units inside the building it belongs to until the building
# falls; they come out of it then.
HIDING_AREA_FUNCTION = "BurningMan"
# The mission commands that send a unit along a path: the units' script ids, then the path.
PATH_COMMANDS = re.compile(r"\b(?:StartHeliMoveOnPath|StartAirPlaneOnPath)\(\s*[\"']([^\"']*)[\"']\s*,\s*"
                           r"[\"']([^\"']+)[\"']")
# Points a smooth curve is checked at on each leg, at least.
CURVE_SAMPLES = 8
# A curve is checked at least every this many units along it.
CURVE_STEP = 100.0
# Boxes closer than this still count as apart: two faces that touch do not overlap.
TOUCH = 0.5


class BodyFault(Exception):
    """A scene or table value the rules cannot use; its text names it."""


def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def scale(a, s):
    return (a[0] * s, a[1] * s, a[2] * s)


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def length(a):
    return math.sqrt(dot(a, a))


def unit(a):
    size = length(a)
    return scale(a, 1.0 / size) if size > 1e-9 else None


def euler_matrix(yaw, pitch, roll):
    """The engine's rotation of [yaw, pitch, roll] in degrees, as its three columns (axes)."""
    cy, sy = math.cos(math.radians(yaw)), math.sin(math.radians(yaw))
    cp, sp = math.cos(math.radians(pitch)), math.sin(math.radians(pitch))
    cr, sr = math.cos(math.radians(roll)), math.sin(math.radians(roll))
    return ((cy * cp, sy * cp, -sp), (cy * sp * sr - sy * cr, sy * sp * sr + cy * cr, cp * sr),
            (cy * sp * cr + sy * sr, sy * sp * cr - cy * sr, cp * cr))


def quaternion_axes(q):
    x, y, z, w = q
    return ((1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y)),
            (2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x)),
            (2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y)))


def turn(axes, p):
    return add(add(scale(axes[0], p[0]), scale(axes[1], p[1])), scale(axes[2], p[2]))


class Placement:
    """Where the scene puts an entity: model point -> level point."""

    def __init__(self, position, orientation=(0.0, 0.0, 0.0), scaling=(1.0, 1.0, 1.0)):
        self.position, self.axes, self.scaling = tuple(position), euler_matrix(*orientation), tuple(scaling)

    def point(self, p):
        return add(self.position, turn(self.axes, (p[0] * self.scaling[0], p[1] * self.scaling[1],
                                                   p[2] * self.scaling[2])))


class Solid:
    """A convex piece of a body's shape in the level: its corners, the directions of its faces and
    of its edges."""

    def __init__(self, corners, normals, edges):
        self.corners = corners
        self.normals = directions(normals)
        self.edges = directions(edges)
        self.low = tuple(min(c[i] for c in corners) for i in range(3))
        self.high = tuple(max(c[i] for c in corners) for i in range(3))


def directions(vectors):
    """The distinct directions among VECTORS, a direction and its opposite being one."""
    found = {}
    for v in vectors:
        d = unit(v)
        if d is None:
            continue
        if d[0] < -1e-6 or (abs(d[0]) <= 1e-6 and (d[1] < -1e-6 or (abs(d[1]) <= 1e-6 and d[2] < 0))):
            d = scale(d, -1.0)
        found.setdefault(tuple(round(c, 4) for c in d), d)
    return list(found.values())


class Box:
    """An oriented box in the level: its centre, its three axes and its half sizes along them."""

    def __init__(self, centre, axes, half):
        self.centre, self.axes, self.half = centre, axes, half
        reach = [sum(abs(axes[k][i]) * half[k] for k in range(3)) for i in range(3)]
        self.low = tuple(centre[i] - reach[i] for i in range(3))
        self.high = tuple(centre[i] + reach[i] for i in range(3))

    def corners(self):
        return [add(self.centre, turn(self.axes, (sx * self.half[0], sy * self.half[1], sz * self.half[2])))
                for sx in (-1, 1) for sy in (-1, 1) for sz in (-1, 1)]

    def solid(self):
        return Solid(self.corners(), self.axes, self.axes)


def box_solid(placement, low, high, inner_axes=None, inner_centre=None):
    """The placed solid of the model-space box LOW..HIGH (turned by INNER_AXES about INNER_CENTRE)."""
    corners = []
    for sx in (0, 1):
        for sy in (0, 1):
            for sz in (0, 1):
                p = (high[0] if sx else low[0], high[1] if sy else low[1], high[2] if sz else low[2])
                if inner_axes:
                    p = add(inner_centre, turn(inner_axes, sub(p, inner_centre)))
                corners.append(placement.point(p))
    # A scaled box is still a box: its faces' directions are its placed edges'.
    edges = [sub(corners[4], corners[0]), sub(corners[2], corners[0]), sub(corners[1], corners[0])]
    return Solid(corners, edges, edges)


def mesh_solid(placement, mesh):
    corners = [placement.point(p) for p in mesh.positions]
    normals, edges = [], []
    for i in range(0, len(mesh.indices), 3):
        a, b, c = (corners[mesh.indices[i + k]] for k in range(3))
        normals.append(cross(sub(b, a), sub(c, a)))
        edges += [sub(b, a), sub(c, b), sub(a, c)]
    return Solid(corners, normals, edges)


def separated(box, solid):
    """Whether an axis parts BOX from SOLID (faces that touch count as apart)."""
    for i in range(3):
        if box.high[i] <= solid.low[i] + TOUCH or solid.high[i] <= box.low[i] + TOUCH:
            return True
    axes = list(box.axes) + solid.normals + [c for a in box.axes for e in solid.edges for c in [cross(a, e)]]
    for axis in axes:
        d = unit(axis)
        if d is None:
            continue
        middle = dot(box.centre, d)
        reach = sum(abs(dot(box.axes[k], d)) * box.half[k] for k in range(3))
        values = [dot(c, d) for c in solid.corners]
        if middle + reach <= min(values) + TOUCH or max(values) <= middle - reach + TOUCH:
            return True
    return False


class Ground:
    """The level's ground height, as the game's terrain answers it (bilinear over its samples)."""

    def __init__(self, terrain):
        self.grid = None
        if not isinstance(terrain, dict):
            return
        try:
            origin, size = terrain["origin"], float(terrain["sectorSize"])
            sectors, cells = terrain["sectorCount"], int(terrain["cellsPerSector"])
            heights = terrain["heights"]
            samples_x, samples_y = sectors[0] * cells + 1, sectors[1] * cells + 1
            if size > 0 and cells > 0 and len(heights) == samples_x * samples_y:
                self.grid = (float(origin[0]), float(origin[1]), size / cells, samples_x, samples_y,
                             [float(h) for h in heights])
        except (KeyError, IndexError, TypeError, ValueError):
            raise BodyFault("terrain: not the origin, sector size and count, cells and heights the game reads")

    def height(self, x, y, otherwise):
        if self.grid is None:
            return otherwise
        ox, oy, cell, nx, ny, heights = self.grid
        gx, gy = (x - ox) / cell, (y - oy) / cell
        if not (0 <= gx <= nx - 1 and 0 <= gy <= ny - 1):
            return otherwise
        ix, iy = min(int(gx), nx - 2), min(int(gy), ny - 2)
        u, v = gx - ix, gy - iy
        h = lambda i, j: heights[j * nx + i]  # noqa: E731
        return (h(ix, iy) * (1 - u) * (1 - v) + h(ix + 1, iy) * u * (1 - v) + h(ix, iy + 1) * (1 - u) * v +
                h(ix + 1, iy + 1) * u * v)


class Models:
    """The model table's entries and the recipes' meshes, by model path as the game folds it."""

    def __init__(self, table, colours, recipes, fold):
        self.fold = fold
        self.entries = {}
        for entry in table:
            if isinstance(entry, dict) and isinstance(entry.get("path"), str):
                self.entries.setdefault(fold(entry["path"]), entry)
        # A recipe is named by its model's path without ".Model", '/' between folders.
        self.recipes = {fold(name): (name, recipe) for name, recipe in recipes.items()}
        self.colours = colours
        self.meshes = {}

    def entry(self, path):
        return self.entries.get(self.fold(path))

    def box(self, path):
        entry = self.entry(path) or {}
        box = entry.get("boundingBox")
        try:
            low, high = tuple(float(v) for v in box["min"]), tuple(float(v) for v in box["max"])
        except (KeyError, TypeError, ValueError):
            return None
        return (low, high) if len(low) == 3 and len(high) == 3 and all(low[i] <= high[i] for i in range(3)) else None

    def parts(self, path):
        """The recipe's parts of the model PATH as meshes in the model's space; None without one."""
        key = self.fold(path)
        if key not in self.meshes:
            found = self.recipes.get(key[:-len(".model")] if key.endswith(".model") else key)
            if found is None:
                self.meshes[key] = None
            else:
                name, recipe = found
                try:
                    made = recipe_reader.read_model(name, recipe, self.colours)
                except recipe_reader.RecipeError as error:
                    raise BodyFault("the recipe of %s: %s" % (name, error))
                self.meshes[key] = [make_models.build_part(shape, measures)
                                    for _, _, shape, measures in made.parts]
        return self.meshes[key]

    def solids(self, path, placement):
        """The placed convex pieces the body of model PATH collides as."""
        entry = self.entry(path) or {}
        side_files = entry.get("sideFiles") or []
        if "physics" in side_files:
            listed = list_shapes(entry.get("physicsShapes"), placement)
            if listed:
                return listed
        elif "collision" in side_files:
            listed = list_shapes(entry.get("collisionShapes"), placement)
            if listed:
                return listed
            stem = path.replace("\\", "/").split(".", 1)[0]
            own = stem + "_physx.Model"
            collision = own if self.entry(own) else path
            meshes = self.parts(collision)
            if meshes:
                return [mesh_solid(placement, mesh) for mesh in meshes]
            box = self.box(collision)
            return [box_solid(placement, *box)] if box else []
        box = self.box(path)
        return [box_solid(placement, *box)] if box else []


def list_shapes(shapes, placement):
    """A model table shape list's pieces; a round or convex shape counts as the box around it."""
    if not isinstance(shapes, list):
        return []
    solids = []
    for shape in shapes:
        if not isinstance(shape, dict):
            continue
        try:
            centre = tuple(float(v) for v in shape.get("position", (0.0, 0.0, 0.0)))
            kind = shape.get("kind")
            if kind == "box":
                half = tuple(float(v) for v in shape["halfExtents"])
            elif kind == "sphere":
                half = (float(shape["radius"]),) * 3
            elif kind == "capsule":
                radius = float(shape["radius"])
                half = (radius, radius, radius + float(shape["height"]) / 2.0)
            elif kind == "convex":
                points = [tuple(float(v) for v in p) for p in shape["points"]]
                low = tuple(min(p[i] for p in points) for i in range(3))
                high = tuple(max(p[i] for p in points) for i in range(3))
                centre = add(centre, scale(add(low, high), 0.5))
                half = scale(sub(high, low), 0.5)
            else:
                continue
            rotation = shape.get("rotation")
            axes = quaternion_axes(tuple(float(v) for v in rotation)) if rotation else None
        except (KeyError, TypeError, ValueError):
            raise BodyFault("a shape of the model table is not as the game reads it")
        solids.append(box_solid(placement, sub(centre, half), add(centre, half), axes, centre))
    return solids


def vector(value, what, count=3):
    if not isinstance(value, list) or len(value) != count or \
            not all(isinstance(v, (int, float)) and not isinstance(v, bool) and math.isfinite(v) for v in value):
        raise BodyFault("%s: not %d finite numbers" % (what, count))
    return tuple(float(v) for v in value)


class Level:
    """The scene's entities, paths and ground, read for the body rules."""

    def __init__(self, scene, models, script):
        if not isinstance(scene, dict):
            raise BodyFault("the scene is not an object")
        self.models = models
        entities = scene.get("entities", [])
        paths = scene.get("paths", [])
        if not isinstance(entities, list) or not isinstance(paths, list):
            raise BodyFault("the scene's entities and paths are not lists")
        self.entities = []
        for i, entity in enumerate(entities):
            if not isinstance(entity, dict):
                raise BodyFault("entities[%d]: not an object" % i)
            variables = entity.get("variables", {})
            self.entities.append({
                "index": i, "class": entity.get("class"), "key": str(entity.get("key", "")),
                "position": vector(entity.get("position", [0.0, 0.0, 0.0]), "entities[%d].position" % i),
                "orientation": vector(entity.get("orientation", [0.0, 0.0, 0.0]), "entities[%d].orientation" % i),
                "scaling": vector(entity.get("scaling", [1.0, 1.0, 1.0]), "entities[%d].scaling" % i),
                "model": entity.get("model") if isinstance(entity.get("model"), str) else None,
                "variables": variables if isinstance(variables, dict) else {},
                "parent": entity.get("parent") if isinstance(entity.get("parent"), int) else None})
        self.paths = {}
        for i, path in enumerate(paths):
            if not isinstance(path, dict) or not isinstance(path.get("key"), str):
                raise BodyFault("paths[%d]: not an object with a key" % i)
            where = vector(path.get("position", [0.0, 0.0, 0.0]), "paths[%d].position" % i)
            placement = Placement(where, vector(path.get("orientation", [0.0, 0.0, 0.0]),
                                                "paths[%d].orientation" % i))
            nodes = path.get("nodes", [])
            if not isinstance(nodes, list):
                raise BodyFault("paths[%d].nodes: not a list" % i)
            points = [placement.point(vector(n, "paths[%d].nodes[%d]" % (i, k))) for k, n in enumerate(nodes)]
            self.paths.setdefault(path["key"], (points, bool(path.get("closed"))))
        self.ground = Ground(scene.get("terrain"))
        self.script = script

    def variable(self, entity, name):
        value = entity["variables"].get(name)
        return value if isinstance(value, str) else ""

    def parent(self, entity):
        index = entity["parent"]
        return self.entities[index] if index is not None and 0 <= index < len(self.entities) else None

    def placement(self, entity):
        return Placement(entity["position"], entity["orientation"], entity["scaling"])

    def standing(self):
        """(entity, its placed solids) for every standing body."""
        for entity in self.entities:
            if entity["class"] in STANDING_CLASSES and entity["model"]:
                solids = self.models.solids(entity["model"], self.placement(entity))
                if solids:
                    yield entity, solids

    def unit_box(self, entity):
        """The unit's model box in its own axes (low, high), scaled; None without one."""
        box = self.models.box(entity["model"]) if entity["model"] else None
        if box is None:
            return None
        s = entity["scaling"]
        low = tuple(min(box[0][i] * s[i], box[1][i] * s[i]) for i in range(3))
        high = tuple(max(box[0][i] * s[i], box[1][i] * s[i]) for i in range(3))
        return low, high

    def hidden_in(self, entity):
        """The building a unit waits hidden inside until it falls, or None."""
        area = self.parent(entity)
        if area and self.variable(area, "mAreaFunc") == HIDING_AREA_FUNCTION:
            return self.parent(area)
        return None

    def placed_box(self, entity, box):
        low, high = box
        x, y, z = entity["position"]
        if entity["class"] in UNIT_CLASSES and entity["class"] not in FLYING_CLASSES:
            z = self.ground.height(x, y, z)
        axes = euler_matrix(*entity["orientation"])
        centre = add((x, y, z), turn(axes, scale(add(low, high), 0.5)))
        return Box(centre, axes, scale(sub(high, low), 0.5))

    def movers(self):
        """Each route a unit travels: (what names it, its points, closed, the units on it)."""
        routes = {}

        def travel(name, points, closed, entity):
            routes.setdefault(name, (points, closed, []))[2].append(entity)

        by_script_id = {}
        for entity in self.entities:
            if entity["class"] in UNIT_CLASSES:
                by_script_id.setdefault(self.variable(entity, "mUnitScriptID"), []).append(entity)
        for entity in self.entities:
            if entity["class"] not in UNIT_CLASSES:
                continue
            key = self.variable(entity, "mPathKey")
            area = self.parent(entity)
            if not key and area and area["class"] == "Area_SplinePath":
                key = self.variable(area, "mPathKey")
            carrier = area if area and area["class"] in UNIT_CLASSES else None
            if not key and carrier:
                key = self.variable(carrier, "mPathKey")    # a wagon behind its locomotive
            if key in self.paths:
                travel("path " + key, *self.paths[key], entity)
            if area and area["class"] == "Area_PathNode":
                chain = [e["position"] for e in self.entities
                         if e["class"] == "Area_PathNode" and e["key"] == area["key"]]
                travel("chain " + area["key"], chain, False, entity)
            if area and area["class"] == "Traffic_Node":
                for leg in self.traffic_legs():
                    travel("traffic link %s-%s" % leg[0], list(leg[1]), False, entity)
        for ids, key in PATH_COMMANDS.findall(self.script):
            if key in self.paths:
                for script_id in ids.split(";"):
                    for entity in by_script_id.get(script_id.strip(), []):
                        travel("path " + key, *self.paths[key], entity)
        return routes

    def traffic_legs(self):
        nodes = {}
        for entity in self.entities:
            if entity["class"] == "Traffic_Node":
                nodes.setdefault(self.variable(entity, "mID"), entity)
        for ident, node in sorted(nodes.items()):
            for link in self.variable(node, "mLinkList").split(","):
                other = nodes.get(link.strip())
                if other is not None:
                    yield (ident, link.strip()), (node["position"], other["position"])


def smooth_points(points, closed):
    """The level's smooth curve through POINTS (a Catmull-Rom curve paced by leg length), sampled."""
    count = len(points)
    legs = count if closed else count - 1
    out = []
    for leg in range(legs):
        def control(offset):
            index = leg + offset
            return points[index % count] if closed else points[min(max(index, 0), count - 1)]
        p0, p1, p2, p3 = control(-1), control(0), control(1), control(2)
        here = length(sub(p2, p1))
        before, after = length(sub(p1, p0)), length(sub(p3, p2))
        m1 = scale(sub(p2, p0), here / (before + here)) if before + here > 0 else (0.0, 0.0, 0.0)
        m2 = scale(sub(p3, p1), here / (here + after)) if here + after > 0 else (0.0, 0.0, 0.0)
        steps = max(CURVE_SAMPLES, int(math.ceil(here / CURVE_STEP)))
        for k in range(steps + (0 if closed or leg < legs - 1 else 1)):
            u = k / steps
            u2, u3 = u * u, u * u * u
            out.append(add(add(scale(p1, 2 * u3 - 3 * u2 + 1), scale(m1, u3 - 2 * u2 + u)),
                           add(scale(p2, 3 * u2 - 2 * u3), scale(m2, u3 - u2))))
    return out


def sweep_box(level, a, b, box, flying):
    """The box a unit of model box BOX fills going from A to B (facing along the way)."""
    low, high = box
    if not flying:
        a = (a[0], a[1], level.ground.height(a[0], a[1], a[2]))
        b = (b[0], b[1], level.ground.height(b[0], b[1], b[2]))
    way = (b[0] - a[0], b[1] - a[1], 0.0)
    forward = unit(way) or (1.0, 0.0, 0.0)
    axes = (forward, (-forward[1], forward[0], 0.0), (0.0, 0.0, 1.0))
    run = length(way)
    reach_back, reach_ahead = -low[0], high[0]
    along_low, along_high = -reach_back, run + reach_ahead
    z_low, z_high = min(a[2], b[2]) + low[2], max(a[2], b[2]) + high[2]
    centre_along = (along_low + along_high) / 2.0
    centre = (a[0] + forward[0] * centre_along + axes[1][0] * (low[1] + high[1]) / 2.0,
              a[1] + forward[1] * centre_along + axes[1][1] * (low[1] + high[1]) / 2.0,
              (z_low + z_high) / 2.0)
    return Box(centre, axes, ((along_high - along_low) / 2.0, (high[1] - low[1]) / 2.0, (z_high - z_low) / 2.0))


def route_boxes(level, points, closed, box, flying):
    """Every box a unit of BOX fills on the route: its straight legs, the smooth curve, and the
    turn at each node (facing the leg before and after it, and the corner cut a unit its own
    length short of the node)."""
    if len(points) < 2:
        return
    count = len(points)
    legs = [(points[i], points[(i + 1) % count]) for i in range(count if closed else count - 1)]
    for a, b in legs:
        yield sweep_box(level, a, b, box, flying), (a, b)
    curve = smooth_points(points, closed)
    for i in range(len(curve) - 1 + (1 if closed else 0)):
        a, b = curve[i], curve[(i + 1) % len(curve)]
        yield sweep_box(level, a, b, box, flying), (a, b)
    cut = box[1][0] - box[0][0]
    for i in range(count) if closed else range(1, count - 1):
        before, node, after = points[i - 1], points[i], points[(i + 1) % count]
        into, out = sub(node, before), sub(after, node)
        if length(into) <= 0 or length(out) <= 0:
            continue
        start = sub(node, scale(into, min(cut, length(into) / 2.0) / length(into)))
        end = add(node, scale(out, min(cut, length(out) / 2.0) / length(out)))
        yield sweep_box(level, start, end, box, flying), (start, end)
        yield sweep_box(level, sub(node, scale(into, 1e-3)), node, box, flying), (node, node)
        yield sweep_box(level, node, add(node, scale(out, 1e-3)), box, flying), (node, node)


def where(p):
    return "(%.0f, %.0f, %.0f)" % p


def faults(level, shown):
    """One line for each body the rules refuse."""
    found = []
    for entity in level.entities:
        if entity["class"] in BODY_CLASSES and not entity["model"]:
            found.append("body %s (%s, entity %d): no model to draw" %
                         (shown(entity["key"]), shown(entity["class"]), entity["index"]))
    standing = list(level.standing())

    def inside(box, itself=None, hidden_in=None):
        for entity, solids in standing:
            if entity is itself or entity is hidden_in:
                continue
            if any(not separated(box, solid) for solid in solids):
                return entity
        return None

    for entity in level.entities:
        if entity["class"] not in PLACED_CLASSES:
            continue
        box = level.unit_box(entity)
        if box is None:
            continue
        placed = level.placed_box(entity, box)
        building = inside(placed, entity, level.hidden_in(entity))
        if building:
            found.append("%s %s (%s, entity %d) at %s: inside %s (entity %d)" %
                         ("unit" if entity["class"] in UNIT_CLASSES else "body", shown(entity["key"]),
                          shown(entity["class"]), entity["index"], where(entity["position"]),
                          shown(building["key"]), building["index"]))
    for name, (points, closed, units) in sorted(level.movers().items()):
        reported = set()
        for entity in units:
            box = level.unit_box(entity)
            if box is None:
                continue
            for swept, (a, b) in route_boxes(level, points, closed, box, entity["class"] in FLYING_CLASSES):
                building = inside(swept)
                if building and building["index"] not in reported:
                    reported.add(building["index"])
                    found.append("%s, travelled by %s (entity %d): %s to %s runs inside %s (entity %d)" %
                                 (shown(name), shown(entity["key"]), entity["index"], where(a), where(b),
                                  shown(building["key"]), building["index"]))
    return found
