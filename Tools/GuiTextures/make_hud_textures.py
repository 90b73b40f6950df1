#!/usr/bin/env python3
"""Writes the HUD's own pictures (weapon panel, aims, radar, damage effects, loading bar)
into Data/data as uncompressed 32-bit DDS, with the writer of make_gui_textures.py.
Run from anywhere: python3 Tools/GuiTextures/make_hud_textures.py"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_gui_textures import write_pictures, frame, disc  # noqa: E402

CLEAR = (0, 0, 0, 0)
WHITE = (255, 255, 255, 255)


def fill(colour):
    return lambda x, y, w, h: colour


def ring(colour, width):
    def paint(x, y, w, h):
        dx, dy = x - w / 2 + 0.5, y - h / 2 + 0.5
        r = math.hypot(dx, dy)
        outer = min(w, h) / 2 - 1
        return colour if outer - width <= r <= outer else CLEAR
    return paint


def cross(colour, gap):
    def paint(x, y, w, h):
        dx, dy = abs(x - w / 2 + 0.5), abs(y - h / 2 + 0.5)
        arm = (dx < 1.5 and dy > gap) or (dy < 1.5 and dx > gap)
        return colour if arm else CLEAR
    return paint


def compass(colour):
    # A ring with a north tick: shows the turn.
    base = ring(colour, 2)

    def paint(x, y, w, h):
        if abs(x - w / 2 + 0.5) < 2 and 2 <= y < 18:
            return colour
        return base(x, y, w, h)
    return paint


def corner(colour):
    def paint(x, y, w, h):
        return colour if x < 3 or y < 3 else CLEAR
    return paint


def arrow(colour):
    def paint(x, y, w, h):
        # Pointing up (-y): the radar turns it toward its marker.
        half = (y / max(h - 1, 1)) * w / 2
        return colour if abs(x - w / 2 + 0.5) <= half else CLEAR
    return paint


def vignette():
    def paint(x, y, w, h):
        dx, dy = (x - w / 2) / (w / 2), (y - h / 2) / (h / 2)
        d = min(1.0, math.hypot(dx, dy))
        return (0, 0, 0, int(200 * max(0.0, d - 0.6) / 0.4))
    return paint


def cracks(seed):
    def paint(x, y, w, h):
        cx, cy = w / 2, h / 2
        angle = math.atan2(y - cy, x - cx)
        spoke = abs(math.sin(angle * (5 + seed))) < 0.06
        r = math.hypot(x - cx, y - cy)
        return (230, 240, 255, 170) if spoke and r < w / 2 else CLEAR
    return paint


def helicopter(frame_number):
    def paint(x, y, w, h):
        body = (x - w / 2) ** 2 / (w * 0.3) ** 2 + (y - h * 0.6) ** 2 / (h * 0.15) ** 2 <= 1
        blade_angle = frame_number * math.pi / 4
        dx, dy = x - w / 2, y - h * 0.35
        along = dx * math.cos(blade_angle) + dy * math.sin(blade_angle) * 0.3
        across = -dx * math.sin(blade_angle) + dy * math.cos(blade_angle)
        blade = abs(across) < 1.5 and abs(along) < w * 0.45
        return (220, 220, 220, 255) if body or blade else CLEAR
    return paint


AIM = (120, 255, 120, 230)
GUNNER = (255, 200, 80, 230)
PICTURES = {
    "gui/radar/RadarBase.dds": (192, 192, ring((120, 200, 120, 200), 3)),
    "gui/radar/RadarCompass.dds": (192, 192, compass((200, 230, 200, 220))),
    "gui/radar/radar_direction.dds": (16, 16, arrow(WHITE)),
    "gui/weapon/AmmoBgStart.dds": (4, 16, fill((0, 0, 0, 150))),
    "gui/weapon/AmmoBgLine.dds": (160, 16, fill((0, 0, 0, 150))),
    "gui/weapon/AmmoBgEnd.dds": (4, 16, fill((0, 0, 0, 150))),
    "gui/weapon/AmmoLineStart.dds": (4, 16, fill((230, 190, 60, 255))),
    "gui/weapon/AmmoLine.dds": (160, 16, fill((230, 190, 60, 255))),
    "gui/weapon/AmmoLineEnds.dds": (4, 16, fill((230, 190, 60, 255))),
    "gui/weapon/AmmoLineSeparate.dds": (2, 16, fill((20, 20, 20, 255))),
    "gui/weapon/AmmoHighlite.dds": (12, 16, fill(WHITE)),
    "gui/weapon/tracing.dds": (64, 16, frame(CLEAR, AIM)),
    "gui/weapon/locked.dds": (64, 16, fill((230, 60, 40, 220))),
    "gui/detect_missile.dds": (32, 32, arrow((255, 60, 40, 255))),
    "gui/blackout.dds": (64, 64, fill((0, 0, 0, 255))),
    "gui/camera/vignette.dds": (128, 72, vignette()),
    "gui/return_to_mission.dds": (360, 40, fill((80, 0, 0, 160))),
    "gui/rocket_aim.dds": (256, 256, ring(AIM, 2)),
    "gui/rocket_aim_dot.dds": (16, 16, disc(AIM)),
    "gui/rocket_aim_arrow.dds": (16, 32, arrow(AIM)),
}
for stem, colour in (("", AIM), ("_02", GUNNER)):
    for name in ("Crosshair", "CrosshairRailmode"):
        PICTURES["gui/aim/%s%s.dds" % (name, stem)] = (64, 64, cross(colour, 6))
    for name in ("CrosshairRocket", "CrosshairRocketRailmode"):
        PICTURES["gui/aim/%s%s.dds" % (name, stem)] = (64, 64, ring(colour, 2))
    PICTURES["gui/camera/gunnerview_aim1%s.dds" % stem] = (64, 64, cross(colour, 4))
    PICTURES["gui/camera/gunnerview_aim2%s.dds" % stem] = (64, 64, ring(colour, 2))
    PICTURES["gui/weapon/bomb_aim%s.dds" % stem] = (256, 128, frame(CLEAR, colour))
    PICTURES["gui/weapon/bomb_aim_lock%s.dds" % stem] = (16, 16, corner(colour))
    PICTURES["gui/weapon/bomb_aim_arrow%s.dds" % stem] = (16, 16, arrow(colour))
    PICTURES["gui/weapon/tr0%s.dds" % stem] = (8, 8, frame(CLEAR, colour))
    PICTURES["gui/weapon/tr1%s.dds" % stem] = (8, 8, fill(colour))
for name in ("CrosshairRocketNo", "CrosshairRocketRailmodeNo"):
    PICTURES["gui/aim/%s.dds" % name] = (64, 64, ring((230, 60, 40, 230), 2))
for frame_number in range(1, 7):
    PICTURES["gui/radar/radar_objmarker%d.dds" % frame_number] = (16, 16, ring(WHITE, 1 + frame_number % 3))
for name in ("infantry", "vehicle", "aerial"):
    for size, pixels in (("s", 8), ("b", 12)):
        PICTURES["gui/radar/radar_%s_%s.dds" % (name, size)] = (pixels, pixels, disc(WHITE) if name != "vehicle" else fill(WHITE))
for name, colour in (("ammo", (230, 190, 60, 255)), ("hp", (80, 220, 80, 255)), ("fuel", (80, 160, 230, 255))):
    PICTURES["gui/radar/radar_%s.dds" % name] = (12, 12, frame(colour, WHITE))
for number in range(1, 4):
    PICTURES["gui/brokenglass%d.dds" % number] = (128, 128, cracks(number))
for name, size in (("horizontal_bar", (256, 16)), ("horizontal_slider", (16, 24)), ("vertical_bar", (16, 256)),
                   ("vertical_slider", (24, 16))):
    PICTURES["gui/refuel/refuel_%s.dds" % name] = size + (frame((0, 0, 0, 120), (200, 200, 200, 255)),)
for frame_number in range(1, 5):
    PICTURES["menu/asset/helianim_%d.dds" % frame_number] = (64, 64, helicopter(frame_number))

MARKER_COLOURS = (("gr", "green", (120, 230, 90, 255)), ("rd", "red", (235, 60, 30, 255)),
                  ("wh", "white", (255, 255, 255, 255)))


def unit_marker(shape, colour, filled):
    # Outline (or filled when locked) triangle, square or hexagon over a unit.
    def inside(x, y, w, h, inset):
        dx, dy = x - w / 2 + 0.5, y - h / 2 + 0.5
        r = w / 2 - 1 - inset
        if shape == "tri":
            return dy <= r * 0.6 and dy >= -r and abs(dx) <= (dy + r) * 0.6
        if shape == "sqr":
            return abs(dx) <= r * 0.8 and abs(dy) <= r * 0.8
        return abs(dy) <= r * 0.87 and abs(dx) * 0.87 + abs(dy) * 0.5 <= r * 0.87

    def paint(x, y, w, h):
        if not inside(x, y, w, h, 0):
            return CLEAR
        return colour if filled or not inside(x, y, w, h, 2) else CLEAR
    return paint


def health_bar(colour, level):
    def paint(x, y, w, h):
        if x == 0 or y == 0 or x == w - 1 or y == h - 1:
            return (0, 0, 0, 200)
        return colour if x - 1 < (w - 2) * level / 8 else (0, 0, 0, 120)
    return paint


for short, folder, colour in MARKER_COLOURS:
    for shape in ("tri", "sqr", "hex"):
        for size, pixels in (("s", 16), ("b", 24)):
            for lock in ("", "_locked"):
                PICTURES["gui/marker/umarker_%s_%s_%s%s.dds" % (short, shape, size, lock)] = (
                    pixels, pixels, unit_marker(shape, colour, lock != ""))
    for level in range(9):
        PICTURES["gui/marker/hpbar_%s/hpbar_%s_%02d.dds" % (folder, short, level)] = (32, 6, health_bar(colour, level))


def stripes(colour, period):
    # Evenly spaced rungs: a scale that shows its scroll.
    def paint(x, y, w, h):
        return colour if y % period < 2 else CLEAR
    return paint


def ticks(colour, period):
    def paint(x, y, w, h):
        return colour if x % period < 2 and y > h / 3 else CLEAR
    return paint


def reload_gauge(level):
    # A bar filled by seventeenths from the left.
    def paint(x, y, w, h):
        if x < 1 or y < 1 or x >= w - 1 or y >= h - 1:
            return (200, 200, 200, 255)
        return (120, 220, 120, 230) if x < w * level / 16 else (0, 0, 0, 120)
    return paint


CAMERA_GREEN = (120, 230, 140, 220)
PICTURES.update({
    "gui/camera/gunnerview_bg.dds": (256, 144, frame(CLEAR, CAMERA_GREEN)),
    "gui/camera/gunnerview_gadget1.dds": (16, 128, stripes(CAMERA_GREEN, 8)),
    "gui/camera/gunnerview_gadget2.dds": (16, 128, stripes(CAMERA_GREEN, 12)),
    "gui/camera/gunnerview_gadget3.dds": (16, 16, disc(CAMERA_GREEN)),
    "gui/camera/gunnerview_gadget4.dds": (16, 16, disc(CAMERA_GREEN)),
    "gui/camera/gunnerview_gadget5.dds": (64, 16, ticks(CAMERA_GREEN, 16)),
    "gui/camera/sniperview_fg.dds": (256, 144, ring((0, 0, 0, 230), 6)),
    "gui/camera/satelliteview_bg.dds": (256, 144, frame(CLEAR, (230, 230, 230, 200))),
    "gui/camera/satelliteview_text.dds": (128, 128, stripes((230, 230, 230, 200), 6)),
    "gui/camera/satelliteview_gadget.dds": (16, 16, corner((230, 230, 230, 220))),
    "gui/camera/satelliteview_live.dds": (32, 16, fill((230, 40, 40, 230))),
})
for level in range(17):
    PICTURES["gui/camera/sniper_reload/sniper_reload_%d.dds" % level] = (64, 8, reload_gauge(level))


def main():
    return write_pictures(PICTURES)


if __name__ == "__main__":
    sys.exit(main())
