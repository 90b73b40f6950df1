#!/usr/bin/env python3
"""The model recipe tool: the same recipes give the same bytes, every file it writes passes a
strict glTF check, a recipe it cannot make is refused with its model named, and a hostile recipe
(numbers not finite or out of range, lists, copies or sizes past the limits) is refused in one
line naming the field, with exit code 2, before anything is built. Usage: model_recipes_test.py
SOURCE_DIR"""
import concurrent.futures
import json
import os
import subprocess
import sys
import tempfile
import unittest

import gltf_strict

SOURCE = sys.argv.pop(1) if len(sys.argv) > 1 else os.getcwd()
TOOL = os.path.join(SOURCE, "Tools", "ModelTool", "make_models.py")
RECIPES = os.path.join(SOURCE, "Data", "models", "recipes.json")


# Only a guard against a hang: the tool answers each hostile recipe at once.
GUARD_SECONDS = 120
PART = {"shape": "box", "at": [0, 0, 50], "size": [100, 100, 100]}


def run(recipes, folder):
    return subprocess.run([sys.executable, TOOL, recipes, folder], capture_output=True, text=True,
                          timeout=GUARD_SECONDS)


def run_book(book, replacements=()):
    """Runs the tool on BOOK written as JSON, each (placeholder, text) of REPLACEMENTS put in as raw
    text, in a folder of its own: (exit code, stdout, stderr, the recipe file's path, the files
    written)."""
    text = json.dumps(book)
    for placeholder, raw in replacements:
        text = text.replace(json.dumps(placeholder), raw)
    with tempfile.TemporaryDirectory() as folder:
        recipes = os.path.join(folder, "recipes.json")
        with open(recipes, "w", encoding="utf-8") as f:
            f.write(text)
        result = run(recipes, os.path.join(folder, "out"))
        return result.returncode, result.stdout, result.stderr, recipes, files(os.path.join(folder, "out"))


def run_all(cases, each):
    """EACH(case) for every case, a few at a time: every run starts a Python of its own."""
    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        return list(pool.map(each, cases))


def files(folder):
    found = {}
    for root, _, names in os.walk(folder):
        for name in names:
            with open(os.path.join(root, name), "rb") as f:
                found[os.path.relpath(os.path.join(root, name), folder)] = f.read()
    return found


class ModelRecipes(unittest.TestCase):
    def test_the_shipped_recipes_make_the_same_bytes_each_time_within_the_size_limits(self):
        with tempfile.TemporaryDirectory() as first, tempfile.TemporaryDirectory() as second:
            self.assertEqual(run(RECIPES, first).returncode, 0)
            self.assertEqual(run(RECIPES, second).returncode, 0)
            made = files(first)
            self.assertEqual(made, files(second))
            with open(RECIPES, encoding="utf-8") as f:
                names = json.load(f)["models"].keys()
            self.assertEqual(sorted(made), sorted(os.path.join(*n.split("/")) + ".glb" for n in names))
            for name, data in made.items():
                self.assertEqual(gltf_strict.problems(data), [], name)
                self.assertLess(len(data), 256 * 1024, name)
            self.assertLess(sum(len(d) for d in made.values()), 8 * 1024 * 1024)

    def test_a_recipe_it_cannot_make_is_refused_naming_the_model(self):
        part = {"shape": "box", "at": [0, 0, 50], "size": [100, 100, 100]}
        cases = [
            ("a part outside the box", {"box": [[-10, -10, 0], [10, 10, 100]], "parts": [part]}, "not its box"),
            ("a missing bone", {"parts": [dict(part, bone="arm")]}, "no bone named 'arm'"),
            ("an unknown shape", {"parts": [dict(part, shape="torus")]}, "torus"),
            ("a bone before its parent", {"bones": [{"name": "a", "parent": "b"}], "parts": [part]}, "not named before"),
            ("falling times", {"bones": [{"name": "a"}], "parts": [part],
                               "animations": [{"names": ["x"], "keys": {"a": {"turn": [[1, ["z", 0]], [0, ["z", 9]]]}}}]},
             "times must rise"),
            ("a path outside the folder", None, "inside the output folder"),
            # The game finds bones and animations by name without regard to letter case.
            ("bones named alike but for letter case",
             {"bones": [{"name": "Turret"}, {"name": "tURRET", "parent": "Turret"}], "parts": [part]},
             "'tURRET' is 'Turret' again to the game"),
            ("animations named alike but for letter case", animated(names=["Fire", "fire"]),
             "'fire' is 'Fire' again to the game"),
            ("a bone name with a tab", {"bones": [{"name": "a\tb"}], "parts": [part]}, "control character"),
            ("an animation name with a line end", animated(names=["a\nb"]), "control character"),
        ]
        for what, model, message in cases:
            with self.subTest(what), tempfile.TemporaryDirectory() as folder:
                name = "../escape" if model is None else "data/bad"
                recipes = os.path.join(folder, "recipes.json")
                with open(recipes, "w", encoding="utf-8") as f:
                    json.dump({"models": {name: model or {"parts": [part]}}}, f)
                result = run(recipes, os.path.join(folder, "out"))
                self.assertEqual(result.returncode, 1)
                self.assertIn(name, result.stderr)
                self.assertIn(message, result.stderr)
                self.assertFalse(os.path.exists(os.path.join(folder, "out", "data", "bad.glb")))

    def test_a_recipe_file_nested_past_the_limit_is_refused_in_one_line(self):
        # Brackets inside a string do not count; a million levels of lists do.
        for what, text, message in [
            ("nested a million deep", '{"models":{"data/bad":' + "[" * 1000000 + "]" * 1000000 + "}}",
             "nested deeper than 64 levels"),
            ("brackets in a name", '{"models":{"data/[[[\\"[[[":{"parts":[]}}}', "needs at least one part"),
        ]:
            with self.subTest(what), tempfile.TemporaryDirectory() as folder:
                recipes = os.path.join(folder, "recipes.json")
                with open(recipes, "w", encoding="utf-8") as f:
                    f.write(text)
                result = run(recipes, os.path.join(folder, "out"))
                self.assertEqual(result.returncode, 1)
                self.assertEqual(len(result.stderr.strip().splitlines()), 1, result.stderr)
                self.assertIn(message, result.stderr)


