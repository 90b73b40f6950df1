"""Imported by the tests that run the picture and model scripts: the scripts write into the tree
they stand in, so each run gets a copy of them and of what they read, as a fresh clone holds it."""
import os
import shutil


def picture_tools(source, tree):
    """TREE made a copy of SOURCE's picture and model scripts, their shared modules, the model
    recipes and the PNG reader the loading picture's script takes; TREE's Data/data starts empty."""
    for folder in ("Tools/GuiTextures", "Tools/ModelTool", "Tools/Shared"):
        shutil.copytree(os.path.join(source, folder), os.path.join(tree, folder),
                        ignore=shutil.ignore_patterns("__pycache__"))
    for name in ("Data/models/recipes.json", "Tests/Support/screen_picture.py"):
        os.makedirs(os.path.dirname(os.path.join(tree, name)), exist_ok=True)
        shutil.copy(os.path.join(source, name), os.path.join(tree, name))
    return tree
