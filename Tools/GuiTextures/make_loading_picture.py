#!/usr/bin/env python3
"""Writes the outpost's loading picture, Data/data/menu/asset/loading/outpost.dds, from the game's
own drawing of the level: the opening cutscene's frame that docs/outpost.png shows, drawn in a
window larger by the cutscene's bars, so that the picture between the bars is 1280 x 720 without
the bars or the skip hint. Needs the built game and its archives:
python3 Tools/GuiTextures/make_loading_picture.py build/bin/ValdrakeGame"""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, "..", "..")
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(SOURCE, "Tests", "Support"))
from make_gui_textures import dds, say, write_picture  # noqa: E402
from printable_text import printable_text  # noqa: E402
from screen_picture import png_rows  # noqa: E402
from tool_files import FileRefused, read_bytes  # noqa: E402

PICTURE = "menu/asset/loading/outpost.dds"
WIDTH, HEIGHT = 1280, 720
# The cutscene's bars take 88 of 720 rows top and bottom: a window 954 rows high leaves 720
# between them, and its width keeps the screen's shape.
WINDOW = (1696, 954)
FRAME = 599
# The frame's PNG, compressed, is a few megabytes at most.
MAX_SHOT_BYTES = 64 * 1024 * 1024


class Refused(Exception):
    """What stopped the picture, in one line naming the file."""


def drawn_frame(game, folder):
    """The game's PNG of the frame, drawn into FOLDER."""
    shot = os.path.join(folder, "outpost.png")
    command = [os.path.abspath(game), "--play", "outpost", "--frames", str(FRAME + 1),
               "--window-size", "%dx%d" % WINDOW, "--snapshot", "%d:%s" % (FRAME, shot)]
    try:
        code = subprocess.call(command, cwd=folder, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               env=dict(os.environ, XDG_RUNTIME_DIR=folder,
                                        XDG_DATA_HOME=os.path.join(folder, "data")))
    except (OSError, ValueError) as error:
        raise Refused("cannot run %s: %s" % (printable_text(game), getattr(error, "strerror", None) or error))
    if code != 0:
        raise Refused("%s ended with exit code %d: no frame to take" % (printable_text(game), code))
    try:
        return png_rows(read_bytes(shot, MAX_SHOT_BYTES), shot)
    except FileRefused as refusal:
        raise Refused("cannot read the game's picture %s" % refusal)
    except ValueError as error:
        raise Refused("the game's picture %s" % error)


def picture_rows(game, folder):
    width, height, step, rows = drawn_frame(game, folder)
    # The bars are black along the left edge, where the level's sky and ground never are.
    shown = [y for y in range(height) if rows[y][:3] != b"\0\0\0"]
    if (width, height) != WINDOW or not shown or shown[-1] - shown[0] + 1 < HEIGHT:
        raise Refused("the frame %s drew has no %d rows between its bars" % (printable_text(game), HEIGHT))
    top = (shown[0] + shown[-1] + 1 - HEIGHT) // 2
    left = (width - WIDTH) // 2
    return [[tuple(rows[y][x * step:x * step + 3]) + (255,) for x in range(left, left + WIDTH)]
            for y in range(top, top + HEIGHT)]


def main():
    if len(sys.argv) != 2:
        print("usage: make_loading_picture.py GAME", file=sys.stderr)
        return 2
    try:
        with tempfile.TemporaryDirectory() as folder:
            rows = picture_rows(sys.argv[1], folder)
    except Refused as refusal:
        say(str(refusal))
        return 1
    return write_picture(PICTURE, dds(WIDTH, HEIGHT, [pixel for row in rows for pixel in row]))


if __name__ == "__main__":
    sys.exit(main())
