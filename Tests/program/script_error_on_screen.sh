#!/usr/bin/env bash
# A player has no terminal: a copy of the outpost whose key 6 calls a script function with a
# wrong argument count shows the error and the script's call stack on screen, in the draw list,
# brackets and all (the C function's frame reads "[C]"), each line over the dark band that keeps it
# readable over a bright sky.
set -euo pipefail
support="$(cd "$(dirname "$0")/../Support" && pwd)"
game="$1"
archiver="$2"
level_data="$3"
source "$(dirname "$0")/../Support/outpost_copy.sh"
appended=$(mktemp)
printf '\nfunction FailOnPurpose(mission)\n    mission:SetUnitTeam("guard_1")\nend\n' >"$appended"
outpost_copy "$game" "$archiver" "$level_data" 6 "FailOnPurpose(self)" "$appended" || { rm -f "$appended"; exit 1; }
rm -f "$appended"

# Enter at the title, key 6 about twelve seconds into the level; frame 1380 is 23 s.
printf '9.5 key CT_KB_ENTER down\n9.6 key CT_KB_ENTER up\n22.0 key CT_KB_6 down\n22.2 key CT_KB_6 up\n' \
    >"$runtime/error.txt"
"$game" --data-root "$packed" --play outpost --input-script "$runtime/error.txt" --frames 1500 \
    --draw-list "1380:$runtime/list.txt" >"$runtime/out.txt" 2>"$runtime/err.txt"
for shown in '*** Script error ***' 'Error in SetUnitTeam expected 3..3 args, got 2' \
    'in function FailOnPurpose (lineDefined ' '[C]'; do
    grep -qF "$shown" "$runtime/err.txt" || { echo "stderr lacks '$shown': $(cat "$runtime/err.txt")" >&2; exit 1; }
    grep -qF "$shown" "$runtime/list.txt" || { echo "the screen lacks '$shown': $(cat "$runtime/list.txt")" >&2; exit 1; }
done
backing=$(python3 - "$support" "$runtime/list.txt" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
from screen_picture import DrawList, unbacked
print(unbacked(DrawList(sys.argv[2]), ["*** Script error ***", "Error in SetUnitTeam expected 3..3 args, got 2",
                                        "in function FailOnPurpose (lineDefined ", "[C]"]) or "")
PY
)
[ -z "$backing" ] || { echo "$backing" >&2; exit 1; }
