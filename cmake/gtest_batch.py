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

PASSED = "[       OK ] "


def shard_files(results, program, shard):
    base = os.path.join(results, "%s.%s" % (os.path.basename(program), shard))
    return base + ".log", base + ".done"


def run_batch(results, shard, shards, program):
    os.makedirs(results, exist_ok=True)
    log_path, done_path = shard_files(results, program, shard)
    for path in (log_path, done_path):
        if os.path.exists(path):
            os.remove(path)
    env = dict(os.environ, GTEST_TOTAL_SHARDS=str(shards), GTEST_SHARD_INDEX=str(shard))
    with open(log_path, "wb") as log:
        code = subprocess.call([program], stdout=log, stderr=subprocess.STDOUT, env=env)
    with open(done_path, "w") as done:
        done.write("%d\n" % code)
    passed = failed = 0
    with open(log_path, errors="replace") as log:
        for line in log:
            if line.startswith(PASSED):
                passed += 1
            elif line.startswith("[  FAILED  ] ") and line.rstrip().endswith(" ms)"):
                failed += 1
    print("shard %s/%s of %s: %d passed, %d to run alone, exit %d (log %s)"
          % (shard, shards, os.path.basename(program), passed, failed, code, log_path))
    # The tests themselves report; a shard only fails when it could not run at all.
    return 0


def main(argv):
    if len(argv) >= 6 and argv[1] == "batch":
        return run_batch(argv[2], argv[3], argv[4], argv[5])
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
