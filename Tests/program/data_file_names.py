#!/usr/bin/env python3
"""Names read from the game's data files, quoted by its messages: a copy of the outpost whose scene,
model table, settings, font description, mission script and baked record carry names with escape
sequences, control bytes and line breaks. Every message stays on its one line with those shown
escaped: stderr holds no raw control byte, no line begins with the text that followed a line break,
and each message shows its name in the escaped form.

  data_file_names.py GAME ARCHIVER SOURCE_DIR
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

# A name as a modder's tool might write it: a colour switch, a window-title sequence with its bell,
# a line break followed by what would pass for a second message, a carriage return, a tab, DEL and
# a writing-direction override.
HOSTILE = "evil\x1b[31m\x1b]0;owned\x07\nWarning: forged\r\t\x7f\u202e"
SHOWN = "evil\\x1B[31m\\x1B]0;owned\\x07\\nWarning: forged\\r\\t\\x7F\\u202E"
# A settings value ends at a line break, a ";" and blanks: its hostile name holds none of them.
HOSTILE_LINE = "evil\x1b[31m\x07\x7f\u202e"
SHOWN_LINE = "evil\\x1B[31m\\x07\\x7F\\u202E"
# What Lua's error() makes of the same name, "\\127" for DEL and no direction override.
SHOWN_ERROR = "evil\\x1B[31m\\x1B]0;owned\\x07\\nWarning: forged\\r\\t\\x7F"
# A record's class name replaces "Tree_Dynamic" byte for byte.
HOSTILE_CLASS = b"T\x1b[31m\nWa\x07r\x7f"
SHOWN_CLASS = "T\\x1B[31m\\nWa\\x07r\\x7F"
assert len(HOSTILE_CLASS) == len(b"Tree_Dynamic")

LEVEL = "level/outpost"
SCENE = LEVEL + "/outpost.vscene"
SCRIPT = LEVEL + "/outpost_mission.lua"
FOREST_RECORD = LEVEL + "/baked/OutpostForest.vrec"
FONT = "gui/fonts/Kestova_italic_thin20.fnt"


def edit_json(path, change):
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    change(data)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(data, f)


def scene_decal(level):
    def change(scene):
        decal = next(e for e in scene["entities"] if e["class"] == "cDecal")
        decal["key"] = HOSTILE
        decal["variables"]["mProjectionAngle"] = "-5"
    edit_json(os.path.join(level, SCENE), change)


def scene_class(level):
    def change(scene):
        decal = next(e for e in scene["entities"] if e["class"] == "cDecal")
        decal["key"] = HOSTILE
        decal["class"] = HOSTILE + "Class"
    edit_json(os.path.join(level, SCENE), change)


def scene_post_processor(level):
    def change(scene):
        scene["postProcessors"] = [{"type": "cSSAOPostProcessor", "variables": {HOSTILE: "1"}}]
    edit_json(os.path.join(level, SCENE), change)


def model_table(system):
    def change(table):
        entry = dict(table["models"][0])
        entry["path"] = "data\\level\\asset\\objects\\" + HOSTILE + ".Model"
        table["models"].append(entry)
    edit_json(os.path.join(system, "models.json"), change)


def settings_control(system):
    path = os.path.join(system, "settings.txt")
    with open(path, "rb") as f:
        text = f.read()
    old = b"Player.Control.Win32.Config0.LookAround = CT_PAD_RIGHT_THUMB"
    assert old in text
    with open(path, "wb") as f:
        f.write(text.replace(old, b"Player.Control.Win32.Config0.LookAround = " + HOSTILE_LINE.encode()))


def font_face(system):
    edit_json(os.path.join(system, FONT), lambda font: font.update(face="fonts/" + HOSTILE))


def script_error(level):
    path = os.path.join(level, SCRIPT)
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    at = next(i for i, line in enumerate(lines) if line.startswith('    mission:DebugKeyPress("G", '))
    lines.insert(at + 1, '    mission:DebugKeyPress("6", "FailWithAName(self)")')
    lines.append('function FailWithAName(mission)\n'
                 '    error("evil\\27[31m\\27]0;owned\\7\\nWarning: forged\\r\\t\\127")\nend')
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


def record_class(level):
    path = os.path.join(level, FOREST_RECORD)
    with open(path, "rb") as f:
        data = f.read()
    assert b"Tree_Dynamic" in data
    with open(path, "wb") as f:
        f.write(data.replace(b"Tree_Dynamic", HOSTILE_CLASS, 1))


# Runs, each with the data changes it plays with; every change names the words its message
# starts with and the name as the message must show it. A model table entry or a font description
# the game refuses ends the run at its start, an entity of no known class or a record the game
# refuses fails the level's load: each runs alone and ends the run with exit code 2.
RUNS = [
    ("names the level plays with", [
        ("scene: a decal's key", scene_decal, "Warning: Decal ", SHOWN),
        ("scene: a post-processor's variable", scene_post_processor, "Warning: Scene ", SHOWN),
        ("settings: a control's name", settings_control, "Warning: Player controls: ", SHOWN_LINE),
        ("mission script: an error's text", script_error, "Warning: Script error in ", SHOWN_ERROR),
        ("mission script: its error window", script_error, "*** Script error ***", SHOWN_ERROR),
    ]),
    ("a model table's path", [
        ("model table: a model's path", model_table, "Warning: Model table ", SHOWN),
        ("model table: the run's closing line", model_table, "ValdrakeGame: Model table ", SHOWN),
    ]),
    ("a font description's face", [
        ("font description: its face", font_face, "Warning: Font ", SHOWN),
        ("font description: the run's closing line", font_face, "ValdrakeGame: Font ", SHOWN),
    ]),
    ("a scene entity's class", [
        ("scene: an entity's key and unknown class", scene_class, "Warning: Scene ",
         '"' + SHOWN + '" (' + SHOWN + "Class): field \"class\""),
    ]),
    ("a baked record's class", [
        ("record: an entity's class", record_class, "Warning: Record: ", SHOWN_CLASS),
    ]),
]

# Enter at the title, Up and Enter start the outpost from the quick-start menu, Space starts it;
# key 6 then raises the script's error (frame 1500 is 25 s).
INPUT = ("9.5 key CT_KB_ENTER down\n9.6 key CT_KB_ENTER up\n10.5 key CT_KB_UP down\n10.6 key CT_KB_UP up\n"
         "11.5 key CT_KB_ENTER down\n11.6 key CT_KB_ENTER up\n16.0 key CT_KB_SPACE down\n16.1 key CT_KB_SPACE up\n"
         "22.0 key CT_KB_6 down\n22.2 key CT_KB_6 up\n")
LINE_LIMIT = 1200
LOAD_FAILURE = "ValdrakeGame: level outpost cannot be played: Scene 'data\\level\\outpost\\outpost.vscene': "
# The runs that end before play, with the start of their closing line.
LOAD_FAILS = {"a model table's path": "ValdrakeGame: Model table 'data\\models.json'",
              "a font description's face": "ValdrakeGame: Font data/gui/fonts/Kestova_italic_thin20.fnt",
              "a scene entity's class": LOAD_FAILURE, "a baked record's class": LOAD_FAILURE}


def raw_controls(line):
    text = line.decode("utf-8", "replace")
    return [c for c in text if ord(c) < 0x20 or 0x7F <= ord(c) <= 0x9F or c in "\u2028\u2029\u202e"]


def run(game, archiver, source, changes, folder):
    # The packer names entries after the folder's own name: "data\\...", as the game opens them.
    system = os.path.join(folder, "system", "data")
    level = os.path.join(folder, "level", "data")
    shutil.copytree(os.path.join(source, "Data", "data"), system)
    shutil.copytree(os.path.join(source, "Data", "levels", "outpost", "data"), level)
    for change in dict.fromkeys(change for _, change, _, _ in changes):
        change(system if change in (model_table, settings_control, font_face) else level)
    packed = os.path.join(folder, "packed")
    for kept in ("archives", "Loc", "shaders", "sounds"):
        if os.path.exists(os.path.join(os.path.dirname(game), kept)):
            shutil.copytree(os.path.join(os.path.dirname(game), kept), os.path.join(packed, kept), symlinks=True)
    for data, name in ((system, "system"), (level, "outpost")):
        subprocess.run([archiver, "pack", data, os.path.join(packed, "archives", name)], check=True,
                       stdout=subprocess.DEVNULL)
    script = os.path.join(folder, "input.txt")
    with open(script, "w") as f:
        f.write(INPUT)
    env = dict(os.environ, XDG_RUNTIME_DIR=folder, XDG_DATA_HOME=os.path.join(folder, "data"))
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    result = subprocess.run([game, "--data-root", packed, "--verbose", "--play", "outpost", "--input-script", script,
                             "--frames", "1500"], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=600)
    return result.returncode, result.stderr


def main():
    game, archiver, source = sys.argv[1:4]
    failures = []
    for title, changes in RUNS:
        with tempfile.TemporaryDirectory() as folder:
            code, stderr = run(game, archiver, source, changes, folder)
        lines = stderr.split(b"\n")
        if code != (2 if title in LOAD_FAILS else 0):
            failures.append(f"{title}: exit code {code}")
        if title in LOAD_FAILS and not any(line.startswith(LOAD_FAILS[title].encode()) for line in lines):
            failures.append(f"{title}: no closing line '{LOAD_FAILS[title]}'")
        for line in lines:
            if raw_controls(line):
                failures.append(f"{title}: a raw control character in {line[:160]!r}")
            if line.startswith(b"Warning: forged") or line.startswith(b"\tWarning: forged"):
                failures.append(f"{title}: a name's line break began a line: {line[:160]!r}")
            if len(line) > LINE_LIMIT:
                failures.append(f"{title}: a line of {len(line)} bytes")
        text = [line.decode("utf-8", "replace") for line in lines]
        for name, _, start, shown in changes:
            # A window's message is the line after its caption.
            window = start.startswith("***")
            found = [text[i + 1] if window else line for i, line in enumerate(text[:-1])
                     if (line == start if window else line.startswith(start))]
            if not any(shown in line for line in found):
                failures.append(f"{name}: no message '{start}' that shows {shown!r}")
        if failures:
            failures.append(f"{title}: stderr was\n" + stderr.decode("utf-8", "replace")[:6000])
    for failure in failures:
        print(failure, file=sys.stderr)
    if failures:
        sys.exit(1)
    print(f"{sum(len(c) for _, c in RUNS)} names in {len(RUNS)} runs: each message one line, its name escaped")


main()
