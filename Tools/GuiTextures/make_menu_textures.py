#!/usr/bin/env python3
"""Writes the pictures the menus, the sign-in pages, the control hints, the speakers' portraits,
the briefings and a few effects name, into Data/data, with the shapes of
make_gui_textures.py. Run from anywhere: python3 Tools/GuiTextures/make_menu_textures.py"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_gui_textures import (write_pictures, frame, disc, portrait, gradient, arrow,  # noqa: E402
                               coverage, segment_distance)

CLEAR = (0, 0, 0, 0)


def cursor(colour, outline):
    def paint(x, y, w, h):
        # Points up-left from the top-left corner, as a pointer's hot spot is.
        inside = x <= y and x + y * 0.5 < w * 0.9 and y < h - 2
        edge = inside and (x == 0 or x == y or x + y * 0.5 >= w * 0.9 - 1.5)
        return outline if edge else (colour if inside else CLEAR)
    return paint


def mirrored(paint):
    return lambda x, y, w, h: paint(w - 1 - x, y, w, h)


PICTURES = {
    "menu/asset/pc_cursor.dds": (32, 32, cursor((240, 240, 240, 255), (20, 20, 20, 255))),
    "menu/asset/arrow_left.dds": (32, 32, arrow((230, 230, 230, 255))),
    "menu/asset/arrow_right.dds": (32, 32, mirrored(arrow((230, 230, 230, 255)))),
    # Wide and high enough for the sign-in page's rows, its arrows and a control type's picture.
    "menu/asset/menu_dialogue_panel1.dds": (720, 136, frame((10, 20, 30, 200), (120, 170, 200, 255))),
    "menu/asset/ondo_icon.dds": (32, 32, disc((90, 150, 230, 255))),
    "menu/asset/secretbox_icon.dds": (32, 32, frame((200, 160, 60, 255), (90, 60, 20, 255))),
    "gui/level_selection.tga": (64, 64, frame((0, 0, 0, 0), (255, 221, 0, 255))),
    "gui/winch_marker.tga": (32, 32, frame((0, 0, 0, 0), (90, 220, 255, 255))),
    "effect/Textures/blink.dds": (32, 32, disc((255, 255, 255, 255))),
    "effect/Textures/blink3.dds": (32, 32, disc((255, 80, 60, 255))),
    "weapon/Textures/bullet_add_1.dds": (32, 8, gradient((255, 240, 180, 255), (255, 160, 60, 120))),
    "weapon/Textures/muzzle_add_1.dds": (32, 32, disc((255, 210, 120, 230))),
    "level/asset/buildings/Textures/light_texture1.dds": (32, 32, disc((255, 250, 220, 200))),
    "level/asset/decals/scorch.dds": (64, 64, disc((20, 18, 15, 200))),
}
# The control hints' button pictures: each shows its button. Letters are strokes on a grid four
# wide and six high (y down).
GLYPHS = {
    "A": [[(0, 6), (2, 0), (4, 6)], [(0.7, 4), (3.3, 4)]],
    "B": [[(0, 0), (0, 6), (3, 6), (4, 5), (4, 4), (3, 3), (0, 3)], [(0, 0), (3, 0), (4, 1), (4, 2), (3, 3)]],
    "C": [[(4, 1), (3, 0), (1, 0), (0, 1), (0, 5), (1, 6), (3, 6), (4, 5)]],
    "D": [[(0, 0), (0, 6), (3, 6), (4, 5), (4, 1), (3, 0), (0, 0)]],
    "E": [[(4, 0), (0, 0), (0, 6), (4, 6)], [(0, 3), (3, 3)]],
    "F": [[(4, 0), (0, 0), (0, 6)], [(0, 3), (3, 3)]],
    "H": [[(0, 0), (0, 6)], [(4, 0), (4, 6)], [(0, 3), (4, 3)]],
    "I": [[(2, 0), (2, 6)], [(1, 0), (3, 0)], [(1, 6), (3, 6)]],
    "K": [[(0, 0), (0, 6)], [(4, 0), (0, 3.5)], [(1.4, 2.6), (4, 6)]],
    "L": [[(0, 0), (0, 6), (4, 6)]],
    "N": [[(0, 6), (0, 0), (4, 6), (4, 0)]],
    "P": [[(0, 6), (0, 0), (3, 0), (4, 1), (4, 2), (3, 3), (0, 3)]],
    "Q": [[(1, 0), (3, 0), (4, 1), (4, 5), (3, 6), (1, 6), (0, 5), (0, 1), (1, 0)], [(2.4, 4.4), (4, 6)]],
    "R": [[(0, 6), (0, 0), (3, 0), (4, 1), (4, 2), (3, 3), (0, 3)], [(2, 3), (4, 6)]],
    "S": [[(4, 1), (3, 0), (1, 0), (0, 1), (0, 2), (1, 3), (3, 3), (4, 4), (4, 5), (3, 6), (1, 6), (0, 5)]],
    "T": [[(0, 0), (4, 0)], [(2, 0), (2, 6)]],
    "V": [[(0, 0), (2, 6), (4, 0)]],
    "W": [[(0, 0), (1, 6), (2, 2), (3, 6), (4, 0)]],
    "X": [[(0, 0), (4, 6)], [(4, 0), (0, 6)]],
    "Y": [[(0, 0), (2, 3), (4, 0)], [(2, 3), (2, 6)]],
    "1": [[(1, 1.2), (2.4, 0), (2.4, 6)], [(1, 6), (3.8, 6)]],
    "2": [[(0, 1), (1, 0), (3, 0), (4, 1), (4, 2), (0, 6), (4, 6)]],
}
INK = (25, 25, 25, 255)
LIGHT_INK = (250, 250, 250, 255)
RIM = (20, 20, 20, 255)
ARROWS = {"up": (0, -1), "down": (0, 1), "left": (-1, 0), "right": (1, 0)}


def label_segments(text, cx, cy, height):
    """The text's strokes in pixels, centred on (cx, cy), its letters `height` pixels high."""
    unit = height / 6.0
    advance = 4 * unit + 1.6 * unit
    x0 = cx - (advance * len(text) - 1.6 * unit) / 2
    y0 = cy - height / 2
    segments = []
    for i, letter in enumerate(text):
        for line in GLYPHS[letter]:
            points = [(x0 + i * advance + px * unit, y0 + py * unit) for px, py in line]
            segments += list(zip(points, points[1:]))
    return segments


