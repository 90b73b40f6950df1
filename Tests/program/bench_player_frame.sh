#!/usr/bin/env bash
# RenderBench's player's frame is the game's own picture of that frame: the bench, run once a case
# from a folder of its own, draws byte for byte what the program's --snapshot writes of the same
# frame at the same size (the models from the built archive, the haze, the water and the HUD).
# No case of the bench draws a model as its box for want of the model's file.
set -euo pipefail
source "$(dirname "$0")/../Support/gl_probe.sh"
game="$1"
bench="$2"
picture_folder

skip_without_gl "$game"

fail() {
    echo "$1" >&2
    exit 1
}

mkdir elsewhere
(cd elsewhere && "$bench" --benchmark_min_time=0.000001 --player-frame-picture "$runtime/bench.png") \
    >bench.out 2>bench.err || { cat bench.out bench.err >&2; fail "RenderBench failed"; }
if grep -q "ERROR OCCURRED" bench.out; then
    grep "ERROR OCCURRED" bench.out >&2
    cat bench.err >&2
    fail "a case of RenderBench could not run"
fi
if grep -q "is missing" bench.err; then
    grep "is missing" bench.err >&2
    fail "RenderBench draws models as boxes for want of their files"
fi
frame=$(sed -n 's/^player frame \([0-9][0-9]*\): .*/\1/p' bench.out)
[ -n "$frame" ] || fail "RenderBench names no player's frame: $(cat bench.out)"
take_picture game 1280x720 "$frame" "$game" --play outpost
if ! cmp -s game.png bench.png; then
    SUPPORT="$support" python3 - <<'PY' >&2
import os
import sys

sys.path.insert(0, os.environ["SUPPORT"])
from screen_picture import Picture

game, bench = Picture("game.png"), Picture("bench.png")
if (game.width, game.height) != (bench.width, bench.height):
    print(f"the bench's picture is {bench.width} x {bench.height}, the game's {game.width} x {game.height}")
else:
    differing = sum(1 for y in range(game.height) for x in range(game.width) if game.pixel(x, y) != bench.pixel(x, y))
    print(f"{differing} of {game.width * game.height} pixels differ")
PY
    fail "RenderBench's player's frame is not the game's picture of frame $frame"
fi
echo "RenderBench draws the game's picture of frame $frame, and no model as its box"
