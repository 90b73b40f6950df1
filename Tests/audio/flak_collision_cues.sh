#!/usr/bin/env bash
# The flak run: the gunship hangs under the flak nest's fire, resting against what it has flown
# into. Each contact sounds its collision cue and the co-pilot's call once, when it begins, never
# again every step while it goes on: no cue line follows another one step (0.05 s) later.
set -euo pipefail
game="$1"
script="$2"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$runtime/data"

"$game" --frames 2700 --input-script "$script" --play outpost --audio-trace "$runtime/trace.txt" >/dev/null
trace="$runtime/trace.txt"
cues=$(grep -cE '^[0-9.]+ play collision/' "$trace" || true)
calls=$(grep -cE '^[0-9.]+ play voice/crankle_collision ' "$trace" || true)
[ "$cues" -ge 1 ] || { echo "the gunship touched nothing: no collision cue" >&2; exit 1; }
[ "$cues" -le 20 ] || { echo "$cues collision cues in one run: one a step, not one a contact" >&2; exit 1; }
[ "$calls" -le "$cues" ] || { echo "$calls co-pilot calls for $cues collision cues" >&2; exit 1; }
# <seconds> play collision/<kind> <x y z>: a contact that goes on is not heard again a step later.
awk '$2 == "play" && $3 ~ /^collision\// {
        if (($3 in last) && $1 - last[$3] < 0.075) { print "cue " $3 " again at " $1 " after " last[$3]; bad = 1 }
        last[$3] = $1
    }
    END { exit bad }' "$trace" >&2
