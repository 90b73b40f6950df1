"""A strict structural check of a glTF 2.0 binary file (.glb), by the rules of the published glTF 2.0
format, for the model tool's tests: problems(data) lists what a strict reader refuses in
the container, the JSON, the buffer views and accessors (bounds, alignment, counts, min and max,
finite floats), the meshes (attribute counts, unit normals, weights, index ranges), the node tree,
the skins and the animations. An empty list is a file every strict reader takes."""
import json
import math
import struct

GLB_MAGIC, JSON_CHUNK, BIN_CHUNK = 0x46546C67, 0x4E4F534A, 0x004E4942
COMPONENTS = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4, "MAT2": 4, "MAT3": 9, "MAT4": 16}
# componentType -> (struct letter, bytes)
KINDS = {5120: ("b", 1), 5121: ("B", 1), 5122: ("h", 2), 5123: ("H", 2), 5125: ("I", 4), 5126: ("f", 4)}
RESTART = {5121: 0xFF, 5123: 0xFFFF, 5125: 0xFFFFFFFF}
UNIT_TOLERANCE = 0.0005


class Refused(Exception):
    pass


def float32(value):
    return struct.unpack("<f", struct.pack("<f", value))[0]


def no_constant(name):
    raise Refused("the JSON holds %s, which JSON does not have" % name)


def whole(value, what, low=0, high=None):
    if isinstance(value, bool) or not isinstance(value, int) or value < low or (high is not None and value > high):
        raise Refused("%s is %r, not a whole number from %d%s" % (what, value, low, "" if high is None else
                                                                  " to %d" % high))
    return value


def finite_numbers(values, count, what):
    if not isinstance(values, list) or len(values) != count or \
            not all(isinstance(v, (int, float)) and not isinstance(v, bool) and math.isfinite(v) for v in values):
        raise Refused("%s must be %d finite numbers, not %r" % (what, count, values))
    return values


class Glb:
    def __init__(self, data):
        if len(data) < 12:
            raise Refused("shorter than a header")
        magic, version, length = struct.unpack_from("<III", data)
        if magic != GLB_MAGIC or version != 2 or length != len(data):
            raise Refused("the header is not glTF 2 of the file's length")
        chunks, at = [], 12
        while at < len(data):
            if at + 8 > len(data):
                raise Refused("a chunk header runs past the file")
            size, kind = struct.unpack_from("<II", data, at)
            if size % 4 or at + 8 + size > len(data):
                raise Refused("a chunk of %d bytes is not padded to 4 or runs past the file" % size)
            chunks.append((kind, data[at + 8:at + 8 + size]))
            at += 8 + size
        if not chunks or chunks[0][0] != JSON_CHUNK or len(chunks) > 2 or \
                (len(chunks) == 2 and chunks[1][0] != BIN_CHUNK):
            raise Refused("the chunks are not one JSON chunk and at most one binary chunk after it")
        text = chunks[0][1].decode("utf-8")
        if not text.rstrip(" ").endswith("}"):
            raise Refused("the JSON chunk is padded with something other than spaces")
        self.doc = json.loads(text, parse_constant=no_constant)
        if not isinstance(self.doc, dict):
            raise Refused("the JSON is not an object")
        self.bin = chunks[1][1] if len(chunks) == 2 else b""

    def items(self, name):
        found = self.doc.get(name, [])
        if not isinstance(found, list) or not all(isinstance(item, dict) for item in found):
            raise Refused("%s is not a list of objects" % name)
        return found

    def index(self, value, name, what):
        return whole(value, what, 0, len(self.items(name)) - 1)


def check_buffers(glb):
    buffers = glb.items("buffers")
    if len(buffers) != 1 or "uri" in buffers[0]:
        raise Refused("a binary file keeps one buffer, its binary chunk")
    size = whole(buffers[0].get("byteLength"), "buffers[0].byteLength", 1)
    if not size <= len(glb.bin) < size + 4:
        raise Refused("the binary chunk holds %d bytes for a buffer of %d" % (len(glb.bin), size))
    for i, view in enumerate(glb.items("bufferViews")):
        glb.index(view.get("buffer"), "buffers", "bufferViews[%d].buffer" % i)
        offset = whole(view.get("byteOffset", 0), "bufferViews[%d].byteOffset" % i)
        length = whole(view.get("byteLength"), "bufferViews[%d].byteLength" % i, 1)
        if offset + length > size:
            raise Refused("bufferViews[%d] reaches past its buffer" % i)
        if "byteStride" in view:
            stride = whole(view["byteStride"], "bufferViews[%d].byteStride" % i, 4, 252)
            if stride % 4:
                raise Refused("bufferViews[%d].byteStride is not a multiple of 4" % i)
        if view.get("target", 34962) not in (34962, 34963):
            raise Refused("bufferViews[%d].target is %r" % (i, view.get("target")))


