#!/usr/bin/env bash
# A burst lands where it strikes the patrol helicopter's airframe, never on the sky beside it: in
# a copy of the outpost that says when the helicopter is first hurt, the first burst of
# outpost_patrol_bursts.txt (the sky beside it, the rotor disc's reach included) writes no
# landing and hurts nothing; the second, on its airframe, lands on it and hurts it.
set -euo pipefail
game=$(realpath "$1")
archiver="$2"
source_dir=$(realpath "$3")
source "$source_dir/Tests/Support/outpost_copy.sh"
outpost_copy "$game" "$archiver" "$source_dir/Data/levels/outpost/data" "" "" \
    "$source_dir/Tests/program/outpost_patrol_hurt.lua"

out=$(cd "$runtime" && timeout 300 "$game" --data-root "$packed" --play outpost --window-size 800x600 \
    --frames 1700 --trace-units 0.5 --input-script "$source_dir/Data/input/outpost_patrol_bursts.txt")
# The second burst starts at 23.5 s; the trace lines of 23.3 s come before it.
awk '
    $1 == "unit" { now = $2 }
    $1 == "hit" && $2 < 23.5 && !early++ { printf "the burst at the sky landed: %s\n", $0 > "/dev/stderr"; bad = 1 }
    $1 == "hit" && $2 >= 23.5 && $NF == "real" {
        if ($12 == "HeliPatrol") landed++
        else { printf "the burst at the helicopter landed elsewhere: %s\n", $0 > "/dev/stderr"; bad = 1 }
    }
    $0 == "patrol helicopter hurt" && !hurt { hurt = now }
    END {
        if (landed < 6) { printf "%d real shots of the burst at the helicopter landed on it\n", landed > "/dev/stderr"; bad = 1 }
        if (hurt == "") { print "the helicopter was never hurt" > "/dev/stderr"; bad = 1 }
        else if (hurt < 23.3) { printf "the helicopter was hurt by %s s, before it was fired at\n", hurt > "/dev/stderr"; bad = 1 }
        exit bad
    }' <<<"$out"
echo "the burst at the sky landed nowhere; the burst at the helicopter landed on it and hurt it"
