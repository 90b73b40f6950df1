#!/usr/bin/env bash
# The outpost opens with a cutscene along the patrol route. Played out, the script hears its
# end and runs the after-cutscene command; skipped with Enter, only the skip command runs.
# Either way the player flies on and wins.
set -euo pipefail
game="$1"
inputs="$2"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$runtime/data"

count() { printf '%s\n' "$1" | grep -c "^$2\$" || true; }

played=$("$game" --play outpost --input-script "$inputs/outpost_win.txt")
grep -q '^Mission result: won$' <<<"$played" || { echo "the played-out run did not win: $played" >&2; exit 1; }
[ "$(count "$played" 'cutscene finished')" = 1 ] || { echo "the end was not heard once: $played" >&2; exit 1; }
[ "$(count "$played" 'after the cutscene')" = 1 ] || { echo "no after-cutscene command: $played" >&2; exit 1; }
[ "$(count "$played" 'cutscene skipped')" = 0 ] || { echo "a played-out cutscene was skipped: $played" >&2; exit 1; }

skipped=$("$game" --play outpost --input-script "$inputs/outpost_skip.txt")
grep -q '^Mission result: won$' <<<"$skipped" || { echo "the skipped run did not win: $skipped" >&2; exit 1; }
[ "$(count "$skipped" 'cutscene skipped')" = 1 ] || { echo "the skip command did not run once: $skipped" >&2; exit 1; }
[ "$(count "$skipped" 'cutscene finished')" = 0 ] || { echo "a skipped cutscene reported its end: $skipped" >&2; exit 1; }
[ "$(count "$skipped" 'after the cutscene')" = 0 ] || { echo "a skip ran the after-command: $skipped" >&2; exit 1; }
