#!/usr/bin/env bash
# SIGTERM while a level loads ends the run at once, as closing the window does: exit code 0, the
# run's summary, the profile written whole, and in the sanitizer build no leak report. The level
# is a copy of the outpost with some thirty thousand script points more, so that its scene alone
# takes far longer to build than the run may take to end.
set -euo pipefail
game="$1"
archiver="$2"
level_data="$3"
source "$(dirname "$0")/../Support/outpost_copy.sh"
source "$(dirname "$0")/../Support/wait_for_line.sh"
outpost_copy "$game" "$archiver" "$level_data" "" ""
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1"

scene="$runtime/data/level/outpost/outpost.vscene"
python3 - "$scene" <<'EOF'
import json, sys
path = sys.argv[1]
scene = json.load(open(path))
scene["entities"] += [{"class": "Random_Point", "key": f"LoadPoint{i}", "position": [i % 200 * 10.0, i // 200 * 10.0, 40.0]}
                      for i in range(30000)]
json.dump(scene, open(path, "w"))
EOF
"$archiver" pack "$runtime/data" "$packed/archives/outpost" >/dev/null

# What starting and ending a run costs on this build and machine, to measure the wait against.
started=$(date +%s%N)
"$game" --data-root "$packed" --frames 1 >/dev/null
bare_ms=$(( ($(date +%s%N) - started) / 1000000 ))

"$game" --data-root "$packed" --play outpost --verbose >"$runtime/out" 2>"$runtime/err" &
pid=$!
wait_for_line "$runtime/err" 'loading scene data\\level\\outpost\\outpost' "$pid" ||
    { cat "$runtime/err" >&2; echo "the level's load never began" >&2; exit 1; }
kill -TERM "$pid"
signalled=$(date +%s%N)
status=0
wait "$pid" || status=$?
took_ms=$(( ($(date +%s%N) - signalled) / 1000000 ))
echo "ended ${took_ms} ms after the signal; a bare run takes ${bare_ms} ms"
if [ "$status" -ne 0 ] || ! grep -q '^Game state at exit: ' "$runtime/out" || grep -q 'Sanitizer' "$runtime/err"; then
    cat "$runtime/out" >&2
    grep -v '^unit ' "$runtime/err" | tail -20 >&2
    echo "exit code $status after SIGTERM during the load, not a clean quit" >&2
    exit 1
fi
# The load itself, left to run, takes many times as long as a bare run.
if [ "$took_ms" -gt $((1000 + bare_ms)) ]; then
    echo "the run waited ${took_ms} ms for the load to end" >&2
    exit 1
fi
profile=$(ls "$runtime/data/Valdrake/"*.profile 2>/dev/null | head -1)
[ -n "$profile" ] && [ -s "$profile" ] || { echo "no profile was kept: $(ls -la "$runtime/data/Valdrake")" >&2; exit 1; }
# The next run reads it as it stands: no fault of the profile is told.
"$game" --data-root "$packed" --frames 1 --verbose >/dev/null 2>"$runtime/next.err"
if grep -q 'Player profile:' "$runtime/next.err"; then
    grep 'Player profile:' "$runtime/next.err" >&2
    echo "the profile did not read back whole" >&2
    exit 1
fi
