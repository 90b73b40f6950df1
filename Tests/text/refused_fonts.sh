#!/usr/bin/env bash
# Every font description refused: 500 frames of play draw the HUD's texts every frame, and
# each refused description is named once in the run, the texts falling back to the built-in
# font. The run goes on to its end.
set -euo pipefail
game="$1"
archiver="$2"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$runtime/data"

packed="$runtime/packed"
mkdir -p "$packed"
cp -rL "$(dirname "$game")/archives" "$(dirname "$game")/data" "$packed/"
for description in "$packed"/data/gui/fonts/*.fnt; do
    printf '{ "face": 3 }' >"$description"
done
# The system archive is read before the loose folder: it is packed again from the copy.
"$archiver" pack "$packed/data" "$packed/archives/system" >/dev/null
"$game" --data-root "$packed" --verbose --play outpost --frames 500 >"$runtime/out" 2>"$runtime/err" || {
    echo "the run with refused fonts failed: $(tail -n 5 "$runtime/err")" >&2
    exit 1
}
asked=0
for description in "$packed"/data/gui/fonts/*.fnt; do
    name="data/gui/fonts/$(basename "$description")"
    count=$(grep -c "Font $name: needs a \"face\" text" "$runtime/err" || true)
    if [ "$count" -gt 1 ]; then
        echo "$name was refused $count times in 500 frames" >&2
        exit 1
    fi
    asked=$((asked + count))
done
# The HUD's fonts at least: the score's, the objectives' and the messages'.
[ "$asked" -ge 3 ] || { echo "only $asked font descriptions were asked for: $(grep Font "$runtime/err")" >&2; exit 1; }
echo "$asked refused font descriptions, each named once"