def read_accessor(glb, i):
    """The accessor's elements (tuples), after checking its bounds, alignment, min and max."""
    what = "accessors[%d]" % i
    accessor = glb.items("accessors")[i]
    if accessor.get("componentType") not in KINDS or accessor.get("type") not in COMPONENTS:
        raise Refused("%s has no known component type and type" % what)
    letter, size = KINDS[accessor["componentType"]]
    width = COMPONENTS[accessor["type"]]
    count = whole(accessor.get("count"), what + ".count", 1)
    if "sparse" in accessor or "bufferView" not in accessor:
        raise Refused("%s keeps no data of its own" % what)
    view = glb.items("bufferViews")[glb.index(accessor["bufferView"], "bufferViews", what + ".bufferView")]
    offset = whole(accessor.get("byteOffset", 0), what + ".byteOffset")
    start = view.get("byteOffset", 0) + offset
    if offset % size or start % size:
        raise Refused("%s is not aligned to its component size" % what)
    element = size * width
    stride = view.get("byteStride", element)
    if stride < element or offset + stride * (count - 1) + element > view["byteLength"]:
        raise Refused("%s reaches past its buffer view" % what)
    rows = [struct.unpack_from("<%d%s" % (width, letter), glb.bin, start + k * stride) for k in range(count)]
    if letter == "f" and not all(math.isfinite(v) for row in rows for v in row):
        raise Refused("%s holds a float that is not finite" % what)
    for bound, pick in (("min", min), ("max", max)):
        if bound in accessor:
            declared = finite_numbers(accessor[bound], width, "%s.%s" % (what, bound))
            actual = [pick(row[c] for row in rows) for c in range(width)]
            # A float accessor's bounds are compared as 32-bit floats, as the data holds them.
            if [float32(d) if letter == "f" else d for d in declared] != actual:
                raise Refused("%s.%s is %r, but its data's is %r" % (what, bound, declared, actual))
    return accessor, rows


def check_meshes(glb, joint_counts):
    vertex_views, index_views = set(), set()
    for m, mesh in enumerate(glb.items("meshes")):
        primitives = mesh.get("primitives")
        if not isinstance(primitives, list) or not primitives:
            raise Refused("meshes[%d] has no primitives" % m)
        for p, primitive in enumerate(primitives):
            what = "meshes[%d].primitives[%d]" % (m, p)
            attributes = primitive.get("attributes")
            if not isinstance(attributes, dict) or "POSITION" not in attributes:
                raise Refused("%s has no positions" % what)
            counts = set()
            for name, index in attributes.items():
                accessor, rows = read_accessor(glb, glb.index(index, "accessors", "%s.%s" % (what, name)))
                counts.add(len(rows))
                view = accessor["bufferView"]
                vertex_views.add(view)
                if (glb.items("bufferViews")[view].get("byteOffset", 0) + accessor.get("byteOffset", 0)) % 4:
                    raise Refused("%s.%s is not aligned to 4 bytes" % (what, name))
                kind = (accessor["type"], accessor["componentType"])
                if name in ("POSITION", "NORMAL") and kind != ("VEC3", 5126):
                    raise Refused("%s.%s is not three floats" % (what, name))
                if name == "POSITION" and ("min" not in accessor or "max" not in accessor):
                    raise Refused("%s.POSITION has no min and max" % what)
                if name == "NORMAL" and any(abs(math.sqrt(sum(c * c for c in row)) - 1) > UNIT_TOLERANCE for row in rows):
                    raise Refused("%s.NORMAL holds a normal that is not of unit length" % what)
                if name.startswith("JOINTS_"):
                    if kind not in (("VEC4", 5121), ("VEC4", 5123)):
                        raise Refused("%s.%s is not four unsigned bytes or shorts" % (what, name))
                    if m not in joint_counts or max(max(row) for row in rows) >= joint_counts[m]:
                        raise Refused("%s.%s names a joint its skin does not have" % (what, name))
                if name.startswith("WEIGHTS_") and (kind != ("VEC4", 5126) or any(
                        min(row) < 0 or abs(sum(row) - 1) > UNIT_TOLERANCE for row in rows)):
                    raise Refused("%s.%s holds weights that are negative or do not sum to 1" % (what, name))
            if len(counts) != 1:
                raise Refused("%s has attributes of different counts" % what)
            vertices = counts.pop()
            if primitive.get("mode", 4) != 4:
                raise Refused("%s is not made of triangles" % what)
            if "material" in primitive:
                glb.index(primitive["material"], "materials", what + ".material")
            if "indices" in primitive:
                accessor, rows = read_accessor(glb, glb.index(primitive["indices"], "accessors", what + ".indices"))
                index_views.add(accessor["bufferView"])
                kind = accessor["componentType"]
                if accessor["type"] != "SCALAR" or kind not in RESTART or len(rows) % 3:
                    raise Refused("%s.indices are not whole triangles of unsigned whole numbers" % what)
                if any(row[0] >= vertices or row[0] == RESTART[kind] for row in rows):
                    raise Refused("%s.indices point past the primitive's %d vertices" % (what, vertices))
            elif vertices % 3:
                raise Refused("%s is not whole triangles" % what)
    views = glb.items("bufferViews")
    for used, target, kind in ((vertex_views, 34962, "vertex"), (index_views, 34963, "index")):
        for view in used:
            if views[view].get("target", target) != target:
                raise Refused("bufferViews[%d] holds %s data under another target" % (view, kind))
    if vertex_views & index_views:
        raise Refused("a buffer view holds both vertices and indices")