def animated(**animation):
    """A model of one bone "a" with one animation: ANIMATION's fields over a one-key turn."""
    base = {"names": ["idle"], "keys": {"a": {"turn": [[0, ["z", 10]]]}}}
    return {"bones": [{"name": "a"}], "parts": [PART], "animations": [dict(base, **animation)]}


def turned(*frames):
    return animated(keys={"a": {"turn": list(frames)}})


def moved(*frames):
    return animated(keys={"a": {"move": list(frames)}})


# Each numeric field of a recipe, by class: (field as the line names it, a model whose field holds
# the placeholder VALUE, the class's range). Every class is tried with every hostile value.
VALUE = "@value@"
FIELDS = [
    ("data/bad.parts[0].at[1]", {"parts": [dict(PART, at=[0, VALUE, 0])]}, (-100000, 100000)),
    ("data/bad.parts[0].size[2]", {"parts": [dict(PART, size=[1, 1, VALUE])]}, (0.01, 100000)),
    ("data/bad.parts[0].top[0]", {"parts": [dict(PART, top=[VALUE, 1])]}, (0, 100000)),
    ("data/bad.parts[0].sides", {"parts": [dict(PART, sides=VALUE)]}, (3, 32)),
    ("data/bad.parts[0].color[1]", {"parts": [dict(PART, color=[1, VALUE, 1])]}, (0, 255)),
    ("data/bad.animations[0].keys.a.turn[1][2][1]", turned([0, ["z", 1]], [1, ["x", 2], ["z", VALUE]]), (-360, 360)),
    ("data/bad.animations[0].keys.a.turn[1][0]", turned([0, ["z", 1]], [VALUE, ["z", 2]]), (0, 3600)),
]
# Other fields of the classes above, each tried with one value.
MORE_FIELDS = [
    ("data/bad.parts[0].radius", {"parts": [{"shape": "cylinder", "radius": VALUE, "length": 5}]}),
    ("data/bad.parts[0].length", {"parts": [{"shape": "cone", "radius": 5, "length": VALUE}]}),
    ("data/bad.parts[0].tipRadius", {"parts": [{"shape": "cone", "radius": 5, "length": 5, "tipRadius": VALUE}]}),
    ("data/bad.parts[0].radius[1]", {"parts": [{"shape": "sphere", "radius": [1, VALUE, 1]}]}),
    ("data/bad.parts[0].radius", {"parts": [{"shape": "sphere", "radius": VALUE}]}),
    ("colors.paint[2]", {"parts": [dict(PART, color="paint")]}),
    ("data/bad.color[0]", {"color": [VALUE, 1, 1], "parts": [PART]}),
    ("data/bad.bones[1].at[0]", {"bones": [{"name": "a"}, {"name": "b", "parent": "a", "at": [VALUE, 0, 0]}],
                                 "parts": [PART]}),
    ("data/bad.box[1][2]", {"box": [[-50, -50, 0], [50, 50, VALUE]], "parts": [PART]}),
    ("data/bad.animations[0].keys.a.move[0][3]", moved([0, 1, 2, VALUE])),
]
# Raw JSON for each hostile value; Python's JSON reader takes NaN and the infinities.
HOSTILE = [("NaN", "NaN"), ("Infinity", "Infinity"), ("-Infinity", "-Infinity"), ("1e300", "1e300"),
           ("a whole number of 400 digits", "9" * 400), ("a whole number of 5000 digits", "-" + "9" * 5000)]


