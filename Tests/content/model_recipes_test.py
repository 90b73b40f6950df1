#!/usr/bin/env python3
"""The model recipe tool: the same recipes give the same bytes, and a recipe it cannot make is
refused with its model named. Usage: model_recipes_test.py SOURCE_DIR"""
import json
import os
import subprocess
import sys
import tempfile
import unittest

SOURCE = sys.argv.pop(1) if len(sys.argv) > 1 else os.getcwd()
TOOL = os.path.join(SOURCE, "Tools", "ModelTool", "make_models.py")
RECIPES = os.path.join(SOURCE, "Data", "models", "recipes.json")


def run(recipes, folder):
    return subprocess.run([sys.executable, TOOL, recipes, folder], capture_output=True, text=True)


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
                self.assertEqual(data[:4], b"glTF", name)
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


if __name__ == "__main__":
    unittest.main()
