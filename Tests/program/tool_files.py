#!/usr/bin/env python3
"""Every file a shipped tool reads, writes or stamps, with something other than a file in its
place: a named pipe nobody writes or reads, a folder, a socket nobody listens on, a link to an
endless device, a link to itself, a file too large to take (sparse, a terabyte long), a link to a
device, and a link to a file of somebody else's at the output's name or at the fixed temporary
name beside it. Each tool refuses what is not a regular file in one line naming it and ends with
an exit code other than 0, without waiting, aborting or reading without end; it leaves what stood
there as it was; it replaces a link at its output's name with its own file, and the file the link
led to keeps its bytes.

  tool_files.py BIN_DIR SOURCE_DIR [TOOL...]    (only the cases of the tools named)
"""
import json
import os
import resource
import socket
import stat
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Support"))
from tool_tree import picture_tools  # noqa: E402

# Every refusal comes at once; a wait this long is a hang.
TIMEOUT_SECONDS = 20
# Bounds a tool that reads without end, so that the check cannot take the machine's memory.
MEMORY_LIMIT_BYTES = 1 << 30
PRECIOUS = b"somebody else's bytes\n"
MARKER = "kept.txt"
TINY_RECIPE = {"colors": {"marker": [200, 200, 0]},
               "models": {"data/helper/excl_mark": {
                   "box": [[-4, -4, 20], [4, 4, 60]], "color": "marker",
                   "parts": [{"shape": "box", "at": [0, 0, 40], "size": [8, 8, 40]}]}}}
TINY_SOUND = {"data/sound/pc/tick.wav": {"seconds": 0.05, "layers": [{"kind": "tone"}]}}


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode())


def json_file(path, value):
    write(path, json.dumps(value))
    return path


# What stands in a file's place: each makes it at PATH (beside it for "temporary link").
def form_pipe(path, work):
    os.mkfifo(path)


def form_folder(path, work):
    os.mkdir(path)
    write(os.path.join(path, MARKER), b"x")


def form_endless(path, work):
    os.symlink("/dev/zero", path)


def form_huge(path, work):
    with open(path, "wb") as f:
        f.truncate(1 << 40)


def form_device(path, work):
    os.symlink("/dev/null", path)


def form_link(path, work):
    os.symlink(os.path.join(work, "precious"), path)


def form_temporary_link(path, work):
    os.symlink(os.path.join(work, "precious"), path + ".tmp")


def form_socket(path, work):
    # Bound and closed: the socket's file stays, with nobody listening. Bound from its folder, as a
    # socket's path must be short.
    here = os.getcwd()
    os.chdir(os.path.dirname(path))
    try:
        with socket.socket(socket.AF_UNIX) as listener:
            listener.bind(os.path.basename(path))
    finally:
        os.chdir(here)


def form_loop(path, work):
    os.symlink(os.path.basename(path), path)


INPUT_FORMS = [("a named pipe", form_pipe), ("a folder", form_folder), ("a link to /dev/zero", form_endless),
               ("a sparse file of a terabyte", form_huge), ("a socket", form_socket), ("a link to itself", form_loop)]
OUTPUT_FORMS = [("a named pipe", form_pipe), ("a folder", form_folder), ("a link to /dev/null", form_device),
                ("a link to another file", form_link), ("a link at its .tmp name", form_temporary_link),
                ("a socket", form_socket)]
# Forms a writer replaces rather than refuses.
REPLACED = (form_link, form_temporary_link)


# Each set-up gives the command and the file whose place the form takes.
def loc_source(tools, work):
    return [tools["valdrake-loc"], work + "/texts.txt", work + "/out/loc.csv"], work + "/texts.txt"


def loc_table(tools, work):
    os.makedirs(work + "/out")
    return [tools["valdrake-loc"], tools["source"] + "/Data/loc/texts.txt", work + "/out/loc.csv"], work + "/out/loc.csv"


