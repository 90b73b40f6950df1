#!/usr/bin/env bash
# The outpost played unattended for 3600 frames of 1/60 s; every second one line per live unit.
set -euo pipefail
game="$1"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$runtime/data"

out=$("$game" --frames 3600 --trace-units 1 --play outpost)
for n in 1 2 3 4; do
    lines=$(printf '%s\n' "$out" | grep "^unit [0-9.]* Soldier$n Unit_Infantry " || true)
    count=$(printf '%s\n' "$lines" | grep -c . || true)
    if [ "$count" -lt 50 ]; then
        echo "expected a Soldier$n line a second, got $count:" >&2
        printf '%s\n' "$out" | head -40 >&2
        exit 1
    fi
    # Inside the field (600 x 400 around -400, 2400) and walking: the places spread over 50.
    printf '%s\n' "$lines" | awk -v name="Soldier$n" '
        { x = $5; y = $6
          if (x < -705 || x > -95 || y < 2195 || y > 2605) { print name " outside its field at " x ", " y; bad = 1 }
          if (NR == 1 || x < xmin) xmin = x; if (NR == 1 || x > xmax) xmax = x
          if (NR == 1 || y < ymin) ymin = y; if (NR == 1 || y > ymax) ymax = y }
        END { if (xmax - xmin < 50 && ymax - ymin < 50) { print name " did not walk"; bad = 1 }
              exit bad }' >&2
done
