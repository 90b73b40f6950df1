#!/usr/bin/env python3
"""The commands the README and its docs pages print, run as printed.

A page's ```sh blocks hold commands (lines starting with "$ ") and, under each, the lines it
prints, in order: a shown line must be one of its output lines (stdout in order, or stderr),
"..." in a shown line stands for any text (a path, a count that varies), and a
line "[exit N]" gives the exit code (0 otherwise). Every line the command prints, on stdout or
stderr, must be shown. A command ending in "# run by FILE..."
is played by a slower test of its own: every word of it but the program and plain numbers
must stand in those files. The README's ./run.sh and ./test.sh build; they are never run.

  doc_commands.py BIN_DIR SOURCE_DIR block PAGE N   run block N (from 1) of PAGE
  doc_commands.py BIN_DIR SOURCE_DIR options        the README's option table is --help's
  doc_commands.py BIN_DIR SOURCE_DIR count PAGE     the number of blocks of PAGE
"""
import os
import re
import shlex
import subprocess
import sys
import tempfile

HELP_COLUMN = 22          # where --help's meanings start
COMMAND_TIMEOUT = 600     # seconds; a sanitizer build plays the outpost slowly
BUILDING = ("./run.sh", "./test.sh")


def blocks_of(text):
    """Each ```sh block as a list of (command, shown lines)."""
    blocks, current, command = [], None, None
    for line in text.splitlines():
        if current is None:
            if line.strip() == "```sh":
                current = []
            continue
        if line.strip() == "```":
            blocks.append(current)
            current = None
            continue
        if line.startswith("$ "):
            command = [line[2:].strip(), []]
            current.append(command)
        elif command is None:
            raise SystemExit(f"a line before the block's first command: {line!r}")
        else:
            command[1].append(line)
    if current is not None:
        raise SystemExit("a ```sh block is never closed")
    return blocks


def check_run_by(command, files, source):
    words = [w for w in shlex.split(command) if not re.fullmatch(r"[0-9]+", w) and "/bin/" not in w]
    text = ""
    for name in files:
        path = os.path.join(source, name)
        if not os.path.isfile(path):
            return [f"{name}, named to run it, does not exist"]
        text += open(path, encoding="utf-8").read()
    return [f"{' '.join(files)} does not hold {word!r} of: {command}" for word in words if word not in text]


def matches(shown, line):
    return re.fullmatch(".*".join(re.escape(part) for part in shown.split("...")), line) is not None


def check_output(command, shown, code, out, err):
    faults = []
    wanted_code = 0
    position = 0
    out_lines, err_lines = out.splitlines(), err.splitlines()
    for line in shown:
        found = re.fullmatch(r"\[exit ([0-9]+)\]", line)
        if found:
            wanted_code = int(found.group(1))
            continue
        index = next((i for i in range(position, len(out_lines)) if matches(line, out_lines[i])), None)
        if index is not None:
            position = index + 1
        elif not any(matches(line, e) for e in err_lines):
            faults.append(f"{command}\n  does not print (in this order): {line}")
    # The page shows all a command prints: every line of stdout (in order, above) and of stderr.
    printed = [s for s in shown if not re.fullmatch(r"\[exit ([0-9]+)\]", s)]
    for line in out_lines:
        if not any(matches(s, line) for s in printed):
            faults.append(f"{command}\n  prints what the page does not show: {line}")
    for line in err_lines:
        if not any(matches(s, line) for s in printed):
            faults.append(f"{command}\n  prints on stderr what the page does not show: {line}")
    if code != wanted_code:
        faults.append(f"{command}\n  ended with exit code {code}, the page shows {wanted_code}")
    if faults:
        faults.append("its output:\n" + out + ("\nits errors:\n" + err if err else ""))
    return faults


def run_block(bin_dir, source, page, number):
    blocks = blocks_of(open(os.path.join(source, page), encoding="utf-8").read())
    if not 1 <= number <= len(blocks):
        return [f"{page} has {len(blocks)} command blocks, not {number}"]
    faults = []
    with tempfile.TemporaryDirectory() as work:
        # The commands are printed for the repository's folder and a build in build/.
        for name in ("Data", "Source", "Tools", "Tests", "docs", "README.md"):
            os.symlink(os.path.join(os.path.abspath(source), name), os.path.join(work, name))
        os.makedirs(os.path.join(work, "build"))
        os.symlink(os.path.abspath(bin_dir), os.path.join(work, "build", "bin"))
        env = dict(os.environ, XDG_RUNTIME_DIR=os.path.join(work, "run"), XDG_DATA_HOME=os.path.join(work, "share"))
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
        # What the page shows is a run without a display: a window is another test's.
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        for command, shown in blocks[number - 1]:
            run_by = re.search(r"#\s*run by\s+(.+)$", command)
            if run_by:
                faults += check_run_by(command[:run_by.start()], run_by.group(1).split(), source)
                continue
            if command.split()[0] in BUILDING:
                continue
            try:
                done = subprocess.run(["bash", "-o", "pipefail", "-c", command], cwd=work, env=env,
                                      capture_output=True, text=True, errors="replace", timeout=COMMAND_TIMEOUT)
            except subprocess.TimeoutExpired:
                faults.append(f"{command}\n  did not end within {COMMAND_TIMEOUT} s")
                continue
            faults += check_output(command, shown, done.returncode, done.stdout, done.stderr)
    return faults


def help_rows(bin_dir):
    text = subprocess.run([os.path.join(bin_dir, "ValdrakeGame"), "--help"], capture_output=True, text=True,
                          check=True).stdout
    return [(line[2:HELP_COLUMN].strip(), line[HELP_COLUMN:].strip()) for line in text.splitlines()
            if line.startswith("  -")]


def readme_rows(source):
    text = open(os.path.join(source, "README.md"), encoding="utf-8").read()
    found = re.search(r"<!-- options -->\n(.*?)<!-- /options -->", text, re.S)
    if not found:
        return None
    rows = []
    for line in found.group(1).splitlines()[2:]:
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) != 2:
            return None
        rows.append((cells[0].strip("`"), cells[1].replace("\\|", "|")))
    return rows


def check_options(bin_dir, source):
    program, page = help_rows(bin_dir), readme_rows(source)
    if page is None:
        return ["README.md has no option table between <!-- options --> and <!-- /options -->"]
    faults = [f"--help has {option!r}: {meaning}" for option, meaning in program if (option, meaning) not in page]
    faults += [f"README.md has {option!r}: {meaning}" for option, meaning in page if (option, meaning) not in program]
    if not faults and [o for o, _ in program] != [o for o, _ in page]:
        faults.append("README.md lists the options in another order than --help")
    # Every page the README links is there.
    readme = open(os.path.join(source, "README.md"), encoding="utf-8").read()
    for link in re.findall(r"\]\((docs/[^)#]+)\)", readme):
        if not os.path.exists(os.path.join(source, link)):
            faults.append(f"README.md links {link}, which does not exist")
    return faults


def main():
    if len(sys.argv) < 4:
        raise SystemExit(__doc__)
    bin_dir, source, what = sys.argv[1], sys.argv[2], sys.argv[3]
    if what == "count":
        print(len(blocks_of(open(os.path.join(source, sys.argv[4]), encoding="utf-8").read())))
        return 0
    faults = check_options(bin_dir, source) if what == "options" else run_block(bin_dir, source, sys.argv[4],
                                                                                 int(sys.argv[5]))
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
