#!/usr/bin/env python3
"""Writes the pictures the menus, the sign-in pages, the control hints, the speakers' portraits,
the briefings and a few effects name, into Data/data, with the shapes of
make_gui_textures.py. Run from anywhere: python3 Tools/GuiTextures/make_menu_textures.py"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_gui_textures import write_pictures, frame, disc, portrait, gradient, arrow  # noqa: E402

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


def key_cap(colour):
    return frame((40, 40, 40, 220), colour)


PICTURES = {
    "menu/asset/pc_cursor.dds": (32, 32, cursor((240, 240, 240, 255), (20, 20, 20, 255))),
    "menu/asset/arrow_left.dds": (32, 32, arrow((230, 230, 230, 255))),
    "menu/asset/arrow_right.dds": (32, 32, mirrored(arrow((230, 230, 230, 255)))),
    "menu/asset/menu_dialogue_panel1.dds": (256, 64, frame((10, 20, 30, 200), (120, 170, 200, 255))),
    "menu/asset/button_pc_return.dds": (32, 32, disc((200, 120, 80, 255))),
    "menu/asset/button_pc_esc.dds": (32, 32, disc((200, 200, 200, 255))),
    "menu/asset/button_xbox_a.dds": (32, 32, disc((90, 200, 90, 255))),
    "menu/asset/button_xbox_b.dds": (32, 32, disc((210, 70, 60, 255))),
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
# The sign-in page's three control kinds: keyboard, pad, keyboard and mouse.
for number, colour in ((1, (200, 200, 200, 255)), (2, (90, 200, 90, 255)), (3, (200, 160, 60, 255))):
    PICTURES["menu/asset/control_select_%d.dds" % number] = (64, 64, frame((30, 30, 30, 220), colour))
# The control hints' key and pad glyphs.
for key in ("a", "alt", "c", "ctrl", "d", "down", "e", "esc", "f", "left", "mouse", "mouse_rightbutton",
            "mouse_wheel", "q", "right", "s", "shift", "space", "tab", "up", "v", "w", "wasd"):
    PICTURES["gui/buttons/button_pc_%s.dds" % key] = (32, 32, key_cap((220, 220, 220, 255)))
PAD = {"b": (210, 70, 60), "x": (70, 110, 220), "y": (230, 200, 60)}
for key in ("b", "back", "down", "lb", "left", "leftright", "lt", "rb", "right", "start", "up", "x", "y"):
    PICTURES["gui/buttons/button_x_%s.dds" % key] = (32, 32, disc(PAD.get(key, (200, 200, 200)) + (255,)))
for stick in ("l", "r"):
    for way in ("", "down", "left", "push", "right", "up"):
        PICTURES["gui/buttons/button_x_stick%s_%s.dds" % (stick, way)] = (32, 32, disc((150, 150, 150, 255)))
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
    write_pictures(PICTURES)
    return 0


if __name__ == "__main__":
    sys.exit(main())