def sound_recipes(tools, work):
    return [tools["valdrake-sound"], work + "/recipes.json", work + "/sounds"], work + "/recipes.json"


def sound_file(tools, work):
    os.makedirs(work + "/sounds/data/sound/pc")
    return ([tools["valdrake-sound"], json_file(work + "/recipes.json", TINY_SOUND), work + "/sounds"],
            work + "/sounds/data/sound/pc/tick.wav")


def sound_stamp(tools, work):
    return ([tools["valdrake-sound"], json_file(work + "/recipes.json", TINY_SOUND), work + "/sounds",
             work + "/sounds.stamp"], work + "/sounds.stamp")


def packed(tools, work):
    write(work + "/data/a.txt", b"packed bytes")
    subprocess.run([tools["valdrake-archive"], "pack", work + "/data", work + "/packed"], check=True,
                   stdout=subprocess.DEVNULL, timeout=TIMEOUT_SECONDS)
    write(work + "/names.txt", b"data\\a.txt\n")
    return work + "/packed"


def archive_index_out(tools, work):
    write(work + "/data/a.txt", b"packed bytes")
    return [tools["valdrake-archive"], "pack", work + "/data", work + "/packed"], work + "/packed.index"


def archive_data_out(tools, work):
    write(work + "/data/a.txt", b"packed bytes")
    return [tools["valdrake-archive"], "pack", work + "/data", work + "/packed"], work + "/packed.data"


def archive_index_in(tools, work):
    base = packed(tools, work)
    os.unlink(base + ".index")
    return [tools["valdrake-archive"], "list", base], base + ".index"


def archive_names(tools, work):
    base = packed(tools, work)
    os.unlink(work + "/names.txt")
    return [tools["valdrake-archive"], "list", base, work + "/names.txt"], work + "/names.txt"


def archive_entry_out(tools, work):
    base = packed(tools, work)
    os.makedirs(work + "/out/data")
    return [tools["valdrake-archive"], "extract", base, work + "/out", work + "/names.txt"], work + "/out/data/a.txt"


def level_scene(tools, work):
    scene = work + "/level/data/level/hostile/hostile.vscene"
    os.makedirs(os.path.dirname(scene))
    return [tools["valdrake-level"], "bake", scene, "--data", tools["source"] + "/Data"], scene


def models_recipes(tools, work):
    return [sys.executable, tools["make_models"], work + "/recipes.json", work + "/models"], work + "/recipes.json"


def models_file(tools, work):
    os.makedirs(work + "/models/data/helper")
    return ([sys.executable, tools["make_models"], json_file(work + "/recipes.json", TINY_RECIPE), work + "/models"],
            work + "/models/data/helper/excl_mark.glb")


def models_stamp(tools, work):
    return ([sys.executable, tools["make_models"], json_file(work + "/recipes.json", TINY_RECIPE), work + "/models",
             work + "/models.stamp"], work + "/models.stamp")


def picture_tree(tools, work):
    """The picture tools write into the tree they stand in: a copy of the tools and recipes."""
    return picture_tools(tools["source"], work + "/tree")


def textures_out(tools, work):
    tree = picture_tree(tools, work)
    picture = tree + "/Data/data/level/asset/objects/Textures/electric_cable.dds"
    os.makedirs(os.path.dirname(picture))
    return [sys.executable, tree + "/Tools/GuiTextures/make_world_textures.py"], picture


def picture_recipes(tools, work):
    tree = picture_tree(tools, work)
    os.unlink(tree + "/Data/models/recipes.json")
    return [sys.executable, tree + "/Tools/GuiTextures/make_gui_textures.py"], tree + "/Data/models/recipes.json"


def loading_game(tools, work):
    """The game that draws the loading picture; it never runs, so no picture is written."""
    tree = picture_tree(tools, work)
    return [sys.executable, tree + "/Tools/GuiTextures/make_loading_picture.py", work + "/game"], work + "/game"


