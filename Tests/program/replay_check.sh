#!/usr/bin/env bash
# A scripted run replays byte for byte, drawn or not, however busy the machine: the outpost played
# as outpost_look_up.txt plays it, once without pictures and three times at once with a picture of
# every step from 17.5 s to 21.25 s. A drawn frame takes longer than a step, and what the level
# streams in meanwhile must land on the same step as without pictures. The unit, hit and view lines
# of the four runs are the same.
set -euo pipefail
game=$(realpath "$1")
source_dir=$(realpath "$2")
source "$source_dir/Tests/Support/gl_probe.sh"
picture_folder
skip_without_gl "$game"

# play NAME ARGS...: the run with its own instance lock, its unit, hit and view lines as NAME.lines.
play() {
    local name="$1"
    shift
    mkdir -p "$runtime/$name"
    XDG_RUNTIME_DIR="$runtime/$name" XDG_DATA_HOME="$runtime/$name/data" \
        "$game" --play outpost --window-size 800x600 --frames 2850 --trace-units 0.5 \
        --input-script "$source_dir/Data/input/outpost_look_up.txt" "$@" >"$name.out" 2>"$name.err" ||
        { echo "$name: the run failed" >&2; cat "$name.err" >&2; return 1; }
    grep -E '^(unit|hit|view) ' "$name.out" >"$name.lines" || true
}

drawn=(drawn1 drawn2 drawn3)
pids=()
for name in "${drawn[@]}"; do
    pictures=()
    for ((frame = 1050; frame <= 1275; frame += 3)); do
        pictures+=(--snapshot "$frame:$name.png")
    done
    play "$name" "${pictures[@]}" &
    pids+=($!)
done
play headless
for pid in "${pids[@]}"; do
    wait "$pid"
done

grep -q '^unit ' headless.lines && grep -q '^view ' headless.lines ||
    { echo "the headless run traced no unit or view lines" >&2; exit 1; }
failed=0
for name in "${drawn[@]}"; do
    if ! cmp -s headless.lines "$name.lines"; then
        echo "$name parts from the run without pictures:" >&2
        diff headless.lines "$name.lines" | head -4 >&2
        failed=1
    fi
done
[ "$failed" -eq 0 ] || exit 1
echo "three drawn runs at once and one without pictures trace the same $(wc -l <headless.lines) lines"
