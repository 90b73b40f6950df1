#!/usr/bin/env bash
# The outpost's texts reach the screen: in the first 20 s a frame lists the wingman's subtitle
# with its portrait's picture and another the firing hint with its button drawn as a picture.
set -euo pipefail
game="$1"
inputs="$2"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$runtime/data"

lists=()
for frame in $(seq 0 20 1200); do
    lists+=(--draw-list "$frame:$runtime/frame$frame.txt")
done
result=$("$game" --play outpost --input-script "$inputs/outpost_win.txt" "${lists[@]}")
grep -q '^Mission result: won$' <<<"$result" || { echo "the run did not win: $result" >&2; exit 1; }

found() { grep -l -F -e "$1" "$runtime"/frame*.txt 2>/dev/null | head -1; }
subtitle_text='Outpost in sight.'
frame=$(found "$subtitle_text")
[ -n "$frame" ] || { echo "no frame lists the subtitle" >&2; exit 1; }
grep -q -F 'gui\subtitle\max.dds' "$frame" || { echo "$frame: the subtitle shows no portrait" >&2; exit 1; }
grep -q '^text .* 0 [0-9A-F]\{8\} Outpost in sight' "$frame" || { echo "$frame: not in font slot 0" >&2; exit 1; }

hint=$(found ' to fire the machine gun.')
[ -n "$hint" ] || { echo "no frame lists the hint" >&2; exit 1; }
grep -q -F 'Press ' "$hint" || { echo "$hint: the hint's start is missing" >&2; exit 1; }
grep -q -F 'FirePrimary' "$hint" && { echo "$hint: the token is drawn as text" >&2; exit 1; }
grep -q '^mask 1000 .* data\\gui\\buttons\\button_x_rt.dds$' "$hint" ||
    { echo "$hint: the token is not drawn as its picture" >&2; exit 1; }

# A bad argument ends the program; a file that cannot be written is reported and the run goes on.
if "$game" --draw-list nonsense >/dev/null 2>&1; then
    echo "--draw-list accepted a bad argument" >&2
    exit 1
fi
set +e
"$game" --frames 3 --draw-list 1:/nonexistent/folder/list.txt >"$runtime/out.txt" 2>"$runtime/err.txt"
status=$?
set -e
[ "$status" -eq 0 ] || { echo "an unwritable draw list ended the run ($status)" >&2; exit 1; }
grep -q 'cannot write /nonexistent/folder/list.txt' "$runtime/err.txt" || { echo "the failed write was not reported" >&2; exit 1; }