def arrow_segments(cx, cy, size, way):
    """An arrow `size` pixels long through (cx, cy), pointing `way`."""
    dx, dy = ARROWS[way]
    tip = (cx + dx * size / 2, cy + dy * size / 2)
    tail = (cx - dx * size / 2, cy - dy * size / 2)
    side = size * 0.35
    return [(tail, tip), (tip, (tip[0] - dx * side - dy * side, tip[1] - dy * side - dx * side)),
            (tip, (tip[0] - dx * side + dy * side, tip[1] - dy * side + dx * side))]


def over(top, bottom):
    """`top` laid over `bottom`, both (r, g, b, a)."""
    a = top[3] / 255.0
    out_a = a + bottom[3] / 255.0 * (1.0 - a)
    if out_a <= 0.0:
        return (0, 0, 0, 0)
    mix = [(t * a + b * bottom[3] / 255.0 * (1.0 - a)) / out_a for t, b in zip(top[:3], bottom[:3])]
    return tuple(int(round(c)) for c in mix) + (int(round(out_a * 255)),)


def inked(base, segments, ink, width):
    """The base painter with the strokes drawn over it in `ink`, `width` pixels wide."""
    def paint(x, y, w, h):
        below = base(x, y, w, h)
        if not segments:
            return below
        d = min(segment_distance(x + 0.5, y + 0.5, ax, ay, bx, by) for (ax, ay), (bx, by) in segments)
        share = coverage(d, width / 2)
        return over(ink[:3] + (int(round(ink[3] * share)),), below) if share > 0.0 else below
    return paint