def just_outside(low, high):
    return [("just above %g" % high, repr(high + (0.5 if isinstance(high, int) and high < 100 else 0.001))),
            ("just below %g" % low, repr(low - (0.001 if low else 0.5)))]


class HostileRecipes(unittest.TestCase):
    def assert_refused(self, ran, field, code=2):
        """One line on stderr naming the recipe file and FIELD, exit code CODE, and no file written."""
        returncode, stdout, stderr, recipes, written = ran
        lines = stderr.splitlines()
        self.assertEqual((returncode, len(lines), stdout), (code, 1, ""), stderr)
        self.assertTrue(lines[0].startswith(recipes + ": "), lines[0])
        self.assertIn(field, lines[0])
        self.assertEqual(list(written), [])

    def test_a_number_not_finite_or_out_of_range_is_refused_in_one_line_naming_its_field(self):
        cases = [(field, model, what, raw) for field, model, (low, high) in FIELDS
                 for what, raw in HOSTILE + just_outside(low, high)]
        cases += [(field, model, "NaN", "NaN") for field, model in MORE_FIELDS]
        cases += [(field, model, "a negative number", "-1") for field, model in MORE_FIELDS[:5]]

        def each(case):
            field, model, _, raw = case
            return run_book({"colors": {"paint": [1, 2, VALUE]}, "models": {"data/bad": model}}, [(VALUE, raw)])

        for (field, _, what, _), ran in zip(cases, run_all(cases, each)):
            with self.subTest(field=field, value=what):
                self.assert_refused(ran, field)

    def test_long_lists_and_copy_chains_are_refused_before_anything_is_built(self):
        # A tool that builds first runs each of these for seconds to minutes and then fails, or
        # writes what the game refuses; each is refused from the recipe's declared sizes.
        chain = {"data/m0": {"parts": [PART]}}
        chain.update(("data/m%d" % i, {"like": "data/m%d" % (i - 1)}) for i in range(1, 3000))
        fan = {"data/m": {"parts": [PART]}}
        fan.update(("data/copy%d" % i, {"like": "data/m"}) for i in range(20000))
        bones = [{"name": "b0"}] + [{"name": "b%d" % i, "parent": "b0"} for i in range(1, 10000)]
        # case: the recipe file, what its line names
        cases = [
            ("20000 parts", {"data/bad": {"parts": [PART] * 20000}},
             ["data/bad.parts[", "over the 262144 bytes a model's file may take"]),
            ("a chain of 3000 copies", chain, ["data/m65.like: a chain of more than 64 copies"]),
            ("20000 copies of one model", fan, ["models: the models up to", "over the 8 MiB"]),
            ("100000 names of an animation", {"data/bad": animated(names=["n%d" % i for i in range(100000)])},
             ["data/bad.animations[0].names", "over the 262144 bytes"]),
            ("60000 keys", {"data/bad": turned(*[[i * 0.01, ["z", 1]] for i in range(60000)])},
             ["data/bad.animations[0].keys.a.turn:", "over the 262144 bytes"]),
            ("100000 turns in one key", {"data/bad": turned([0] + [["z", 1]] * 100000)},
             ["data/bad.animations[0].keys.a.turn[0]: 100000 turns, over the 8"]),
            ("10000 bones", {"data/bad": {"bones": bones, "parts": [PART]}},
             ["data/bad.bones: 10000 bones, over the 256"]),
            ("256 bones of a skinned model", {"data/bad": {"skinned": True, "bones": bones[:256], "parts": [PART]}},
             ["data/bad.bones: 256 bones, over the 255 a skinned model may have"]),
            ("300 names replaying 1500 keys",
             {"data/bad": dict(turned(*[[i * 0.01, ["z", 1]] for i in range(1500)]),
                               animations=[dict(turned(*[[i * 0.01, ["z", 1]] for i in range(1500)])["animations"][0],
                                                names=["n%d" % i for i in range(300)])])},
             ["data/bad.animations: their keys, read once a name", "over 8 times the file's"]),
            ("key times that meet as 32-bit floats",
             {"data/bad": turned([0, ["z", 1]], [1, ["z", 2]], [1.00000001, ["z", 3]])},
             ["data/bad.animations[0].keys.a.turn[2][0]: 1.00000001 is the same 32-bit float as the key before"]),
            ("a bone name of 64 bytes", {"data/bad": {"bones": [{"name": "\u00e9" * 32}], "parts": [PART]}},
             ["data/bad.bones[0].name: 64 bytes, over the 63 the game takes in a name"]),
            ("an animation name of 64 bytes", {"data/bad": animated(names=["n" * 64])},
             ["data/bad.animations[0].names[0]: 64 bytes, over the 63"]),
            ("a recipe file of 3 MiB", {"about": "x" * (3 * 1024 * 1024), "models": {"data/bad": {"parts": [PART]}}},
             ["over the 2097152 bytes a recipe file may take"]),
        ]

        def each(case):
            book = case[1]
            return run_book(book if "about" in book else {"models": book})

        for (what, _, words), ran in zip(cases, run_all(cases, each)):
            with self.subTest(what):
                for word in words:
                    self.assert_refused(ran, word)

    def test_recipes_at_the_limits_make_files_a_strict_gltf_reader_takes(self):
        far = [dict(PART, at=[100000, -100000, 100000], size=[100000, 100000, 100000], top=[0, 0.01],
                    color=[0, 0, 0]),
               dict(PART, at=[-100000, 100000, -100000], size=[0.01, 0.01, 0.01], color=[127.5, 0, 255]),
               dict(PART, top=[0, 0], color=[255, 255, 255])]
        round_parts = [{"shape": "cone", "sides": 3, "radius": 100000, "length": 0.01},
                       {"shape": "cylinder", "sides": 32, "radius": 0.01, "length": 100000, "tipRadius": 0.01,
                        "axis": "-x"},
                       {"shape": "sphere", "sides": 32, "radius": [0.01, 100000, 5]},
                       {"shape": "sphere", "sides": 3, "radius": 0.01}]
        eight = [["x", 360], ["y", -360], ["z", 45], ["x", 1], ["y", 2], ["z", 3], ["x", 4], ["y", 5]]
        just_after_one = 1.0000001192092896   # the next 32-bit float after 1
        posed = {"bones": [{"at": [0, 0, 0]}, {"name": "b", "parent": "", "at": [100000, 100000, 100000]},
                           {"name": "c", "at": [-100000, -100000, -100000]}],
                 "parts": [dict(PART, bone="b"), dict(PART, bone="c", color=[9, 9, 9])],
                 "animations": [{"names": ["spin", "spin again"],
                                 "keys": {"b": {"turn": [[0, ["z", -360]], [1] + eight, [just_after_one, ["y", 0]],
                                                         [3600, ["z", 1]]]},
                                          "c": {"move": [[0, 100000, -100000, 100000],
                                                         [3600, -100000, 100000, -100000]]}}}]}
        chain = [{"name": "b0"}] + [{"name": "b%d" % i, "parent": "b%d" % (i - 1), "at": [0, 0, i]}
                                    for i in range(1, 255)]
        fan = [{"name": "b0"}] + [{"name": "b%d" % i, "parent": "b0"} for i in range(1, 256)]
        models = {"data/edge/far": {"parts": far}, "data/edge/round": {"parts": round_parts},
                  "data/edge/posed": posed,
                  "data/edge/skinned": {"skinned": True, "bones": chain,
                                        "parts": [dict(PART, bone="b254"), dict(PART, bone="b0", color=[1, 1, 1])]},
                  "data/edge/bones": {"bones": fan, "parts": [dict(PART, bone="b255")]},
                  "data/edge/copy0": {"parts": [PART]}}
        models.update(("data/edge/copy%d" % i, {"like": "data/edge/copy%d" % (i - 1)}) for i in range(1, 65))
        returncode, _, stderr, _, written = run_book({"models": models})
        self.assertEqual((returncode, stderr), (0, ""))
        self.assertEqual(sorted(written), sorted(os.path.join(*name.split("/")) + ".glb" for name in models))
        for name, data in written.items():
            with self.subTest(name):
                self.assertEqual(gltf_strict.problems(data), [])


if __name__ == "__main__":
    unittest.main()
