#!/usr/bin/env python3
"""A level whose scene is there but does not load never plays as a success. In a game folder of the
test's own, som1's scene is each hostile form in turn: what the command line can tell is no file is
refused before play, naming it; a file that is no scene ends the run at its load with one line naming
the scene file, exit code 2 and no run summary, for the --play level and the level word alike. A real
scene in the same place plays.

  unloadable_levels.py GAME SCENE
SCENE: the outpost's scene file, its baked records beside it.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

TRY_HELP = "Try 'ValdrakeGame --help' for the options."
SCENE_GAME_PATH = "data\\level\\som1\\som1.vscene"
LOAD_FAILURE = "ValdrakeGame: level som1 cannot be played: Scene '" + SCENE_GAME_PATH + "': "
TOO_LARGE_BYTES = 80 * 1024 * 1024   # past what a scene may hold; made sparse, so it costs no disk


def write(text):
    def make(path, scene):
        with open(path, "wb") as out:
            out.write(text if isinstance(text, bytes) else text.encode())
    return make


def cut_short(path, scene):
    with open(scene, "rb") as source, open(path, "wb") as out:
        out.write(source.read()[:700])


def too_large(path, scene):
    with open(path, "wb") as out:
        out.truncate(TOO_LARGE_BYTES)


def folder(path, scene):
    os.mkdir(path)


def pipe(path, scene):
    os.mkfifo(path)


def unreadable(path, scene):
    write('{"format": "valdrake-scene", "version": 1}')(path, scene)
    os.chmod(path, 0)


def real(path, scene):
    shutil.copy(scene, path)


# form | how it is made | what the run must say: a reason the load names, "refused" (before play,
# naming the file), or None for a run that plays
CASES = [
    ("garbage text", write("garbage\n"), "not valid JSON"),
    ("an empty file", write(b""), "the file is empty"),
    ("binary junk", write(bytes(range(256)) * 8), "not valid JSON"),
    ("a JSON list", write("[1, 2, 3]"), "not a scene description"),
    ("a JSON object of other fields", write(json.dumps({"level": "som1", "units": 3})), "unknown field"),
    ("another format", write(json.dumps({"format": "valdrake-model", "version": 1})), "not \"valdrake-scene\""),
    ("a later version", write(json.dumps({"format": "valdrake-scene", "version": 2})), "only version 1"),
    ("an entity of no class", write(json.dumps({"entities": [{"class": "NoSuchClass", "key": "X"}]})), "NoSuchClass"),
    ("the outpost's scene cut short", cut_short, "not valid JSON"),
    ("a file far too large", too_large, "83886080 bytes, more than the 67108864 a scene may hold"),
    ("a folder", folder, "refused"),
    ("a named pipe", pipe, "refused"),
    ("the outpost's scene", real, None),
    ("a scene of nothing", write(json.dumps({"format": "valdrake-scene", "version": 1})), None),
]
if os.geteuid() != 0:   # root reads any file
    CASES.append(("a file nobody may read", unreadable, "could not be opened"))


def check(game, env, args, form, wanted, failures):
    try:
        result = subprocess.run([game] + args, env=env, cwd=env["XDG_RUNTIME_DIR"], stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, timeout=120, text=True, errors="backslashreplace")
    except subprocess.TimeoutExpired:
        failures.append(f"{form} ({' '.join(args[-2:])}): no end within 120 s")
        return
    lines = result.stderr.splitlines()
    said = f"exit code {result.returncode}, stdout {result.stdout[:200]!r}, stderr {result.stderr[-400:]!r}"
    if wanted is None:
        if result.returncode != 0 or "Fixed steps run: " not in result.stdout:
            failures.append(f"{form}: the real scene did not play: {said}")
        return
    if result.returncode != 2 or "Fixed steps run: " in result.stdout:
        failures.append(f"{form}: not refused with exit code 2: {said}")
        return
    if wanted == "refused":
        ok = (len(lines) == 2 and lines[1] == TRY_HELP and
              lines[0].startswith("ValdrakeGame: level som1 cannot be played: ") and "som1.vscene" in lines[0])
    else:
        failed = [line for line in lines if line.startswith("ValdrakeGame: level som1")]
        ok = len(failed) == 1 and failed[0].startswith(LOAD_FAILURE) and wanted in failed[0]
    if not ok:
        failures.append(f"{form}: wanted one line naming the scene file ({wanted}): {said}")


def main():
    game, scene = sys.argv[1], sys.argv[2]
    failures = []
    archives = os.path.join(os.path.dirname(game), "archives")
    with tempfile.TemporaryDirectory() as runtime:
        env = dict(os.environ, XDG_RUNTIME_DIR=runtime, XDG_DATA_HOME=os.path.join(runtime, "data"))
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "VALDRAKE_USER_ID"):
            env.pop(name, None)
        root = os.path.join(runtime, "folder")
        os.makedirs(os.path.join(root, "archives"))
        for name in ("system", "models"):
            for ending in (".index", ".data"):
                shutil.copy(os.path.join(archives, name + ending), os.path.join(root, "archives"))
        level = os.path.join(root, "data", "level", "som1")
        os.makedirs(level)
        # The records the outpost's scene names, where it names them.
        shutil.copytree(os.path.join(os.path.dirname(scene), "baked"),
                        os.path.join(root, "data", "level", "outpost", "baked"))
        path = os.path.join(level, "som1.vscene")
        for form, make, wanted in CASES:
            make(path, scene)
            # The level to play to its result and the level word; the load comes at about frame 500.
            check(game, env, ["--data-root", root, "--play", "som1", "--frames", "900"], form, wanted, failures)
            check(game, env, ["--data-root", root, "som1", "--frames", "900"], form, wanted, failures)
            if os.path.isdir(path):
                os.rmdir(path)
            else:
                os.unlink(path)
    for failure in failures:
        print(failure, file=sys.stderr)
    if failures:
        sys.exit(1)
    print(f"{len(CASES)} forms of som1's scene, two command lines each: only the real scene plays")


main()