def batch_log(tools, work):
    os.makedirs(work + "/results")
    return ([sys.executable, tools["gtest_batch"], "batch", work + "/results", "0", "1", "/bin/true"],
            work + "/results/true.0.log")


def batch_done(tools, work):
    os.makedirs(work + "/results")
    return ([sys.executable, tools["gtest_batch"], "batch", work + "/results", "0", "1", "/bin/true"],
            work + "/results/true.0.done")


def unity_list(tools, work):
    return [sys.executable, tools["unity_groups"], "8", work + "/list.txt", work + "/groups.txt"], work + "/list.txt"


def unity_source(tools, work):
    write(work + "/list.txt", work + "/a.cpp\n")
    return [sys.executable, tools["unity_groups"], "8", work + "/list.txt", work + "/groups.txt"], work + "/a.cpp"


def unity_groups(tools, work):
    write(work + "/a.cpp", b"namespace { int gCount; }\n")
    write(work + "/list.txt", work + "/a.cpp\n")
    return [sys.executable, tools["unity_groups"], "8", work + "/list.txt", work + "/groups.txt"], work + "/groups.txt"


def verdict_log(tools, work):
    """A finished batch's log, newer than the program it ran; the test itself then fails."""
    os.makedirs(work + "/results")
    write(work + "/results/false.0.done", b"0\n")
    return ([tools["valdrake-test-verdict"], work + "/results", "/bin/false", "--gtest_filter=Suite.Test"],
            work + "/results/false.0.log")


# tool | the file's part | set-up | forms
CASES = [
    ("valdrake-loc", "text list", loc_source, INPUT_FORMS),
    ("valdrake-loc", "table", loc_table, OUTPUT_FORMS),
    ("valdrake-sound", "recipes", sound_recipes, INPUT_FORMS),
    ("valdrake-sound", "sound", sound_file, OUTPUT_FORMS),
    ("valdrake-sound", "stamp", sound_stamp, OUTPUT_FORMS),
    ("valdrake-archive pack", "index", archive_index_out, OUTPUT_FORMS),
    ("valdrake-archive pack", "data", archive_data_out, OUTPUT_FORMS),
    ("valdrake-archive list", "index", archive_index_in, INPUT_FORMS),
    ("valdrake-archive list", "names file", archive_names, INPUT_FORMS),
    ("valdrake-archive extract", "entry", archive_entry_out, OUTPUT_FORMS),
    ("valdrake-level", "scene", level_scene, INPUT_FORMS),
    ("make_models.py", "recipes", models_recipes, INPUT_FORMS),
    ("make_models.py", "model", models_file, OUTPUT_FORMS),
    ("make_models.py", "stamp", models_stamp, OUTPUT_FORMS),
    ("make_world_textures.py", "picture", textures_out, OUTPUT_FORMS),
    ("make_gui_textures.py", "model recipes", picture_recipes, INPUT_FORMS),
    ("make_loading_picture.py", "game", loading_game, INPUT_FORMS),
    ("gtest_batch.py", "log", batch_log, OUTPUT_FORMS),
    ("gtest_batch.py", "done mark", batch_done, OUTPUT_FORMS),
    ("unity_groups.py", "source list", unity_list, INPUT_FORMS),
    ("unity_groups.py", "source", unity_source, INPUT_FORMS),
    ("unity_groups.py", "groups", unity_groups, OUTPUT_FORMS),
    ("valdrake-test-verdict", "batch log", verdict_log, INPUT_FORMS),
]


def sanitized(program, known={}):
    """Sanitized programs reserve terabytes of address space; only others get a memory bound."""
    if program not in known:
        with open(program, "rb") as f:
            known[program] = program != sys.executable and b"__asan_init" in f.read()
    return known[program]


