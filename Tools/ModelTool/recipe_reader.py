"""Reads Data/models/recipes.json for make_models.py: every number, list and copy a recipe holds is
checked against the limits below before anything is built, so a recipe either becomes a file
the game and any strict glTF reader accept, or is refused in one line naming its field.

A recipe that asks for what cannot be made (a bone that is not there, parts outside the box, an
unknown shape, a list where a number belongs) raises RecipeError: exit code 1. One whose numbers
are not finite or out of range, or whose lists, copies or sizes pass the limits, raises
LimitError: exit code 2."""
import json
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Shared"))
# A name from the recipes is quoted in a message as the game quotes it.
from printable_text import printable_text  # noqa: E402
from tool_files import FileTooLarge, read_bytes  # noqa: E402

MAX_RECIPE_BYTES = 2 * 1024 * 1024
MAX_DEPTH = 64
MAX_FILE_BYTES = 256 * 1024
MAX_TOTAL_BYTES = 8 * 1024 * 1024
MAX_COPY_CHAIN = 64         # "like" names a model that copies another, and so on
MAX_BONES = 256             # the game takes at most 256 bones (named nodes) a model
MAX_SKINNED_BONES = 255     # a skinned vertex names its bone in a byte
MAX_VERTICES = 65535        # of one colour on one bone: 16-bit indices, 65535 kept for restart
MAX_TURNS_A_KEY = 8
MAX_NAME_BYTES = 63         # the game takes a node as a bone, and an animation by name, up to this
# The game reads a model's data at most this many times its file's size in all; an animation's
# keys are read once for each of its names.
READ_TIMES_FILE_BYTES = 8

# Number classes, in the recipe's units: centimetres, degrees, seconds.
POINT = ("a number from -100000 to 100000", -100000.0, 100000.0)
LENGTH = ("a number from 0.01 to 100000", 0.01, 100000.0)
TAPER = ("0 or a number from 0.01 to 100000", 0.01, 100000.0)      # 0 closes the top
COLOUR = ("a number from 0 to 255", 0.0, 255.0)
DEGREES = ("a number from -360 to 360", -360.0, 360.0)
SECONDS = ("a number from 0 to 3600", 0.0, 3600.0)
SIDES = ("a whole number from 3 to 32", 3, 32)

MODEL_FIELDS = ("box", "color", "parts", "bones", "animations", "skinned")

# Bytes a primitive's vertex and index take in the file; a skinned vertex adds joints and weights.
VERTEX_BYTES, SKINNED_VERTEX_BYTES, INDEX_BYTES = 24, 44, 2
# The least JSON an accessor with its buffer view takes, and a channel with its sampler.
ACCESSOR_JSON_BYTES, CHANNEL_JSON_BYTES, NODE_JSON_BYTES = 100, 90, 3


class RecipeError(Exception):
    pass


class LimitError(RecipeError):
    pass


def check_depth(text):
    """Python's JSON reader recurses once a level: the nesting is counted first, in one pass that
    skips strings, so a deep recipe file is refused in a line rather than a traceback."""
    depth = 0
    in_string = False
    escaped = False
    for c in text:
        if in_string:
            if escaped:
                escaped = False
            elif c == "\\":
                escaped = True
            elif c == '"':
                in_string = False
        elif c == '"':
            in_string = True
        elif c in "[{":
            depth += 1
            if depth > MAX_DEPTH:
                raise RecipeError("nested deeper than %d levels" % MAX_DEPTH)
        elif c in "]}":
            depth = max(depth - 1, 0)


def whole_or_float(text):
    # A whole number of thousands of digits would stop Python's reader; as a float it is
    # infinite, and refused where a field reads it.
    return int(text) if len(text) <= 20 else float(text)


def read_book(path):
    try:
        data = read_bytes(path, MAX_RECIPE_BYTES)
    except FileTooLarge:
        raise LimitError("over the %d bytes a recipe file may take" % MAX_RECIPE_BYTES)
    text = data.decode("utf-8")
    check_depth(text)
    book = json.loads(text, parse_int=whole_or_float)
    if not isinstance(book, dict):
        raise RecipeError("the recipe file is not an object")
    colours, models = book.get("colors", {}), book.get("models", {})
    if not isinstance(colours, dict) or not isinstance(models, dict):
        raise RecipeError("'colors' and 'models' must be objects")
    return colours, models


