#!/usr/bin/env bash
# Every font description refused: the game's start reads the HUD's fonts, and a description
# there that is junk ends the run before play with exit code 2 and one line naming it; with
# --verbose each refused description is named once, however often it is asked for.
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
code=0
"$game" --data-root "$packed" --verbose --play outpost --frames 500 >"$runtime/out" 2>"$runtime/err" || code=$?
last=$(tail -n 1 "$runtime/err")
if [ "$code" -ne 2 ] || grep -q "Fixed steps run: " "$runtime/out" ||
    ! [[ "$last" =~ ^ValdrakeGame:\ Font\ data/gui/fonts/[A-Za-z0-9_]+\.fnt:\ needs\ a\ \"face\"\ text ]]; then
    echo "the run with refused fonts did not end before play naming one (exit code $code): $(tail -n 5 "$runtime/err")" >&2
    exit 1
fi
asked=0
for description in "$packed"/data/gui/fonts/*.fnt; do
    name="data/gui/fonts/$(basename "$description")"
    count=$(grep -c "^Warning: Font $name: needs a \"face\" text" "$runtime/err" || true)
    if [ "$count" -gt 1 ]; then
        echo "$name was refused $count times in 500 frames" >&2
        exit 1
    fi
    asked=$((asked + count))
done
[ "$asked" -ge 1 ] || { echo "no font description was named: $(grep Font "$runtime/err")" >&2; exit 1; }
echo "$asked refused font descriptions, each named once, and the run ended naming one"
