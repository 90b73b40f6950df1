#!/usr/bin/env bash
# A copy of the outpost whose script lets key 6 shoot the player's gunship down while the firing
# hint shows: the dead pilot's level ends in the lose menu once the dead timer has run, long before
# the deadline. The player sees the hint in its words up to the crash (a console line typed
# before changes nothing), sees it go with the gunship, and meets the lose menu within about ten
# seconds as he counts them (frames of a sixtieth of a second), the slow motion included.
set -euo pipefail
game="$1"
archiver="$2"
level_data="$3"
source "$(dirname "$0")/../Support/outpost_copy.sh"
outpost_copy "$game" "$archiver" "$level_data" 6 "self:SetHealth('player_heli', 0, true)"

fail() {
    echo "$1" >&2
    exit 1
}

# Enter at the title, then key 6 about twelve seconds into the level (frame 1320), while the
# hint stands.
printf '9.5 key CT_KB_ENTER down\n9.6 key CT_KB_ENTER up\n22.0 key CT_KB_6 down\n22.2 key CT_KB_6 up\n' \
    >"$runtime/crash.txt"
crash_frame=1320
out=$("$game" --data-root "$packed" --play outpost --input-script "$runtime/crash.txt" --console "god 1" \
    --menu-trace "$runtime/menu.txt" --draw-list "1300:$runtime/before.txt" --draw-list "1500:$runtime/after.txt")
grep -q '^Mission result: lost$' <<<"$out" || fail "the crash did not lose the mission: $out"
steps=$(sed -n 's/^Fixed steps run: \([0-9]*\)$/\1/p' <<<"$out")
# Key 6 comes at step 440; the dead timer then runs five seconds (100 steps) of game time.
if [ -z "$steps" ] || [ "$steps" -gt 1500 ] || [ "$steps" -lt 530 ]; then
    fail "the dead pilot's level did not end five seconds after the crash: $out"
fi

hint="Press R SHIFT to fire the chain gun."
grep -qF " $hint" "$runtime/before.txt" ||
    fail "the firing hint does not show its words before the crash: $(grep '^text' "$runtime/before.txt")"
grep -qF "fire the chain gun" "$runtime/after.txt" && fail "the firing hint outlives the gunship by three seconds"

lose=$(awk '$2 == "scene" && $3 == "LoseMenu" { print $1; exit }' "$runtime/menu.txt")
[ -n "$lose" ] || fail "no lose menu: $(cat "$runtime/menu.txt")"
seconds=$(( (lose - crash_frame) / 60 ))
if [ "$seconds" -gt 11 ] || [ "$seconds" -lt 5 ]; then
    fail "the lose menu came $seconds seconds after the crash (frame $lose), not within about ten"
fi
echo "shot down at frame $crash_frame, the hint gone by frame 1500, the lose menu at frame $lose ($seconds s)"