def expand(models):
    """Each model's recipe with what it copies ("like") filled in. Only a recipe's own fields are
    carried, and each model is expanded once, so a copy chain costs its length however many
    models copy it."""
    out, copies = {}, {}
    for name in models:
        chain = []      # the models on the way to one expanded already or one that copies none
        link = name
        while link not in out:
            model = models.get(link)
            if link in chain or not isinstance(model, dict):
                if not chain:
                    raise RecipeError("%s: a recipe is an object" % printable_text(name))
                raise RecipeError("%s: 'like' names '%s', which is missing or circular" %
                                  (printable_text(name), printable_text(link)))
            chain.append(link)
            if len(chain) > MAX_COPY_CHAIN + 1:
                raise LimitError("%s.like: a chain of more than %d copies" % (printable_text(name), MAX_COPY_CHAIN))
            if "like" not in model:
                break
            link = model["like"]
            if not isinstance(link, str):
                raise RecipeError("%s.like must name a model" % printable_text(chain[-1]))
        for link in reversed(chain):
            model = models[link]
            merged = {}
            copies[link] = 0
            if "like" in model:
                merged.update(out[model["like"]])
                copies[link] = copies[model["like"]] + 1
                if copies[link] > MAX_COPY_CHAIN:
                    raise LimitError("%s.like: a chain of more than %d copies" % (printable_text(link), MAX_COPY_CHAIN))
            merged.update((key, model[key]) for key in MODEL_FIELDS if key in model)
            out[link] = merged
    return out


def shown(value):
    """A recipe's value in a message: a text quoted as the game quotes it, any other as Python
    writes it, cut short."""
    if isinstance(value, str):
        return "'%s'" % printable_text(value)
    return repr(value) if len(repr(value)) <= 40 else repr(value)[:37] + "..."


def number(value, where, kind):
    what, low, high = kind
    if isinstance(value, bool) or not isinstance(value, (int, float)):
        raise RecipeError("%s must be %s" % (where, what))
    # NaN and the infinities fail every comparison or the range.
    fits = low <= value <= high or (kind is TAPER and value == 0)
    if fits and kind is SIDES:
        fits = value == int(value)
    if not fits:
        raise LimitError("%s is %s, not %s" % (where, shown(value), what))
    return int(value) if kind is SIDES else float(value)


def numbers(value, count, where, kind):
    if not isinstance(value, list) or len(value) != count:
        raise RecipeError("%s must be a list of %d numbers" % (where, count))
    return [number(v, "%s[%d]" % (where, i), kind) for i, v in enumerate(value)]


def as_float32(value):
    return struct.unpack("<f", struct.pack("<f", value))[0]


class Recipe:
    """A model's recipe, checked: numbers as floats in range, bones by index, and the least bytes
    its file takes, known before anything is built."""

    def __init__(self, name):
        self.name = name
        self.label = printable_text(name)   # the name as messages show it
        self.bones = []          # (name, parent index or None, point)
        self.bone_index = {}     # name -> index
        self.skinned = False
        self.box = None
        self.parts = []          # (bone index, colour, shape, measures)
        self.animations = []     # (channels: [(bone index, "turn" or "move", times, values)], names)
        self.animation_names = {}   # every animation name, folded as the game folds it -> as written
        self.least_bytes = 12 + 8 + 8   # the header and the two chunks' headers
        self.reads = 0           # bytes the game reads from the file's data, key bytes once a name

    def charge(self, size, where):
        self.least_bytes += size
        if self.least_bytes > MAX_FILE_BYTES:
            raise LimitError("%s: the model takes at least %d bytes up to here, over the %d bytes a model's "
                             "file may take" % (where, self.least_bytes, MAX_FILE_BYTES))


