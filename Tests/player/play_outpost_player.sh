#!/usr/bin/env bash
# The outpost played with the player's own controls: the vision key signals the spotters,
# then key G brings the warehouse down and the mission is won.
set -euo pipefail
game="$1"
inputs="$2"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$runtime/data"

result=$("$game" --play outpost --input-script "$inputs/outpost_player.txt")
grep -q '^Mission result: won$' <<<"$result" || { echo "the player's run did not win: $result" >&2; exit 1; }
# The last play frame was seen through the player's flying camera.
grep -q '^Active camera: PlayerTPSCamera$' <<<"$result" || {
    echo "the player's camera did not show the level: $result" >&2; exit 1; }
