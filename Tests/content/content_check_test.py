#!/usr/bin/env python3
"""The content check on hostile level folders: every file it cannot use, and every level name that
is not one plain folder under the levels folder, ends it with one line naming the file or the name
and exit code 2; never a traceback, a hang or a pass. Usage: content_check_test.py SOURCE_DIR"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.path.realpath(sys.argv.pop(1) if len(sys.argv) > 1 else os.getcwd())
CHECK = os.path.join(SOURCE, "Tools", "ContentCheck", "valdrake_content.py")
LEVEL = os.path.join("levels", "outpost", "data", "level", "outpost")
# A copy of the outpost beside the data, named by its path as the README's copy is.
COPY_LEVEL = os.path.join("copy", "outpost", "data", "level", "outpost")
SCENE = os.path.join(LEVEL, "outpost.vscene")
SCRIPT = os.path.join(LEVEL, "outpost_mission.lua")
BANK = os.path.join("data", "sound", "pc", "skerrow_soundbank.fev")
MODELS = os.path.join("data", "models.json")
RECIPES = os.path.join("sound", "recipes.json")
# Past the check's limits: 16 MiB a file, 64 MiB a settings file (as the game reads them), JSON 64
# levels deep.
HUGE_BYTES = 16 * 1024 * 1024 + 1
HUGE_SETTINGS_BYTES = 64 * 1024 * 1024 + 1
TOO_DEEP = 65
# Only a guard against a hang: each run takes a second or two.
GUARD_SECONDS = 120


def linked_copy(source, target):
    """Data as the game ships it, each file a link to the tree's own: a case replaces one link."""
    for root, folders, names in os.walk(source):
        here = os.path.join(target, os.path.relpath(root, source))
        os.makedirs(here, exist_ok=True)
        for name in names:
            os.symlink(os.path.join(root, name), os.path.join(here, name))


def replace(data, relative, content):
    path = os.path.join(data, relative)
    os.remove(path)
    with open(path, "wb") as f:
        f.write(content if isinstance(content, bytes) else content.encode("utf-8"))


def sparse(path, size):
    with open(path, "wb") as f:
        f.truncate(size)


def arrays(depth):
    return "[" * depth + "]" * depth


def nested(depth):
    """An object holding arrays DEPTH levels deep in all, with brackets in a text that do not count."""
    return '{"note": "[[[[{{{{", "deep": %s}' % arrays(depth - 1)


def run(data, level):
    """The check of LEVEL, run from the folder holding DATA (a level's path is taken from there)."""
    command = [sys.executable, CHECK, level, "--data", data, "--source", SOURCE]
    try:
        return subprocess.run(command, capture_output=True, text=True, timeout=GUARD_SECONDS,
                              cwd=os.path.dirname(data))
    except subprocess.TimeoutExpired:
        return None