def check_nodes(glb):
    nodes = glb.items("nodes")
    parents = [None] * len(nodes)
    for i, node in enumerate(nodes):
        what = "nodes[%d]" % i
        if "name" in node and not isinstance(node["name"], str):
            raise Refused("%s.name is not a text" % what)
        children = node.get("children", [])
        if not isinstance(children, list) or len(set(map(repr, children))) != len(children):
            raise Refused("%s.children is not a list of different nodes" % what)
        for child in children:
            glb.index(child, "nodes", what + ".children")
            if parents[child] is not None or child == i:
                raise Refused("nodes[%d] has two parents or is its own" % child)
            parents[child] = i
        for field, count in (("translation", 3), ("scale", 3), ("rotation", 4), ("matrix", 16)):
            if field in node:
                finite_numbers(node[field], count, "%s.%s" % (what, field))
        if "rotation" in node and abs(math.sqrt(sum(c * c for c in node["rotation"])) - 1) > UNIT_TOLERANCE:
            raise Refused("%s.rotation is not of unit length" % what)
        if "mesh" in node:
            glb.index(node["mesh"], "meshes", what + ".mesh")
        if "skin" in node:
            glb.index(node["skin"], "skins", what + ".skin")
            if "mesh" not in node:
                raise Refused("%s has a skin and no mesh" % what)
    # Every node reaches a root by its parents: no cycles.
    for i in range(len(nodes)):
        seen, at = set(), i
        while at is not None:
            if at in seen:
                raise Refused("the node tree has a cycle through nodes[%d]" % i)
            seen.add(at)
            at = parents[at]
    scenes = glb.items("scenes")
    if "scene" in glb.doc:
        glb.index(glb.doc["scene"], "scenes", "scene")
    for s, scene in enumerate(scenes):
        roots = scene.get("nodes", [])
        if not isinstance(roots, list) or len(set(map(repr, roots))) != len(roots):
            raise Refused("scenes[%d].nodes is not a list of different nodes" % s)
        for root in roots:
            if parents[glb.index(root, "nodes", "scenes[%d].nodes" % s)] is not None:
                raise Refused("scenes[%d] names nodes[%d], which has a parent, as a root" % (s, root))
    return parents


def check_skins(glb, parents):
    """The joints each skinned mesh may name: the fewest of the skins it is drawn with."""
    joint_counts = {}
    skins = glb.items("skins")
    for k, skin in enumerate(skins):
        what = "skins[%d]" % k
        joints = skin.get("joints")
        if not isinstance(joints, list) or not joints or len(set(map(repr, joints))) != len(joints):
            raise Refused("%s.joints is not a list of different nodes" % what)
        for joint in joints:
            glb.index(joint, "nodes", what + ".joints")
        if "skeleton" in skin:
            skeleton = glb.index(skin["skeleton"], "nodes", what + ".skeleton")
            for joint in joints:
                at = joint
                while at is not None and at != skeleton:
                    at = parents[at]
                if at is None:
                    raise Refused("%s.skeleton is no root of joint nodes[%d]" % (what, joint))
        if "inverseBindMatrices" in skin:
            accessor, rows = read_accessor(glb, glb.index(skin["inverseBindMatrices"], "accessors",
                                                          what + ".inverseBindMatrices"))
            if (accessor["type"], accessor["componentType"]) != ("MAT4", 5126) or len(rows) < len(joints):
                raise Refused("%s.inverseBindMatrices are not a float matrix a joint" % what)
    for node in glb.items("nodes"):
        if "skin" in node:
            count = len(skins[node["skin"]]["joints"])
            joint_counts[node["mesh"]] = min(joint_counts.get(node["mesh"], count), count)
    return joint_counts


