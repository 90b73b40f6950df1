#!/usr/bin/env bash
# The outpost's texts reach the screen: in the first 20 s a frame lists the wingman's subtitle
# with its portrait's picture and another the firing hint with its button drawn as a picture.
# The loading screen shows the level's picture; the opening cutscene a letterbox and the skip
# prompt; then the objective list, the deadline's clock and, once the warehouse falls, the
# award of its points.
set -euo pipefail
game="$1"
inputs="$2"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$runtime/data"

# Every frame through the loading screen and the cutscene, then every 10th.
frames=($(seq 0 1 700) $(seq 710 10 1600))
lists=()
for frame in "${frames[@]}"; do
    lists+=(--draw-list "$frame:$runtime/frame$frame.txt")
done
# The run ends with the win, on a frame that moves with the load's length: the lists asked past it
# are named as never drawn and end the run with exit code 2; nothing else may be lost.
status=0
result=$("$game" --play outpost --input-script "$inputs/outpost_win.txt" "${lists[@]}" 2>"$runtime/err.txt") ||
    status=$?
[ "$status" = 0 ] || { [ "$status" = 2 ] && ! grep -v ' was never drawn$' "$runtime/err.txt" | grep -q .; } ||
    { echo "the run ended with exit code $status: $(head -3 "$runtime/err.txt")" >&2; exit 1; }
grep -q '^Mission result: won$' <<<"$result" || { echo "the run did not win: $result" >&2; exit 1; }

# The first listed frame, up to frame $2 (default: all), whose list holds the text $1. One awk
# reads the lists in frame order: a grep a frame cost most of the test's time.
found() {
    local limit="${2:-${frames[-1]}}" files=() frame
    for frame in "${frames[@]}"; do
        [ "$frame" -le "$limit" ] || break
        [ -e "$runtime/frame$frame.txt" ] && files+=("$runtime/frame$frame.txt")
    done
    [ "${#files[@]}" -gt 0 ] || return 0
    TEXT="$1" awk 'index($0, ENVIRON["TEXT"]) { print FILENAME; exit }' "${files[@]}"
}
# As found, for the first line ending in the text $1.
found_at_end() {
    local files=() frame
    for frame in "${frames[@]}"; do
        [ -e "$runtime/frame$frame.txt" ] && files+=("$runtime/frame$frame.txt")
    done
    TEXT="$1" awk 'length($0) >= length(ENVIRON["TEXT"]) && substr($0, length($0) - length(ENVIRON["TEXT"]) + 1) == ENVIRON["TEXT"] { print FILENAME; exit }' "${files[@]}"
}
subtitle_text='Outpost in sight.'
frame=$(found "$subtitle_text" 1200)
[ -n "$frame" ] || { echo "no frame lists the subtitle" >&2; exit 1; }
grep -q -F 'gui\subtitle\max.dds' "$frame" || { echo "$frame: the subtitle shows no portrait" >&2; exit 1; }
grep -q '^text .* 0 [0-9A-F]\{8\} Outpost in sight' "$frame" || { echo "$frame: not in font slot 0" >&2; exit 1; }

hint=$(found ' to fire the chain gun.' 1200)
[ -n "$hint" ] || { echo "no frame lists the hint" >&2; exit 1; }
grep -q -F 'Press ' "$hint" || { echo "$hint: the hint's start is missing" >&2; exit 1; }
grep -q -F 'FirePrimary' "$hint" && { echo "$hint: the token is drawn as text" >&2; exit 1; }
# The win script plays with the keyboard: its first hint spells the fire key out, pictures no pad.
grep -q '^text .* 4 [0-9A-F]\{8\} Press R SHIFT to fire the chain gun\.$' "$hint" ||
    { echo "$hint: the keyboard player's hint does not name the key" >&2; exit 1; }
grep -q 'data\\gui\\buttons\\button_x_' "$hint" && { echo "$hint: the keyboard player's hint shows a pad's button" >&2; exit 1; }

picture=$(found 'data\menu\asset\loading\outpost.dds')
[ -n "$picture" ] || { echo "no frame lists the loading screen's picture" >&2; exit 1; }
# The outpost's own description, in the bold font (slot 4) and upper case, over its outline
# (slot 6); no frame stands in the missing-text id's text for a text the level lacks.
grep -q '^text .* 6 FF000000 AN ENEMY OUTPOST\. ' "$picture" || { echo "$picture: no outline under the description" >&2; exit 1; }
grep -q '^text .* 4 FFFFFFFF AN ENEMY OUTPOST\. ' "$picture" || { echo "$picture: no description" >&2; exit 1; }
missing=$(found 'MISSING TEXT')
[ -z "$missing" ] || { echo "$missing: a screen shows MISSING TEXT" >&2; exit 1; }

