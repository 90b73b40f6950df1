#!/usr/bin/env python3
"""Writes the game's own GUI pictures (uncompressed 32-bit DDS, or TGA by the name's
ending) into Data/data: flat shapes that stand where the overlay, the hints and the
loading screen show pictures, and the splash's gunship and the speakers' portraits shaded
from models. Run from anywhere: python3 Tools/GuiTextures/make_gui_textures.py"""
import functools
import math
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "ModelTool"))
sys.path.insert(0, os.path.join(HERE, "..", "Shared"))
from make_models import build_part, expand, read_book, read_model  # noqa: E402
from printable_text import printable_text  # noqa: E402
from recipe_reader import RecipeError, read_shape  # noqa: E402
from tool_files import FileRefused, write_bytes  # noqa: E402

ROOT = os.path.normpath(os.path.join(HERE, "..", "..", "Data", "data"))
RECIPES = os.path.normpath(os.path.join(HERE, "..", "..", "Data", "models", "recipes.json"))


def dds(width, height, pixels):
    header = struct.pack("<4sIIIIIII44x", b"DDS ", 124, 0x100F, height, width, width * 4, 0, 0)
    pixel_format = struct.pack("<IIIIIIII", 32, 0x41, 0, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)
    caps = struct.pack("<IIIII", 0x1000, 0, 0, 0, 0)
    body = b"".join(struct.pack("<BBBB", b, g, r, a) for (r, g, b, a) in pixels)
    return header + pixel_format + caps + body


def tga(width, height, pixels):
    # Rows top first (descriptor bit 5), 8 bits of alpha.
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, width, height, 32, 0x28)
    body = b"".join(struct.pack("<BBBB", b, g, r, a) for (r, g, b, a) in pixels)
    return header + body


def picture(width, height, paint):
    return [paint(x, y, width, height) for y in range(height) for x in range(width)]


def frame(colour, border):
    def paint(x, y, w, h):
        edge = x < 2 or y < 2 or x >= w - 2 or y >= h - 2
        return border if edge else colour
    return paint


def disc(colour):
    def paint(x, y, w, h):
        dx, dy = x - w / 2 + 0.5, y - h / 2 + 0.5
        return colour if dx * dx + dy * dy <= (min(w, h) / 2 - 1) ** 2 else (0, 0, 0, 0)
    return paint


def gradient(top, bottom):
    def paint(x, y, w, h):
        t = y / max(h - 1, 1)
        return tuple(int(a + (b - a) * t) for a, b in zip(top, bottom))
    return paint


# The game's own models, shaded: the gunship for the title's splash, and the speakers' heads for
# the subtitles' portraits, drawn from shapes as the model recipes give them.


@functools.lru_cache(maxsize=None)
def model_parts(name):
    """The named model's parts from the recipe book: (colour, mesh) in the model's centimetres. A
    book that cannot give them is a FileRefused naming it."""
    try:
        colours, models = read_book(RECIPES)
        models = expand(models)
        if name not in models:
            raise RecipeError("no model named %s" % name)
        recipe = read_model(name, models[name], colours)
        return [(colour, build_part(shape, measures)) for _, colour, shape, measures in recipe.parts]
    except (RecipeError, ValueError) as error:
        raise FileRefused(RECIPES, str(error)) from error
    except (AttributeError, IndexError, KeyError, TypeError) as error:
        raise FileRefused(RECIPES, "a recipe is not shaped as the 'about' lines say (%s)" % error) from error


def shape_parts(parts):
    """(colour, mesh) of shapes written as a recipe's parts, each with its [r, g, b] colour."""
    made = []
    for k, part in enumerate(parts):
        shape, measures, _, _ = read_shape(part, "part %d" % k)
        made.append((tuple(float(c) for c in part["color"]), build_part(shape, measures)))
    return made


def unit(v):
    length = math.sqrt(sum(c * c for c in v))
    return tuple(c / length for c in v)


def dot(a, b):
    return sum(x * y for x, y in zip(a, b))


