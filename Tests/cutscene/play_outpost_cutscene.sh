#!/usr/bin/env bash
# The outpost opens with a cutscene along the patrol route. Played out, the script hears its
# end and runs the after-cutscene command; skipped with Enter, only the skip command runs.
# Either way the player flies on and wins. A copy of the outpost prints when the after-cutscene
# command runs.
set -euo pipefail
game=$(realpath "$1")
archiver="$2"
source_dir=$(realpath "$3")
inputs="$source_dir/Data/input"
source "$source_dir/Tests/Support/outpost_copy.sh"
outpost_copy "$game" "$archiver" "$source_dir/Data/levels/outpost/data" "" "" \
    "$source_dir/Tests/cutscene/outpost_after_cutscene.lua"

count() { printf '%s\n' "$1" | grep -c "^$2\$" || true; }

played=$(cd "$runtime" && "$game" --data-root "$packed" --play outpost --input-script "$inputs/outpost_win.txt")
grep -q '^Mission result: won$' <<<"$played" || { echo "the played-out run did not win: $played" >&2; exit 1; }
[ "$(count "$played" 'cutscene finished')" = 1 ] || { echo "the end was not heard once: $played" >&2; exit 1; }
[ "$(count "$played" 'after the cutscene')" = 1 ] || { echo "no after-cutscene command: $played" >&2; exit 1; }
[ "$(count "$played" 'cutscene skipped')" = 0 ] || { echo "a played-out cutscene was skipped: $played" >&2; exit 1; }

skipped=$(cd "$runtime" && "$game" --data-root "$packed" --play outpost --input-script "$inputs/outpost_skip.txt")
grep -q '^Mission result: won$' <<<"$skipped" || { echo "the skipped run did not win: $skipped" >&2; exit 1; }
[ "$(count "$skipped" 'cutscene skipped')" = 1 ] || { echo "the skip command did not run once: $skipped" >&2; exit 1; }
[ "$(count "$skipped" 'cutscene finished')" = 0 ] || { echo "a skipped cutscene reported its end: $skipped" >&2; exit 1; }
[ "$(count "$skipped" 'after the cutscene')" = 0 ] || { echo "a skip ran the after-command: $skipped" >&2; exit 1; }