prompt=$(found ' SKIP')
[ -n "$prompt" ] || { echo "no frame lists the skip prompt" >&2; exit 1; }
[ "$(grep -c '^mask 1100 ffffffff 0 [0-9.]* [0-9.]* [0-9.]* FF000000 -$' "$prompt")" -eq 2 ] ||
    { echo "$prompt: the cutscene shows no letterbox" >&2; exit 1; }
grep -q '^mask 1000 .* data\\gui\\buttons\\button_pc_enter.dds$' "$prompt" ||
    { echo "$prompt: the skip prompt shows not the Enter key's picture" >&2; exit 1; }

# The loading screen's description names the warehouse too, inside its line.
listed=$(found_at_end ' WAREHOUSE')
[ -n "$listed" ] || { echo "no frame lists the objectives" >&2; exit 1; }
grep -q '^text .* 4 [0-9A-F]\{8\} OUTPOST$' "$listed" || { echo "$listed: the root objective is not listed" >&2; exit 1; }
# Each line of the list once a frame: one outline under one fill, in every listed frame.
twice=$(awk '/^text .* (4|6) [0-9A-F]{8} (OUTPOST|WAREHOUSE|SIGNAL)$/ { if (++seen[FILENAME " " $0] == 2) print FILENAME ": " $0 }' \
    "$runtime"/frame*.txt | head -3)
[ -z "$twice" ] || { echo "objective lines drawn twice in a frame: $twice" >&2; exit 1; }
clock=$(found 'data\gui\Time.dds')
[ -n "$clock" ] || { echo "no frame lists the clock's picture" >&2; exit 1; }
grep -q '^text .* 1 [0-9A-F]\{8\} 0[0-3]:[0-5][0-9]$' "$clock" || { echo "$clock: no clock text" >&2; exit 1; }

# The warehouse's kill scores through the HUD: its points doubled on difficulty 2 pop up over the
# wreck, and the double-score award comes first (the objective's own award queues behind it).
award=$(found ' DOUBLE SCORE!')
[ -n "$award" ] || { echo "no frame lists an award" >&2; exit 1; }
grep -q '^text .* 1 [0-9A-F]\{2\}FF8720 DOUBLE SCORE!$' "$award" || { echo "$award: the award is not orange" >&2; exit 1; }
grep -q '^text .* 3 [0-9A-F]\{8\} 2x3000$' "$award" || { echo "$award: no doubled popup over the wreck" >&2; exit 1; }
grep -q -F 'data\gui\splatter.dds' "$award" || { echo "$award: no splatter behind the award" >&2; exit 1; }
grep -q -F 'objective_check.dds' "$award" || { echo "$award: the completed objective shows no check" >&2; exit 1; }

# The win: its line in green, and the deadline's clock sliding out to the left.
won=$(found ' MISSION COMPLETED')
[ -n "$won" ] || { echo "no frame lists the mission's result" >&2; exit 1; }
grep -q '^text .* 1 [0-9A-F]\{2\}40F028 MISSION COMPLETED$' "$won" || { echo "$won: the result is not green" >&2; exit 1; }
after=()
for frame in "${frames[@]}"; do
    file="$runtime/frame$frame.txt"
    { [ "$file" = "$won" ] || [ "${#after[@]}" -gt 0 ]; } && [ -e "$file" ] && after+=("$file")
done
leaving=$(awk '/data\\gui\\Time\.dds$/ && $4 < 120 { print FILENAME; exit }' "${after[@]}")
[ -n "$leaving" ] || { echo "the clock does not slide out after the win" >&2; exit 1; }

# A bad argument ends the program; a file that cannot be written is reported, the run goes on to
# its end and ends with exit code 2.
if "$game" --draw-list nonsense >/dev/null 2>&1; then
    echo "--draw-list accepted a bad argument" >&2
    exit 1
fi
set +e
"$game" --frames 3 --draw-list 1:/nonexistent/folder/list.txt >"$runtime/out.txt" 2>"$runtime/err.txt"
status=$?
set -e
[ "$status" -eq 2 ] || { echo "an unwritable draw list did not end the run with exit code 2 ($status)" >&2; exit 1; }
grep -q '/nonexistent/folder/list.txt could not be written' "$runtime/err.txt" || { echo "the failed write was not reported" >&2; exit 1; }
