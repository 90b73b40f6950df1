#!/usr/bin/env python3
"""A user's text repeated in the program's messages: arguments with line breaks, control bytes,
bytes that are not UTF-8 and tens of kilobytes stay on their message's one line, bounded, with
what cannot be printed escaped. A bad argument, a level that does not exist and a word the game
does not read are told in one line and a pointer to --help.

  user_text_messages.py GAME
"""
import os
import subprocess
import sys
import tempfile

LINE_LIMIT = 600       # bytes: a message quoting one long value, cut, stays well below this
TRY_HELP = b"Try 'ValdrakeGame --help' for the options."
LONG = "x" * 50000

# name | arguments | refused before the run (its line and the pointer) or told by the run |
# the message's line holds these bytes. Every case ends with exit code 2.
CASES = [
    ("bad number", ["--frames", "abc"], True,
     b"ValdrakeGame: --frames needs a whole number of frames, 0 or more"),
    ("setting with a line break", ["--setting", "Player.Name=a\nb"], True,
     b"ValdrakeGame: --setting needs GROUP.KEY=VALUE"),
    ("unknown option with escapes", ["--x\ny\x1b[31m\t\x7f"], True,
     b"ValdrakeGame: unknown option --x\\ny\\x1B[31m\\t\\x7F"),
    ("unknown option of 50 kB", ["--" + LONG], True, b"(cut, 50002 bytes in all)"),
    ("level that does not exist", ["--play", "nosuchlevel"], True,
     b"ValdrakeGame: no level is named nosuchlevel (the levels: outpost)"),
    ("bare word", ["nosuchlevel", "--frames", "6"], True,
     b"ValdrakeGame: no level is named nosuchlevel (the levels: outpost)"),
    ("word with escapes", ["outpost", "a\x1b[31m\tb"], True, b"no level is named a\\x1B[31m\\tb (the levels: "),
    ("single-dash option", ["-x"], True, b"ValdrakeGame: unknown option -x"),
    ("game words past the game's reading", ["outpost"] * 30, True,
     b"ValdrakeGame: the game reads its words up to character 127, and the word outpost goes past it"),
    ("input script path", ["--input-script", "/nonexistent/a\nb\x1b.txt"], False,
     b"ValdrakeGame: /nonexistent/a\\nb\\x1B.txt: cannot be opened"),
    ("join address", ["--join", "a\nFixed steps run: 0\t\x1b]0;x\x07", "--frames", "6"], False,
     b"ValdrakeGame: --join a\\nFixed steps run: 0\\t\\x1B]0;x\\x07: "),
    ("join address of 50 kB", ["--join", LONG + "\n", "--frames", "6"], False, b"(cut, 50001 bytes in all)"),
]


# Game words the game reads run as their level or option asks: level names in any case, the
# platforms, cooking and the platform's lobby invitation.
ACCEPTED = [["OutPost", "pc", "xbox", "PS3", "cook", "+connect", "12345", "--frames", "6"],
            ["+connect_lobby", "7", "--frames", "6"]]


def main():
    game = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory() as runtime:
        env = dict(os.environ, XDG_RUNTIME_DIR=runtime, XDG_DATA_HOME=os.path.join(runtime, "data"))
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        for name, args, refused, wanted in CASES:
            run = subprocess.run([game] + [a.encode("utf-8", "surrogateescape") for a in args], env=env,
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=300)
            lines = run.stderr.split(b"\n")
            if lines and lines[-1] == b"":
                lines.pop()
            problems = []
            if run.returncode != 2:
                problems.append(f"exit code {run.returncode}, not 2")
            expected = 2 if refused else 1
            if len(lines) != expected or wanted not in lines[0] or (refused and lines[1] != TRY_HELP):
                problems.append(f"not {expected} line(s), the first holding {wanted[:80]!r}")
            for line in lines:
                if len(line) > LINE_LIMIT:
                    problems.append(f"a line of {len(line)} bytes")
                if any(b < 0x20 or b == 0x7F for b in line):
                    problems.append(f"a raw control byte in {line[:120]!r}")
            if problems:
                failures.append(f"{name}: " + "; ".join(problems) + f"\n  stderr: {run.stderr[:400]!r}")
        for args in ACCEPTED:
            run = subprocess.run([game] + args, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=300)
            if run.returncode != 0 or b"Fixed steps run: " not in run.stdout:
                failures.append(f"{' '.join(args)}: exit code {run.returncode}\n  stderr: {run.stderr[:400]!r}")
    for failure in failures:
        print(failure, file=sys.stderr)
    if failures:
        sys.exit(1)
    print(f"{len(CASES)} runs: each message one line, bounded, escaped; {len(ACCEPTED)} runs of game words")


main()
