#!/usr/bin/env bash
# The outpost played with the gunship climbing for 16 s and then flying west for 60 s: it stays
# under the height limit and inside the level's border, the west edge of the mission area (x -4800)
# the level's script holds the players in; the border lines show the level reaching 1
# with the warning on and the blur focused at 300, then falling to 0 with the blur cleared
# once it turns back.
set -euo pipefail
game="$1"
script="$2"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$runtime/data"

out=$("$game" --frames 6300 --trace-units 1 --input-script "$script" --play outpost)
heli=$(printf '%s\n' "$out" | grep '^unit [0-9.]* PlayerEntity ' || true)
border=$(printf '%s\n' "$out" | grep '^border [0-9.]* PlayerEntity ' || true)
if [ "$(printf '%s\n' "$heli" | grep -c .)" -lt 80 ] || [ "$(printf '%s\n' "$border" | grep -c .)" -lt 80 ]; then
    echo "expected unit and border lines a second:" >&2
    printf '%s\n' "$out" | head -40 >&2
    exit 1
fi
printf '%s\n' "$heli" | awk '
    { if ($7 > 1000.5) { print "above the height limit: " $0; bad = 1 }
      if ($5 < -4800.5) { print "west of the border: " $0; bad = 1 }
      if ($7 > top) top = $7; if (NR == 1 || $5 < west) west = $5 }
    END { printf "highest z %.1f, westmost x %.1f\n", top, west; if (top < 990) { print "never reached the ceiling"; bad = 1 }
          if (west > -4790) { print "never reached the border"; bad = 1 }; exit bad }' >&2
printf '%s\n' "$border" | awk '
    # border <time> <unit> <touching> <level> <warning> <focus>
    $5 >= 0.999 && $6 == 1 && $7 == "300.0" { full = NR }
    full && NR > full && $5 == 0 && $7 == "-" && $6 == 0 { back = NR }
    END {
        if (!full) { print "the level never reached 1 with the warning and focus 300"; exit 1 }
        if (!back) { print "the level never fell back to 0 with the focus cleared"; exit 1 }
    }' >&2