def cross3(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


class Light:
    """A sun and a sky: `sun` (direction towards it, colour), `sky` and `ground` colours of the
    light from above and below, `rim` (direction, colour) for a back light, `shine` for highlights."""

    def __init__(self, sun, sky, ground, rim, shine):
        self.sun = (unit(sun[0]), sun[1])
        self.sky, self.ground = sky, ground
        self.rim = (unit(rim[0]), rim[1])
        self.shine = shine

    def shade(self, colour, normal, to_eye, gloss):
        n = normal if dot(normal, to_eye) >= 0.0 else tuple(-c for c in normal)
        up = 0.5 + 0.5 * n[2]
        light = [s * up + g * (1.0 - up) for s, g in zip(self.sky, self.ground)]
        for direction, tint in (self.sun, self.rim):
            amount = max(0.0, dot(n, direction))
            light = [l + t * amount for l, t in zip(light, tint)]
        half = unit(tuple(a + b for a, b in zip(self.sun[0], to_eye)))
        highlight = gloss * max(0.0, dot(n, half)) ** 24 * self.shine
        return tuple(min(255.0, c * l + 255.0 * highlight) for c, l in zip(colour, light))


def shaded_picture(parts, eye, target, fov, width, height, light, gloss_of=lambda colour: 0.0, fill=0.9, samples=3):
    """The parts seen from eye towards target (z up), the target in the middle and the farthest
    point `fill` of the way to the picture's edge, `samples` squared a pixel: per pixel its colour
    and how much of it the parts cover, their smooth normals lit by `light`."""
    forward = unit(tuple(t - e for t, e in zip(target, eye)))
    right = unit(cross3(forward, (0.0, 0.0, 1.0)))
    up = cross3(right, forward)
    focal = 1.0 / math.tan(math.radians(fov) / 2.0)

    def view(p):
        d = tuple(a - b for a, b in zip(p, eye))
        return (dot(d, right), dot(d, up), dot(d, forward))
    seen = [[view(p) for p in mesh.positions] for _, mesh in parts]
    xs = [focal * v[0] / v[2] for points in seen for v in points]
    ys = [focal * v[1] / v[2] for points in seen for v in points]
    reach = max(max(abs(x) for x in xs), max(abs(y) for y in ys) * width / height)
    scale = fill * width * samples / 2.0 / reach
    big_w, big_h = width * samples, height * samples
    depth = [math.inf] * (big_w * big_h)
    colour_at = [None] * (big_w * big_h)
    for (colour, mesh), points in zip(parts, seen):
        gloss = gloss_of(colour)
        screen = [(big_w / 2.0 + scale * (focal * v[0] / v[2]), big_h / 2.0 - scale * (focal * v[1] / v[2]))
                  for v in points]
        for t in range(0, len(mesh.indices), 3):
            i, j, k = mesh.indices[t:t + 3]
            (ax, ay), (bx, by), (cx, cy) = screen[i], screen[j], screen[k]
            area = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax)
            if abs(area) < 1e-9:
                continue
            za, zb, zc = 1.0 / points[i][2], 1.0 / points[j][2], 1.0 / points[k][2]
            na, nb, nc = mesh.normals[i], mesh.normals[j], mesh.normals[k]
            middle = tuple((mesh.positions[i][c] + mesh.positions[j][c] + mesh.positions[k][c]) / 3.0 for c in range(3))
            to_eye = unit(tuple(e - m for e, m in zip(eye, middle)))
            for y in range(max(0, int(min(ay, by, cy))), min(big_h, int(max(ay, by, cy)) + 1)):
                py = y + 0.5
                for x in range(max(0, int(min(ax, bx, cx))), min(big_w, int(max(ax, bx, cx)) + 1)):
                    px = x + 0.5
                    u = ((bx - px) * (cy - py) - (by - py) * (cx - px)) / area
                    v = ((cx - px) * (ay - py) - (cy - py) * (ax - px)) / area
                    w = 1.0 - u - v
                    if u < 0.0 or v < 0.0 or w < 0.0:
                        continue
                    z = 1.0 / (u * za + v * zb + w * zc)
                    at = y * big_w + x
                    if z >= depth[at]:
                        continue
                    depth[at] = z
                    normal = unit(tuple(u * a + v * b + w * c for a, b, c in zip(na, nb, nc)))
                    colour_at[at] = light.shade(colour, normal, to_eye, gloss)
    pixels = []
    for y in range(height):
        for x in range(width):
            total, covered = [0.0, 0.0, 0.0], 0
            for sy in range(samples):
                row = (y * samples + sy) * big_w + x * samples
                for sx in range(samples):
                    c = colour_at[row + sx]
                    if c is not None:
                        covered += 1
                        total = [a + b for a, b in zip(total, c)]
            share = covered / float(samples * samples)
            pixels.append((tuple(a / covered for a in total) if covered else (0.0, 0.0, 0.0), share))
    return pixels


