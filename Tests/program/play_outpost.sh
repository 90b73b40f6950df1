#!/usr/bin/env bash
# The outpost played to its end: its mission script wins when key 1 brings the warehouse
# down, and loses when the deadline runs out; the program ends with the result.
set -euo pipefail
game="$1"
inputs="$2"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$runtime/data"

won=$("$game" --play outpost --input-script "$inputs/outpost_win.txt")
printf '%s\n' "$won" | grep -q '^Mission result: won$' || { echo "the win script did not win: $won" >&2; exit 1; }
lost=$("$game" --play outpost --input-script "$inputs/outpost_lose.txt")
printf '%s\n' "$lost" | grep -q '^Mission result: lost$' || { echo "the deadline did not lose: $lost" >&2; exit 1; }
# A run without a level is still running when its frames end.
"$game" --frames 30 | grep -q '^Mission result: running$' || { echo "an idle run reports no result" >&2; exit 1; }
if "$game" --play >/dev/null 2>&1; then
    echo "--play without a level was accepted" >&2
    exit 1
fi
