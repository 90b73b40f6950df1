#!/usr/bin/env bash
# Every layer of a run takes the window's size, with or without pictures: a draw list written
# without a snapshot is laid out for --window-size (the camera's vignette covers that screen, at
# 800 x 600 and 1920 x 1080), and a run turning and firing (outpost_turn_fire.txt) plays the same
# with a snapshot as without: the same frame's draw list, the same units, the same landed shots and sounds.
set -euo pipefail
source "$(dirname "$0")/../Support/gl_probe.sh"
game="$1"
inputs="$2"
picture_folder

fail() {
    echo "$1" >&2
    exit 1
}

vignette() { awk '$1 == "mask" && $NF ~ /gui\\camera\\vignette\.dds$/ { print $6 "x" $7 }' "$1"; }

for size in 800x600 1920x1080; do
    "$game" --play outpost --window-size "$size" --frames 1000 --draw-list "990:$size.txt" >"$size.out"
    [ "$(vignette "$size.txt")" = "$size" ] ||
        fail "$size without a picture: the vignette is laid out for '$(vignette "$size.txt")'"
done

skip_without_gl "$game"
run() {
    "$game" --play outpost --input-script "$inputs/outpost_turn_fire.txt" --window-size 800x600 --frames 1260 \
        --trace-units 0.5 --audio-trace "$1.audio" --draw-list "1000:$1.txt" "${@:2}" | grep -v '^Mesh buffer draws' >"$1.out"
}
run plain
run pictured --snapshot 1000:pictured.png
landed=$(grep -c '^hit .* GunshipChainGun ' plain.out || true)
[ "$landed" -gt 0 ] || fail "the chain gun's bullets landed nowhere: $(grep -c '^shots' plain.out) shot lines"
cmp -s plain.txt pictured.txt || fail "the draw list depends on the snapshot: $(diff plain.txt pictured.txt | head -n 6)"
cmp -s plain.audio pictured.audio ||
    fail "the sounds (bullet impacts) depend on the snapshot: $(diff plain.audio pictured.audio | head -n 6)"
cmp -s plain.out pictured.out || fail "the run depends on the snapshot: $(diff plain.out pictured.out | head -n 6)"
