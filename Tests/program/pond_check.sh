#!/usr/bin/env bash
# Rounds splash on water a player sees: the outpost played from its start as a player plays it
# (Data/input/outpost_pond.txt, at 800x600 and 1920x1080). The gunship flies low to the pond, tilts
# the view down and fires a burst of the chain gun into it: the real rounds splash on the pond's
# surface under the crosshair, and in the pictures during and after the burst the crosshair's middle
# shows water, not the ground under it nor the sky. A second argument names a folder the pictures
# are kept in.
set -euo pipefail
game=$(realpath "$1")
tests=$(realpath "$(dirname "$0")")
inputs="$tests/../../Data/input/outpost_pond.txt"
keep="${2:+$(realpath "$2")}"
source "$tests/../Support/gl_probe.sh"
picture_folder
skip_without_gl "$game"

# During the burst (27.5-29.0 s) and after it, while the gunship hangs over the pond.
frames="1680 1710 1740 1800"
for size in 800x600 1920x1080; do
    name="pond-$size"
    options=()
    for frame in $frames; do
        options+=(--snapshot "$frame:$name.$frame.png" --draw-list "$frame:$name.$frame.txt")
    done
    timeout 600 "$game" --play outpost --window-size "$size" --frames 1801 --trace-units 0.5 \
        --input-script "$inputs" "${options[@]}" >"$name.out"
    # shellcheck disable=SC2086
    python3 "$tests/pond_water.py" "$name" "$name.out" 27.5-29.0 $frames
    if [ -n "$keep" ]; then
        mkdir -p "$keep"
        cp "$name".*.png "$keep/"
    fi
done
echo "the burst splashes on water drawn under the crosshair"
