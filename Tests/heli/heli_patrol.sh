#!/usr/bin/env bash
# The outpost played headless for 60 s of game time with the unit trace on: "HeliPatrol"
# flies its patrol corridor (a closed square, corners at +-1200, 150 wide) round by round.
# It passes near every corner, never leaves the corridor by more than its half width plus
# the reach distance of its route points (at most half its top speed of 400), keeps above
# its minimum flying altitude (120) less 20, and every traced number is a number.
set -euo pipefail
game="$1"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$runtime/data"

out=$("$game" --play outpost --frames 3600 --frame-time 0.016667 --trace-units 0.5)
trace=$(printf '%s\n' "$out" | awk '$1 == "unit" && $3 == "HeliPatrol"')
lines=$(printf '%s\n' "$trace" | grep -c . || true)
if [ "$lines" -lt 100 ]; then
    echo "expected a HeliPatrol line every half second for 60 s, got $lines" >&2
    printf '%s\n' "$out" | tail -20 >&2
    exit 1
fi
printf '%s\n' "$trace" | awk '
function abs(v) { return v < 0 ? -v : v }
{
    x = $5; y = $6; z = $7
    if (x != x + 0 || y != y + 0 || z != z + 0 || tolower($0) ~ /nan|inf/) { print "not a number: " $0; bad = 1; next }
    # Distance to the square path: the nearer of the two pairs of sides.
    dx = abs(abs(x) - 1200); dy = abs(abs(y) - 1200)
    ex = abs(x) > 1200 ? abs(x) - 1200 : 0; ey = abs(y) > 1200 ? abs(y) - 1200 : 0
    off = (dx < dy) ? (ey > 0 ? sqrt(dx * dx + ey * ey) : dx) : (ex > 0 ? sqrt(dy * dy + ex * ex) : dy)
    if (off > 75 + 200) { print "left the corridor by " off ": " $0; bad = 1 }
    if (z < 100) { print "below the minimum altitude less 20: " $0; bad = 1 }
    for (c = 0; c < 4; c++) {
        cx = (c == 1 || c == 2) ? 1200 : -1200; cy = (c >= 2) ? 1200 : -1200
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) < 350 * 350) seen[c] = 1
    }
}
END {
    for (c = 0; c < 4; c++) if (!seen[c]) { print "corner " c " never passed"; bad = 1 }
    exit bad
}' || { printf '%s\n' "$trace" | head -40 >&2; exit 1; }
echo "HeliPatrol flew $lines traced points along its corridor"