class HostileLevelFolders(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp()
        self.data = os.path.join(self.work, "Data")
        linked_copy(os.path.join(SOURCE, "Data"), self.data)

    def tearDown(self):
        shutil.rmtree(self.work)

    def set(self, relative, content):
        replace(self.data, relative, content)

    def swap(self, relative, make):
        path = os.path.join(self.data, relative)
        os.remove(path)
        make(path)

    def test_the_linked_copy_passes_and_json_at_the_depth_limit_is_read(self):
        with open(os.path.join(SOURCE, "Data", RECIPES), encoding="utf-8") as f:
            text = f.read().rstrip()
        # The recipes' object and 63 arrays in one more recipe: 64 levels.
        self.set(RECIPES, text[:-1] + ', "data/sound/pc/unused.wav": %s, "[[{{": "[[[[{{{{"}' % arrays(63))
        result = run(self.data, "outpost")
        self.assertIsNotNone(result, "the check did not end")
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, "", ""))

    def test_names_are_found_as_the_game_finds_them(self):
        # The game's file layer folds ASCII letter case and reads '\\' as '/'; other letters it
        # takes as they stand.
        with open(os.path.join(SOURCE, "Data", SCENE), encoding="utf-8") as f:
            scene = f.read()
        os.makedirs(os.path.join(self.data, "data", "level", "asset", "units", "\u00e4"))
        with open(os.path.join(self.data, "data", "level", "asset", "units", "\u00e4", "a.png"), "wb") as f:
            f.write(b"picture")
        cases = [
            ("letter case and backslashes", '"DATA\\\\Level\\\\Asset/UNITS\\\\Tank_Track.PNG"', 0, ""),
            ("a folder in another ASCII case", '"data/LEVEL/asset/units/\u00e4/A.png"', 0, ""),
            ("a letter beyond ASCII in another case", '"data/level/asset/units/\u00c4/a.png"', 1,
             "texture data/level/asset/units/\u00c4/a.png: no file\n"),
        ]
        for what, name, code, out in cases:
            with self.subTest(what):
                # The name stands in a decal of the scene's own, last among its entities.
                probe = ',\n    { "class": "cDecal", "key": "NameProbe", "variables": { "mProjectionTexture": %s } }' % name
                self.assertEqual(scene.count("\n  ],\n  \"lights\""), 1)
                self.set(SCENE, scene.replace("\n  ],\n  \"lights\"", probe + "\n  ],\n  \"lights\""))
                result = run(self.data, "outpost")
                self.assertIsNotNone(result, "the check did not end")
                self.assertEqual((result.returncode, result.stdout, result.stderr), (code, out, ""))

    def test_a_level_named_by_its_path_is_that_folder_checked(self):
        # The copy is checked, not the shipped level of its name: what the copy breaks is named,
        # by a relative path and an absolute one, and the shipped level still passes.
        shutil.copytree(os.path.join(SOURCE, "Data", "levels", "outpost"), os.path.join(self.work, "copy", "outpost"))
        scene = os.path.join(self.work, COPY_LEVEL, "outpost.vscene")
        for level in ("copy/outpost", "copy/outpost/", os.path.join(self.work, "copy", "outpost")):
            with self.subTest(level):
                result = run(self.data, level)
                self.assertIsNotNone(result, "the check did not end")
                self.assertEqual((result.returncode, result.stdout, result.stderr), (0, "", ""))
        with open(scene, encoding="utf-8") as f:
            text = f.read()
        with open(scene, "w", encoding="utf-8") as f:
            f.write("".join(line for line in text.splitlines(True) if "cargo_plane.Model" not in line))
        for level in ("copy/outpost", os.path.join(self.work, "copy", "outpost")):
            with self.subTest(level):
                result = run(self.data, level)
                self.assertIsNotNone(result, "the check did not end")
                self.assertEqual((result.returncode, result.stdout, result.stderr),
                                 (1, "body CargoPlane (Unit_AirPlaneOnPath, entity 29): no model to draw\n", ""))
        result = run(self.data, "outpost")
        self.assertIsNotNone(result, "the check did not end")
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, "", ""))

    def test_each_unusable_file_or_level_name_ends_the_check_with_one_line_and_code_2(self):
        # A level folder outside the levels folder, named as the link to it is.
        outside = os.path.join(self.work, "elsewhere")
        shutil.copytree(os.path.join(SOURCE, "Data", LEVEL), os.path.join(outside, "stray", "data", "level", "stray"))
        outside_level = os.path.join(outside, "stray")
        outside_folder = os.path.join(outside_level, "data", "level", "stray")
        os.rename(os.path.join(outside_folder, "outpost.vscene"), os.path.join(outside_folder, "stray.vscene"))
        # case: what to do to the copy, the level name, the words of the one line
        cases = [
            ("a script in Latin-1", lambda: self.set(SCRIPT, b"-- caf\xe9\n"), "outpost",
             [SCRIPT, "not UTF-8 text (byte 6)"]),
            ("the sound bank a list", lambda: self.set(BANK, "[]"), "outpost", [BANK, "the top level is not an object"]),
            ("the bank's events an object", lambda: self.set(BANK, '{"events": {"a": 1}}'), "outpost",
             [BANK, "events is not a list"]),
            ("an event's name a number", lambda: self.set(BANK, '{"events": [{"name": 5}]}'), "outpost",
             [BANK, "events[0].name is not a name of 1 to 63 bytes", "the game leaves it out"]),
            ("the recipes a list", lambda: self.set(RECIPES, '["a.wav"]'), "outpost",
             [RECIPES, "the top level is not an object"]),
            ("a model's path a list", lambda: self.set(MODELS, '{"models": [{"path": []}]}'), "outpost",
             [MODELS, "models[0].path is not a text"]),
            ("the model table cut short", lambda: self.set(MODELS, '{"models": ['), "outpost", [MODELS, "not JSON"]),
            ("JSON one level too deep", lambda: self.set(BANK, nested(TOO_DEEP)), "outpost",
             [BANK, "JSON nested deeper than 64 levels (line 1)"]),
            ("JSON a hundred thousand deep", lambda: self.set(MODELS, arrays(100000)), "outpost",
             [MODELS, "JSON nested deeper than 64 levels"]),
            ("a settings file past the size limit",
             lambda: self.swap(os.path.join("data", "skerrow_trees.txt"), lambda p: sparse(p, HUGE_SETTINGS_BYTES)),
             "outpost", [os.path.join("data", "skerrow_trees.txt"), "67108865 bytes, more than 67108864"]),
            ("a texts file past the size limit",
             lambda: self.swap(os.path.join("loc", "texts.txt"), lambda p: sparse(p, HUGE_BYTES)),
             "outpost", [os.path.join("loc", "texts.txt"), "16777217 bytes, more than 16777216"]),
            ("a text list line the loc tool refuses", lambda: self.set(os.path.join("loc", "texts.txt"), "# x\nKEY\tonly\n"),
             "outpost", [os.path.join("loc", "texts.txt") + ":2:", "valdrake-loc refuses the list"]),
            ("the scene a pipe", lambda: self.swap(SCENE, os.mkfifo), "outpost", [SCENE, "not a regular file"]),
            ("the scene cut short", lambda: self.set(SCENE, '{"entities": ['), "outpost", [SCENE, "not JSON"]),
            ("the scene's entities an object", lambda: self.set(SCENE, '{"entities": {}}'), "outpost",
             [SCENE, "the scene's entities and paths are not lists"]),
            ("a path's node not three numbers",
             lambda: self.set(SCENE, '{"paths": [{"key": "P", "nodes": [[0, 0, 0], [1, "x", 0]]}]}'), "outpost",
             [SCENE, "paths[0].nodes[1]: not 3 finite numbers"]),
            ("the script a pipe", lambda: self.swap(SCRIPT, os.mkfifo), "outpost", [SCRIPT, "not a regular file"]),
            ("the texts a link to itself", lambda: self.swap(os.path.join("loc", "texts.txt"), lambda p: os.symlink(p, p)),
             "outpost", [os.path.join("loc", "texts.txt"), "Too many levels of symbolic links"]),
            ("no scene", lambda: os.remove(os.path.join(self.data, SCENE)), "outpost",
             [SCENE, "No such file or directory"]),
            ("the scene a folder", lambda: self.swap(SCENE, os.mkdir), "outpost", [SCENE, "not a regular file"]),
            ("the model table a link to nothing", lambda: self.swap(MODELS, lambda p: os.symlink(p + ".gone", p)),
             "outpost", [MODELS, "No such file or directory"]),
            ("an empty level name", None, "", ["level name ''", "not a plain folder name"]),
            ("level name ..", None, "..", ["level name '..'", "not a plain folder name"]),
            ("level name climbing out", None, "../levels/outpost", ["level name '../levels/outpost'", "not a plain"]),
            ("level name with a slash", None, "outpost/", ["level name 'outpost/'", "not a plain folder name"]),
            ("level name absolute, no level's folder", None, outside, ["level name '/", "not a plain folder name"]),
            ("a level's path whose scene is not named after it", lambda: os.rename(
                os.path.join(outside_folder, "stray.vscene"), os.path.join(outside_folder, "other.vscene")),
             outside_level, ["level name '/", "not a plain folder name"]),
            ("a level's path whose level folder links outside it",
             lambda: (shutil.rmtree(os.path.join(self.work, COPY_LEVEL)),
                      os.symlink(os.path.join(SOURCE, "Data", LEVEL), os.path.join(self.work, COPY_LEVEL))),
             "copy/outpost", ["level copy/outpost", "leads out of"]),
            ("a level linked from outside",
             lambda: os.symlink(outside_level, os.path.join(self.data, "levels", "stray")), "stray",
             ["level stray", "leads out of"]),
            ("a level whose folder links outside",
             lambda: (shutil.rmtree(os.path.join(self.data, LEVEL)), os.symlink(outside_folder, os.path.join(self.data, LEVEL))),
             "outpost", ["level outpost", "leads out of"]),
        ]
        for what, change, level, words in cases:
            with self.subTest(what):
                shutil.rmtree(self.data)
                linked_copy(os.path.join(SOURCE, "Data"), self.data)
                shutil.rmtree(os.path.join(self.work, "copy"), ignore_errors=True)
                shutil.copytree(os.path.join(SOURCE, "Data", "levels", "outpost"), os.path.join(self.work, "copy", "outpost"))
                if change:
                    change()
                result = run(self.data, level)
                self.assertIsNotNone(result, "the check did not end")
                lines = result.stderr.splitlines()
                self.assertEqual(result.returncode, 2, result.stdout + result.stderr)
                self.assertEqual(result.stdout, "")
                self.assertEqual(len(lines), 1, result.stderr)
                self.assertTrue(lines[0].startswith("valdrake-content: "), lines[0])
                for word in words:
                    self.assertIn(word, lines[0])