def portrait(skin, hair):
    """A speaker's head and shoulders in a flight suit and headset, turned a little to the
    light, over a dark ground: a subtitle's portrait."""
    suit, steel, eye = (70, 84, 62), (60, 62, 66), (30, 28, 26)
    parts = shape_parts([
        {"shape": "sphere", "at": [-2, 0, -24], "radius": [12, 25, 11], "sides": 24, "color": suit},
        {"shape": "cylinder", "at": [0, 0, -16], "radius": 5.5, "length": 10, "sides": 16, "color": skin},
        {"shape": "cylinder", "at": [-1, 0, -15.5], "radius": 7, "length": 5, "tipRadius": 6, "sides": 16, "color": suit},
        {"shape": "sphere", "at": [0, 0, 0], "radius": [9, 8, 11], "sides": 24, "color": skin},
        {"shape": "sphere", "at": [-1.5, 0, 2.5], "radius": [9, 8.4, 10], "sides": 24, "color": hair},
        {"shape": "sphere", "at": [8.2, 0, -1.2], "radius": [2.2, 1.5, 2.6], "sides": 12, "color": skin},
        {"shape": "sphere", "at": [7.2, 3.2, 1.2], "radius": [1.0, 1.3, 0.8], "sides": 12, "color": eye},
        {"shape": "sphere", "at": [7.2, -3.2, 1.2], "radius": [1.0, 1.3, 0.8], "sides": 12, "color": eye},
        {"shape": "box", "at": [7.6, 3.2, 3.2], "size": [1.5, 3.4, 0.8], "color": hair},
        {"shape": "box", "at": [7.6, -3.2, 3.2], "size": [1.5, 3.4, 0.8], "color": hair},
        {"shape": "box", "at": [8.1, 0, -5.6], "size": [1.2, 4.2, 0.9], "top": [1.2, 3.2], "color": (150, 80, 70)},
        {"shape": "cylinder", "at": [0, 8.6, 0], "radius": 3.6, "length": 3, "axis": "y", "sides": 16, "color": steel},
        {"shape": "cylinder", "at": [0, -8.6, 0], "radius": 3.6, "length": 3, "axis": "y", "sides": 16, "color": steel},
        {"shape": "cylinder", "at": [4.5, -8.6, -3.6], "radius": 0.6, "length": 9, "axis": "x", "sides": 6, "color": steel},
        {"shape": "sphere", "at": [8.8, -8.2, -3.6], "radius": 1.1, "sides": 8, "color": (30, 30, 32)},
    ])
    light = Light(((0.8, 0.6, 0.7), (0.95, 0.88, 0.78)), (0.42, 0.46, 0.55), (0.18, 0.16, 0.14),
                  ((-0.6, -0.8, 0.3), (0.35, 0.4, 0.5)), 0.25)

    def paint_all(w, h):
        shaded = shaded_picture(parts, (95.0, 40.0, 4.0), (0.0, 0.0, -4.0), 24.0, w, h, light,
                                gloss_of=lambda colour: 0.6 if colour == steel else 0.15, fill=1.6, samples=4)
        ground = gradient((34, 46, 58, 220), (12, 16, 22, 220))
        out = []
        for at, (colour, share) in enumerate(shaded):
            back = ground(at % w, at // w, w, h)
            out.append(tuple(int(round(b + (c - b) * share)) for b, c in zip(back[:3], colour)) +
                       (int(round(back[3] + (255 - back[3]) * share)),))
        return out
    made = []

    def paint(x, y, w, h):
        if not made:
            made.append(paint_all(w, h))
        return made[0][y * w + x]
    return paint


def coverage(distance, half_width):
    """How much of a pixel a stroke of that half width covers, its edge softened over one pixel."""
    return max(0.0, min(1.0, half_width + 0.5 - distance))


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def ink_on_rim(d, colour, edge, half_width, rim, least_alpha=0.0):
    """The pixel `d` pixels from a line: the line's colour, then the rim's colour `rim` pixels
    further out, then nothing; never less opaque than `least_alpha`."""
    ink = coverage(d, half_width)
    outer = coverage(d, half_width + rim)
    alpha = max(ink * colour[3] + (1.0 - ink) * outer * edge[3], least_alpha)
    if alpha <= 0.0:
        return (0, 0, 0, 0)
    mix = ink * colour[3] / alpha
    return tuple(int(round(e + (c - e) * mix)) for c, e in zip(colour[:3], edge[:3])) + (int(round(alpha)),)


def strokes(segments, colour, edge, width, rim):
    """Lines given in shares of the picture, `width` pixels wide, on a dark rim `rim` pixels wider
    each side: a mark that a tint colours and that stays readable over a bright sky."""
    def paint(x, y, w, h):
        px, py = x + 0.5, y + 0.5
        d = min(segment_distance(px, py, ax * w, ay * h, bx * w, by * h) for (ax, ay), (bx, by) in segments)
        return ink_on_rim(d, colour, edge, width / 2, rim)
    return paint


def band(colour, fade_x, fade_y):
    """A flat band whose alpha runs out smoothly over the outer shares `fade_x` and `fade_y`."""
    def ramp(t, share):
        t = min(t, 1.0 - t) / share
        return 1.0 if t >= 1.0 else t * t * (3.0 - 2.0 * t)

    def paint(x, y, w, h):
        a = ramp((x + 0.5) / w, fade_x) * ramp((y + 0.5) / h, fade_y)
        return colour[:3] + (int(round(colour[3] * a)),)
    return paint


def splat(colour, seed):
    """An ink splash: a blob with a ragged rim and drops flung out along its long axis."""
    drops = [((0.5 + 0.44 * math.cos(seed + k * 2.39)) , 0.5 + 0.36 * math.sin(seed * 1.7 + k * 2.39),
              0.018 + 0.012 * ((k * 7) % 3)) for k in range(9)]

    def paint(x, y, w, h):
        u, v = (x + 0.5) / w, (y + 0.5) / h
        dx, dy = (u - 0.5) * 2.0, (v - 0.5) * 2.0 * h / w * 2.2
        angle = math.atan2(dy, dx)
        rim = 0.7 * (1.0 + 0.1 * math.sin(5 * angle + seed) + 0.07 * math.sin(11 * angle + 2 * seed)
                      + 0.04 * math.sin(23 * angle + 3 * seed))
        inside = coverage(math.hypot(dx, dy) * w / 2 - rim * w / 2, 0.0) if math.hypot(dx, dy) > 0 else 1.0
        for cx, cy, r in drops:
            d = math.hypot((u - cx) * w, (v - cy) * h)
            inside = max(inside, coverage(d, r * w))
        return colour[:3] + (int(round(colour[3] * inside)),)
    return paint


def flame(frame_number, frames):
    """Tongues of fire rising from the bottom edge, yellow at their roots and red at their tips;
    the frames move them along so the flame flickers."""
    phase = 2.0 * math.pi * frame_number / frames

    def paint(x, y, w, h):
        u = (x + 0.5) / w
        height = (0.7 + 0.16 * math.sin(3 * 2 * math.pi * u + phase) + 0.1 * math.sin(7 * 2 * math.pi * u - 2 * phase)
                  + 0.06 * math.sin(13 * 2 * math.pi * u + 3 * phase))
        # Narrower towards the picture's ends.
        height *= 1.0 - (2.0 * u - 1.0) ** 4
        up = 1.0 - (y + 0.5) / h
        if up > height or height <= 0.0:
            return (0, 0, 0, 0)
        t = up / height
        red = 255
        green = int(230 - 170 * t)
        blue = int(60 - 50 * t)
        alpha = int(235 * min(1.0, (1.0 - t) * 2.5))
        return (red, green, blue, alpha)
    return paint


def stopwatch(colour, edge):
    """A stopwatch: a ring with a crown on top and one hand, on a dark rim. It keeps to the picture's
    left side: the clock's text is centred only a little way right of the picture."""

    def paint(x, y, w, h):
        px, py = x + 0.5, y + 0.5
        cx, cy, r = w * 0.36, h * 0.56, w * 0.28
        d = min(abs(math.hypot(px - cx, py - cy) - r),
                segment_distance(px, py, cx, cy - r - 1, cx, h * 0.08),
                segment_distance(px, py, cx - w * 0.1, h * 0.07, cx + w * 0.1, h * 0.07),
                segment_distance(px, py, cx, cy, cx + r * 0.45, cy - r * 0.55))
        face = coverage(math.hypot(px - cx, py - cy) - r, 0.0)
        return ink_on_rim(d, colour, edge, 2.0, 1.5, face * 90)
    return paint


def turbo_gauge(level, levels):
    """Beside the radar: a column of `levels` cells, the lowest `level` of them lit."""
    def paint(x, y, w, h):
        cell_height = (h - 2) / levels
        cell = int((h - 2 - y) // cell_height) if 1 <= y < h - 1 else -1
        inside = 2 <= x < w - 2 and cell >= 0 and (h - 1 - y) % cell_height >= 2
        if not inside:
            edge = x < 1 or x >= w - 1 or y < 1 or y >= h - 1
            return (200, 230, 255, 200) if edge else (0, 0, 0, 90)
        if cell < level:
            return (120 + 20 * cell, 210, 255, 235)
        return (30, 50, 70, 140)
    return paint


def weapon_icon(kind, colour, edge):
    """The weapon panel's side views, nose to the right: a gun with its barrels and drum, or a rocket
    whose warhead grows with its weight, or a slim missile with wings."""
    def shape(px, py, w, h):
        cy = h / 2
        if kind == "missile":
            radius, tail, shoulder, tip = 2.5, w * 0.1, w * 0.8, w * 0.94
            body = tail <= px <= shoulder and abs(py - cy) <= radius
            nose = shoulder < px <= tip and abs(py - cy) <= radius * (tip - px) / (tip - shoulder)
            wings = w * 0.45 <= px <= w * 0.55 and abs(py - cy) <= radius + (px - w * 0.45) * 0.5
            fins = tail <= px <= tail + 7 and abs(py - cy) <= radius + 2 + (tail + 7 - px) * 0.6
            return body or nose or wings or fins
        if kind == "gun":
            barrels = any(abs(py - (cy - 5 + 5 * k)) <= 1.2 and w * 0.35 <= px <= w * 0.94 for k in range(3))
            body = w * 0.12 <= px <= w * 0.42 and abs(py - cy) <= h * 0.28
            drum = math.hypot(px - w * 0.22, py - h * 0.78) <= h * 0.16
            return barrels or body or drum
        head = 5.0 if kind == "heavy" else 3.5
        tail = w * 0.12
        nose = w * 0.9
        if tail <= px <= nose - head * 2 and abs(py - cy) <= head:
            return True
        if nose - head * 2 < px <= nose and abs(py - cy) <= head * (nose - px) / (head * 2):
            return True
        fins = tail <= px <= tail + 8 and abs(py - cy) <= head + 2 + (tail + 8 - px) * 0.6
        return fins

    def paint(x, y, w, h):
        px, py = x + 0.5, y + 0.5
        if shape(px, py, w, h):
            return colour
        if any(shape(px + dx, py + dy, w, h) for dx, dy in ((-1.5, 0), (1.5, 0), (0, -1.5), (0, 1.5))):
            return edge
        return (0, 0, 0, 0)
    return paint


# Marks that a tint colours: white ink on a dark rim.
MARK = (255, 255, 255, 255)
MARK_RIM = (0, 0, 0, 200)

PICTURES = {
    "gui/subtitle/char1.dds": (64, 64, portrait((200, 170, 140, 255), (90, 60, 30, 255))),
    "gui/subtitle/max.dds": (64, 64, portrait((210, 175, 150, 255), (30, 30, 30, 255))),
    # The subtitle's frame holds its text box (x 230 to 730, from 150 units above the bottom down
    # to the frame's bottom at 55) with the portrait at its left; the line spans the wrap width.
    "gui/subtitle/ChatBg.dds": (672, 104, frame((0, 0, 0, 140), (90, 160, 90, 200))),
    "gui/subtitle/ChatLine.dds": (500, 4, frame((90, 160, 90, 220), (90, 160, 90, 220))),
    # Behind a mission message: a dark band that fades out at its ends.
    "gui/objective_text/ObjectiveBg.dds": (768, 80, band((0, 0, 0, 150), 0.25, 0.3)),
    "gui/objective_list/objective_check.dds": (
        32, 32, strokes((((0.2, 0.55), (0.42, 0.78)), ((0.42, 0.78), (0.82, 0.22))), MARK, MARK_RIM, 4.0, 2.0)),
    "gui/objective_list/objective_cross.dds": (
        32, 32, strokes((((0.24, 0.24), (0.76, 0.76)), ((0.76, 0.24), (0.24, 0.76))), MARK, MARK_RIM, 4.0, 2.0)),
    "gui/Time.dds": (48, 48, stopwatch((255, 255, 255, 240), MARK_RIM)),
    "gui/weapon/WeaponChainGun.dds": (64, 32, weapon_icon("gun", (215, 215, 215, 255), MARK_RIM)),
    "gui/weapon/WeaponRocketMedium.dds": (64, 32, weapon_icon("medium", (235, 170, 70, 255), MARK_RIM)),
    "gui/weapon/WeaponRocketHeavy.dds": (64, 32, weapon_icon("heavy", (235, 95, 60, 255), MARK_RIM)),
    "gui/weapon/WeaponMissile.dds": (64, 32, weapon_icon("missile", (190, 215, 170, 255), MARK_RIM)),
    # Behind an award's turned title: dark ink it reads against.
    "gui/splatter.dds": (512, 192, splat((30, 8, 8, 215), 1.3)),
    "gui/radar/HpFrame1.dds": (16, 18, frame((0, 0, 0, 0), (220, 220, 220, 255))),
    "gui/radar/HpFrame2.dds": (297, 20, frame((0, 0, 0, 60), (220, 220, 220, 255))),
    "gui/radar/HpFrame3.dds": (16, 20, frame((0, 0, 0, 0), (220, 220, 220, 255))),
}

# The second bar: caps and middle in red and green, and four nearly-empty pictures of each.
for name, rgb in (("Red", (220, 40, 20)), ("Green", (60, 220, 40))):
    for part, width in ((1, 16), (2, 300), (3, 16)):
        PICTURES["gui/radar/HpBar%s%d.dds" % (name, part)] = (width, 16, frame(rgb + (255,), rgb + (255,)))
    for frame_number in range(1, 5):
        PICTURES["gui/radar/HpBar%sAnim%d.dds" % (name, frame_number)] = (
            16, 16, frame(rgb + (255 - 50 * frame_number,), rgb + (255,)))

# The HUD: objective marker rectangles and border arrows in three colours, the fury flame, the
# turbo meter beside the radar and the vision modes' noise.
def arrow(colour):
    def paint(x, y, w, h):
        # Points left; its tip at the middle of the left edge.
        return colour if abs(y - h / 2 + 0.5) <= x * h / (2 * w) else (0, 0, 0, 0)
    return paint


for name, rgb in (("red", (230, 50, 30)), ("green", (70, 220, 60)), ("white", (235, 235, 235))):
    for number in range(1, 9):
        PICTURES["gui/marker/rectangle_%s/objmarker%d.dds" % (name, number)] = (
            32, 32, frame((0, 0, 0, 0), rgb + (120 + 16 * number,)))
    for number in range(1, 17):
        PICTURES["gui/marker/arrow_%s/objmarker_%02d.dds" % (name, number)] = (
            32, 32, arrow(rgb + (127 + 8 * number,)))
for number in range(1, 13):
    PICTURES["gui/fury_flame/flame%02d.dds" % number] = (64, 32, flame(number - 1, 12))
for level in range(6):
    PICTURES["gui/radar/RadarFlare%02d.dds" % level] = (24, 48, turbo_gauge(level, 5))
PICTURES["gui/nightvision_noise.dds"] = (64, 64, frame((40, 255, 40, 40), (40, 255, 40, 60)))
PICTURES["gui/nightvision_sidebars.dds"] = (64, 64, gradient((0, 0, 0, 160), (0, 0, 0, 0)))
PICTURES["gui/nightvision_bars.dds"] = (4, 64, gradient((40, 255, 40, 30), (40, 255, 40, 0)))
PICTURES["gui/flir_noise.dds"] = (64, 64, frame((255, 255, 255, 30), (255, 255, 255, 50)))


# The title's four splash pictures, each the mark its file names over a ground of its own, drawn
# once onto a canvas (a mark is too many strokes to ask of every pixel). 16:9; the title state
# scales them by the screen's share of 1280 x 720.
SPLASH_SIZE = (1280, 720)


class Canvas:
    """Pixels that shapes are laid onto one after another, each edge softened over one pixel."""

    def __init__(self, width, height, ground):
        self.width, self.height = width, height
        self.pixels = [list(ground(x, y, width, height)) for y in range(height) for x in range(width)]

    def blend(self, x, y, colour, share):
        if share <= 0.0:
            return
        pixel = self.pixels[y * self.width + x]
        for k in range(3):
            pixel[k] += (colour[k] - pixel[k]) * share

    def cover(self, box, amount, colour):
        """Lays colour over the pixels of box (x0, y0, x1, y1) by amount(px, py), 0 to 1."""
        x0, y0 = max(0, int(box[0]) - 1), max(0, int(box[1]) - 1)
        x1, y1 = min(self.width, int(box[2]) + 2), min(self.height, int(box[3]) + 2)
        for y in range(y0, y1):
            for x in range(x0, x1):
                self.blend(x, y, colour, amount(x + 0.5, y + 0.5))

    def line(self, points, half_width, colour):
        """A polyline of that half width, drawn as one stroke so its joints are not inked twice."""
        segments = [(a, b) for a, b in zip(points, points[1:]) if a != b]
        xs, ys = [p[0] for p in points], [p[1] for p in points]
        box = (min(xs) - half_width, min(ys) - half_width, max(xs) + half_width, max(ys) + half_width)
        self.cover(box, lambda px, py: coverage(
            min(segment_distance(px, py, ax, ay, bx, by) for (ax, ay), (bx, by) in segments), half_width), colour)

    def polygon(self, points, colour):
        edges = list(zip(points, points[1:] + points[:1]))

        def amount(px, py):
            inside = False
            for (ax, ay), (bx, by) in edges:
                if (ay > py) != (by > py) and px < ax + (py - ay) * (bx - ax) / (by - ay):
                    inside = not inside
            edge = min(segment_distance(px, py, ax, ay, bx, by) for (ax, ay), (bx, by) in edges)
            return min(1.0, 0.5 + edge) if inside else max(0.0, 0.5 - edge)
        xs, ys = [p[0] for p in points], [p[1] for p in points]
        self.cover((min(xs), min(ys), max(xs), max(ys)), amount, colour)

    def ellipse(self, cx, cy, rx, ry, colour):
        def amount(px, py):
            d = math.hypot((px - cx) / rx, (py - cy) / ry)
            return max(0.0, min(1.0, (1.0 - d) * min(rx, ry) + 0.5))
        self.cover((cx - rx, cy - ry, cx + rx, cy + ry), amount, colour)

    def paint(self, x, y, w, h):
        return tuple(int(round(c)) for c in self.pixels[y * self.width + x][:3]) + (255,)


def arc(cx, cy, rx, ry, start, stop, steps=14):
    """Points along an ellipse's arc, degrees clockwise from its right end (y runs down)."""
    return [(cx + rx * math.cos(math.radians(start + (stop - start) * k / steps)),
             cy + ry * math.sin(math.radians(start + (stop - start) * k / steps))) for k in range(steps + 1)]


# Capitals as polylines on a grid six units high, y down; each with its width in units.
GLYPHS = {
    "A": (4, [[(0, 6), (2, 0), (4, 6)], [(0.7, 4), (3.3, 4)]]),
    "D": (4, [[(0, 0), (0, 6), (1.6, 6)] + arc(1.6, 3, 2.4, 3, 90, -90) + [(0, 0)]]),
    "E": (3.6, [[(3.6, 0), (0, 0), (0, 6), (3.6, 6)], [(0, 3), (3, 3)]]),
    "F": (3.6, [[(3.6, 0), (0, 0), (0, 6)], [(0, 3), (3, 3)]]),
    "H": (4, [[(0, 0), (0, 6)], [(4, 0), (4, 6)], [(0, 3), (4, 3)]]),
    "I": (0, [[(0, 0), (0, 6)]]),
    "K": (4, [[(0, 0), (0, 6)], [(4, 0), (0, 4)], [(1.4, 2.9), (4, 6)]]),
    "L": (3.4, [[(0, 0), (0, 6), (3.4, 6)]]),
    "M": (5, [[(0, 6), (0, 0), (2.5, 4.2), (5, 0), (5, 6)]]),
    "N": (4, [[(0, 6), (0, 0), (4, 6), (4, 0)]]),
    "O": (4.4, [arc(2.2, 3, 2.2, 3, 0, 360, 32)]),
    "P": (3.8, [[(0, 6), (0, 0), (2.2, 0)] + arc(2.2, 1.65, 1.6, 1.65, -90, 90) + [(0, 3.3)]]),
    "Q": (4.4, [arc(2.2, 3, 2.2, 3, 0, 360, 32), [(2.7, 4.3), (4.5, 6.5)]]),
    "R": (3.8, [[(0, 6), (0, 0), (2.2, 0)] + arc(2.2, 1.65, 1.6, 1.65, -90, 90) + [(0, 3.3)],
                [(1.9, 3.3), (3.8, 6)]]),
    "T": (4, [[(0, 0), (4, 0)], [(2, 0), (2, 6)]]),
    "U": (4, [[(0, 0), (0, 4)] + arc(2, 4, 2, 2, 180, 0) + [(4, 0)]]),
    "V": (4.4, [[(0, 0), (2.2, 6), (4.4, 0)]]),
    "W": (5.6, [[(0, 0), (1.4, 6), (2.8, 1.4), (4.2, 6), (5.6, 0)]]),
    " ": (2, []),
}
LETTER_GAP = 1.6


def text_width(text, unit):
    return (sum(GLYPHS[c][0] for c in text) + LETTER_GAP * (len(text) - 1)) * unit


def lettering(canvas, text, cx, top, height, weight, colour):
    """Centres text on cx, its capitals `height` pixels tall, strokes `weight` of a unit wide."""
    unit = height / 6.0
    x = cx - text_width(text, unit) / 2
    for c in text:
        width, strokes_ = GLYPHS[c]
        for stroke in strokes_:
            canvas.line([(x + u * unit, top + v * unit) for u, v in stroke], weight * unit / 2, colour)
        x += (width + LETTER_GAP) * unit


def spotlight(centre, rim):
    """A ground brighter in the middle, falling off to its rim colour at the corners."""
    def paint(x, y, w, h):
        d = min(1.0, math.hypot((x + 0.5) / w - 0.5, ((y + 0.5) / h - 0.5) * h / w) / 0.55)
        return tuple(int(c + (r - c) * d) for c, r in zip(centre, rim)) + (255,)
    return paint


def quenmark_splash(w, h):
    """The first maker: a gold Q-in-a-ring emblem over its name, light on a night blue."""
    canvas = Canvas(w, h, spotlight((28, 36, 64), (6, 8, 18)))
    gold, white = (236, 190, 80), (240, 240, 245)
    cx, cy, r = w / 2, h * 0.33, h * 0.17
    canvas.line(arc(cx, cy, r, r, 0, 360, 48), h * 0.018, gold)
    canvas.line([(cx + r * 0.25, cy + r * 0.25), (cx + r * 1.05, cy + r * 1.05)], h * 0.018, gold)
    canvas.ellipse(cx, cy, r * 0.32, r * 0.32, gold)
    lettering(canvas, "QUENMARK", cx, h * 0.62, h * 0.16, 0.9, white)
    canvas.line([(w * 0.3, h * 0.86), (w * 0.7, h * 0.86)], h * 0.006, gold)
    return canvas


def harlowind_splash(w, h):
    """The second maker: three gusts of wind over its name, dark ink on a pale paper."""
    canvas = Canvas(w, h, spotlight((246, 242, 228), (214, 206, 184)))
    ink, leaf = (26, 52, 40), (40, 120, 80)
    for k, (left, right, drop) in enumerate(((0.30, 0.66, 0.0), (0.36, 0.72, 0.09), (0.28, 0.60, 0.18))):
        y = h * (0.2 + drop)
        gust = [(w * (left + (right - left) * t / 20), y + h * 0.025 * math.sin(t / 20 * 2 * math.pi)) for t in range(21)]
        curl = arc(w * right, y - h * 0.04, h * 0.04, h * 0.04, 90, -200, 18)
        canvas.line(gust + curl, h * 0.012, leaf if k == 1 else ink)
    lettering(canvas, "HARLOWIND", w / 2, h * 0.56, h * 0.15, 1.0, ink)
    return canvas


def tech_logo_splash(w, h):
    """Our platform layer's mark: a cube drawn in its edges beside the word, cyan on black."""
    canvas = Canvas(w, h, spotlight((16, 22, 26), (0, 0, 0)))
    cyan, pale = (90, 210, 250), (200, 240, 255)
    cx, cy, s = w * 0.5, h * 0.32, h * 0.14
    top, left, right = (cx, cy - s), (cx - s * 0.87, cy - s * 0.5), (cx + s * 0.87, cy - s * 0.5)
    middle, bottom = (cx, cy), (cx, cy + s)
    low_left, low_right = (cx - s * 0.87, cy + s * 0.5), (cx + s * 0.87, cy + s * 0.5)
    canvas.polygon([top, right, middle, left], (40, 110, 140))
    canvas.polygon([left, middle, bottom, low_left], (20, 60, 80))
    for edge in ([left, top, right, low_right, bottom, low_left, left], [left, middle, right], [middle, bottom]):
        canvas.line(edge, h * 0.01, cyan)
    lettering(canvas, "PLATFORM", w / 2, h * 0.6, h * 0.13, 0.7, pale)
    canvas.line([(w * 0.24, h * 0.84), (w * 0.76, h * 0.84)], h * 0.004, cyan)
    return canvas


GUNSHIP = "data/level/asset/units/gunship"


def valdrake_splash(w, h):
    """The game's title under its gunship, the model shaded in a low sun over a dusk that reddens
    to the horizon."""
    canvas = Canvas(w, h, gradient((14, 14, 24, 255), (92, 34, 18, 255)))
    title = (250, 176, 60)
    # A white key light keeps the model's own green; the dusk's red only rims its far edges.
    light = Light(((0.35, -0.75, 0.55), (1.1, 1.1, 1.0)), (0.30, 0.35, 0.42), (0.22, 0.14, 0.10),
                  ((-0.7, 0.4, 0.2), (0.6, 0.28, 0.14)), 0.5)
    box = (int(w * 0.16), int(h * 0.06), int(w * 0.84), int(h * 0.58))
    width, height = box[2] - box[0], box[3] - box[1]
    shiny = {(120.0, 160.0, 185.0): 1.0, (70.0, 72.0, 76.0): 0.5}
    shaded = shaded_picture(model_parts(GUNSHIP), (1300.0, -2600.0, 1100.0), (0.0, 0.0, 200.0), 30.0,
                            width, height, light, gloss_of=lambda colour: shiny.get(colour, 0.12), fill=0.98)
    for at, (colour, share) in enumerate(shaded):
        canvas.blend(box[0] + at % width, box[1] + at // width, colour, share)
    lettering(canvas, "VALDRAKE", w / 2, h * 0.63, h * 0.18, 1.1, title)
    return canvas


def drawn(painter):
    """A paint function over the canvas that painter(width, height) draws, drawn at its first pixel."""
    canvas = []

    def paint(x, y, w, h):
        if not canvas:
            canvas.append(painter(w, h))
        return canvas[0].paint(x, y, w, h)
    return paint


PICTURES["menu/asset/splashscreens/quenmark.dds"] = SPLASH_SIZE + (drawn(quenmark_splash),)
PICTURES["menu/asset/splashscreens/harlowind.dds"] = SPLASH_SIZE + (drawn(harlowind_splash),)
PICTURES["menu/asset/splashscreens/tech_logo.dds"] = SPLASH_SIZE + (drawn(tech_logo_splash),)
PICTURES["menu/asset/splashscreens/valdrake.dds"] = SPLASH_SIZE + (drawn(valdrake_splash),)
PICTURES["menu/asset/loading_icons/text_background.dds"] = (256, 68, frame((0, 0, 0, 150), (160, 160, 160, 200)))



def say(text):
    """One line on stderr after the script's name."""
    print("%s: %s" % (os.path.basename(sys.argv[0]), text), file=sys.stderr)


def write_picture(name, data):
    """DATA as the picture NAME under ROOT; 0, or 1 once a file that cannot be written is named."""
    path = os.path.join(ROOT, name)
    try:
        os.makedirs(os.path.dirname(path), exist_ok=True)
        write_bytes(path, data)
    except FileRefused as refusal:
        say("cannot write %s" % refusal)
        return 1
    except OSError as error:
        say("cannot write %s: %s" % (printable_text(path), error.strerror or error))
        return 1
    return 0


def write_pictures(pictures):
    """Writes each (width, height, paint) under ROOT, as TGA or DDS by its name's ending; 0, or 1
    at the first that cannot be written."""
    for name, (width, height, paint) in pictures.items():
        pixels = picture(width, height, paint)
        data = tga(width, height, pixels) if name.endswith(".tga") else dds(width, height, pixels)
        if write_picture(name, data):
            return 1
    return 0


def main():
    # The book is read before a picture is painted: one that is refused leaves every picture as it was.
    try:
        model_parts(GUNSHIP)
    except FileRefused as refusal:
        say("cannot read %s" % refusal)
        return 1
    return write_pictures(PICTURES)


if __name__ == "__main__":
    sys.exit(main())
