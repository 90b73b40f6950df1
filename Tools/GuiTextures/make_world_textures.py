#!/usr/bin/env python3
"""Writes the pictures the world's projected marks wear (power cables, rotor blades and the
blurred rotor discs) into Data/data as uncompressed 32-bit DDS, with the writer of
make_gui_textures.py. Run from anywhere: python3 Tools/GuiTextures/make_world_textures.py"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_gui_textures import write_pictures  # noqa: E402

CLEAR = (0, 0, 0, 0)
CABLE = (38, 38, 42)
BLADE = (30, 30, 32)
HELI = "level/asset/helicopters/Textures/"


def cable(thickness):
    # The quad's top row holds both ends and its bottom row the lowest point: a sag curve
    # from the top corners down to the bottom's middle, its edge softened over one pixel.
    def paint(x, y, w, h):
        u = (x + 0.5) / w
        lowest = h - 1 - thickness
        centre = thickness / 2 + 4 * u * (1 - u) * lowest
        coverage = max(0.0, min(1.0, thickness / 2 + 0.5 - abs(y + 0.5 - centre)))
        return CABLE + (int(255 * coverage),) if coverage > 0 else CLEAR
    return paint


def blade(width_share):
    # One blade from the hub at the middle out to the right edge, narrowing to its tip.
    def paint(x, y, w, h):
        along = (x + 0.5 - w / 2) / (w / 2)
        if along < 0 or along > 1:
            return CLEAR
        half = h * width_share / 2 * (1 - 0.4 * along)
        return BLADE + (235,) if abs(y + 0.5 - h / 2) <= half else CLEAR
    return paint


def rotor_disc():
    # The blur of spinning blades: faint inside, darker toward the tips, clear past them.
    def paint(x, y, w, h):
        r = math.hypot(x + 0.5 - w / 2, y + 0.5 - h / 2) / (w / 2)
        if r > 1:
            return CLEAR
        if r < 0.08:
            return BLADE + (200,)
        return BLADE + (int(40 + 50 * r * r),)
    return paint


def whole_rotor(blades):
    # Every blade of a rotor from its hub, for marks scaled to the whole rotor.
    arm = blade(0.11)

    def paint(x, y, w, h):
        dx, dy = x + 0.5 - w / 2, y + 0.5 - h / 2
        r = math.hypot(dx, dy)
        angle = math.atan2(dy, dx)
        for i in range(blades):
            turn = angle - 2 * math.pi * i / blades
            along, off = r * math.cos(turn), r * math.sin(turn)
            colour = arm(int(w / 2 + along), int(h / 2 + off), w, h)
            if colour != CLEAR:
                return colour
        return CLEAR
    return paint


UNITS = "level/asset/units/Textures/"
PICTURES = {"level/asset/objects/Textures/electric_cable.dds": (256, 64, cable(3.0)),
            HELI + "rotor_single.dds": (128, 32, blade(0.22)),
            HELI + "apache_rotor1.dds": (128, 128, whole_rotor(4)),
            HELI + "apache_rotor2.dds": (64, 64, whole_rotor(2)),
            UNITS + "ah64d_rotor1_fix.dds": (128, 128, rotor_disc())}
for name in ("apache_rotor1_fix", "apache_rotor2_fix", "blackhawk_rotor1_fix", "blackhawk_rotor2_fix",
             "hind_rotor1_fix", "hind_rotor2_fix", "little_bird_rotor1_fix", "little_bird_rotor2_fix",
             "kamov_rotor_fix"):
    PICTURES[HELI + name + ".dds"] = (128, 128, rotor_disc())

def main():
    return write_pictures(PICTURES)


if __name__ == "__main__":
    sys.exit(main())
