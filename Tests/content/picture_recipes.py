#!/usr/bin/env python3
"""The picture recipes, run in a copy of the tools and the model recipes as a fresh clone holds
them, make the pictures the repository holds, byte for byte; between them (and the loading
picture the game draws) they make every picture under Data/data, each by one recipe only.

  picture_recipes.py SOURCE_DIR
"""
import os
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Support"))
from tool_tree import picture_tools  # noqa: E402

SCRIPTS = ("make_gui_textures.py", "make_menu_textures.py", "make_hud_textures.py", "make_world_textures.py")
# Drawn by the game, not painted: its own test runs it.
DRAWN = {"menu/asset/loading/outpost.dds"}
PICTURE_ENDINGS = (".dds", ".tga")
TIMEOUT_SECONDS = 600


def pictures_below(root):
    found = set()
    for folder, _, files in os.walk(root):
        for name in files:
            if name.endswith(PICTURE_ENDINGS):
                found.add(os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/"))
    return found


def pixels_apart(made, committed):
    """How two pictures differ: their sizes, or the count of pixels and the largest step of a channel."""
    def body(data):
        if data[:4] == b"DDS ":
            height, width = struct.unpack("<II", data[12:20])
            return (width, height), data[128:]
        width, height = struct.unpack("<HH", data[12:16])
        return (width, height), data[18:]
    (size, a), (other, b) = body(made), body(committed)
    if size != other or len(a) != len(b):
        return "%d x %d, the committed one %d x %d" % (size + other)
    pixels = [(a[i:i + 4], b[i:i + 4]) for i in range(0, len(a), 4) if a[i:i + 4] != b[i:i + 4]]
    step = max(max(abs(x - y) for x, y in zip(p, q)) for p, q in pixels) if pixels else 0
    return "%d pixels differ, by up to %d levels" % (len(pixels), step)


def main():
    source = os.path.abspath(sys.argv[1])
    committed_root = os.path.join(source, "Data", "data")
    failures, made_by = [], {}
    with tempfile.TemporaryDirectory() as work:
        runs = []
        for script in SCRIPTS:
            tree = picture_tools(source, os.path.join(work, script))
            command = [sys.executable, os.path.join(tree, "Tools", "GuiTextures", script)]
            runs.append((script, tree, subprocess.Popen(command, cwd=work, stdout=subprocess.PIPE,
                                                        stderr=subprocess.PIPE,
                                                        env=dict(os.environ, PYTHONDONTWRITEBYTECODE="1"))))
        for script, tree, run in runs:
            out, err = run.communicate(timeout=TIMEOUT_SECONDS)
            if run.returncode != 0 or out or err:
                failures.append("%s: exit code %d, printed %r" % (script, run.returncode, (out + err)[-2000:]))
                continue
            root = os.path.join(tree, "Data", "data")
            for name in sorted(pictures_below(root)):
                if name in made_by:
                    failures.append("%s: made by %s and by %s" % (name, made_by[name], script))
                made_by[name] = script
                committed = os.path.join(committed_root, name)
                with open(os.path.join(root, name), "rb") as f:
                    made = f.read()
                if not os.path.isfile(committed):
                    failures.append("%s: %s makes it, the repository holds no such picture" % (name, script))
                    continue
                with open(committed, "rb") as f:
                    kept = f.read()
                if made != kept:
                    failures.append("%s: %s makes other bytes: %s" % (name, script, pixels_apart(made, kept)))
            left = [name for name in os.listdir(tree) if name not in ("Tools", "Data", "Tests")]
            if left:
                failures.append("%s: wrote beside the tools and data: %s" % (script, left))
    if not failures:
        unmade = pictures_below(committed_root) - set(made_by) - DRAWN
        failures += ["%s: no recipe makes it" % name for name in sorted(unmade)]
    for failure in failures:
        print(failure, file=sys.stderr)
    if failures:
        sys.exit(1)
    print("%d pictures from %d recipes, each the committed bytes" % (len(made_by), len(SCRIPTS)))


main()
