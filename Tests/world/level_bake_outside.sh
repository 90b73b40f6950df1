#!/usr/bin/env bash
# valdrake-level bake writes a record only where the game will read it, inside the level's own
# folder: a record name that leads out of it (through "..", through a link, or by a letter case
# that matches another folder) ends the bake with exit code 1 naming the scene and the field, and
# nothing outside the level's folder changes. Names the game reads inside the folder are written
# there, whatever their letter case and whatever lies in the folder already.
set -euo pipefail
tool="$1"
source_dir="$2"
work=$(mktemp -d)
scratch=$(mktemp -d)
trap 'rm -rf "$work" "$scratch"' EXIT

cp -r "$source_dir/Data/levels/outpost" "$work/outpost"
level="$work/outpost/data/level/outpost"
scene="$level/outpost.vscene"
cp -r "$level" "$scratch/level.orig"

# Everything under the work folder but the level's folder, with each file's bytes and each link's target.
outside_state() {
    (cd "$work" && find . -path ./outpost/data/level/outpost -prune -o -print | sort | while read -r entry; do
        if [ -L "$entry" ]; then echo "$entry -> $(readlink "$entry")"
        elif [ -f "$entry" ]; then echo "$entry $(md5sum <"$entry")"
        else echo "$entry"; fi
    done)
}

# name | set-up (shell, in the work folder) | the forest's record name | exit code | words of the message
while IFS='|' read -r name setup record expected words; do
    rm -rf "$work/outside" "$work/outpost/data/level/OUTPOST" "$level"
    cp -r "$scratch/level.orig" "$level"
    rm "$level/baked/OutpostForest.vrec"   # the bake makes it again
    mkdir -p "$work/outside/deep/inner"
    echo "not a record" >"$work/outside/victim"
    (cd "$work" && eval "$setup")
    python3 -c "
import json, sys
s = json.load(open(sys.argv[1]))
s['entities'][87]['record'] = sys.argv[2]
json.dump(s, open(sys.argv[1], 'w'))" "$scene" "$record"
    before=$(outside_state)
    status=0
    "$tool" bake "$scene" --data "$source_dir/Data" >"$scratch/out.txt" 2>"$scratch/err.txt" || status=$?
    [ "$status" = "$expected" ] || {
        echo "$name: exit code $status, expected $expected: $(cat "$scratch/err.txt")" >&2; exit 1; }
    for word in $words; do
        grep -qF -- "$word" "$scratch/err.txt" || { echo "$name: '$word' missing from: $(cat "$scratch/err.txt")" >&2; exit 1; }
    done
    [ "$(outside_state)" = "$before" ] || {
        echo "$name: the bake changed what lies outside the level's folder:" >&2
        diff <(echo "$before") <(outside_state) >&2 || true
        exit 1
    }
    if [ "$expected" = 0 ]; then
        cmp "$scratch/level.orig/baked/OutpostForest.vrec" "$level/baked/OutpostForest.vrec" || {
            echo "$name: the forest's record is not where the game reads it" >&2; exit 1; }
        [ ! -L "$level/baked/OutpostForest.vrec" ] || { echo "$name: the record is a link" >&2; exit 1; }
    fi
done <<'CASES'
ending in .. through a link|ln -s "$PWD/outside/deep/inner" outpost/data/level/outpost/inner|data\level\outpost\inner\..|1|outpost.vscene "record" OutpostForest
ending in ..|true|data\level\outpost\baked\..|1|outpost.vscene "record" OutpostForest
a link out of the folder|ln -s "$PWD/outside" outpost/data/level/outpost/out|data\level\outpost\out\OutpostForest.vrec|1|outpost.vscene "record" OutpostForest
a link to a file outside|ln -s "$PWD/outside/victim" outpost/data/level/outpost/baked/Victim.vrec|data\level\outpost\baked\Victim.vrec|1|outpost.vscene "record" OutpostForest
the level's name in another letter case, another folder's|mkdir outpost/data/level/OUTPOST|data\level\OUTPOST\baked\OutpostForest.vrec|1|outpost.vscene "record" OutpostForest
a folder in another letter case, a link out|ln -s "$PWD/outside" outpost/data/level/outpost/BAKED|data\level\outpost\BAKED\OutpostForest.vrec|1|outpost.vscene "record" OutpostForest
the whole name in another letter case|true|DATA\LEVEL\OUTPOST\BAKED\OutpostForest.vrec|0|
a link where the bake writes its part|ln -s "$PWD/outside/victim" outpost/data/level/outpost/baked/OutpostForest.vrec.part|data\level\outpost\baked\OutpostForest.vrec|0|
CASES
echo "bake kept to its level"
