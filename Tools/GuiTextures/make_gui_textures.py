#!/usr/bin/env python3
"""Writes the game's own GUI pictures (uncompressed 32-bit DDS, or TGA by the name's
ending) into Data/data: flat shapes that stand where the overlay, the hints and the
loading screen show pictures. Run from anywhere: python3 Tools/GuiTextures/make_gui_textures.py"""
import os
import struct
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "Data", "data")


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
        inside = dx * dx + dy * dy <= (min(w, h) / 2 - 1) ** 2
        return colour if inside else (0, 0, 0, 0)
    return paint


def portrait(skin, hair):
    def paint(x, y, w, h):
        head = (x - w / 2) ** 2 + (y - h * 0.45) ** 2 <= (w * 0.28) ** 2
        body = y > h * 0.72 and abs(x - w / 2) < w * 0.38
        if head:
            return hair if y < h * 0.3 else skin
        if body:
            return (60, 70, 60, 255)
        return (20, 30, 40, 200)
    return paint


def gradient(top, bottom):
    def paint(x, y, w, h):
        t = y / max(h - 1, 1)
        return tuple(int(a + (b - a) * t) for a, b in zip(top, bottom))
    return paint


PICTURES = {
    "gui/subtitle/char1.dds": (64, 64, portrait((200, 170, 140, 255), (90, 60, 30, 255))),
    "gui/subtitle/max.dds": (64, 64, portrait((210, 175, 150, 255), (30, 30, 30, 255))),
    "gui/subtitle/ChatBg.dds": (256, 48, frame((0, 0, 0, 140), (90, 160, 90, 200))),
    "gui/subtitle/ChatLine.dds": (256, 4, frame((90, 160, 90, 220), (90, 160, 90, 220))),
    "gui/objective_text/ObjectiveBg.dds": (256, 40, frame((0, 0, 0, 120), (0, 0, 0, 160))),
    "gui/buttons/button_x_rt.dds": (32, 32, disc((230, 230, 230, 255))),
    "gui/buttons/button_pc_mouse_leftbutton.dds": (32, 32, disc((200, 200, 80, 255))),
    "menu/asset/loading/outpost.dds": (384, 216, gradient((40, 60, 90, 255), (150, 120, 80, 255))),
    "gui/buttons/button_x_a.dds": (32, 32, disc((90, 200, 90, 255))),
    "gui/buttons/button_pc_enter.dds": (32, 32, disc((200, 120, 80, 255))),
    "gui/objective_list/objective_check.dds": (32, 32, disc((255, 255, 255, 255))),
    "gui/objective_list/objective_cross.dds": (32, 32, frame((255, 255, 255, 255), (255, 255, 255, 255))),
    "gui/Time.dds": (48, 48, disc((255, 255, 255, 230))),
    "gui/weapon/WeaponChainGun.dds": (64, 32, frame((200, 200, 200, 220), (60, 60, 60, 255))),
    "gui/weapon/WeaponRocketMedium.dds": (64, 32, frame((220, 150, 60, 220), (60, 60, 60, 255))),
    "gui/weapon/WeaponRocketHeavy.dds": (64, 32, frame((220, 80, 60, 220), (60, 60, 60, 255))),
    "gui/splatter.dds": (512, 32, gradient((255, 255, 255, 200), (255, 255, 255, 90))),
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
    PICTURES["gui/fury_flame/flame%02d.dds" % number] = (
        64, 32, gradient((255, 200, 40, 40 + 10 * number), (255, 90, 20, 230)))
for level in range(6):
    PICTURES["gui/radar/RadarFlare%02d.dds" % level] = (24, 48, gradient((255, 255, 255, 40 * level), (120, 200, 255, 255)))
PICTURES["gui/nightvision_noise.dds"] = (64, 64, frame((40, 255, 40, 40), (40, 255, 40, 60)))
PICTURES["gui/nightvision_sidebars.dds"] = (64, 64, gradient((0, 0, 0, 160), (0, 0, 0, 0)))
PICTURES["gui/nightvision_bars.dds"] = (4, 64, gradient((40, 255, 40, 30), (40, 255, 40, 0)))
PICTURES["gui/flir_noise.dds"] = (64, 64, frame((255, 255, 255, 30), (255, 255, 255, 50)))


# The title's four splash pictures (16:9, scaled to the screen) and the loading screen's
# backdrop behind the level description (68 high: the block it is made for).
def ring(background, colour):
    def paint(x, y, w, h):
        dx, dy = (x - w / 2 + 0.5) / h, (y - h / 2 + 0.5) / h
        inside = 0.22 <= (dx * dx + dy * dy) ** 0.5 <= 0.3
        return colour if inside else background
    return paint


def stripes(top, bottom, colour):
    base = gradient(top, bottom)

    def paint(x, y, w, h):
        band = abs(y - h / 2) < h * 0.2 and (x // 12) % 2 == 0 and w * 0.2 < x < w * 0.8
        return colour if band else base(x, y, w, h)
    return paint


def rotor(background, colour):
    def paint(x, y, w, h):
        cx, cy = x - w / 2 + 0.5, y - h / 2 + 0.5
        body = (cx / (w * 0.18)) ** 2 + (cy / (h * 0.1)) ** 2 <= 1
        tail = 0 <= cx <= w * 0.33 and abs(cy) <= h * 0.025
        blade = abs(cy + h * 0.14) <= h * 0.012 and abs(cx) <= w * 0.3
        mast = abs(cx) <= w * 0.01 and -h * 0.14 <= cy <= 0
        return colour if body or tail or blade or mast else background(x, y, w, h)
    return paint


PICTURES["menu/asset/splashscreens/quenmark.dds"] = (256, 144, ring((16, 24, 48, 255), (230, 230, 240, 255)))
PICTURES["menu/asset/splashscreens/harlowind.dds"] = (
    256, 144, stripes((20, 60, 40, 255), (40, 110, 70, 255), (220, 240, 200, 255)))
PICTURES["menu/asset/splashscreens/tech_logo.dds"] = (256, 144, frame((60, 60, 66, 255), (200, 200, 210, 255)))
PICTURES["menu/asset/splashscreens/valdrake.dds"] = (
    256, 144, rotor(gradient((120, 40, 20, 255), (230, 140, 40, 255)), (20, 20, 24, 255)))
PICTURES["menu/asset/loading_icons/text_background.dds"] = (256, 68, frame((0, 0, 0, 150), (160, 160, 160, 200)))



def write_pictures(pictures):
    """Writes each (width, height, paint) under ROOT, as TGA or DDS by its name's ending."""
    for name, (width, height, paint) in pictures.items():
        path = os.path.join(ROOT, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        pixels = picture(width, height, paint)
        data = tga(width, height, pixels) if name.endswith(".tga") else dds(width, height, pixels)
        with open(path, "wb") as out:
            out.write(data)


def main():
    write_pictures(PICTURES)
    return 0


if __name__ == "__main__":
    sys.exit(main())