def chain(groups):
    """GROUPS groups, each based on the one before and then given a key of its own: a reader that
    copies a base's keys holds about GROUPS * GROUPS / 2 of them."""
    lines = ["Chain0.Key0 = 0"]
    for i in range(1, groups):
        lines += ["Chain%d.base = Chain%d" % (i, i - 1), "Chain%d.Key%d = %d" % (i, i, i)]
    return "\n".join(lines) + "\n"


def fan(keys):
    """One group of KEYS keys, then KEYS groups based on it, each with a key of its own."""
    lines = ["Wide.Key%d = %d" % (i, i) for i in range(keys)]
    for i in range(keys):
        lines += ["Heir%d.base = Wide" % i, "Heir%d.Own = %d" % (i, i)]
    return "\n".join(lines) + "\n"


def layered(times):
    """One group that takes a base after a key of its own TIMES times: each time leaves its
    lookups more layers to search."""
    lines = ["Under.Key = 1"]
    for i in range(times):
        lines += ["Over.Key%d = %d" % (i, i), "Over.base = Under"]
    return "\n".join(lines) + "\n"


class HostileSettings(unittest.TestCase):
    """A settings file far under the size limit whose bases would make a copying reader hold the
    square of its lines: the check answers in about the time of a plain run, with the game's
    reading of the bases, and ends a base chain the game ignores with one line and code 2. The
    case's lines open one of the files the game reads."""
    SETTINGS = os.path.join("data", "skerrow_weaponchange.txt")

    def setUp(self):
        self.work = tempfile.mkdtemp()
        self.data = os.path.join(self.work, "Data")

    def tearDown(self):
        shutil.rmtree(self.work)

    def test_bases_are_read_as_the_game_reads_them_however_long_or_wide(self):
        weapon = "Hostile.base = GunshipChainGun\nHostile.Fire1P = nosuch/event\n"
        # case: the settings file's text, the exit code, stdout, the words of stderr's one line
        cases = [
            ("a chain of 65 groups, as long as the game follows", chain(65), 0, "", []),
            ("a chain of 20000 groups", chain(20000), 2, "",
             [self.SETTINGS + ":130:", "the base chain of Chain65 through Chain64 is longer than 64 groups"]),
            ("a fan of 20000 heirs of a group of 20000 keys", fan(20000), 0, "", []),
            ("a base that leads back", "A.Key = 1\nB.base = A\nA.base = B\n", 2, "",
             [self.SETTINGS + ":3:", "the base chain of A through B leads back to A"]),
            ("a group its own base", "A.Key = 1\nA.base = A\n", 2, "", ["leads back to A"]),
            ("a base taken once too often", layered(200), 2, "",
             [self.SETTINGS + ":", "Over inherits Under once too often", "more than 256"]),
            ("a weapon that inherits its sounds and names one that is missing", weapon, 1,
             "sound event nosuch/event (Hostile.Fire1P): not in the sound bank\n", []),
        ]
        for what, text, code, out, words in cases:
            with self.subTest(what):
                shutil.rmtree(self.data, ignore_errors=True)
                linked_copy(os.path.join(SOURCE, "Data"), self.data)
                with open(os.path.join(SOURCE, "Data", self.SETTINGS), encoding="utf-8") as f:
                    text += f.read()
                replace(self.data, self.SETTINGS, text)
                result = run(self.data, "outpost")
                self.assertIsNotNone(result, "the check did not end")
                self.assertEqual((result.returncode, result.stdout), (code, out), result.stderr)
                lines = result.stderr.splitlines()
                self.assertEqual(len(lines), 1 if words else 0, result.stderr)
                for word in words:
                    self.assertIn(word, lines[0])


if __name__ == "__main__":
    unittest.main()
