#!/usr/bin/env bash
# The primary crosshair over the outpost stands on the screen: the chase camera frames the gunship
# from behind, so the aim ahead of it projects into the picture, at 1280x720 and at 800x600, while
# the gunship flies straight, after it has turned and in the run that wins the level.
set -euo pipefail
source "$(dirname "$0")/../Support/gl_probe.sh"
game=$(realpath "$1")
inputs=$(realpath "$2")
picture_folder

# The crosshair's quad (x, y, width, height) in a draw list lies inside a width x height screen.
on_screen() {
    local list="$1" width="$2" height="$3"
    local quad
    quad=$(grep -E '^mask [0-9]+ [0-9a-f]+ .*gui\\aim\\Crosshair\.dds$' "$list" || true)
    [ -n "$quad" ] || { echo "no primary crosshair in $(basename "$list")" >&2; return 1; }
    awk -v w="$width" -v h="$height" -v name="$(basename "$list")" '{
        if ($4 < 0 || $5 < 0 || $4 + $6 > w || $5 + $7 > h || $6 <= 0 || $7 <= 0) {
            printf "the crosshair in %s lies at %s,%s size %sx%s, off a %dx%d screen\n", name, $4, $5, $6, $7, w, h > "/dev/stderr"
            exit 1
        }
    }' <<<"$quad"
}

for size in 1280x720 800x600; do
    width=${size%x*}
    height=${size#*x}
    "$game" --play outpost --window-size "$size" --input-script "$inputs/outpost_hud.txt" --frames 900 \
        --draw-list 700:"$runtime/straight-$size.txt" --draw-list 899:"$runtime/turned-$size.txt" \
        >"$runtime/out-$size.txt"
    grep -q '^Mission result: running$' "$runtime/out-$size.txt" || { echo "the mission ended early ($size)" >&2; exit 1; }
    grep -q '^Active camera: PlayerTPSCamera$' "$runtime/out-$size.txt" ||
        { echo "not the player's camera at the end ($size)" >&2; exit 1; }
    on_screen "$runtime/straight-$size.txt" "$width" "$height"
    on_screen "$runtime/turned-$size.txt" "$width" "$height"
done

"$game" --play outpost --input-script "$inputs/outpost_win.txt" --frames 1310 --draw-list 1300:"$runtime/won.txt" \
    >"$runtime/won-out.txt"
grep -q '^Mission result: won$' "$runtime/won-out.txt" || { echo "the winning run did not win" >&2; exit 1; }
on_screen "$runtime/won.txt" 1280 720
echo "the crosshair stands on the screen"
