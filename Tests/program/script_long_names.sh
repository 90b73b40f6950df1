#!/usr/bin/env bash
# A modder's script whose names run to many kilobytes: a copy of the outpost whose key 6 calls a
# function with an 8,000-character name that calls a missing global with another. The error window
# on stderr, its call stack, the warning and the lines shown in play each stay one short line: the
# message and every stack line within the few hundred bytes every quoted text is cut to (its start
# kept and the cut marked), no stderr line past the 1,024 bytes of the game's reports.
set -euo pipefail
game="$1"
archiver="$2"
level_data="$3"
source "$(dirname "$0")/../Support/outpost_copy.sh"
appended=$(mktemp)
python3 - "$appended" <<'PY'
import sys
caller = "Fail_" + "c" * 8000
missing = "Missing_" + "m" * 8000
with open(sys.argv[1], "w") as f:
    f.write("\nfunction %s(mission)\n    %s(mission)\nend\n" % (caller, missing))
    f.write("\nfunction FailWithLongNames(mission)\n    %s(mission)\nend\n" % caller)
PY
outpost_copy "$game" "$archiver" "$level_data" 6 "FailWithLongNames(self)" "$appended" || { rm -f "$appended"; exit 1; }
rm -f "$appended"

# Enter at the title, key 6 about twelve seconds into the level; frame 1380 is 23 s.
printf '9.5 key CT_KB_ENTER down\n9.6 key CT_KB_ENTER up\n22.0 key CT_KB_6 down\n22.2 key CT_KB_6 up\n' \
    >"$runtime/error.txt"
"$game" --data-root "$packed" --verbose --play outpost --input-script "$runtime/error.txt" --frames 1500 \
    --draw-list "1380:$runtime/list.txt" >"$runtime/out.txt" 2>"$runtime/err.txt"
python3 - "$runtime/err.txt" "$runtime/list.txt" <<'PY'
import sys
QUOTED_LIMIT = 300      # a quoted text's 200 bytes, its cut's mark and the words around it
REPORT_LIMIT = 1100     # the game's reports: 1,024 bytes and their prefix
err = open(sys.argv[1], "rb").read().decode("utf-8", "replace").split("\n")
shown = open(sys.argv[2], "rb").read().decode("utf-8", "replace")
failures = []
for line in err:
    if len(line) > REPORT_LIMIT:
        failures.append("a stderr line of %d bytes: %s..." % (len(line), line[:120]))
if "*** Script error ***" not in err:
    failures.append("no error window on stderr")
else:
    at = err.index("*** Script error ***")
    end = next((i for i in range(at, len(err)) if err[i].startswith("[OK]")), len(err))
    window = [line for line in err[at + 1:end] if line]
    message, stack = window[0], window[1:]
    if "attempt to call global 'Missing_mmmm" not in message or "(cut, " not in message:
        failures.append("the window's message lacks the name's start and its cut: %s" % message[:300])
    if not any("in function Fail_cccc" in line and "(cut, " in line for line in stack):
        failures.append("the window's call stack lacks the caller's name, cut: %s" % [s[:120] for s in stack])
    for line in window:
        if len(line) > QUOTED_LIMIT:
            failures.append("a line of the error window of %d bytes: %s..." % (len(line), line[:120]))
warnings = [line for line in err if line.startswith("Warning: Script error in ")]
if not any("Missing_mmmm" in line for line in warnings):
    failures.append("no warning names the missing global")
if "attempt to call global 'Missing_mmmm" not in shown or "*** Script error ***" not in shown:
    failures.append("the screen lacks the error: %s" % shown[:2000])
for failure in failures:
    print(failure, file=sys.stderr)
sys.exit(1 if failures else 0)
PY