def rounded(x, y, left, top, right, bottom, radius):
    """How far (x, y) lies inside a rounded rectangle: positive inside, in pixels."""
    px, py = x + 0.5, y + 0.5
    qx = max(left + radius - px, px - (right - radius), 0.0)
    qy = max(top + radius - py, py - (bottom - radius), 0.0)
    return radius - (qx * qx + qy * qy) ** 0.5 if qx or qy else min(px - left, right - px, py - top, bottom - py)


def body(inside, face, rim=RIM, rim_width=2.0):
    """A face with a dark rim, given how far inside the shape each pixel lies."""
    def paint(x, y, w, h):
        depth = inside(x, y, w, h)
        if depth <= -0.5:
            return (0, 0, 0, 0)
        colour = face(x, y, w, h) if depth >= rim_width else rim
        return colour[:3] + (int(round(colour[3] * min(1.0, depth + 0.5))),)
    return paint


def flat(colour):
    return lambda x, y, w, h: colour


def key_cap(text=None, way=None, letter_height=13):
    """A keyboard key: a light cap, darker at its front edge, with its name or arrow on it."""
    def inside(x, y, w, h):
        return rounded(x, y, 1, 1, w - 1, h - 1, 5)

    def face(x, y, w, h):
        return (200, 200, 200, 255) if y >= h - 6 else (235, 235, 235, 255)
    def paint_for(w, h):
        if way:
            segments = arrow_segments(w / 2, (h - 4) / 2 + 1, min(w, h) * 0.5, way)
            return inked(body(inside, face), segments, INK, 2.6)
        height = letter_height if len(text) == 1 else 9
        return inked(body(inside, face), label_segments(text, w / 2, (h - 4) / 2 + 1, height), INK,
                     max(1.7, height * 0.2) if len(text) == 1 else 1.7)
    return paint_for


def labelled(inside, face, text, height, ink, width, lift=0.0):
    """A button of one face colour, shaped by `inside`, its name `height` pixels high on it."""
    def paint_for(w, h):
        return inked(body(inside, flat(face)), label_segments(text, w / 2, h / 2 + lift, height), ink, width)
    return paint_for


def pad_face(letter, colour):
    """A face button: its colour with its letter in dark ink."""
    inside = lambda x, y, w, h: min(w, h) / 2 - 1 - ((x + 0.5 - w / 2) ** 2 + (y + 0.5 - h / 2) ** 2) ** 0.5
    return labelled(inside, colour + (255,), letter, 14, INK, 2.6)


def shoulder(text):
    """A shoulder button: a flat bar across the top of the pad with its name."""
    inside = lambda x, y, w, h: rounded(x, y, 1, 7, w - 1, h - 7, 6)
    return labelled(inside, (200, 200, 205, 255), text, 10, INK, 1.9)


def trigger(text):
    """A trigger: tall, rounded at its top, with its name."""
    inside = lambda x, y, w, h: min(rounded(x, y, 3, 1, w - 3, h + 12, 12), h - 1 - (y + 0.5))
    return labelled(inside, (200, 200, 205, 255), text, 9, INK, 1.8, lift=3)


def pill(text):
    """A small middle button of the pad (start, back) with its name."""
    inside = lambda x, y, w, h: rounded(x, y, 1, 5, w - 1, h - 5, 10)
    return labelled(inside, (70, 70, 75, 255), text, 9, LIGHT_INK, 1.7)


