#!/usr/bin/env bash
# The outpost played to its end: its mission script wins when key G brings the warehouse
# down, and loses when the deadline runs out; the program ends with the result.
set -euo pipefail
game="$1"
inputs="$2"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$runtime/data"

won=$("$game" --play outpost --input-script "$inputs/outpost_win.txt" --menu-trace "$runtime/menu.txt")
grep -q '^Mission result: won$' <<<"$won" || { echo "the win script did not win: $won" >&2; exit 1; }
# The game's Menu.lua takes the title's statements, and none of them fails.
for statement in 'ResetScreenIndex()' 'Set_Options_From_Profile()' 'Set_Controller_Layout_From_Profile()' \
    'Set_Controller_Layout_From_Profile2()'; do
    grep -qF " statement $statement ran" "$runtime/menu.txt" ||
        { echo "the menu trace does not list $statement as run" >&2; cat "$runtime/menu.txt" >&2; exit 1; }
done
if grep ' statement ' "$runtime/menu.txt" | grep -qv ' ran$'; then
    echo "a menu statement failed or was skipped" >&2
    cat "$runtime/menu.txt" >&2
    exit 1
fi
lost=$("$game" --play outpost --input-script "$inputs/outpost_lose.txt" --trace-units 5)
grep -q '^Mission result: lost$' <<<"$lost" || { echo "the deadline did not lose: $lost" >&2; exit 1; }
# The script holds the second squad soldier (the second "SquadSoldier" of each trace, placed
# at -950 1400) out of play while the first one already walks, and lets it in later.
printf '%s\n' "$lost" | awk '
    $1 == "unit" && $3 == "SquadSoldier" {
        if ($2 != time) { time = $2; seen = 0 }
        seen++
        if (seen == 1) first_moved = ($5 != "-1050.00")
        if (seen == 2) {
            still = ($5 == "-950.00" && $6 == "1400.00")
            if (first_moved && still && !came) held = 1
            if (held && !still) came = 1
        }
    }
    END { exit (held && came) ? 0 : 1 }' || { echo "the second squad was not held back and let in" >&2; exit 1; }
# The gun emplacement never leaves its place; the goat roams its meadow.
printf '%s\n' "$lost" | awk '
    $1 == "unit" && $3 == "Gun1" { guns++; if (gun == "") gun = $5 " " $6 " " $7; else if (gun != $5 " " $6 " " $7) moved = 1 }
    $1 == "unit" && $3 == "Critter1" { goats++; places[$5 " " $6]++ }
    END { n = 0; for (p in places) n++; exit (guns > 1 && !moved && goats > 1 && n > 1) ? 0 : 1 }' ||
    { echo "the gun moved or the goat stood still" >&2; exit 1; }
# A run without a level is still running when its frames end.
"$game" --frames 30 | grep -q '^Mission result: running$' || { echo "an idle run reports no result" >&2; exit 1; }
if "$game" --play >/dev/null 2>&1; then
    echo "--play without a level was accepted" >&2
    exit 1
fi
