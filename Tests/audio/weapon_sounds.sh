#!/usr/bin/env bash
# The sample data's weapon and engine sounds in the running game: the outpost's weapons check
# (Tests/program/weapons_check.sh: key 6 brings the gunship, the tank and guard_2 together and the
# chain gun is held from 14 s to 26 s). The trace plays the gunship's engine as its pilot hears
# it, the chain gun's first-person fire while the trigger is held, and the hits of the fight.
set -euo pipefail
game=$(realpath "$1")
archiver="$2"
source_dir=$(realpath "$3")
source "$source_dir/Tests/Support/outpost_copy.sh"
outpost_copy "$game" "$archiver" "$source_dir/Data/levels/outpost/data" 6 "StartWeaponsCheck(self)" \
    "$source_dir/Tests/program/outpost_weapons_check.lua"

(cd "$runtime" && timeout 300 "$game" --data-root "$packed" --play outpost --frames 1400 \
    --input-script "$source_dir/Data/input/outpost_weapons.txt" --audio-trace "$runtime/trace.txt" >/dev/null)
trace="$runtime/trace.txt"
heard() { awk -v event="$1" '$2 == "play" && $3 ~ event { print $1 }' "$trace"; }
grep -qE '^[0-9.]+ play Heli/Engine1P ' "$trace" || { echo "no engine" >&2; exit 1; }
fire=$(heard '^weapons/chaingun_1p$')
[ -n "$fire" ] || { echo "the chain gun was not heard" >&2; grep ' play ' "$trace" | sort -k3 -u >&2; exit 1; }
awk '$1 < 14 || $1 > 27 { exit 1 }' <<<"$fire" || { echo "chain gun heard with the trigger up: $fire" >&2; exit 1; }
[ -n "$(heard '^impact/')" ] || { echo "no hit heard" >&2; grep ' play ' "$trace" | sort -k3 -u >&2; exit 1; }
