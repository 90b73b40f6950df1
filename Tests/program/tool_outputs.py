#!/usr/bin/env python3
"""The tools that make the game's data at build time, run again from the same recipes into a
folder of their own, make the same bytes the build made: the sounds, the text table, the system,
level and model archives. A tool that makes data makes the same bytes from the same recipe, in
whatever folder and at whatever time it runs.

  tool_outputs.py BIN_DIR BUILD_DIR SOURCE_DIR
"""
import filecmp
import os
import subprocess
import sys
import tempfile

TIMEOUT_SECONDS = 300


def files_below(root):
    found = set()
    for folder, _, files in os.walk(root):
        found.update(os.path.relpath(os.path.join(folder, name), root) for name in files)
    return found


def differing_bytes(a, b):
    with open(a, "rb") as f:
        first = f.read()
    with open(b, "rb") as f:
        second = f.read()
    return sum(x != y for x, y in zip(first, second)) + abs(len(first) - len(second))


def compare(title, made, built, failures, skip=()):
    """Every file below MADE against the one of its name below BUILT (or the two files)."""
    if os.path.isfile(built):
        pairs = [(made, built)]
    else:
        names, mine = files_below(built) - set(skip), files_below(made)
        if mine != names:
            failures.append("%s: only it made %s; only the build %s" %
                            (title, sorted(mine - names)[:10], sorted(names - mine)[:10]))
        pairs = [(os.path.join(made, n), os.path.join(built, n)) for n in sorted(names & files_below(made))]
    for mine, theirs in pairs:
        if not filecmp.cmp(mine, theirs, shallow=False):
            failures.append("%s: %s differs from the build's in %d bytes" %
                            (title, os.path.basename(mine), differing_bytes(mine, theirs)))
    return len(pairs)


def run(command, failures):
    result = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            timeout=TIMEOUT_SECONDS)
    if result.returncode != 0:
        failures.append("%s: exit code %d: %s" % (" ".join(command), result.returncode,
                                                  result.stderr.decode("utf-8", "replace")[-1000:]))
    return result.returncode == 0


def main():
    bin_dir, build_dir, source = (os.path.abspath(a) for a in sys.argv[1:4])
    failures = []
    compared = 0
    with tempfile.TemporaryDirectory() as work:
        sounds = os.path.join(work, "sounds")
        if run([os.path.join(bin_dir, "valdrake-sound"), os.path.join(source, "Data", "sound", "recipes.json"),
                sounds], failures):
            compared += compare("valdrake-sound", sounds, os.path.join(bin_dir, "sounds"), failures,
                                skip=("recipes.stamp",))
        table = os.path.join(work, "loc_unicode.csv")
        if run([os.path.join(bin_dir, "valdrake-loc"), os.path.join(source, "Data", "loc", "texts.txt"), table],
               failures):
            compared += compare("valdrake-loc", table, os.path.join(bin_dir, "Loc", "loc_unicode.csv"), failures)
        packed = [("system", os.path.join(source, "Data", "data")), ("models", os.path.join(build_dir, "models", "data"))]
        levels = os.path.join(source, "Data", "levels")
        packed += [(name, os.path.join(levels, name, "data")) for name in sorted(os.listdir(levels))
                   if os.path.isdir(os.path.join(levels, name, "data"))]
        for name, folder in packed:
            base = os.path.join(work, name)
            if run([os.path.join(bin_dir, "valdrake-archive"), "pack", folder, base], failures):
                for part in (".index", ".data"):
                    compared += compare("valdrake-archive pack " + name, base + part,
                                        os.path.join(bin_dir, "archives", name + part), failures)
    for failure in failures:
        print(failure, file=sys.stderr)
    if failures:
        sys.exit(1)
    print("%d files made again, each the build's bytes" % compared)


main()
