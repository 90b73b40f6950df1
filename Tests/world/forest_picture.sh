#!/usr/bin/env bash
# The forest run's picture at 40 s shows the pines the hovering gunship bends and the cables key 9
# dropped. The same input is played twice more on copies of the game's data that differ in one
# thing each: pines that feel no wash, and poles whose cables hang deep under the ground. Nothing
# else changes (the random stream included), so the pixels that differ from the plain run's are
# the bent pines' and the cables'. The plain run without key 9 cannot serve: the pole's death
# draws random numbers, and the whole outpost moves on differently from it.
set -euo pipefail
source "$(dirname "$0")/../Support/gl_probe.sh"
game=$(realpath "$1")
archiver=$(realpath "$2")
source_dir=$(realpath "$3")
script="$source_dir/Data/input/outpost_forest.txt"
picture_folder
skip_without_gl "$game"

# A data root of the game's own archives but a system archive packed from a copy of its data, one
# settings file edited by sed; the edit must leave COUNT lines matching CHECK.
variant() {
    local root="$runtime/$1" file="$2" edit="$3" check="$4" count="$5"
    mkdir -p "$root"
    cp -r "$(dirname "$game")/archives" "$root/"
    cp -rL "$(dirname "$game")/data" "$root/data"
    # What the build puts beside the program: without the texts and sounds the radio line's
    # length, and with it the mission's timing, would differ from the plain run's.
    local built
    for built in Loc sounds shaders; do ln -s "$(dirname "$game")/$built" "$root/$built"; done
    sed -i "$edit" "$root/data/$file"
    [ "$(grep -c "$check" "$root/data/$file")" = "$count" ] || { echo "$file of the $1 copy was not edited" >&2; exit 1; }
    "$archiver" pack "$root/data" "$root/archives/system" >/dev/null
}
variant calm skerrow_natural.txt 's|^OutpostPine.WindDistance = .*$|OutpostPine.WindDistance = 0|' \
    '^OutpostPine.WindDistance = 0$' 1
variant buried skerrow_objects.txt 's|^\(OutpostWirePole.WireNode_[12] = 0/-\{0,1\}50\)/290$|\1/-3000|' \
    '^OutpostWirePole.WireNode_[12] = 0/-\{0,1\}50/-3000$' 2

# Frame 1794 is 29.9 s, before key 9; frame 2400 is 40 s, the cables down for ten seconds.
play() {
    local name="$1"
    shift
    "$game" "$@" --play outpost --input-script "$script" --frames 2401 --trace-units 1 --window-size 640x360 \
        --snapshot "1794:$name-before.png" --snapshot "2400:$name.png" >"$name.out" 2>"$name.err" || {
        cat "$name.err" >&2; echo "the $name run failed" >&2; exit 1; }
}
play plain
play calm --data-root "$runtime/calm"
play buried --data-root "$runtime/buried"

# The copies change what the test looks at, not where anything goes.
for name in calm buried; do
    cmp -s <(grep '^unit ' plain.out) <(grep '^unit ' "$name.out") ||
        { echo "the $name run's units moved differently from the plain run's" >&2; exit 1; }
done
grep -q '^tree ' plain.out || { echo "no pine bent in the plain run" >&2; exit 1; }
! grep -q '^tree ' calm.out || { echo "a pine bent in the calm run" >&2; exit 1; }

python3 - "$source_dir/Tests/Support" <<'EOF'
import sys
sys.path.insert(0, sys.argv[1])
from screen_picture import changed

pines = changed("plain.png", "calm.png")
fallen = changed("plain.png", "buried.png")
hanging = changed("plain-before.png", "buried-before.png")
print(f"bent pines {len(pines)} pixels; cables hanging {len(hanging)}, fallen {len(fallen)} pixels")
bad = []
# Of 640 x 360 pixels: a pine's crown is some thousands, a cable a thin line a few hundred long.
if len(pines) < 2000:
    bad.append(f"the bent pines change only {len(pines)} pixels")
if len(hanging) < 150:
    bad.append(f"the hanging cables change only {len(hanging)} pixels before key 9")
if len(fallen) < 150:
    bad.append(f"the fallen cables change only {len(fallen)} pixels")
# The gunner's view looks steeply down on the line, so a cable on the ground may stand higher or
# lower in it than where it hung, but not in the same place: few fallen pixels lie on hanging ones.
elif hanging and len(set(fallen) & set(hanging)) * 4 > len(fallen):
    bad.append(f"the fallen cables lie where they hung: {len(set(fallen) & set(hanging))} of their "
               f"{len(fallen)} pixels")
if bad:
    sys.exit("; ".join(bad))
EOF