def read_model(name, model, colours):
    recipe = Recipe(name)
    name = recipe.label
    recipe.skinned = bool(model.get("skinned"))
    read_bones(recipe, model.get("bones", []))
    read_parts(recipe, model, colours)
    box = model.get("box")
    if box is not None:
        if not isinstance(box, list) or len(box) != 2:
            raise RecipeError("%s: a box is [[x, y, z], [x, y, z]]" % name)
        recipe.box = (numbers(box[0], 3, name + ".box[0]", POINT), numbers(box[1], 3, name + ".box[1]", POINT))
    animations = model.get("animations", [])
    if not isinstance(animations, list):
        raise RecipeError("%s.animations must be a list" % name)
    for a, animation in enumerate(animations):
        read_animation(recipe, animation, "%s.animations[%d]" % (name, a))
    return recipe


def read_bones(recipe, bones):
    name = recipe.label
    if not isinstance(bones, list):
        raise RecipeError("%s.bones must be a list" % name)
    if not bones:
        bones = [{"name": "", "at": [0, 0, 0]}]
    limit = MAX_SKINNED_BONES if recipe.skinned else MAX_BONES
    if len(bones) > limit:
        raise LimitError("%s.bones: %d bones, over the %d a%s model may have" %
                         (name, len(bones), limit, " skinned" if recipe.skinned else ""))
    index, folded_names = {}, {}
    for i, bone in enumerate(bones):
        if not isinstance(bone, dict):
            raise RecipeError("%s.bones[%d] must be an object" % (name, i))
        bone_name = bone.get("name", "")
        parent = bone.get("parent")
        if not isinstance(bone_name, str) or not isinstance(parent, (str, type(None))):
            raise RecipeError("%s.bones[%d]: a bone's name and parent are texts" % (name, i))
        if bone_name in index:
            raise RecipeError("%s: bone '%s' is named twice" % (name, printable_text(bone_name)))
        if bone_name:
            check_name(bone_name, "%s.bones[%d].name" % (name, i), folded_names)
        else:
            check_text(bone_name, "%s.bones[%d].name" % (name, i))
        if parent is not None and parent not in index:
            raise RecipeError("%s: bone '%s' hangs from '%s', which is not named before it" %
                              (name, printable_text(bone_name), printable_text(parent)))
        index[bone_name] = i
        point = numbers(bone.get("at", [0, 0, 0]), 3, "%s.bones[%d].at" % (name, i), POINT)
        recipe.bones.append((bone_name, None if parent is None else index[parent], point))
    recipe.bone_index = index
    recipe.charge(NODE_JSON_BYTES * len(bones), name + ".bones")
    if recipe.skinned:
        # The inverse bind matrices, one a bone.
        recipe.charge(64 * len(bones) + ACCESSOR_JSON_BYTES, name + ".bones")
        recipe.reads += 64 * len(bones)


def check_text(text, where):
    # A lone surrogate escape is JSON text no strict reader takes.
    try:
        text.encode("utf-8")
    except UnicodeEncodeError:
        raise RecipeError("%s is not Unicode text" % where)


ASCII_LOWER = str.maketrans("ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz")


def check_name(text, where, taken):
    """TEXT as the game takes a bone's or an animation's name: at most MAX_NAME_BYTES bytes, no
    control character, and found without regard to ASCII letter case, so none of TAKEN (folded
    names) again. Adds it to TAKEN."""
    check_text(text, where)
    if len(text.encode("utf-8")) > MAX_NAME_BYTES:
        raise LimitError("%s: %d bytes, over the %d the game takes in a name" %
                         (where, len(text.encode("utf-8")), MAX_NAME_BYTES))
    if any(c < " " for c in text):
        raise RecipeError("%s holds a control character: the game would not find it by name" % where)
    folded = text.translate(ASCII_LOWER)
    if folded in taken:
        raise RecipeError("%s: '%s' is '%s' again to the game, which finds names without regard to letter case" %
                          (where, printable_text(text), printable_text(taken[folded])))
    taken[folded] = text


