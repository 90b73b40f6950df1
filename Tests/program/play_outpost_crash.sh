#!/usr/bin/env bash
# A copy of the outpost whose script lets key 6 shoot the player's gunship down: the dead pilot's
# level ends in the lose menu once the dead timer has run, long before the deadline.
set -euo pipefail
game="$1"
archiver="$2"
level_data="$3"
source "$(dirname "$0")/../Support/outpost_copy.sh"
outpost_copy "$game" "$archiver" "$level_data" 6 "self:SetHealth('player_heli', 0, true)"

# Enter at the title, then key 6 about twelve seconds into the level.
printf '9.5 key CT_KB_ENTER down\n9.6 key CT_KB_ENTER up\n22.0 key CT_KB_6 down\n22.2 key CT_KB_6 up\n' \
    >"$runtime/crash.txt"
out=$("$game" --data-root "$packed" --play outpost --input-script "$runtime/crash.txt")
grep -q '^Mission result: lost$' <<<"$out" || { echo "the crash did not lose the mission: $out" >&2; exit 1; }
steps=$(sed -n 's/^Fixed steps run: \([0-9]*\)$/\1/p' <<<"$out")
# Key 6 comes at step 440; the dead timer then runs five seconds (100 steps) of game time.
if [ -z "$steps" ] || [ "$steps" -gt 1500 ] || [ "$steps" -lt 530 ]; then
    echo "the dead pilot's level did not end five seconds after the crash: $out" >&2
    exit 1
fi
