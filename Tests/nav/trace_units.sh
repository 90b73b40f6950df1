#!/usr/bin/env bash
# The outpost played unattended (as the menus start it) for 2400 frames of 1/60 s; every second of play one line per live unit.
set -euo pipefail
game="$1"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$runtime/data"

out=$("$game" --frames 2400 --trace-units 1 --play outpost)
loco=$(printf '%s\n' "$out" | grep '^unit [0-9.]* TrainLoco Unit_Train ' || true)
lines=$(printf '%s\n' "$loco" | grep -c . || true)
if [ "$lines" -lt 20 ]; then
    echo "expected a TrainLoco line a second, got $lines:" >&2
    printf '%s\n' "$out" | head -40 >&2
    exit 1
fi
grep -q '^unit [0-9.]* TrainWagon Unit_Train ' <<<"$out" || { echo "no wagon traced" >&2; exit 1; }
# One line per second: the times of the locomotive's lines step by 1.
printf '%s\n' "$loco" | awk '
    NR > 1 { if ($2 - last < 0.99 || $2 - last > 1.01) { print "lines " last " and " $2 " are not a second apart"; bad = 1 } }
    { last = $2 }
    END { exit bad }' >&2
# The locomotive moves: its first and last places differ by more than 300 units.
printf '%s\n' "$loco" | awk '
    NR == 1 { x0 = $5; y0 = $6 }
    { x = $5; y = $6 }
    END { d = sqrt((x - x0) ^ 2 + (y - y0) ^ 2); if (d < 300) { print "the locomotive moved only " d; exit 1 } }' >&2
"$game" --help | grep -q -- '--trace-units' || { echo "--help does not list --trace-units" >&2; exit 1; }
if "$game" --trace-units 0 >/dev/null 2>&1; then
    echo "a trace interval of 0 was accepted" >&2
    exit 1
fi