def stick(side, way):
    """A thumb stick seen from above with its side's letter: arrows for the way it is pushed (all
    four for any way), rings for a press."""
    def paint_for(w, h):
        cx, cy, radius = w / 2, h / 2, 9.5
        inside = lambda x, y, w, h: radius - ((x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2) ** 0.5
        segments = label_segments(side, cx, cy, 9)
        base = body(inside, flat((80, 80, 88, 255)))
        ways = list(ARROWS) if way == "" else [way] if way in ARROWS else []
        marks = []
        for name in ways:
            dx, dy = ARROWS[name]
            tip = (cx + dx * (w / 2 - 2.5), cy + dy * (h / 2 - 2.5))
            back = (tip[0] - dx * 4, tip[1] - dy * 4)
            marks += [(tip, (back[0] - dy * 4, back[1] - dx * 4)), (tip, (back[0] + dy * 4, back[1] + dx * 4))]
        if way == "push":
            lower = base

            def base(x, y, w, h):
                d = abs(((x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2) ** 0.5 - 13.0)
                return (235, 235, 235, 255) if d < 0.8 else RIM if d < 2.0 else lower(x, y, w, h)
        # Light marks on a dark rim: they read over a bright sky and a dark ground alike.
        return inked(inked(inked(base, segments, LIGHT_INK, 1.8), marks, RIM, 4.2), marks, (235, 235, 235, 255), 2.0)
    return paint_for


def dpad(lit):
    """The pad's cross, the arms of its directions lit."""
    def paint_for(w, h):
        cx, cy, half, arm = w / 2, h / 2, 5.0, w / 2 - 1

        def inside(x, y, w, h):
            px, py = x + 0.5 - cx, y + 0.5 - cy
            return max(min(half - abs(px), arm - abs(py)), min(half - abs(py), arm - abs(px)))

        def face(x, y, w, h):
            px, py = x + 0.5 - cx, y + 0.5 - cy
            way = (None if max(abs(px), abs(py)) < half else
                   ("left" if px < 0 else "right") if abs(px) > abs(py) else ("up" if py < 0 else "down"))
            return (245, 245, 245, 255) if way in lit else (90, 90, 96, 255)
        return body(inside, face, rim_width=1.5)
    return paint_for


def mouse(lit):
    """A mouse from above: its body, the two buttons and the wheel, the named part lit."""
    def paint_for(w, h):
        left, right, top, bottom = w / 2 - 9, w / 2 + 9, 2, h - 2
        split = top + (bottom - top) * 0.42
        inside = lambda x, y, w, h: rounded(x, y, left, top, right, bottom, 8)
        lit_colour = (240, 170, 40, 255)

        def face(x, y, w, h):
            px, py = x + 0.5, y + 0.5
            wheel = abs(px - w / 2) < 2 and top + 4 < py < split - 2
            if wheel:
                return lit_colour if lit == "wheel" else (60, 60, 60, 255)
            if abs(px - w / 2) < 1 and py < split or abs(py - split) < 1:
                return RIM
            if py < split and lit == ("left" if px < w / 2 else "right"):
                return lit_colour
            return (225, 225, 225, 255)
        return body(inside, face)
    return paint_for


def wasd():
    """The four movement keys, W over A, S and D."""
    caps = [("W", 22, 0), ("A", 0, 22), ("S", 22, 22), ("D", 44, 22)]
    painters = {letter: key_cap(letter, letter_height=9)(20, 20) for letter, _, _ in caps}

    def paint(x, y, w, h):
        for letter, left, top in caps:
            if left <= x < left + 20 and top <= y < top + 20:
                return painters[letter](x - left, y - top, 20, 20)
        return CLEAR
    return lambda w, h: paint


PAD_FACES = {"a": (90, 200, 90), "b": (210, 70, 60), "x": (70, 110, 220), "y": (230, 200, 60)}
BUTTONS = {}
for key in ("a", "c", "d", "e", "f", "q", "s", "v", "w"):
    BUTTONS["pc_" + key] = (32, 32, key_cap(key.upper()))
for key in ARROWS:
    BUTTONS["pc_" + key] = (32, 32, key_cap(way=key))
for key in ("alt", "ctrl", "esc", "tab", "shift", "enter", "space"):
    BUTTONS["pc_" + key] = (64, 32, key_cap(key.upper()))
BUTTONS["pc_wasd"] = (64, 42, wasd())
for name, lit in (("mouse", None), ("mouse_leftbutton", "left"), ("mouse_rightbutton", "right"),
                  ("mouse_wheel", "wheel")):
    BUTTONS["pc_" + name] = (32, 32, mouse(lit))
for key, colour in PAD_FACES.items():
    BUTTONS["x_" + key] = (32, 32, pad_face(key.upper(), colour))
for key in ("lb", "rb"):
    BUTTONS["x_" + key] = (32, 32, shoulder(key.upper()))
for key in ("lt", "rt"):
    BUTTONS["x_" + key] = (32, 32, trigger(key.upper()))
for key in ("start", "back"):
    BUTTONS["x_" + key] = (64, 32, pill(key.upper()))
for way in ARROWS:
    BUTTONS["x_" + way] = (32, 32, dpad({way}))
BUTTONS["x_leftright"] = (32, 32, dpad({"left", "right"}))
for side in ("l", "r"):
    for way in ("", "down", "left", "push", "right", "up"):
        BUTTONS["x_stick%s_%s" % (side, way)] = (32, 32, stick(side.upper(), way))
for name, (width, height, paint_for) in BUTTONS.items():
    PICTURES["gui/buttons/button_%s.dds" % name] = (width, height, paint_for(width, height))
# The menus' own select and back pictures, drawn as the hints' keys and pad buttons are.
for name, button in (("pc_return", "pc_enter"), ("pc_esc", "pc_esc"), ("xbox_a", "x_a"), ("xbox_b", "x_b")):
    width, height, paint_for = BUTTONS[button]
    PICTURES["menu/asset/button_%s.dds" % name] = (width, height, paint_for(width, height))


def keyboard_device(left, top, w, h):
    """A keyboard seen from above: a light case with three rows of dark keys and a space bar."""
    u = h / 22.0

    def paint(x, y):
        depth = rounded(x - left, y - top, 0, 0, w, h, 3 * u)
        if depth <= -0.5:
            return None
        if depth < 1.5 * u:
            return RIM
        px, py = (x - left) / u, (y - top) / u
        row = int((py - 2) // 4.5)
        if 0 <= row < 3 and (py - 2) % 4.5 < 3.2 and 2 <= px < w / u - 2 and (px - 2 - row) % 4 < 3:
            return (60, 60, 66, 255)
        if h / u - 6 <= py < h / u - 3 and w / u * 0.3 <= px < w / u * 0.7:
            return (60, 60, 66, 255)
        return (225, 225, 225, 255)
    return paint


def pad_device(left, top, w, h):
    """A pad seen from above: a dark body with two grips, its cross at the left and the four
    coloured face buttons at the right."""
    cy = top + h * 0.4
    buttons = [((0.78, -0.2), PAD_FACES["y"]), ((0.78, 0.2), PAD_FACES["a"]), ((0.68, 0.0), PAD_FACES["x"]),
               ((0.88, 0.0), PAD_FACES["b"])]

    def paint(x, y):
        px, py = x + 0.5, y + 0.5
        body_in = rounded(x - left, y - top, 0, 0, w, h * 0.72, h * 0.3)
        grips = [h * 0.26 - ((px - gx) ** 2 + (py - (top + h * 0.72)) ** 2) ** 0.5
                 for gx in (left + w * 0.22, left + w * 0.78)]
        depth = max([body_in] + grips)
        if depth <= -0.5:
            return None
        u = h / 22.0
        if depth < 1.5 * u:
            return RIM
        for (fx, fy), colour in buttons:
            if ((px - (left + w * fx)) ** 2 + (py - (cy + h * fy)) ** 2) ** 0.5 < 2.2 * u:
                return colour + (255,)
        dx, dy = abs(px - (left + w * 0.24)), abs(py - cy)
        if (dx < 1.3 * u and dy < 4.2 * u) or (dy < 1.3 * u and dx < 4.2 * u):
            return (235, 235, 235, 255)
        return (70, 70, 78, 255)
    return paint


def control_type(first, second, border, size):
    """A co-op control type, `size` pixels square: player 1's device over player 2's, each beside
    its number."""
    k = size / 64.0
    devices = {"keyboard": keyboard_device, "pad": pad_device}
    rows = [(devices[first](17 * k, 5 * k, 42 * k, 22 * k), label_segments("1", 8 * k, 16 * k, 12 * k)),
            (devices[second](17 * k, 36 * k, 42 * k, 22 * k), label_segments("2", 8 * k, 47 * k, 12 * k))]
    numbers = rows[0][1] + rows[1][1]

    def base(x, y, w, h):
        depth = rounded(x, y, 0, 0, w, h, 4 * k)
        if depth <= -0.5:
            return CLEAR
        if depth < 2.0 * k:
            return border
        for device, _ in rows:
            colour = device(x, y)
            if colour:
                return colour
        return (30, 30, 34, 235)
    return inked(base, numbers, LIGHT_INK, 2.0 * k)


# The sign-in page's three control types, as the game seats the players: type 0 (picture 3) the
# keyboard for player 1 and the first pad for player 2, type 1 (picture 2) the other way round,
# type 2 (picture 1) a pad each.
for number, first, second, colour in ((1, "pad", "pad", (90, 200, 90, 255)),
                                      (2, "pad", "keyboard", (70, 110, 220, 255)),
                                      (3, "keyboard", "pad", (200, 160, 60, 255))):
    PICTURES["menu/asset/control_select_%d.dds" % number] = (128, 128, control_type(first, second, colour, 128))
# The speakers' portraits beside a subtitle; "_red" ones are the same speaker under fire.
SPEAKERS = {"char2": ((190, 160, 130), (60, 40, 20)), "char3": ((200, 170, 140), (20, 20, 20)),
            "char4": ((170, 130, 100), (40, 30, 20)), "char5": ((210, 180, 150), (150, 110, 60)),
            "char7": ((180, 150, 120), (90, 90, 90)), "char8": ((200, 160, 120), (30, 20, 10)),
            "char9": ((190, 170, 150), (120, 80, 40)), "crankle": ((200, 165, 135), (110, 70, 30)),
            "globe": ((80, 140, 200), (40, 90, 60)), "hector": ((180, 140, 110), (20, 20, 20)),
            "hector_evil": ((160, 110, 90), (10, 10, 10)), "lin": ((215, 185, 155), (20, 15, 10)),
            "max_young": ((215, 180, 155), (60, 40, 20)), "torbel": ((190, 150, 120), (140, 140, 140)),
            "vessa": ((215, 180, 160), (160, 60, 30))}
for name, (skin, hair) in SPEAKERS.items():
    PICTURES["gui/subtitle/%s.dds" % name] = (64, 64, portrait(skin + (255,), hair + (255,)))
for name in ("char3", "char7"):
    skin, hair = SPEAKERS[name]
    PICTURES["gui/subtitle/%s_red.dds" % name] = (64, 64, portrait((230, 90, 80, 255), hair + (255,)))
# The missions' briefing pictures, sky over ground in each theatre's colours.
for prefix, count, sky, ground in (("afg", 4, (90, 120, 160), (170, 140, 90)), ("col", 4, (70, 110, 90), (60, 90, 50)),
                                   ("ira", 3, (150, 140, 120), (190, 160, 110)), ("som", 3, (80, 130, 170), (200, 170, 120))):
    for number in range(1, count + 1):
        if prefix == "col" and number == 3:
            continue
        PICTURES["gui/briefing/%s%d_briefing.dds" % (prefix, number)] = (64, 36, gradient(sky + (255,), ground + (255,)))

def main():
    return write_pictures(PICTURES)


if __name__ == "__main__":
    sys.exit(main())
