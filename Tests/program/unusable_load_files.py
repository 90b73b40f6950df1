#!/usr/bin/env python3
"""Every file the game or the level reads at its load either loads, or ends the run before play with
exit code 2 and one line on stderr naming it, without --verbose. In a game folder of the test's own,
each case puts one file in a form the game cannot use: text in the wrong encoding, an empty file, a
link to itself, an archive record that claims more bytes than its entry holds, packed bytes that do
not inflate, an index cut inside a record, data cut short, JSON cut short, Lua that does not parse,
a wave that is text. A file that is simply absent where the game allows it plays, and a long data
root keeps the file's own name in the line.

  unusable_load_files.py BIN SOURCE
BIN: the folder of ValdrakeGame, valdrake-archive and the game's data; SOURCE: the source tree.
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile

TRY_HELP = "Try 'ValdrakeGame --help' for the options."
LEVEL_LEAD = "ValdrakeGame: level outpost cannot be played: "
RECORD = struct.Struct("<6I")   # key (two words), reserved, offset, size, packed size


class Folder:
    """A game folder of the test's own: the program's archives, texts and shaders copied, its
    sounds linked file by file, so that a case may put its own file in any of their places."""

    def __init__(self, bin_folder, work, name):
        self.root = os.path.join(work, name)
        for part in ("archives", "Loc", "shaders"):
            shutil.copytree(os.path.join(bin_folder, part), os.path.join(self.root, part))
        for folder, _, files in os.walk(os.path.join(bin_folder, "sounds")):
            into = os.path.join(self.root, os.path.relpath(folder, bin_folder))
            os.makedirs(into, exist_ok=True)
            for name in files:
                os.symlink(os.path.join(folder, name), os.path.join(into, name))

    def path(self, relative):
        return os.path.join(self.root, relative)

    def write(self, relative, data):
        path = self.path(relative)
        if os.path.lexists(path):
            os.unlink(path)
        with open(path, "wb") as f:
            f.write(data)


class Case:
    def __init__(self, title, make, wanted):
        self.title, self.make, self.wanted = title, make, wanted


def record_at(folder, archive, game_path, tools):
    """The index offset of GAME_PATH's record in ARCHIVE, found through the archive tool's listing."""
    names = os.path.join(folder.root, "names.txt")
    with open(names, "w") as f:
        f.write(game_path + "\n")
    listing = subprocess.run([tools["archive"], "list", folder.path("archives/" + archive), names],
                             stdout=subprocess.PIPE, text=True, check=True).stdout.splitlines()[1:]
    keys = [line.split()[0] for line in listing if line.split()[-1] != "-"]
    assert len(keys) == 1, listing
    index = open(folder.path("archives/" + archive + ".index"), "rb").read()
    for at in range(0, len(index), RECORD.size):
        words = RECORD.unpack_from(index, at)
        if "%08x%08x" % words[:2] == keys[0]:
            return at, words
    raise AssertionError("no record of " + game_path)


def claims_more(archive, game_path):
    """The entry's record claims one byte more than its packed bytes inflate to."""
    def make(folder, tools):
        at, words = record_at(folder, archive, game_path, tools)
        index = bytearray(open(folder.path("archives/" + archive + ".index"), "rb").read())
        RECORD.pack_into(index, at, *words[:4], words[4] + 1, words[5])
        folder.write("archives/" + archive + ".index", bytes(index))
    return make


def damaged_bytes(archive, game_path):
    """The entry's packed bytes past the zlib header turned to other bytes."""
    def make(folder, tools):
        _, words = record_at(folder, archive, game_path, tools)
        offset, packed = words[3], words[5]
        data = bytearray(open(folder.path("archives/" + archive + ".data"), "rb").read())
        for i in range(offset + 2, offset + min(packed, 40)):
            data[i] ^= 0x5A
        folder.write("archives/" + archive + ".data", bytes(data))
    return make


def cut(relative, keep):
    def make(folder, tools):
        data = open(folder.path(relative), "rb").read()
        folder.write(relative, data[:keep(len(data))])
    return make


def written(relative, data):
    return lambda folder, tools: folder.write(relative, data)


