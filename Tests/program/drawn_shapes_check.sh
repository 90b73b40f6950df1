#!/usr/bin/env bash
# Bodies collide as they are drawn, met as a player meets them: the outpost played from its start
# (Data/input/outpost_roof_tank.txt, at 800x600 and 1920x1080). A burst of the chain gun looked down
# at the flak nest's rear end lands on the tank's drawn hull, not on the air of the box round it; a
# burst at the warehouse's eastern slope (the building turned a quarter as the scene places it)
# lands on the drawn roof and is heard where it lands; the gunship sunk onto the roof comes to rest
# on the slope under it, not on air. Every landing on the nest or the warehouse lies within 3 units
# of the drawn model placed where it stands (its made model file's triangles). A second argument
# names a folder the pictures (plain, and with the physics' wireframe) are kept in.
set -euo pipefail
game=$(realpath "$1")
tests=$(realpath "$(dirname "$0")")
inputs="$tests/../../Data/input/outpost_roof_tank.txt"
scene="$tests/../../Data/levels/outpost/data/level/outpost/outpost.vscene"
models=$(realpath "$(dirname "$game")/../models")
keep="${2:+$(realpath "$2")}"
source "$tests/../Support/gl_probe.sh"
picture_folder
skip_without_gl "$game"

# The burst at the nest, the burst at the roof, and the gunship at rest on the slope.
frames="1440 2330 3400"
for size in 800x600 1920x1080; do
    name="shapes-$size"
    options=()
    for frame in $frames; do
        options+=(--snapshot "$frame:$name.$frame.png")
    done
    timeout 900 "$game" --play outpost --window-size "$size" --frames 3500 --trace-units 0.25 \
        --input-script "$inputs" --audio-trace "$name.audio" "${options[@]}" >"$name.out"
    python3 "$tests/drawn_surface.py" "$name" "$name.out" "$name.audio" "$scene" "$models" \
        struck:FlakNest:23.5-24.1x3 struck:Warehouse:38.5-39.1x3:heard rest:50.0-58.0:0-30
    for frame in $frames; do
        [ -s "$name.$frame.png" ] || { echo "the picture $name.$frame.png was not written" >&2; exit 1; }
    done
    if [ -n "$keep" ]; then
        # The same run with the bodies' wireframe over the picture, beside the plain one.
        wire=()
        for frame in $frames; do
            wire+=(--snapshot "$frame:$name.$frame.wire.png")
        done
        timeout 900 "$game" --play outpost --window-size "$size" --frames 3500 --input-script "$inputs" \
            --console "physdebug 1" "${wire[@]}" >/dev/null
        mkdir -p "$keep"
        cp "$name".*.png "$keep/"
    fi
done
echo "bursts land on the drawn nest and roof, and the gunship rests on the drawn slope"
