#!/usr/bin/env bash
# Every screen the bundled menu scripts pass through (title, menus, armament, sign-in, options,
# loading, play, pause) names only texts the localisation table has: no frame shows the
# missing-text line.
set -euo pipefail
game="$1"
inputs="$2"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$runtime/data"

for script in menu_outpost menu_armament menu_coop menu_options menu_pause menu_pause_back; do
    mkdir "$runtime/$script"
    lists=()
    for frame in $(seq 0 10 1500); do
        lists+=(--draw-list "$frame:$runtime/$script/frame$frame.txt")
    done
    "$game" --input-script "$inputs/$script.txt" --frames 1501 "${lists[@]}" >"$runtime/$script/out.txt"
    count=$(ls "$runtime/$script" | grep -c '^frame' || true)
    [ "$count" -eq 151 ] || { echo "$script: $count draw lists, not 151" >&2; exit 1; }
    grep -q -l '^text ' "$runtime/$script"/frame*.txt || { echo "$script: no text on any screen" >&2; exit 1; }
    if missing=$(grep -l -i -F 'missing text' "$runtime/$script"/frame*.txt | head -1) && [ -n "$missing" ]; then
        echo "$script: $(basename "$missing") shows MISSING TEXT" >&2
        exit 1
    fi
done
echo "no screen shows MISSING TEXT"
