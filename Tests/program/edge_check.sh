#!/usr/bin/env bash
# The outpost's ground reaches past what the view shows: the level played from its start as a player
# plays it (outpost_edges.txt), at 800x600 and 1920x1080. Tilted down over the airfield, then flown
# south, west, north and east along each edge of the mission area, climbing to the height limit and
# sinking as low as the gunship goes on the way: the gunship is held at every edge over the ground,
# the terrain reaches past the farthest point of every view, and no picture shows bare sky below the
# horizon.
set -euo pipefail
game=$(realpath "$1")
source_dir=$(realpath "$2")
keep="${3:+$(realpath "$3")}"
source "$(dirname "$0")/../Support/gl_probe.sh"
picture_folder
skip_without_gl "$game"

# Moments the half-second trace sees (8.3 s, then every 0.5 s), in seconds: over the airfield, on the
# way south and held there, along the south edge while climbing, in the south-west corner, up the west
# edge, sinking along the north edge and down the east edge past the pond.
moments="12.3 15.3 17.3 21.3 30.3 36.3 56.3 65.3 84.3 111.3"
for size in 800x600 1920x1080; do
    name="edges-$size"
    snapshots=()
    for moment in $moments; do
        frame=$(awk -v t="$moment" 'BEGIN { printf "%d", t * 60 + 0.5 }')
        snapshots+=(--snapshot "$frame:$name.$frame.png")
    done
    timeout 600 "$game" --play outpost --window-size "$size" --frames 6720 --trace-units 0.5 \
        --input-script "$source_dir/Data/input/outpost_edges.txt" "${snapshots[@]}" >"$name.out"
    python3 "$source_dir/Tests/program/ground_to_horizon.py" "$name" "$name.out" \
        "$source_dir/Data/levels/outpost/data/level/outpost/outpost.vscene" \
        "$source_dir/Data/data/gui/camera/vignette.dds" "$name".*.png
    if [ -n "$keep" ]; then
        mkdir -p "$keep"
        cp "$name".*.png "$keep/"
    fi
done
echo "the ground reaches past every view and the gunship is held over it"
