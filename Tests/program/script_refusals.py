#!/usr/bin/env python3
"""The picture scripts, each in a copy of the tools, given what they cannot use: a model recipe
book that is no JSON or lacks the gunship the splash draws, a picture's folder that is a file, and
for the loading picture a game that fails, draws nothing, draws junk or draws a frame of another
size. Each ends with a failure status and one line naming the file, without a traceback, and
writes no picture it could not make.

  script_refusals.py SOURCE_DIR
"""
import os
import struct
import subprocess
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Support"))
from tool_tree import picture_tools  # noqa: E402

# A refusal comes before any picture is painted; the slowest picture takes half a minute.
TIMEOUT_SECONDS = 120


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data.encode() if isinstance(data, str) else data)


def png(width, height):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    rows = b"".join(b"\0" + b"\x80" * (width * 3) for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def fake_game(work, body):
    """A game that writes its --snapshot's picture as BODY does (a Python statement on `picture`)."""
    game = os.path.join(work, "drawing-game")
    write(game, "#!%s\nimport sys\npicture = sys.argv[sys.argv.index('--snapshot') + 1].split(':', 1)[1]\n%s\n"
          % (sys.executable, body))
    os.chmod(game, 0o755)
    return game


def gui_book(text):
    def setup(tree, work):
        write(os.path.join(tree, "Data", "models", "recipes.json"), text)
        return ["make_gui_textures.py"], "recipes.json"
    return setup


def menu_folder_a_file(tree, work):
    write(os.path.join(tree, "Data", "data", "menu"), b"a file where the pictures' folder belongs")
    return ["make_menu_textures.py"], "pc_cursor.dds"


def loading(body, named):
    def setup(tree, work):
        return ["make_loading_picture.py", fake_game(work, body)], named
    return setup


# what the script is given | set-up: (script and arguments, the name its line must hold)
CASES = [
    ("a model recipe book that is no JSON", gui_book('{"models": {"data/level/asset/units/gunship": ')),
    ("a model recipe book without the gunship", gui_book('{"colors": {}, "models": {}}')),
    ("a picture's folder that is a file", menu_folder_a_file),
    ("a game that fails", loading("sys.exit(3)", "drawing-game")),
    ("a game that draws nothing", loading("pass", "outpost.png")),
    ("a game that draws junk", loading("open(picture, 'wb').write(b'\\x89PNG\\r\\n\\x1a\\n junk')", "outpost.png")),
    ("a game that draws a frame of another size",
     loading("open(picture, 'wb').write(%r)" % png(64, 36), "drawing-game")),
]


def main():
    source = os.path.abspath(sys.argv[1])
    failures = []
    for title, setup in CASES:
        with tempfile.TemporaryDirectory() as work:
            tree = picture_tools(source, os.path.join(work, "tree"))
            (script, *arguments), named = setup(tree, work)
            title = "%s, %s" % (script, title)
            try:
                result = subprocess.run([sys.executable, os.path.join(tree, "Tools", "GuiTextures", script)] +
                                        arguments, cwd=work, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, timeout=TIMEOUT_SECONDS,
                                        env=dict(os.environ, PYTHONDONTWRITEBYTECODE="1"))
            except subprocess.TimeoutExpired:
                failures.append("%s: still running after %d s" % (title, TIMEOUT_SECONDS))
                continue
            lines = (result.stdout + result.stderr).decode("utf-8", "replace").splitlines()
            if result.returncode == 0:
                failures.append("%s: exit code 0" % title)
            if len(lines) != 1 or named not in lines[0] or not lines[0].startswith(script + ": "):
                failures.append("%s: not one line naming %s: %r" % (title, named, lines[-8:]))
            pictures = os.path.join(tree, "Data", "data")
            written = [os.path.join(folder, name) for folder, _, names in os.walk(pictures) for name in names
                       if name.endswith(".dds")]
            if written:
                failures.append("%s: wrote %s" % (title, os.path.relpath(written[0], pictures)))
    for failure in failures:
        print(failure, file=sys.stderr)
    if failures:
        sys.exit(1)
    print("%d refusals, each one line naming its file and a failure status" % len(CASES))


main()