def check_materials(glb):
    for i, material in enumerate(glb.items("materials")):
        pbr = material.get("pbrMetallicRoughness", {})
        colour = finite_numbers(pbr.get("baseColorFactor", [1, 1, 1, 1]), 4, "materials[%d] colour" % i)
        factors = colour + [pbr.get("metallicFactor", 1), pbr.get("roughnessFactor", 1)]
        if not all(isinstance(f, (int, float)) and 0 <= f <= 1 for f in factors):
            raise Refused("materials[%d] has a factor outside 0 to 1" % i)


def check_animations(glb):
    for a, animation in enumerate(glb.items("animations")):
        what = "animations[%d]" % a
        if "name" in animation and not isinstance(animation["name"], str):
            raise Refused("%s.name is not a text" % what)
        samplers, channels = animation.get("samplers"), animation.get("channels")
        if not isinstance(samplers, list) or not samplers or not isinstance(channels, list) or not channels:
            raise Refused("%s has no samplers or no channels" % what)
        outputs = []
        for s, sampler in enumerate(samplers):
            at = "%s.samplers[%d]" % (what, s)
            times_accessor, times = read_accessor(glb, glb.index(sampler.get("input"), "accessors", at + ".input"))
            if (times_accessor["type"], times_accessor["componentType"]) != ("SCALAR", 5126) or \
                    "min" not in times_accessor or "max" not in times_accessor:
                raise Refused("%s.input is not key times with min and max" % at)
            if times[0][0] < 0 or any(b[0] <= a[0] for a, b in zip(times, times[1:])):
                raise Refused("%s.input does not rise from 0 or later" % at)
            interpolation = sampler.get("interpolation", "LINEAR")
            if interpolation not in ("LINEAR", "STEP", "CUBICSPLINE"):
                raise Refused("%s.interpolation is %r" % (at, interpolation))
            accessor, values = read_accessor(glb, glb.index(sampler.get("output"), "accessors", at + ".output"))
            if len(values) != len(times) * (3 if interpolation == "CUBICSPLINE" else 1):
                raise Refused("%s has %d values for %d key times" % (at, len(values), len(times)))
            outputs.append((accessor, values))
        targets = set()
        for c, channel in enumerate(channels):
            at = "%s.channels[%d]" % (what, c)
            accessor, values = outputs[whole(channel.get("sampler"), at + ".sampler", 0, len(samplers) - 1)]
            target = channel.get("target")
            if not isinstance(target, dict):
                raise Refused("%s has no target" % at)
            node = glb.index(target.get("node"), "nodes", at + ".target.node")
            path = target.get("path")
            wanted = {"translation": "VEC3", "scale": "VEC3", "rotation": "VEC4"}.get(path)
            if wanted is None or (accessor["type"], accessor["componentType"]) != (wanted, 5126):
                raise Refused("%s moves %r with values of another kind" % (at, path))
            if path == "rotation" and any(abs(math.sqrt(sum(v * v for v in row)) - 1) > UNIT_TOLERANCE
                                          for row in values):
                raise Refused("%s holds a rotation that is not of unit length" % at)
            if (node, path) in targets:
                raise Refused("%s moves the same node and path as another channel" % at)
            targets.add((node, path))


def problems(data):
    """What a strict glTF 2.0 reader refuses in the binary file DATA; empty when it takes it."""
    try:
        glb = Glb(data)
        asset = glb.doc.get("asset")
        if not isinstance(asset, dict) or asset.get("version") != "2.0":
            raise Refused("asset.version is not 2.0")
        check_buffers(glb)
        for i in range(len(glb.items("accessors"))):
            read_accessor(glb, i)
        parents = check_nodes(glb)
        check_materials(glb)
        check_meshes(glb, check_skins(glb, parents))
        check_animations(glb)
    except (Refused, UnicodeDecodeError, ValueError) as error:
        return [str(error)]
    return []
