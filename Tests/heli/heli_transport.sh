#!/usr/bin/env bash
# The outpost played with the tester's key 0 pressed at 22 s: the patrol helicopter flies three
# guards from its lane to the yard below it, lands there and lets them out, then climbs away.
# The level script prints each completion it hears, once per soldier and once for the helicopter.
set -euo pipefail
game="$1"
script="$2"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$runtime/data"

out=$("$game" --frames 4500 --trace-units 1 --input-script "$script" --play outpost)
events=$(printf '%s\n' "$out" | grep 'transport completed' || true)
for guard in guard_1 guard_2 guard_3; do
    n=$(printf '%s\n' "$events" | grep -c "^soldier transport completed $guard\$" || true)
    if [ "$n" -ne 1 ]; then
        echo "the script heard $guard's end $n times:" >&2
        printf '%s\n' "$events" >&2
        exit 1
    fi
done
if [ "$(printf '%s\n' "$events" | tail -1)" != "helicopter transport completed heli_patrol" ] ||
   [ "$(printf '%s\n' "$events" | grep -c '^helicopter')" -ne 1 ]; then
    echo "expected the helicopter's end once, after its soldiers':" >&2
    printf '%s\n' "$events" >&2
    exit 1
fi
# unit <time> <key> <class> <x> <y> <z>; the yard's middle is (300, -1800), its ground about 40.
printf '%s\n' "$out" | awk '
    $1 == "unit" && $3 == "HeliPatrol" {
        d = sqrt(($5 - 300) ^ 2 + ($6 + 1800) ^ 2)
        # At the key the lane has taken it well away from the yard: it has to fly there.
        if ($2 >= 22 && !started) { started = 1; if (d < 600) { print "already by the yard at the key: " $0; bad = 1 } }
        if ($2 >= 22 && d < 100 && $7 < 100 && !landed) landed = $2
        last = $7 }
    $1 == "unit" && $3 == "OutpostGuard" && $2 > 60 {
        d = sqrt(($5 - 300) ^ 2 + ($6 + 1800) ^ 2)
        if (d < 600 && $7 < 100) out[$2]++ }
    END {
        if (!landed) { print "the helicopter never came down in the yard"; bad = 1 }
        for (t in out) if (out[t] >= 3) guards = 1
        if (!guards) { print "the three guards are not out in the yard"; bad = 1 }
        if (last < 200) { print "the helicopter did not climb away: z " last; bad = 1 }
        if (!bad) printf "landed in the yard at %s s\n", landed
        exit bad }' >&2
