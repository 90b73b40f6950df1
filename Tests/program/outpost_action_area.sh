#!/usr/bin/env bash
# The outpost's action area: key K fences the gunship into the airfield and key L flies it out
# along a scripted path; the script prints its lines for entering and for leaving, in that
# order, leaving sounds the cockpit cue, and the scripted flight muffles the game sound.
set -euo pipefail
game="$1"
inputs="$2"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$runtime/data"

out=$("$game" --play outpost --frames 1080 --input-script "$inputs/outpost_action_area.txt" \
    --audio-trace "$runtime/trace.txt")
lines=$(grep -E '^action area ' <<<"$out" || true)
expected=$'action area AirfieldZone entered by player_heli\naction area AirfieldZone left by player_heli'
[ "$lines" = "$expected" ] || { echo "the action area's lines are not entered then left:" >&2; echo "$out" >&2; exit 1; }
grep -qE '^[0-9.]+ play cockpit/action_area_left ' "$runtime/trace.txt" ||
    { echo "leaving the action area sounded no cue" >&2; exit 1; }
grep -qE '^[0-9.]+ lowpass sound/game/impact 1000$' "$runtime/trace.txt" ||
    { echo "the scripted flight left the game sound open" >&2; exit 1; }
