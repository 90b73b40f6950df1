#!/usr/bin/env bash
# Looking up, the own airframe stays off the crosshair and a burst at the patrol helicopter above
# lands on it: the outpost played from its start as a player plays it (outpost_look_up.txt), at
# 800x600, 1280x720 and 1920x1080. In the hover where the level puts the gunship two seconds of up
# tilt the chase view as far as it goes; in the pictures of every quarter second from half a second
# of up on, the tail boom, belly and fins never stand under the crosshair. Later, sunk low with the
# patrol helicopter turning slowly above and ahead, a short up puts the crosshair on it: all the
# real shots of the burst but two land, each on the patrol helicopter at least 450 above the gunship
# (higher than its chase camera stands), within 8 pixels of the crosshair drawn at its firing and
# heard where it lands. A third argument names a folder the pictures are kept in.
set -euo pipefail
game=$(realpath "$1")
source_dir=$(realpath "$2")
keep="${3:+$(realpath "$3")}"
tests="$source_dir/Tests/program"
source "$tests/../Support/gl_probe.sh"
picture_folder
skip_without_gl "$game"

# The pictures and draw lists of every quarter second from FIRST to LAST frame, as options.
pictures() {
    local name="$1" first="$2" last="$3" frame
    for ((frame = first; frame <= last; frame += 15)); do
        printf -- '--snapshot %d:%s.%d.png ' "$frame" "$name" "$frame"
        printf -- '--draw-list %d:%s.%d.txt ' "$frame" "$name" "$frame"
    done
}

for size in 800x600 1280x720 1920x1080; do
    name="up-$size"
    # shellcheck disable=SC2046
    timeout 600 "$game" --play outpost --window-size "$size" --frames 2900 --trace-units 0.5 \
        --input-script "$source_dir/Data/input/outpost_look_up.txt" --audio-trace "$name.audio" \
        $(pictures "$name" 750 840) --snapshot "2765:$name.burst.png" >"$name.out"
    # Up is held from 12.0 s to 14.0 s; the pictures of 12.5 s, 13.0 s ... and of 12.75 s, 13.25 s ...
    python3 "$tests/aim_phases.py" "$name" "$name.out" "$name" - clear:12.0-14.0 clear:12.25-14.0 fire:46.0-47.0
    python3 "$tests/aim_landings.py" "$name" "$name.out" "$name.audio" "${size%x*}"
    python3 "$tests/look_up_hits.py" "$name" "$name.out" 46.0-47.0 450
    if [ -n "$keep" ]; then
        mkdir -p "$keep"
        cp "$name.840.png" "$name.burst.png" "$keep/"
    fi
done
echo "looking up, the airframe stays off the crosshair, and the burst at the patrol helicopter above lands on it"
