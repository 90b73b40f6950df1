#!/usr/bin/env bash
# From a hover the chase seat reaches the ground below: the outpost played from its start as a player
# plays it (outpost_hover_down.txt), at 800x600 and 1920x1080. Hovering where the level puts the
# gunship, some 360 over the open ground, two seconds of down bring the crosshair onto the ground
# within 1000 of it, and the burst fired then lands there; the same after the view was tilted up
# and the gunship sank as low as it goes. While down is held the crosshair never rises on the screen,
# in the pictures of every half second the own airframe never stands under it, all the real shots
# of each burst but two land, each within 8 pixels of the crosshair drawn at its firing and heard
# where it lands, and every heard impact lies on a landing.
set -euo pipefail
game=$(realpath "$1")
source_dir=$(realpath "$2")
keep="${3:+$(realpath "$3")}"
tests="$source_dir/Tests/program"
source "$(dirname "$0")/../Support/gl_probe.sh"
picture_folder
skip_without_gl "$game"

# The draw lists of every tenth of a second from frame FIRST to LAST, as options.
lists() {
    local name="$1" first="$2" last="$3" frame
    for ((frame = first; frame <= last; frame += 6)); do
        printf -- '--draw-list %d:%s.%d.txt ' "$frame" "$name" "$frame"
    done
}

# The pictures of every half second from frame FIRST to LAST, as options.
pictures() {
    local name="$1" first="$2" last="$3" frame
    for ((frame = first; frame <= last; frame += 30)); do
        printf -- '--snapshot %d:%s.%d.png ' "$frame" "$name" "$frame"
    done
}

for size in 800x600 1920x1080; do
    name="hover-$size"
    # shellcheck disable=SC2046
    timeout 600 "$game" --play outpost --window-size "$size" --frames 1450 --trace-units 0.5 \
        --input-script "$source_dir/Data/input/outpost_hover_down.txt" --audio-trace "$name.audio" \
        $(lists "$name" 750 1020) $(lists "$name" 1170 1440) \
        $(pictures "$name" 900 1020) $(pictures "$name" 1320 1440) >"$name.out"
    python3 "$tests/aim_phases.py" "$name" "$name.out" "$name" - \
        down:12.5-14.5 fire:14.6-16.1 clear:14.5-17.0 down:19.5-21.5 fire:21.6-23.1 clear:21.5-24.0
    python3 "$tests/aim_landings.py" "$name" "$name.out" "$name.audio" "${size%x*}"
    # Hovering where the level starts, then as low as the gunship sinks.
    python3 "$tests/ground_reach.py" "$name" "$name.out" "$name.audio" \
        14.6-16.1:300-420:1000 21.6-23.1:140-220:1000
    if [ -n "$keep" ]; then
        mkdir -p "$keep"
        cp "$name.900.png" "$name.1320.png" "$keep/"
    fi
done
echo "from a hover, down brings the crosshair onto the ground within reach and the bursts land there"
