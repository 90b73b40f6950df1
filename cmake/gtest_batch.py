#!/usr/bin/env python3
"""Runs a test program's tests in a few processes instead of one process a test.

A test process spends about a second starting (sanitizers, the plug-in's relocations, the
engine's set-up) however little it checks. ctest still lists and reports every test by name:

  gtest_batch.py batch RESULTS SHARD SHARDS PROGRAM
      runs one shard of PROGRAM's tests in one process (a ctest fixture set-up) and keeps its
      output in RESULTS.

Each listed test then starts valdrake-test-verdict (Tools/TestVerdict): it passes at once when
a finished shard saw the test pass or skip; otherwise the test runs alone, as it would without
batches, so a failure shows with its own output and a batch that crashed, leaked or never ran
costs only time.
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Tools", "Shared"))
from printable_text import printable_text  # noqa: E402
from tool_files import FileRefused, may_replace, replacing, write_bytes  # noqa: E402

PASSED = "[       OK ] "


def shard_files(results, program, shard):
    base = os.path.join(results, "%s.%s" % (os.path.basename(program), shard))
    return base + ".log", base + ".done"


def run_batch(results, shard, shards, program):
    os.makedirs(results, exist_ok=True)
    log_path, done_path = shard_files(results, program, shard)
    # A stale verdict never stands: the done mark goes first, and the log is replaced whole.
    if may_replace(done_path):
        os.unlink(done_path)
    env = dict(os.environ, GTEST_TOTAL_SHARDS=str(shards), GTEST_SHARD_INDEX=str(shard))
    passed = failed = 0
    with replacing(log_path) as log:
        code = subprocess.call([program], stdout=log, stderr=subprocess.STDOUT, env=env)
        log.seek(0)
        with open(log.fileno(), "r", errors="replace", closefd=False) as lines:
            for line in lines:
                if line.startswith(PASSED):
                    passed += 1
                elif line.startswith("[  FAILED  ] ") and line.rstrip().endswith(" ms)"):
                    failed += 1
    write_bytes(done_path, b"%d\n" % code)
    print("shard %s/%s of %s: %d passed, %d to run alone, exit %d (log %s)"
          % (shard, shards, os.path.basename(program), passed, failed, code, log_path))
    # The tests themselves report; a shard only fails when it could not run at all.
    return 0


def main(argv):
    if len(argv) >= 6 and argv[1] == "batch":
        try:
            return run_batch(argv[2], argv[3], argv[4], argv[5])
        except FileRefused as refusal:
            sys.stderr.write("gtest_batch.py: cannot write %s\n" % refusal)
        except OSError as error:
            sys.stderr.write("gtest_batch.py: %s: %s\n" % (printable_text(os.fsdecode(error.filename or argv[2])),
                                                          error.strerror or error))
        return 1
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
