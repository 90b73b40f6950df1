#!/usr/bin/env bash
# Where rockets, missiles and chain-gun rounds land, and the lines that tell it, played from the
# outpost's start as a player plays (Data/input/outpost_landings.txt, at 800x600 and 1920x1080): a
# salvo of the rocket pods with the view level from the hover at the start; the gunship sunk as low as
# it goes over the airfield and the view tilted down for a second, the missiles and then the pods
# fired; then a burst of the chain gun into the pond, the gunship low over it. The crosshair of the
# missiles and pods stands on the chain gun's, level as tilted down, and never rises while down is
# held. Every shot that landed lies on the crosshair drawn at its firing, ahead of the airframe, and
# is heard where its `hit` line puts it: each impact and splash heard lies on a line, each line on
# one heard; a salvo that strikes nothing writes none, and a splash is on the water.
# A second argument names a folder the pictures are kept in.
set -euo pipefail
game=$(realpath "$1")
inputs=$(realpath "$(dirname "$0")/../../Data/input/outpost_landings.txt")
tests=$(realpath "$(dirname "$0")")
keep="${2:+$(realpath "$2")}"
source "$tests/../Support/gl_probe.sh"
source "$tests/../Support/draw_lists.sh"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$runtime/data"
cd "$runtime"
skip_without_gl "$game"

for size in 800x600 1920x1080; do
    name="landings-$size"
    # Pictures: the missiles' and the pods' low salvoes in flight, and the burst into the pond.
    # shellcheck disable=SC2046
    timeout 600 "$game" --play outpost --window-size "$size" --frames 2460 --trace-units 0.5 \
        --input-script "$inputs" --audio-trace "$name.audio" \
        --snapshot "1200:$name-missiles.png" --snapshot "1350:$name-pods.png" --snapshot "2280:$name-pond.png" \
        $(draw_lists "$name" 12 13) $(draw_lists "$name" 18 19) >"$name.out"
    python3 "$tests/landings_heard.py" "$name" "$name.out" "$name.audio" "$name" "${size%x*}" \
        rocketaim:12.0-13.0 rocketaim:18.0-19.0 heard:13.5-28.5 GunshipHellfire:19.5-25.0x1 GunshipRockets:22.0-28.5x2 \
        heard:37.5-40.5 GunshipChainGun:37.5-39.0
    for picture in pods missiles pond; do
        [ -s "$name-$picture.png" ] || { echo "the picture $name-$picture.png was not written" >&2; exit 1; }
    done
    if [ -n "$keep" ]; then
        mkdir -p "$keep"
        cp "$name-pods.png" "$name-missiles.png" "$name-pond.png" "$keep/"
    fi
done
echo "rockets, missiles and rounds land on the crosshair, and are heard where their lines say"
