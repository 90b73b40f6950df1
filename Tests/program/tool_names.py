#!/usr/bin/env python3
"""Names read from files, quoted by every program the project ships besides the game: the level
tool, the archive tool, the localisation tool, the sound tool, the model tool and the content
check, each given a file whose names carry escape sequences, a bell, line breaks, a carriage
return, a tab, DEL, a writing-direction override and a byte that is not UTF-8 (where the file's
form can carry each). Every line the program prints stays one line, no longer than the game's
reports, with no raw control character, and shows the name in the game's escaped form.

  tool_names.py LEVEL_TOOL ARCHIVE_TOOL LOC_TOOL SOUND_TOOL SOURCE_DIR
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

# A name as a careless or hostile modder's tool might write it.
ESCAPES = "evil\x1b[31m\x1b]0;owned\x07"
FORGED = "\nWarning: forged\r\t\x7f\u202e"
NAME = ESCAPES + FORGED
SHOWN = "evil\\x1B[31m\\x1B]0;owned\\x07\\nWarning: forged\\r\\t\\x7F\\u202E"
# Forms that hold raw bytes (a file name, a line of a text list) carry a byte that is no UTF-8 too.
RAW = NAME.encode() + b"\xff"
RAW_SHOWN = SHOWN + "\\xFF"
# A line of a list or a settings value ends at a line break (and at a tab for the text list and a
# blank or ';' for settings): such a name holds the rest.
LINE = (ESCAPES + "\rforged\x7f\u202e").encode() + b"\xff"
LINE_SHOWN = "evil\\x1B[31m\\x1B]0;owned\\x07\\rforged\\x7F\\u202E\\xFF"
# A settings value ends at a carriage return and a ';' too.
SETTING = "evil\x1b[31m\x1b]0\x07forged\x7f\u202e".encode() + b"\xff"
SETTING_SHOWN = "evil\\x1B[31m\\x1B]0\\x07forged\\x7F\\u202E\\xFF"
# The game's reports are cut at 1,024 bytes; a quoted name at 200.
LINE_LIMIT = 1100


def edit_json(path, change):
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    change(data)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(data, f)


def level_record(tools, source, work):
    """A scene entity's key and record name, the record out of the level's folder."""
    shutil.copytree(os.path.join(source, "Data", "levels", "outpost"), os.path.join(work, "outpost"))
    scene = os.path.join(work, "outpost", "data", "level", "outpost", "outpost.vscene")

    def change(data):
        entity = next(e for e in data["entities"] if "record" in e)
        entity["key"] = NAME
        entity["record"] = "data\\level\\elsewhere\\" + NAME
    edit_json(scene, change)
    return [tools["level"], "bake", scene, "--data", os.path.join(source, "Data")]


def archive_pack(tools, source, work):
    """Two files whose names the game takes for one."""
    folder = os.path.join(work, "data")
    os.makedirs(folder)
    for first in (b"A", b"a"):
        with open(os.path.join(folder.encode(), first + RAW), "wb") as f:
            f.write(b"x")
    return [tools["archive"], "pack", folder, os.path.join(work, "packed")]


def archive_list(tools, source, work):
    """A names file naming the packed file."""
    folder = os.path.join(work, "data")
    os.makedirs(folder)
    with open(os.path.join(folder.encode(), LINE), "wb") as f:
        f.write(b"x")
    subprocess.run([tools["archive"], "pack", folder, os.path.join(work, "packed")], check=True,
                   stdout=subprocess.DEVNULL)
    names = os.path.join(work, "names.txt")
    with open(names, "wb") as f:
        f.write(b"data\\" + LINE + b"\n")
    return [tools["archive"], "list", os.path.join(work, "packed"), names]


def loc_key(tools, source, work):
    """A text list's key that is no text id."""
    texts = os.path.join(work, "texts.txt")
    with open(texts, "wb") as f:
        f.write(LINE + b"\tEnglish\tRussian\n")
    return [tools["loc"], texts, os.path.join(work, "loc.csv")]


def sound_kind(tools, source, work):
    """A sound recipe's layer of an unknown kind."""
    recipes = os.path.join(work, "recipes.json")
    with open(recipes, "w", encoding="utf-8") as f:
        json.dump({"data/sound/pc/bad.wav": {"layers": [{"kind": NAME}]}}, f)
    return [tools["sound"], recipes, os.path.join(work, "sounds")]


def sound_name(tools, source, work):
    """A sound recipe's file name that leads out of the output folder."""
    recipes = os.path.join(work, "recipes.json")
    with open(recipes, "w", encoding="utf-8") as f:
        json.dump({"../" + NAME: {"layers": [{"kind": "tone"}]}}, f)
    return [tools["sound"], recipes, os.path.join(work, "sounds")]


def model_name(tools, source, work):
    """A model recipe with no part."""
    recipes = os.path.join(work, "recipes.json")
    with open(recipes, "w", encoding="utf-8") as f:
        json.dump({"colors": {}, "models": {NAME: {"parts": []}}}, f)
    return [sys.executable, os.path.join(source, "Tools", "ModelTool", "make_models.py"), recipes,
            os.path.join(work, "models")]