def read_parts(recipe, model, colours):
    name = recipe.label
    parts = model.get("parts", [])
    if not isinstance(parts, list):
        raise RecipeError("%s.parts must be a list" % name)
    first_bone = recipe.bones[0][0]
    vertices_of = {}
    for k, part in enumerate(parts):
        where = "%s.parts[%d]" % (name, k)
        if not isinstance(part, dict):
            raise RecipeError("%s must be an object" % where)
        bone = part.get("bone", first_bone)
        if not isinstance(bone, str) or bone not in recipe.bone_index:
            raise RecipeError("%s: no bone named %s" % (where, shown(bone)))
        shape, measures, vertices, indices = read_shape(part, where)
        colour = colour_of(part, model, colours, where, name)
        bone_index = recipe.bone_index[bone]
        key = (-1 if recipe.skinned else bone_index, colour)
        if key not in vertices_of:
            vertices_of[key] = 0
            recipe.charge(ACCESSOR_JSON_BYTES * (5 if recipe.skinned else 3), where)
        vertices_of[key] += vertices
        if vertices_of[key] > MAX_VERTICES:
            raise LimitError("%s: over %d vertices of one colour on one bone" % (where, MAX_VERTICES))
        size = vertices * (SKINNED_VERTEX_BYTES if recipe.skinned else VERTEX_BYTES) + indices * INDEX_BYTES
        recipe.charge(size, where)
        recipe.reads += size
        recipe.parts.append((bone_index, colour, shape, measures))
    if not recipe.parts:
        raise RecipeError("%s: a model needs at least one part" % name)


