#!/usr/bin/env python3
"""Runs a test program's tests in a few processes instead of one process a test.

A test process spends about a second starting (sanitizers, the plug-in's relocations, the
engine's set-up) however little it checks. ctest still lists and reports every test by name:

  gtest_batch.py batch RESULTS SHARD SHARDS PROGRAM
      runs one shard of PROGRAM's tests in one process (a ctest fixture set-up) and keeps its
      output in RESULTS.
  gtest_batch.py run RESULTS PROGRAM ARGS...
      a single test (ARGS carry --gtest_filter=NAME): passes at once when a finished shard saw
      it pass or skip; otherwise it runs alone, as it would without batches, so a failure shows
      with its own output and a batch that crashed, leaked or never ran costs only time.
      Without a filter (the listing ctest asks for) PROGRAM runs as it is.
"""
import os
import sys

PASSED = "[       OK ] "
SKIPPED = "[  SKIPPED ] "
LEAK_REPORT = "LeakSanitizer"


def shard_files(results, program, shard):
    base = os.path.join(results, "%s.%s" % (os.path.basename(program), shard))
    return base + ".log", base + ".done"


def run_batch(results, shard, shards, program):
    # Imported here: every single test starts this script, and only a shard needs it.
    import subprocess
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


def finished_logs(results, program):
    """The logs of this program's shards that ran to their end after it was built."""
    name = os.path.basename(program) + "."
    try:
        built = os.path.getmtime(program)
        entries = os.listdir(results)
    except OSError:
        return []
    logs = []
    for entry in entries:
        if not (entry.startswith(name) and entry.endswith(".done")):
            continue
        done_path = os.path.join(results, entry)
        log_path = done_path[:-len(".done")] + ".log"
        try:
            if os.path.getmtime(done_path) >= built and os.path.exists(log_path):
                logs.append(log_path)
        except OSError:
            pass
    return logs


def batch_verdict(results, program, test):
    """PASSED or SKIPPED when a trusted shard shows the test's end, else None."""
    for log_path in finished_logs(results, program):
        verdict = None
        with open(log_path, errors="replace") as log:
            for line in log:
                # A leak is only found at exit and cannot be pinned on one test.
                if LEAK_REPORT in line:
                    verdict = None
                    break
                if verdict is None:
                    for mark in (PASSED, SKIPPED):
                        if line.startswith(mark + test + " ("):
                            verdict = mark
        if verdict:
            return verdict
    return None


def run_one(results, program, args):
    test = None
    for arg in args:
        if arg.startswith("--gtest_filter="):
            test = arg[len("--gtest_filter="):]
    if test and not any(c in test for c in "*?:-"):
        verdict = batch_verdict(results, program, test)
        if verdict:
            print("%s%s (in its program's batch)" % (verdict, test))
            return 0
    os.execv(program, [program] + args)


def main(argv):
    if len(argv) >= 6 and argv[1] == "batch":
        return run_batch(argv[2], argv[3], argv[4], argv[5])
    if len(argv) >= 4 and argv[1] == "run":
        return run_one(argv[2], argv[3], argv[4:])
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
