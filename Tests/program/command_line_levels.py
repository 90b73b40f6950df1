#!/usr/bin/env python3
"""The command line takes a level only when the game's folder holds its scene: every name of the
level table whose data is not shipped, and every word the game reads as something else put where
the level belongs, is refused with the one line that names the levels that play, exit code 2.
Words that are no level pass only in the forms the game reads; a refusal quotes the word itself.

  command_line_levels.py GAME SCENE
SCENE: the outpost's scene file, copied as a plain file into a game folder of the test's own.
"""
import os
import shutil
import subprocess
import sys
import tempfile

TRY_HELP = "Try 'ValdrakeGame --help' for the options."
LEVELS = "(the levels: outpost)"
# The level table's rows whose data this game does not ship.
UNSHIPPED = ["debug_menu", "afg1", "afg2", "afg3", "afg4", "ira1", "ira2", "ira3", "som1", "som2", "som3",
             "col1", "col2", "col4", "HOST", "PEER"]
# Words the game reads, each as something other than a level.
OTHER_WORDS = ["play", "PLAY", "pc", "PS3", "xbox", "cook", "cookie", "+connect_lobby7", "+connect7"]
LONG = "a" * 200
LONG_COOK = "cook" + "b" * 196


def refusal(name):
    return f"ValdrakeGame: no level is named {name} {LEVELS}"


# arguments | the refusal's first line, or None where the run goes ahead
CASES = (
    [(["--play", name], refusal(name)) for name in UNSHIPPED] +
    [([name.upper()], refusal(name.upper())) for name in UNSHIPPED] +
    [(["outpost", name, "--frames", "6"], refusal(name)) for name in UNSHIPPED] +
    [(["--play", word], refusal(word)) for word in OTHER_WORDS] +
    [
        # The lobby number the platform would read after "+connect" is no level either.
        (["+connect", "--play", "12345"], refusal("12345")),
        (["+connect_lobby", "--play", "7"], refusal("7")),
        # Forms the game does not read.
        (["+connectfoo"], refusal("+connectfoo")),
        (["+connect"], refusal("+connect")),
        (["+connect", "0"], refusal("+connect")),
        (["+connect", "5x"], refusal("+connect")),
        (["12345"], refusal("12345")),
        (["x+connect", "5"], refusal("x+connect")),
        (["+connect", "5", "+connect", "6"], refusal("+connect")),
        (["Cook"], refusal("Cook")),
        # The length a refusal gives is the word's own.
        (["--play", LONG], refusal("a" * 64 + "...(cut, 200 bytes in all)")),
        ([LONG], refusal("a" * 64 + "...(cut, 200 bytes in all)")),
        ([LONG_COOK], "ValdrakeGame: the game reads its words up to character 127, and the word "
                      + LONG_COOK[:64] + "...(cut, 200 bytes in all) goes past it"),
        (["outpost"] * 30, "ValdrakeGame: the game reads its words up to character 127, and the word outpost "
                           "goes past it"),
        (["cook" * 30, "--play", "outpost"], "ValdrakeGame: the game reads its words up to character 127, and "
                                             "--play outpost goes past it"),
        # What the game reads runs.
        (["--play", "OutPost", "--frames", "6"], None),
        (["outpost", "pc", "xbox", "PS3", "cook", "cookie", "play", "+connect", "12345", "--frames", "6"], None),
        (["+connect_lobby", "7", "--frames", "6"], None),
        (["+connect_lobby7", "--frames", "6"], None),
    ]
)


def run(game, args, env):
    return subprocess.run([game] + args, env=env, cwd=env["XDG_RUNTIME_DIR"], stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=300,
                          text=True, errors="backslashreplace")


def check(game, args, wanted, env, failures):
    result = run(game, args, env)
    lines = result.stderr.splitlines()
    shown = " ".join(a if len(a) < 40 else a[:20] + "..." for a in args)
    if wanted is None:
        if result.returncode != 0 or "Fixed steps run: " not in result.stdout:
            failures.append(f"{shown}: exit code {result.returncode}, not a run\n  stderr: {result.stderr[:300]!r}")
    elif result.returncode != 2 or lines != [wanted, TRY_HELP]:
        failures.append(f"{shown}: exit code {result.returncode}, stderr {result.stderr[:400]!r}\n"
                        f"  wanted exit code 2 and {wanted[:300]!r}")


def main():
    game, scene = sys.argv[1], sys.argv[2]
    failures = []
    with tempfile.TemporaryDirectory() as runtime:
        env = dict(os.environ, XDG_RUNTIME_DIR=runtime, XDG_DATA_HOME=os.path.join(runtime, "data"))
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        for args, wanted in CASES:
            check(game, args, wanted, env, failures)
        # A game folder of its own: the archives without the outpost's, and som1's scene as a plain file.
        folder = os.path.join(runtime, "folder")
        archives = os.path.join(os.path.dirname(game), "archives")
        os.makedirs(os.path.join(folder, "archives"))
        for name in ("system", "models"):
            for ending in (".index", ".data"):
                shutil.copy(os.path.join(archives, name + ending), os.path.join(folder, "archives"))
        check(game, ["--data-root", folder, "--play", "outpost"],
              "ValdrakeGame: no level is named outpost (the game's folder holds no level)", env, failures)
        os.makedirs(os.path.join(folder, "data", "level", "som1"))
        shutil.copy(scene, os.path.join(folder, "data", "level", "som1", "som1.vscene"))
        for ending in (".index", ".data"):
            shutil.copy(os.path.join(archives, "outpost" + ending), os.path.join(folder, "archives"))
        check(game, ["--data-root", folder, "--play", "afg2"],
              "ValdrakeGame: no level is named afg2 (the levels: som1, outpost)", env, failures)
    for failure in failures:
        print(failure, file=sys.stderr)
    if failures:
        sys.exit(1)
    print(f"{len(CASES) + 2} command lines: only the levels whose scene is there play; the rest is refused")


main()
