#!/usr/bin/env python3
"""Every shipped tool that writes below a folder it was given makes or enters only real folders of
that tree. A link standing among the output's folders (to a folder elsewhere that holds a file of
the same name, or to another folder of the tree), or a file in a folder's place, is refused in one
line naming that folder, with an exit code other than 0; the file elsewhere keeps its bytes and
nothing is written outside the given folder. With real folders the same run writes its file.

  tool_output_folders.py BIN_DIR SOURCE_DIR
"""
import json
import os
import subprocess
import sys
import tempfile

TIMEOUT_SECONDS = 60
PRECIOUS = b"somebody else's bytes\n"
TINY_RECIPE = {"colors": {"marker": [200, 200, 0]},
               "models": {"data/helper/excl_mark": {
                   "box": [[-4, -4, 20], [4, 4, 60]], "color": "marker",
                   "parts": [{"shape": "box", "at": [0, 0, 40], "size": [8, 8, 40]}]}}}
TINY_SOUND = {"data/sound/pc/tick.wav": {"seconds": 0.05, "layers": [{"kind": "tone"}]}}


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode())


# Each set-up gives the command, the folder it was given and the file it writes below it.
def extract(tools, work):
    write(work + "/data/level/a/b.txt", b"packed bytes")
    subprocess.run([tools["valdrake-archive"], "pack", work + "/data", work + "/packed"], check=True,
                   stdout=subprocess.DEVNULL, timeout=TIMEOUT_SECONDS)
    write(work + "/names.txt", "data\\level\\a\\b.txt\n")
    return ([tools["valdrake-archive"], "extract", work + "/packed", work + "/out", work + "/names.txt"],
            "out", "data/level/a/b.txt")


def sounds(tools, work):
    write(work + "/recipes.json", json.dumps(TINY_SOUND))
    return [tools["valdrake-sound"], work + "/recipes.json", work + "/out"], "out", "data/sound/pc/tick.wav"


def models(tools, work):
    write(work + "/recipes.json", json.dumps(TINY_RECIPE))
    return ([sys.executable, tools["make_models"], work + "/recipes.json", work + "/out"], "out",
            "data/helper/excl_mark.glb")


# What stands among the output's folders, at the folder FIRST (the first below the given one) or
# DEEPER (the one holding the file); None: real folders.
def link_elsewhere(work, folder, relative):
    os.symlink(work + "/elsewhere/" + os.path.relpath(folder, work + "/out"), folder)


def link_in_tree(work, folder, relative):
    os.makedirs(work + "/out/other", exist_ok=True)
    os.symlink(os.path.relpath(work + "/out/other", os.path.dirname(folder)), folder)


def file_there(work, folder, relative):
    write(folder, b"a file where a folder belongs\n")


FORMS = [("a link to a folder elsewhere", link_elsewhere), ("a link to a folder of the tree", link_in_tree),
         ("a file", file_there)]


def run(command):
    try:
        return subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              timeout=TIMEOUT_SECONDS, env=dict(os.environ, PYTHONDONTWRITEBYTECODE="1"))
    except subprocess.TimeoutExpired:
        return None


def files_below(folder):
    return sorted(os.path.relpath(os.path.join(at, name), folder)
                  for at, _, names in os.walk(folder) for name in names)


def check(title, result, work, folder, relative, refused):
    if result is None:
        return ["%s: still running after %d s" % (title, TIMEOUT_SECONDS)]
    problems = []
    text = result.stderr.decode("utf-8", "replace")
    with open(work + "/elsewhere/" + relative, "rb") as f:
        if f.read() != PRECIOUS:
            problems.append("%s: the file elsewhere lost its bytes" % title)
    if files_below(work + "/elsewhere") != [relative]:
        problems.append("%s: written elsewhere: %s" % (title, files_below(work + "/elsewhere")))
    if not refused:
        if result.returncode != 0 or not os.path.isfile(work + "/out/" + relative):
            problems.append("%s: not written (exit code %d): %s" % (title, result.returncode, text[:400]))
        return problems
    named = [line for line in text.splitlines() if folder + ": " in line]
    if result.returncode == 0:
        problems.append("%s: exit code 0" % title)
    if "Traceback" in text or "Sanitizer" in text:
        problems.append("%s: %s" % (title, text[-400:]))
    if len(text.splitlines()) != 1 or not named:
        problems.append("%s: not one line naming %s: %r" % (title, folder, text[:600]))
    if os.path.exists(work + "/out/other/" + os.path.basename(relative)):
        problems.append("%s: written through the link into the tree's other folder" % title)
    return problems


def one(title, tools, setup, depth, form, work):
    """Runs the tool with FORM standing at DEPTH below its given folder in WORK: what is wrong, and
    the run."""
    command, given, relative = setup(tools, work)
    write(work + "/elsewhere/" + relative, PRECIOUS)
    names = relative.split("/")
    folder = work + "/" + given + "/" + "/".join(names[:1] if depth == "first" else names[:-1])
    if form:
        os.makedirs(os.path.dirname(folder), exist_ok=True)
        form(work, folder, relative)
    result = run(command)
    return check(title, result, work, os.path.relpath(folder, work), relative, form is not None), result


def main():
    bin_dir, source = sys.argv[1], os.path.abspath(sys.argv[2])
    tools = {name: os.path.join(bin_dir, name) for name in ("valdrake-archive", "valdrake-sound")}
    tools["make_models"] = source + "/Tools/ModelTool/make_models.py"
    failures = []
    count = 0
    for tool, setup in (("valdrake-archive extract", extract), ("valdrake-sound", sounds), ("make_models.py", models)):
        for depth in ("first", "deeper", None):
            for form_name, form in (FORMS if depth else [("real folders", None)]):
                title = "%s, %s as %s" % (tool, form_name, "the folder holding the file" if depth == "deeper"
                                          else "the first folder below the given one")
                with tempfile.TemporaryDirectory() as work:
                    failures += one(title if form else "%s, real folders" % tool, tools, setup, depth, form, work)[0]
                    count += 1
        # Past the 200 bytes a line shows of a path, the refused folder's own name stays in it.
        with tempfile.TemporaryDirectory() as top:
            work = os.path.join(top, *(["a-folder-of-forty-letters-or-so-in-length"] * 6))
            os.makedirs(work)
            title = "%s, below a given folder %d bytes long" % (tool, len(work))
            problems, result = one(title, tools, setup, "first", link_elsewhere, work)
            text = result.stderr.decode("utf-8", "replace") if result else ""
            if "(cut, " not in text or "/out/data: a link, not a folder of the tree" not in text:
                problems.append("%s: the line does not keep the folder's name: %r" % (title, text[:600]))
            failures += problems
            count += 1
    for failure in failures:
        print(failure, file=sys.stderr)
    if failures:
        sys.exit(1)
    print("%d outputs below a given folder: links and files among its folders refused, nothing written outside"
          % count)


main()
