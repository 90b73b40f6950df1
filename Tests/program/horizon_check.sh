#!/usr/bin/env bash
# The ground meets the sky without a hard edge (Data/input/outpost_horizon.txt, at 800x600, 1280x720
# and 1920x1080): in the chase view and the gunner's, in the start hover, at about 700 and at the
# height limit in fast flight, no column of a picture shows bare sky standing right on the ground
# between the horizon and the far clip. A third argument names a folder the pictures are kept in.
set -euo pipefail
game=$(realpath "$1")
source_dir=$(realpath "$2")
keep="${3:+$(realpath "$3")}"
source "$(dirname "$0")/../Support/gl_probe.sh"
picture_folder
skip_without_gl "$game"

# Moments the half-second trace sees (8.3 s, then every 0.5 s), as frames: the chase view and the
# gunner's in the start hover, at about 700 and in fast flight at the height limit.
frames="738 828 1188 1308 1728 1818"
for size in 800x600 1280x720 1920x1080; do
    snapshots=()
    for frame in $frames; do
        snapshots+=(--snapshot "$frame:$size.$frame.png")
    done
    timeout 600 "$game" --play outpost --window-size "$size" --frames 1819 --trace-units 0.5 \
        --input-script "$source_dir/Data/input/outpost_horizon.txt" "${snapshots[@]}" >"$size.out"
    if [ -n "$keep" ]; then
        mkdir -p "$keep"
        cp "$size".*.png "$keep/"
    fi
    python3 "$source_dir/Tests/program/ground_meets_sky.py" "$size" "$size.out" \
        "$source_dir/Data/levels/outpost/data/level/outpost/outpost.vscene" "$size".*.png
done
echo "the ground meets the sky from every height, in both seats"