def model_bone(tools, source, work):
    """A model part hanging from a bone that is not there."""
    recipes = os.path.join(work, "recipes.json")
    with open(recipes, "w", encoding="utf-8") as f:
        json.dump({"colors": {}, "models": {"crate": {"parts": [{"shape": "box", "bone": NAME}]}}}, f)
    return [sys.executable, os.path.join(source, "Tools", "ModelTool", "make_models.py"), recipes,
            os.path.join(work, "models")]


def content_setting(tools, source, work):
    """A model a setting names that is nowhere."""
    data = os.path.join(work, "Data")
    shutil.copytree(os.path.join(source, "Data"), data)
    with open(os.path.join(data, "data", "settings.txt"), "ab") as f:
        f.write(b"\nCrate.mModelFile = " + SETTING + b".model\n")
    return [sys.executable, os.path.join(source, "Tools", "ContentCheck", "valdrake_content.py"), "outpost",
            "--data", data, "--source", source]


def content_sound(tools, source, work):
    """A sound event a setting names that the sound bank lacks."""
    data = os.path.join(work, "Data")
    shutil.copytree(os.path.join(source, "Data"), data)
    with open(os.path.join(data, "data", "settings.txt"), "ab") as f:
        f.write(b"\nSound.Crate = " + SETTING + b"/event\n")
    return [sys.executable, os.path.join(source, "Tools", "ContentCheck", "valdrake_content.py"), "outpost",
            "--data", data, "--source", source]


# program | what the file holds | set-up (gives the command) | the stream | the message's start | the name shown
CASES = [
    ("valdrake-level", level_record, "stderr", "valdrake-level: Scene ",
     ['"' + SHOWN + '": field "record": "data\\level\\elsewhere\\' + SHOWN + '"']),
    ("valdrake-archive", archive_pack, "stderr", "valdrake-archive: the game takes ",
     ["A" + RAW_SHOWN + " and ", "a" + RAW_SHOWN]),
    ("valdrake-archive", archive_list, "stdout", "", ["  data\\" + LINE_SHOWN]),
    ("valdrake-loc", loc_key, "stderr", "valdrake-loc: ", ['line 1: "' + LINE_SHOWN + '" is no text id']),
    ("valdrake-sound", sound_kind, "stderr", "", ["unknown layer kind " + SHOWN]),
    ("valdrake-sound", sound_name, "stderr", "", ["../" + SHOWN + " is no file below the output folder"]),
    ("make_models.py", model_name, "stderr", "", [SHOWN + ": a model needs at least one part"]),
    ("make_models.py", model_bone, "stderr", "", ["no bone named '" + SHOWN + "'"]),
    ("valdrake_content.py", content_setting, "stdout", "model ", [SETTING_SHOWN + ".model: no file"]),
    ("valdrake_content.py", content_sound, "stdout", "sound event ", [SETTING_SHOWN + "/event (Sound.Crate)"]),
]


def raw_controls(line):
    text = line.decode("utf-8", "replace")
    return [c for c in text if ord(c) < 0x20 or 0x7F <= ord(c) <= 0x9F or c in "\u2028\u2029\u202e\ufffd"]


def main():
    tools = dict(zip(("level", "archive", "loc", "sound"), sys.argv[1:5]))
    source = sys.argv[5]
    failures = []
    for program, setup, stream, start, shown in CASES:
        title = "%s, %s" % (program, setup.__doc__.rstrip("."))
        with tempfile.TemporaryDirectory() as work:
            command = setup(tools, source, work)
            result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=300)
        if program != "valdrake-archive" or stream != "stdout":
            if result.returncode == 0:
                failures.append("%s: exit code 0" % title)
        output = result.stdout if stream == "stdout" else result.stderr
        lines = (result.stdout + result.stderr).split(b"\n")
        for line in lines:
            if raw_controls(line):
                failures.append("%s: a raw control character or a byte that is no UTF-8 in %r" % (title, line[:200]))
            if line.startswith(b"Warning: forged") or line.startswith(b"forged"):
                failures.append("%s: a name's line break began a line: %r" % (title, line[:200]))
            if len(line) > LINE_LIMIT:
                failures.append("%s: a line of %d bytes" % (title, len(line)))
        text = [line.decode("utf-8", "replace") for line in output.split(b"\n")]
        if not any(line.startswith(start) and all(part in line for part in shown) for line in text):
            failures.append("%s: no line '%s...' that shows %s; the %s was:\n%s" %
                            (title, start, " and ".join(repr(part) for part in shown), stream,
                             output.decode("utf-8", "replace")[:3000]))
    for failure in failures:
        print(failure, file=sys.stderr)
    if failures:
        sys.exit(1)
    print("%d files in %d programs: each line one line, its names escaped" %
          (len(CASES), len({case[0] for case in CASES})))


main()