def run(command):
    limit = None if sanitized(command[0]) else MEMORY_LIMIT_BYTES

    def bound():
        if limit:
            resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
    started = time.monotonic()
    try:
        result = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                timeout=TIMEOUT_SECONDS, preexec_fn=bound,
                                env=dict(os.environ, PYTHONDONTWRITEBYTECODE="1"))
    except subprocess.TimeoutExpired:
        return None, b"", "still running after %d s" % TIMEOUT_SECONDS
    return result, result.stderr, "%.1f s" % (time.monotonic() - started)


def kind(path):
    try:
        info = os.lstat(path)
    except FileNotFoundError:
        return "nothing"
    if stat.S_ISLNK(info.st_mode):
        return "link to " + os.readlink(path)
    if stat.S_ISDIR(info.st_mode):
        return "folder holding " + ",".join(sorted(os.listdir(path)))
    return "pipe" if stat.S_ISFIFO(info.st_mode) else "socket" if stat.S_ISSOCK(info.st_mode) else "file"


def leftovers(folder, planted):
    return [name for name in os.listdir(folder) if ".tmp" in name and os.path.join(folder, name) != planted]


def check(title, result, stderr, took, path, form, before, work):
    problems = []
    text = stderr.decode("utf-8", "replace")
    if result is None:
        return ["%s: %s" % (title, took)]
    for bad in ("Traceback", "terminate called", "Sanitizer", "Aborted"):
        if bad in text:
            problems.append("%s: %r in its messages" % (title, bad))
    if any(len(line) > 1100 for line in stderr.split(b"\n")):
        problems.append("%s: a message line past the game's length" % title)
    with open(os.path.join(work, "precious"), "rb") as f:
        if f.read() != PRECIOUS:
            problems.append("%s: the file a link led to lost its bytes" % title)
    if form in REPLACED:
        if result.returncode != 0:
            problems.append("%s: exit code %d; a link in the way is replaced: %s" % (title, result.returncode, text))
        if kind(path) != "file":
            problems.append("%s: the output is a %s, not the tool's own file" % (title, kind(path)))
    else:
        if result.returncode <= 0:
            problems.append("%s: exit code %d (%s)" % (title, result.returncode, took))
        name = os.path.basename(path)
        if not any(name in line for line in text.split("\n")):
            problems.append("%s: no line names %s: %r" % (title, name, text[:600]))
        if kind(path) != before:
            problems.append("%s: what stood there became a %s" % (title, kind(path)))
    planted = path + ".tmp" if form is form_temporary_link else None
    if os.path.isdir(os.path.dirname(path)) and leftovers(os.path.dirname(path), planted):
        problems.append("%s: temporary files left: %s" % (title, leftovers(os.path.dirname(path), planted)))
    return problems


def main():
    bin_dir, source = sys.argv[1], os.path.abspath(sys.argv[2])
    tools = {name: os.path.join(bin_dir, name) for name in
             ("valdrake-loc", "valdrake-sound", "valdrake-archive", "valdrake-level", "valdrake-test-verdict")}
    tools.update(source=source, make_models=source + "/Tools/ModelTool/make_models.py",
                 gtest_batch=source + "/cmake/gtest_batch.py", unity_groups=source + "/cmake/unity_groups.py")
    failures = []
    count = 0
    only = sys.argv[3:]
    for tool, part, setup, forms in CASES:
        if only and tool.split()[0] not in only:
            continue
        for form_name, form in forms:
            title = "%s, its %s %s" % (tool, part, form_name)
            with tempfile.TemporaryDirectory() as work:
                write(os.path.join(work, "precious"), PRECIOUS)
                command, path = setup(tools, work)
                form(path, work)
                before = kind(path)
                result, stderr, took = run(command)
                failures += check(title, result, stderr, took, path, form, before, work)
                count += 1
    for failure in failures:
        print(failure, file=sys.stderr)
    if failures:
        sys.exit(1)
    print("%d files in the place of a tool's file: each refused in a line or replaced, nothing lost" % count)


main()
