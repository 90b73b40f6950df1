#!/usr/bin/env bash
# The outpost's first radio line streams its file while the line plays. A second process cuts the
# file and writes it back in place, again and again, from the moment the game holds it until the
# run ends: the line breaks off, the file is named once as changed, and the game plays on to its
# last frame.
set -euo pipefail
game="$1"
bin="$(cd "$(dirname "$game")" && pwd)"
runtime=$(mktemp -d)
rewriter=""
cleanup() {
    [ -n "$rewriter" ] && kill "$rewriter" 2>/dev/null || true
    rm -rf "$runtime"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$runtime/data"

# A game folder of links to the program's archives, texts and sounds, the line's file a copy of its own.
line=data/sound/radio/outpost/AFG1_START_MAX_02.wav
packed="$runtime/packed"
mkdir -p "$packed"
cp -rs "$bin/archives" "$bin/Loc" "$bin/sounds" "$packed/"
rm "$packed/sounds/$line"
cp "$bin/sounds/$line" "$packed/sounds/$line"
wav="$packed/sounds/$line"
cp "$wav" "$runtime/line.wav"

# Whether the game holds the file: open, or mapped after its descriptor closed.
holds() {
    local entry
    for entry in /proc/"$1"/fd/* /proc/"$1"/map_files/*; do
        [[ "$entry" -ef "$wav" ]] && return 0
    done
    return 1
}

# The line comes four seconds into the mission, after the three-second opening cutscene.
"$game" --data-root "$packed" --play outpost --frames 900 --verbose >"$runtime/out" 2>"$runtime/err" &
pid=$!
(
    while kill -0 "$pid" 2>/dev/null && ! holds "$pid"; do :; done
    while kill -0 "$pid" 2>/dev/null; do
        : >"$wav"
        sleep 0.005
        cat "$runtime/line.wav" 1<>"$wav"
    done
) &
rewriter=$!
status=0
wait "$pid" || status=$?
wait "$rewriter" || true
rewriter=""

[ "$status" -eq 0 ] || { echo "the game ended with $status while its radio line was rewritten: $(tail -n 5 "$runtime/err")" >&2; exit 1; }
grep -q '^Fixed steps run: 300$' "$runtime/out" || { echo "the game did not play on: $(cat "$runtime/out")" >&2; exit 1; }
told=$(grep -c "AFG1_START_MAX_02.wav.*changed on disk while being read" "$runtime/err" || true)
[ "$told" -eq 1 ] || {
    echo "the changed file was named $told times: $(grep -i 'AFG1_START' "$runtime/err")" >&2
    exit 1
}
