#!/usr/bin/env bash
# The outpost's flak nest in the headless program: it sleeps while the player's gunship is far,
# wakes when it comes near, turns its guns up at it, bursts flak about it and its missile's lock
# sets off the pilot's warning.
set -euo pipefail
game="$1"
script="$2"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$runtime/data"

out=$("$game" --frames 2700 --trace-units 1 --input-script "$script" --play outpost)
printf '%s\n' "$out" | awk '
    $1 == "unit" && $3 == "PlayerEntity" { px[$2] = $5; py[$2] = $6; pz[$2] = $7 }
    # Asleep: no target while the gunship is still far off.
    $1 == "arsenal" && $3 == "FlakNest" && $4 == "NestFlak" {
        if ($6 != "-" && !woke) { woke = $2 }
        if ($6 == "PlayerEntity" && $5 > 5.0) aimedUp = 1
    }
    $1 == "flak" { bursts = $3; if (($2 in px) && !near) {
        dx = $4 - px[$2]; dy = $5 - py[$2]; dz = $6 - pz[$2]
        if (dx * dx + dy * dy + dz * dz < 800 * 800) near = $2 } }
    $1 == "samlock" && $3 != "-" { if (!lock) lock = $2; sound = $3 }
    END {
        if (!woke || woke < 12) { print "the nest woke at " woke; exit 1 }
        if (!aimedUp) { print "the nest never raised its flak gun at the gunship"; exit 1 }
        if (bursts < 3 || !near) { print "flak bursts: " bursts ", near the gunship at " near; exit 1 }
        if (sound != "cockpit/sam_lock") { print "no lock warning: " sound; exit 1 }
        printf "woke %s, %d bursts (first near the gunship at %s), lock warning at %s\n", woke, bursts, near, lock
    }' >&2