def read_shape(part, where):
    """The shape's measures, and the vertices and indices it makes."""
    shape = part.get("shape")
    centre = numbers(part.get("at", [0, 0, 0]), 3, where + ".at", POINT)
    sides = number(part.get("sides", 8), where + ".sides", SIDES)
    measures = {"at": centre, "sides": sides}
    if shape == "box":
        size = numbers(part.get("size"), 3, where + ".size", LENGTH)
        top = numbers(part.get("top", size[:2]), 2, where + ".top", TAPER)
        measures.update(size=size, top=top)
        # A side whose top edge closes to a point is a triangle; a closed top has no face.
        vertices, indices = 4, 6
        for closed in (top[0] == 0, top[1] == 0, top[0] == 0, top[1] == 0):
            vertices, indices = vertices + (3 if closed else 4), indices + (3 if closed else 6)
        if top[0] > 0 and top[1] > 0:
            vertices, indices = vertices + 4, indices + 6
    elif shape in ("cylinder", "cone"):
        radius = number(part.get("radius"), where + ".radius", LENGTH)
        length = number(part.get("length"), where + ".length", LENGTH)
        tip = number(part.get("tipRadius", radius if shape == "cylinder" else 0.0), where + ".tipRadius", TAPER)
        axis = part.get("axis", "z")
        if not isinstance(axis, str) or axis.lstrip("+-") not in ("x", "y", "z"):
            raise RecipeError("%s.axis must be x, y or z (with an optional sign), not %s" % (where, shown(axis)))
        measures.update(radius=radius, length=length, tip=tip, axis=axis)
        vertices, indices = (10, 12) if tip > 0 else (6, 6)
        vertices, indices = vertices * sides, indices * sides
    elif shape == "sphere":
        radius = part.get("radius")
        if isinstance(radius, (int, float)) and not isinstance(radius, bool):
            radius = [number(radius, where + ".radius", LENGTH)] * 3
        else:
            radius = numbers(radius, 3, where + ".radius", LENGTH)
        measures.update(radius=radius)
        rows = max(3, sides // 2)
        vertices, indices = 4 * rows * sides, (6 * rows - 6) * sides
    else:
        raise RecipeError("%s.shape must be box, cylinder, cone or sphere, not %s" % (where, shown(shape)))
    return shape, measures, vertices, indices


def colour_of(part, model, colours, where, name):
    if "color" in part:
        value, where = part["color"], where + ".color"
    elif "color" in model:
        value, where = model["color"], name + ".color"
    else:
        return (128.0, 128.0, 128.0)   # grey when none is given
    if isinstance(value, str):
        if value not in colours:
            raise RecipeError("%s: no colour named '%s'" % (where, printable_text(value)))
        value, where = colours[value], "colors.%s" % printable_text(value)
    return tuple(numbers(value, 3, where, COLOUR))


def read_animation(recipe, animation, where):
    if not isinstance(animation, dict):
        raise RecipeError("%s must be an object" % where)
    keys = animation.get("keys", {})
    if not isinstance(keys, dict):
        raise RecipeError("%s.keys must be an object" % where)
    channels, key_bytes = [], 0
    for bone_name, paths in sorted(keys.items()):
        if bone_name not in recipe.bone_index:
            raise RecipeError("%s: no bone named '%s'" % (where, printable_text(bone_name)))
        if not isinstance(paths, dict):
            raise RecipeError("%s.keys.%s must be an object" % (where, printable_text(bone_name)))
        for path in ("turn", "move"):
            frames = paths.get(path)
            if not frames:
                continue
            field = "%s.keys.%s.%s" % (where, printable_text(bone_name), path)
            if not isinstance(frames, list):
                raise RecipeError("%s must be a list of keys" % field)
            size = len(frames) * (4 + (16 if path == "turn" else 12))
            recipe.charge(size + CHANNEL_JSON_BYTES + 2 * ACCESSOR_JSON_BYTES, field)
            key_bytes += size
            times, values = read_frames(frames, path, field)
            if any(b <= a for a, b in zip(times, times[1:])):
                raise RecipeError("%s: %s's times must rise from 0 or later" % (where, printable_text(bone_name)))
            # Times that rise as written may still meet in the file's 32-bit floats: past what
            # the file can hold, as a number out of range is.
            stored = [as_float32(t) for t in times]
            for k, (a, b) in enumerate(zip(stored, stored[1:]), 1):
                if b <= a:
                    raise LimitError("%s[%d][0]: %r is the same 32-bit float as the key before" %
                                     (field, k, times[k]))
            channels.append((recipe.bone_index[bone_name], path, times, values))
    if not channels:
        raise RecipeError("%s: an animation needs keys" % where)
    names = animation.get("names") or [animation.get("name")]
    if not isinstance(names, list):
        raise RecipeError("%s.names must be a list of names" % where)
    # Each name is an animation of its own in the file, naming every channel again.
    recipe.charge(len(names) * (40 + CHANNEL_JSON_BYTES * len(channels)), where + ".names")
    for n, animation_name in enumerate(names):
        if not isinstance(animation_name, str) or not animation_name:
            raise RecipeError("%s: an animation needs a name" % where)
        check_name(animation_name, "%s.names[%d]" % (where, n), recipe.animation_names)
    recipe.reads += len(names) * key_bytes
    recipe.animations.append((channels, names))


def read_frames(frames, path, field):
    """A channel's key times and values."""
    times, values = [], []
    for f, frame in enumerate(frames):
        at = "%s[%d]" % (field, f)
        if not isinstance(frame, list) or not frame:
            raise RecipeError("%s must be a list: [seconds, ...]" % at)
        times.append(number(frame[0], at + "[0]", SECONDS))
        if path == "turn":
            if len(frame) - 1 > MAX_TURNS_A_KEY:
                raise LimitError("%s: %d turns, over the %d a key may make" % (at, len(frame) - 1, MAX_TURNS_A_KEY))
            turns = []
            for t, turn in enumerate(frame[1:], 1):
                if not isinstance(turn, list) or len(turn) != 2:
                    raise RecipeError("%s: a turn is [axis, degrees]" % at)
                if turn[0] not in ("x", "y", "z"):
                    raise RecipeError("%s: a turn's axis must be x, y or z, not %s" % (at, shown(turn[0])))
                turns.append((turn[0], number(turn[1], "%s[%d][1]" % (at, t), DEGREES)))
            values.append(turns)
        elif len(frame) != 4:
            raise RecipeError("%s must be [seconds, x, y, z]" % at)
        else:
            values.append([number(v, "%s[%d]" % (at, i), POINT) for i, v in enumerate(frame[1:], 1)])
    return times, values
