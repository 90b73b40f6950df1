#!/usr/bin/env python3
"""The pictures the repository holds that the game draws are what it draws now: each of
docs/traces.md's pictures, played as its table says (runs of the same input share one play), and
the outpost's loading picture made by make_loading_picture.py in a copy of the tools as a fresh
clone holds them. Byte for byte; a stale one is named with how many of its pixels differ and the
command that draws it again. Exit code 77 where no off-screen OpenGL context can be had.

  committed_pictures.py GAME SOURCE_DIR
"""
import os
import re
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Support"))
from screen_picture import read_png  # noqa: E402
from tool_tree import picture_tools  # noqa: E402

TIMEOUT_SECONDS = 1800
LOADING = "Data/data/menu/asset/loading/outpost.dds"
# A table row: | `docs/NAME.png` | `SCRIPT` and/or (`--play LEVEL`) | `--frames N --snapshot F:NAME.png` |
ROW = re.compile(r"^\| `(docs/[\w.]+\.png)` \| (.+) \| `--frames (\d+) --snapshot (\d+):([\w.]+\.png)` \|$")
SCRIPT = re.compile(r"`([\w.]+\.txt)`")
PLAY = re.compile(r"\(`(--play \w+)`\)")


def table(source):
    """{(input script or None, play words): [(frame, committed picture)]}, the frames each play needs,
    and the command that draws each picture again from the repository's folder."""
    plays, frames, commands = {}, {}, {}
    with open(os.path.join(source, "docs", "traces.md"), encoding="utf-8") as f:
        for line in f:
            found = ROW.match(line.strip())
            if not found:
                if line.startswith("| `docs/"):
                    raise SystemExit("docs/traces.md: a row this test cannot read: %s" % line.strip())
                continue
            picture, how, last, frame, name = found.groups()
            script, play = SCRIPT.search(how), PLAY.search(how)
            if int(last) != int(frame) + 1 or os.path.basename(picture) != name or not (script or play):
                raise SystemExit("docs/traces.md: the row of %s is not a picture of a run's last frame" % picture)
            key = (script and script.group(1), play and play.group(1))
            plays.setdefault(key, []).append((int(frame), picture))
            frames[key] = max(frames.get(key, 0), int(last))
            commands[picture] = "(cd docs && ../build/bin/ValdrakeGame%s%s --frames %s --snapshot %s:%s)" % (
                " " + key[1] if key[1] else "", " --input-script ../Data/input/" + key[0] if key[0] else "",
                last, frame, name)
    commands[LOADING] = "python3 Tools/GuiTextures/make_loading_picture.py build/bin/ValdrakeGame"
    return plays, frames, commands


def environment(folder):
    return dict(os.environ, XDG_RUNTIME_DIR=folder, XDG_DATA_HOME=os.path.join(folder, "data"),
                PYTHONDONTWRITEBYTECODE="1")


def differing_pixels(made, committed):
    if made.endswith(".dds"):
        def read(path):
            with open(path, "rb") as f:
                data = f.read()
            height, width = struct.unpack("<II", data[12:20])
            return width, height, 4, [data[128 + y * width * 4:128 + (y + 1) * width * 4] for y in range(height)]
    else:
        read = read_png
    (w, h, step, rows), (w2, h2, step2, rows2) = read(made), read(committed)
    if (w, h, step) != (w2, h2, step2):
        return "%d x %d, the committed one %d x %d" % (w, h, w2, h2)
    apart = [(y, max(abs(a - b) for a, b in zip(rows[y][x * step:x * step + 3], rows2[y][x * step:x * step + 3])))
             for y in range(h) for x in range(w) if rows[y][x * step:x * step + 3] != rows2[y][x * step:x * step + 3]]
    if not apart:
        return "the same pixels in other bytes"
    return "%d pixels differ (rows %d-%d, by up to %d levels)" % (
        len(apart), min(y for y, _ in apart), max(y for y, _ in apart), max(d for _, d in apart))


def play(game, source, folder, script, words, frames, shots, failures):
    command = [game] + (words.split() if words else [])
    if script:
        command += ["--input-script", os.path.join(source, "Data", "input", script)]
    command += ["--frames", str(frames)]
    for frame, picture in shots:
        command += ["--snapshot", "%d:%s" % (frame, os.path.basename(picture))]
    result = subprocess.run(command, cwd=folder, env=environment(folder), stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=TIMEOUT_SECONDS)
    if b"needs an OpenGL context" in result.stderr:
        print(result.stderr.decode("utf-8", "replace"))
        print("no off-screen OpenGL context: skipped")
        sys.exit(77)
    if result.returncode != 0:
        failures.append("%s: exit code %d: %s" % (" ".join(command), result.returncode,
                                                  result.stderr.decode("utf-8", "replace")[-1000:]))
        return []
    return [(os.path.join(folder, os.path.basename(picture)), picture) for _, picture in shots]


def loading_picture(game, source, work, failures):
    tree = picture_tools(source, os.path.join(work, "tree"))
    result = subprocess.run([sys.executable, os.path.join(tree, "Tools", "GuiTextures", "make_loading_picture.py"), game],
                            cwd=work, env=environment(work), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, timeout=TIMEOUT_SECONDS)
    if result.returncode != 0 or result.stdout or result.stderr:
        failures.append("make_loading_picture.py: exit code %d: %s" %
                        (result.returncode, (result.stdout + result.stderr).decode("utf-8", "replace")[-1000:]))
        return []
    return [(os.path.join(tree, LOADING), LOADING)]


def main():
    game, source = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    plays, frames, commands = table(source)
    if len(plays) < 2:
        raise SystemExit("docs/traces.md: its table of pictures was not found")
    failures, made, stale = [], [], []
    with tempfile.TemporaryDirectory() as work:
        for number, ((script, words), shots) in enumerate(sorted(plays.items(), key=str)):
            folder = os.path.join(work, "play%d" % number)
            os.makedirs(folder)
            made += play(game, source, folder, script, words, frames[(script, words)], shots, failures)
        made += loading_picture(game, source, work, failures)
        for path, committed in made:
            with open(path, "rb") as f:
                drawn = f.read()
            with open(os.path.join(source, committed), "rb") as f:
                kept = f.read()
            if drawn != kept:
                failures.append("%s is stale: %s" % (committed, differing_pixels(path, os.path.join(source, committed))))
                stale.append(commands[committed])
    for failure in failures:
        print(failure, file=sys.stderr)
    if stale:
        # The loading screen shows the loading picture as the build packed it: its docs picture may
        # be stale only once the new one is packed.
        order = [command for command in stale if command != commands[LOADING]]
        if commands[LOADING] in stale:
            order = [commands[LOADING], "cmake --build build"] + order + ["(then this test again)"]
        print("Drawn again with the release build (build/), in this order, by:\n  " + "\n  ".join(order),
              file=sys.stderr)
    if failures:
        sys.exit(1)
    print("%d pictures drawn again, each the committed bytes" % len(made))


main()
