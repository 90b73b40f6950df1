#!/usr/bin/env bash
# At the default graphics detail the outpost's helicopters shimmer behind their exhausts. The run
# is played twice: on the game's own folder, and on a copy whose heat-haze shader leaves the frame
# as it found it. The haze is made and drawn either way, so nothing else changes (the random
# stream included): the pixels that differ are the shimmer's. They are few, and some lie at the
# exhausts of the player's gunship, which the chase camera keeps low in the middle of the view.
set -euo pipefail
source "$(dirname "$0")/../Support/gl_probe.sh"
game=$(realpath "$1")
source_dir=$(realpath "$2")
bin=$(dirname "$game")
picture_folder
skip_without_gl "$game"

mkdir still
for built in archives data Loc sounds; do ln -s "$bin/$built" "still/$built"; done
cp -rL "$bin/shaders" still/shaders
shader=still/shaders/HeatHaze/Shaders/HeatHaze.frag
sed -i 's|texture(FrameBufferTex, vScreen + offset)|texture(FrameBufferTex, vScreen)|' "$shader"
grep -qF 'texture(FrameBufferTex, vScreen)' "$shader" || { echo "the copy's haze shader was not edited" >&2; exit 1; }

# FRAMES are in play, after the opening cutscene, with the gunship in the player's view.
frames=(1000 1600)
play() {
    local name="$1" frame
    shift
    local pictures=()
    for frame in "${frames[@]}"; do pictures+=(--snapshot "$frame:$frame.png"); done
    mkdir -p "$name"
    (cd "$name" && "$game" "$@" --play outpost --frames $((frames[-1] + 1)) --window-size 640x360 --trace-units 1 \
        "${pictures[@]}" >out 2>err) || { cat "$name/err" >&2; echo "the $name run failed" >&2; exit 1; }
}
play plain
play still --data-root "$runtime/still"
cmp -s <(grep '^unit ' plain/out) <(grep '^unit ' still/out) ||
    { echo "the still run's units moved differently from the plain run's" >&2; exit 1; }

python3 - "$source_dir/Tests/Support" "${frames[@]}" <<'EOF'
import sys
sys.path.insert(0, sys.argv[1])
from screen_picture import changed

bad = []
for frame in sys.argv[2:]:
    shimmer = changed(f"plain/{frame}.png", f"still/{frame}.png")
    # The picture is 640 x 360; the gunship's exhausts sit either side of its middle.
    at_gunship = [(x, y) for x, y in shimmer if 224 <= x < 416 and 180 <= y < 324]
    print(f"frame {frame}: {len(shimmer)} pixels shimmer, {len(at_gunship)} of them at the gunship")
    if len(at_gunship) < 30:
        bad.append(f"frame {frame}: only {len(at_gunship)} pixels shimmer at the gunship")
    # The haze is the exhausts' own: a few percent of the picture at most.
    if len(shimmer) > 640 * 360 * 3 // 100:
        bad.append(f"frame {frame}: {len(shimmer)} pixels shimmer")
if bad:
    sys.exit("; ".join(bad))
EOF
