#!/usr/bin/env bash
# valdrake-level bake on a copy of the outpost writes the records the repository holds, byte for
# byte; a scene or record name it cannot use, or a height map's detail whose grid would be past
# what a map holds (the outpost has 2 x 2 sectors), ends it with exit code 1 and a message naming
# the file and the field.
set -euo pipefail
tool="$1"
source_dir="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

level="$source_dir/Data/levels/outpost"
baked="data/level/outpost/baked"
cp -r "$level" "$work/outpost"
rm -rf "$work/outpost/$baked"
"$tool" bake "$work/outpost/data/level/outpost/outpost.vscene" --data "$source_dir/Data" >"$work/bake.txt"
committed=$(cd "$level/$baked" && ls)
[ -n "$committed" ] || { echo "the outpost has no baked records" >&2; exit 1; }
for record in $committed; do
    cmp "$level/$baked/$record" "$work/outpost/$baked/$record" ||
        { echo "$record differs from the committed one" >&2; exit 1; }
done
[ "$(cd "$work/outpost/$baked" && ls)" = "$committed" ] || { echo "the bake wrote other records" >&2; exit 1; }

# name | edit of the copy's scene | words the message must hold
scene="$work/outpost/data/level/outpost/outpost.vscene"
cp "$scene" "$work/scene.orig"
while IFS='|' read -r name edit words; do
    cp "$work/scene.orig" "$scene"
    python3 -c "
import json, sys
p = sys.argv[1]; s = json.load(open(p)); e = s['entities']
$edit
json.dump(s, open(p, 'w'))" "$scene"
    status=0
    "$tool" bake "$scene" --data "$source_dir/Data" >/dev/null 2>"$work/err.txt" || status=$?
    [ "$status" = 1 ] || { echo "$name: exit code $status, expected 1" >&2; exit 1; }
    for word in $words; do
        grep -qF -- "$word" "$work/err.txt" || { echo "$name: '$word' missing from: $(cat "$work/err.txt")" >&2; exit 1; }
    done
done <<'CASES'
unknown entity field|e[3]['colour'] = 'red'|outpost.vscene colour
record outside the level|e[87]['record'] = 'data\\level\\other\\forest.vrec'|outpost.vscene "record" OutpostForest
record climbing out|e[87]['record'] = 'data\\level\\outpost\\..\\..\\x.vrec'|outpost.vscene "record"
record not a text|e[86]['record'] = 5|outpost.vscene record
variable refused|e[86]['variables']['mType'] = 'Everything'|outpost.vscene variables.mType
detail the largest int|e[86]['variables']['mDetailInSector'] = '2147483647'|outpost.vscene OutpostGround mDetailInSector
detail a side past the samples|e[86]['variables']['mDetailInSector'] = '16777216'|outpost.vscene OutpostGround mDetailInSector
detail one past the samples|e[86]['variables']['mDetailInSector'] = '2048'|outpost.vscene OutpostGround mDetailInSector
detail the smallest int|e[86]['variables']['mDetailInSector'] = '-2147483648'|outpost.vscene OutpostGround mDetailInSector
CASES
echo "bake checked"
