#!/usr/bin/env bash
# Aiming down as a player aims, in a copy of the outpost whose script answers key 6 (the gunship,
# invulnerable, before the warehouse's west wall, everything else switched off):
# - from the chase seat at 800x600 and 1920x1080 (outpost_aim_down.txt): flying level it aims down
#   and fires; aims up, then down, and fires; turns, slides and climbs, then aims down and fires; then
#   takes the gunner's seat and fires at once;
# - flown from the start at 1280x720 (outpost_aim_down_slide.txt): speeds up, aims down and fires at
#   the ground ahead, then stops, slides and fires again; the own airframe never stands under the
#   crosshair, though the gunship pitches and banks;
# - in co-op at 800x600 (outpost_aim_coop_down.txt): the pad gunner aims down with the left stick and
#   fires at the ground ahead.
# While down is held the crosshair never rises on the screen, while up is held it never falls; each
# burst at the ground or a wall within reach lands (all its real shots but two), every landing within 8 pixels of the crosshair drawn at
# its firing and every heard impact on a landing; the seat's crosshair starts in the middle of its
# sight; the co-op gunner's shots land on the ground.
set -euo pipefail
game=$(realpath "$1")
archiver="$2"
source_dir=$(realpath "$3")
keep="${4:+$(realpath "$4")}"
tests="$source_dir/Tests/program"
source "$(dirname "$0")/../Support/gl_probe.sh"
source "$(dirname "$0")/../Support/draw_lists.sh"
source "$(dirname "$0")/../Support/outpost_copy.sh"
outpost_copy "$game" "$archiver" "$source_dir/Data/levels/outpost/data" 6 "StartAimCheck(self)" \
    "$tests/outpost_aim_check.lua"
cd "$runtime"
skip_without_gl "$game"

# Pictures of every half second from START to END seconds, as options.
pictures() {
    local name="$1" start="$2" end="$3" frame
    for ((frame = start * 60 + 30; frame <= end * 60; frame += 30)); do
        printf -- '--snapshot %d:%s.%d.png ' "$frame" "$name" "$frame"
    done
}

# After the turn, the slide and the climb the drawn crosshair may still sway with the camera's springs;
# that burst is judged by its landings.
chase_phases=(down:14.0-15.2 fire:15.3-16.3 up:17.0-18.0 down:18.3-19.3 fire:19.4-20.2 fire:23.3-24.1
    seat:24.6 fire:24.6-25.4)
for size in 800x600 1920x1080; do
    name="chase-$size"
    # shellcheck disable=SC2046
    timeout 600 "$game" --data-root "$packed" --play outpost --window-size "$size" --frames 1561 \
        --trace-units 0.5 --input-script "$source_dir/Data/input/outpost_aim_down.txt" --audio-trace "$name.audio" \
        --snapshot "950:$name-down.png" --snapshot "1480:$name-seat.png" $(draw_lists "$name" 13 26) >"$name.out"
    grep -q '^aim check started$' "$name.out" || { echo "key 6 did not start the check ($name)" >&2; exit 1; }
    python3 "$tests/aim_phases.py" "$name" "$name.out" "$name" - "${chase_phases[@]}"
    python3 "$tests/aim_landings.py" "$name" "$name.out" "$name.audio" "${size%x*}"
    if [ -n "$keep" ]; then
        mkdir -p "$keep"
        cp "$name-down.png" "$name-seat.png" "$keep/"
    fi
done

# Flown from the start as a player flies: the gunship pitches down as it speeds up, and the view
# keeps its tail off the crosshair; down, then fire at the ground ahead; a stop and a slide, whose
# pitch and bank would bring the cockpit under the crosshair: the view rises off it, and whatever
# the burst then fired lands on the crosshair.
name=slide-1280x720
# shellcheck disable=SC2046
timeout 600 "$game" --data-root "$packed" --play outpost --window-size 1280x720 --frames 1330 --trace-units 0.5 \
    --input-script "$source_dir/Data/input/outpost_aim_down_slide.txt" --audio-trace "$name.audio" \
    $(draw_lists "$name" 12 22) $(pictures "$name" 12 15) $(pictures "$name" 19 22) >"$name.out"
python3 "$tests/aim_phases.py" "$name" "$name.out" "$name" - clear:12.0-15.0 down:16.0-17.5 fire:17.6-19.0 \
    clear:19.0-22.0
python3 "$tests/aim_landings.py" "$name" "$name.out" "$name.audio" 1280

name=coop-800x600
# shellcheck disable=SC2046
timeout 600 "$game" --data-root "$packed" --window-size 800x600 --frames 2120 --trace-units 0.5 \
    --input-script "$source_dir/Data/input/outpost_aim_coop_down.txt" --audio-trace "$name.audio" \
    --snapshot "2000:$name.png" $(draw_lists "$name" 32 34) >"$name.out"
grep -q '^aim check started$' "$name.out" || { echo "key 6 did not start the check ($name)" >&2; exit 1; }
# The gunner's crosshair is drawn in his own view, context 2.
python3 "$tests/aim_phases.py" "$name" "$name.out" "$name" 2 down:32.0-33.0 fire:33.1-34.1
# A split view is half the window wide.
python3 "$tests/aim_landings.py" "$name" "$name.out" "$name.audio" 400
awk '$1 == "hit" && $4 == "GunshipChainGun" && $7 > 100 {
        printf "coop: a shot landed %s units up on %s, not on the ground\n", $7, $12 > "/dev/stderr"; bad = 1 }
    END { exit bad }' "$name.out"
if [ -n "$keep" ]; then
    cp "$name.png" "$keep/"
fi
echo "down aims down and the bursts land, from both seats and in co-op"
