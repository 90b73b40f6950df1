#!/usr/bin/env python3
"""Every shipped program refuses an over-long argument (an option's value, a positional word, an
option itself) by naming the option, or by repeating the value's start, escaped; every line it
prints stays bounded and holds no raw control byte, whatever the reason for refusing.

  argument_refusals.py BIN SOURCE
BIN: the folder of ValdrakeGame and the valdrake-* tools; SOURCE: the source tree.
"""
import os
import subprocess
import sys
import tempfile

LINE_LIMIT = 600
# Past a file name's 255 bytes, and led by a terminal control sequence.
VALUE = "\x1b[2J" + "v" * 3000
# What a message repeats of VALUE's start once escaped (letter case aside).
SHOWN_START = "\\x1b[2jvvvvvvvvvvvv"


def cases(bin_folder, source):
    game = os.path.join(bin_folder, "ValdrakeGame")
    archive = os.path.join(bin_folder, "valdrake-archive")
    level = os.path.join(bin_folder, "valdrake-level")
    loc = os.path.join(bin_folder, "valdrake-loc")
    sound = os.path.join(bin_folder, "valdrake-sound")
    content = [sys.executable, os.path.join(source, "Tools", "ContentCheck", "valdrake_content.py")]
    models = [sys.executable, os.path.join(source, "Tools", "ModelTool", "make_models.py")]
    unity = [sys.executable, os.path.join(source, "cmake", "unity_groups.py")]
    batch = [sys.executable, os.path.join(source, "cmake", "gtest_batch.py"), "batch"]
    level_data = os.path.join(source, "Data", "levels", "outpost", "data")
    scene = os.path.join(level_data, "level", "outpost", "outpost.vscene")
    texts = os.path.join(source, "Data", "loc", "texts.txt")
    recipes = os.path.join(source, "Data", "sound", "recipes.json")
    model_recipes = os.path.join(source, "Data", "models", "recipes.json")
    outpost = os.path.join(bin_folder, "archives", "outpost")
    v = VALUE
    # command | the option the refusal may name instead of the value (None: a positional word)
    table = [([game, "--" + v], None), ([game, v], None), ([game, "outpost", v], None), ([game, "--play", v], "--play"),
             ([game, "--data-root", v, "--frames", "2"], "--data-root"),
             ([game, "--input-script", v, "--frames", "2"], "--input-script"),
             ([game, "--join", v, "--frames", "2"], "--join"),
             ([game, "--setting", "A.b=" + v], "--setting"), ([game, "--console", v], "--console"),
             ([game, "--snapshot", "0:" + v, "--frames", "2"], "--snapshot"),
             ([game, "--draw-list", "0:" + v, "--frames", "2"], "--draw-list"),
             ([game, "--net-trace", v, "--frames", "2"], "--net-trace"),
             ([game, "--menu-trace", v, "--frames", "2"], "--menu-trace"),
             ([game, "--audio-out", v, "--frames", "2"], "--audio-out"),
             ([game, "--audio-trace", v, "--frames", "2"], "--audio-trace")]
    for option in ("--window-size", "--frames", "--frame-time", "--port", "--peer-port", "--net-probe",
                   "--trace-units"):
        table.append(([game, option, v], option))
    table += [([archive, v], None), ([archive, "pack", v, "out"], None),
              ([archive, "pack", level_data, v + "/base"], None), ([archive, "list", v], None),
              ([archive, "list", outpost, v], None), ([archive, "extract", v, "out"], None),
              ([archive, "pack", level_data, "base", v], None), ([archive, "list"], "list"),
              ([level, v], None), ([level, "bake", v], None), ([level, "bake", scene, v], None),
              ([level, "bake", scene, "--data", v], "--data"),
              ([loc, v, "out.csv"], None), ([loc, texts, v + "/out.csv"], None), ([loc, texts, "out.csv", v], None),
              ([sound, v, "out"], None), ([sound, recipes, "out", "stamp", v], None),
              (content + [v], None), (content + ["outpost", "--data", v], "--data"),
              (content + ["outpost", "--source", v], "--source"), (content + ["outpost", "--" + v], None),
              (models + [v, "out"], None), (models + [model_recipes, "out", "stamp", v], None),
              (unity + [v, "list.txt", "groups.txt"], None), (unity + ["8", v, "groups.txt"], None),
              (unity + ["8"], "usage"), (batch + [v, "0", "1", "/bin/true"], None),
              (batch + ["results", "0", "1", v], None)]
    return table


def main():
    bin_folder, source = sys.argv[1], sys.argv[2]
    failures = []
    with tempfile.TemporaryDirectory() as runtime:
        env = dict(os.environ, XDG_RUNTIME_DIR=runtime, XDG_DATA_HOME=os.path.join(runtime, "data"))
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        table = cases(bin_folder, source)
        for command, option in table:
            run = subprocess.run([c.encode("utf-8") for c in command], cwd=runtime, env=env, stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE, timeout=300)
            shown = " ".join(c if len(c) < 40 else repr(c[:12]) + "..." for c in command)
            lines = run.stderr.split(b"\n")
            problems = []
            if run.returncode == 0:
                problems.append("accepted")
            if b"Traceback (most recent call last)" in run.stderr:
                problems.append("a traceback")
            for line in lines:
                if len(line) > LINE_LIMIT:
                    problems.append(f"a line of {len(line)} bytes")
                if any(b < 0x20 or b == 0x7F for b in line):
                    problems.append(f"a raw control byte in {line[:100]!r}")
            text = run.stderr.decode("utf-8", "backslashreplace").lower()
            if SHOWN_START not in text and not (option and option in text):
                problems.append("names neither the option nor the value's start")
            if problems:
                failures.append(f"{shown}: " + "; ".join(sorted(set(problems))) +
                                f" (exit code {run.returncode})\n  stderr: {run.stderr[:300]!r}")
    for failure in failures:
        print(failure, file=sys.stderr)
    if failures:
        sys.exit(1)
    print(f"{len(table)} over-long arguments: each refused naming its option or value, in bounded lines")


main()