def removed(relative):
    return lambda folder, tools: os.unlink(folder.path(relative))


def linked_to_itself(relative):
    def make(folder, tools):
        os.unlink(folder.path(relative))
        os.symlink(os.path.basename(relative), folder.path(relative))
    return make


def repacked(archive, source, relative, change):
    """ARCHIVE packed again from SOURCE with CHANGE made to its file RELATIVE (None: left out)."""
    def make(folder, tools):
        copy = os.path.join(folder.root, "repack", "data")
        shutil.copytree(source(tools), copy)
        path = os.path.join(copy, relative)
        if change is None:
            os.unlink(path)
        else:
            with open(path, "rb") as f:
                data = change(f.read())
            with open(path, "wb") as f:
                f.write(data)
        subprocess.run([tools["archive"], "pack", copy, folder.path("archives/" + archive)], check=True,
                       stdout=subprocess.DEVNULL)
    return make


def system_data(tools):
    return os.path.join(tools["source"], "Data", "data")


def level_data(tools):
    return os.path.join(tools["source"], "Data", "levels", "outpost", "data")


SCRIPT = "level/outpost/outpost_mission.lua"
WAVE = "sounds/data/sound/pc/weapons_mg_1p.wav"

# title | how the case's folder is made | what the run must show: ("game", words) a line naming the
# file at the game's start, ("level", words) the level's line, ("command line", words) the level
# refused before the game starts, None a run that plays
CASES = [
    Case("the text table written as UTF-8", written("Loc/loc_unicode.csv", b"KEY\t-\tEnglish\nHELLO\t-\tHello\n"),
         ("game", ["Loc/loc_unicode.csv", "no text"])),
    Case("the text table empty", written("Loc/loc_unicode.csv", b""), ("game", ["loc_unicode.csv: the file is empty"])),
    Case("the text table a link to itself", linked_to_itself("Loc/loc_unicode.csv"),
         ("game", ["loc_unicode.csv", "Too many levels of symbolic links"])),
    Case("the text table absent", removed("Loc/loc_unicode.csv"), None),
    Case("a settings file whose record claims a byte more", claims_more("system", "data\\settings.txt"),
         ("game", ["archives\\system", "data\\settings.txt", "does not inflate"])),
    Case("the menu script's packed bytes damaged", damaged_bytes("system", "data\\gui\\menu\\Menu.lua"),
         ("game", ["archives\\system", "Menu.lua", "damaged"])),
    Case("the menu script not Lua",
         repacked("system", system_data, "gui/menu/Menu.lua", lambda data: data + b"\nend)\n"), ("game", ["Menu.lua"])),
    Case("the system archive's index cut inside a record", cut("archives/system.index", lambda size: size - 5),
         ("game", ["archives\\system", "index"])),
    Case("the models archive's data cut short", cut("archives/models.data", lambda size: size // 2),
         ("game", ["archives\\models", "models.data"])),
    Case("a model file's packed bytes damaged",
         damaged_bytes("models", "data\\level\\asset\\objects\\crate.glb"), ("game", ["crate.glb"])),
    Case("the model table's JSON cut short", repacked("system", system_data, "models.json", lambda data: data[:40]),
         ("game", ["models.json"])),
    Case("a font description's JSON cut short",
         repacked("system", system_data, "gui/fonts/Kestova_italic_bold36.fnt", lambda data: data[:10]),
         ("game", ["Kestova_italic_bold36.fnt"])),
    Case("the sound project cut short",
         repacked("system", system_data, "sound/pc/skerrow_soundbank.fev", lambda data: data[:len(data) // 2]),
         ("game", ["skerrow_soundbank.fev"])),
    Case("a shader library that is not JSON", written("shaders/BaseShaders.ShaderLib", b"technique Base { }\n"),
         ("game", ["baseshaders.shaderlib"])),
    Case("a wave of the level's sounds that is text", written(WAVE, b"RIFF but no wave\n"),
         ("level", ["weapons_mg_1p.wav"])),
    Case("the mission script's record claims a byte more",
         claims_more("outpost", "data\\level\\outpost\\outpost_mission.lua"),
         ("level", ["archives\\outpost", "outpost_mission.lua", "does not inflate"])),
    Case("the mission script not Lua", repacked("outpost", level_data, SCRIPT, lambda data: b"function Init(\n" + data),
         ("level", ["outpost_mission.lua"])),
    Case("the mission script empty", repacked("outpost", level_data, SCRIPT, lambda data: b""),
         ("level", ["outpost_mission.lua", "empty"])),
    Case("the mission script absent", repacked("outpost", level_data, SCRIPT, None), None),
    Case("the level archive's data cut before the scene", cut("archives/outpost.data", lambda size: 16),
         ("command line", ["outpost.data", "do not hold the scene's record"])),
    Case("the scene's packed bytes damaged", damaged_bytes("outpost", "data\\level\\outpost\\outpost.vscene"),
         ("level", ["archives\\outpost", "outpost.vscene", "damaged"])),
]


def check(case, result):
    """What is wrong with the run, or None."""
    if result is None:
        return "no end within 300 s"
    lines = result.stderr.splitlines()
    said = "exit code %d, stdout %r, stderr %r" % (result.returncode, result.stdout[-300:], result.stderr[-600:])
    if case.wanted is None:
        if result.returncode != 0 or "Fixed steps run: " not in result.stdout:
            return "did not play: " + said
        return None
    kind, words = case.wanted
    if result.returncode != 2 or "Fixed steps run: " in result.stdout:
        return "not refused with exit code 2: " + said
    expected = [TRY_HELP] if kind == "command line" else []
    if len(lines) != 1 + len(expected) or lines[1:] != expected:
        return "not one line: " + said
    lead = LEVEL_LEAD if kind != "game" else "ValdrakeGame: "
    if not lines[0].startswith(lead) or any(word not in lines[0] for word in words):
        return "the line does not start %r and name %s: %s" % (lead, words, said)
    if kind == "game" and lines[0].startswith(LEVEL_LEAD):
        return "a file of the game's start blamed on the level: " + said
    return None


def run(game, root, work):
    env = dict(os.environ, XDG_RUNTIME_DIR=work, XDG_DATA_HOME=os.path.join(work, "data"))
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "VALDRAKE_USER_ID", "VALDRAKE_VERBOSITY"):
        env.pop(name, None)
    try:
        # The level's load comes at about frame 500.
        return subprocess.run([game, "--data-root", root, "--play", "outpost", "--frames", "700"], env=env, cwd=work,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, errors="backslashreplace",
                              timeout=300)
    except subprocess.TimeoutExpired:
        return None


def main():
    bin_folder, source = sys.argv[1], sys.argv[2]
    game = os.path.join(bin_folder, "ValdrakeGame")
    tools = {"archive": os.path.join(bin_folder, "valdrake-archive"), "source": source}
    failures = []
    with tempfile.TemporaryDirectory() as work:
        for number, case in enumerate(CASES):
            folder = Folder(bin_folder, work, "game%d" % number)
            case.make(folder, tools)
            problem = check(case, run(game, folder.root, work))
            if problem:
                failures.append("%s: %s" % (case.title, problem))
            shutil.rmtree(folder.root)
        # Past the 200 bytes a message shows of a path, the line keeps the file's own name.
        deep = os.path.join(work, *(["a-folder-of-forty-letters-or-so-in-length"] * 8))
        os.makedirs(os.path.dirname(deep))
        folder = Folder(bin_folder, os.path.dirname(deep), os.path.basename(deep))
        os.unlink(folder.path("archives/system.index"))
        os.mkdir(folder.path("archives/system.index"))
        wanted = ("game", ["(cut, ", "/archives/system.index: a folder, not a regular file"])
        problem = check(Case("deep", None, wanted), run(game, folder.root, work))
        if problem:
            failures.append("a folder for the system index in a data root %d bytes long: %s" % (len(deep), problem))
    for failure in failures:
        print(failure, file=sys.stderr)
    if failures:
        sys.exit(1)
    print("%d files the load needs, each in a form it cannot use or absent: refused by name or played" %
          (len(CASES) + 1))


main()
