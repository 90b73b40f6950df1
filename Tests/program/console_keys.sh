#!/usr/bin/env bash
# The console from the program's own start, as a player opens it: the bundled script's ~, "win"
# and Enter win the outpost; the W typed into the line flies nothing (the gunship's trace is the
# idle run's), and the Esc that closes the console opens no pause menu. The line and the
# answer are drawn on screen, over a dark band that keeps them readable over a bright sky; a letter
# typed into a line is not the mission's key G.
set -euo pipefail
support="$(cd "$(dirname "$0")/../Support" && pwd)"
game="$1"
inputs="$2"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$runtime/data"

fail() {
    echo "$1" >&2
    exit 1
}

# Frame 1090 (18.17 s) follows the Enter of 18.0 s; the console is still open.
won=$("$game" --play outpost --input-script "$inputs/outpost_console_win.txt" --trace-units 1 \
    --menu-trace "$runtime/menu.txt" --draw-list "1090:$runtime/win.txt")
grep -q '^Mission result: won$' <<<"$won" || fail "the console's win did not win: $won"
grep -q ' statement StartPauseMenu() ' "$runtime/menu.txt" && fail "the Esc that closed the console paused the game"
grep -qF '] win' "$runtime/win.txt" || fail "the run line is not drawn: $(cat "$runtime/win.txt")"
grep -qF '> _' "$runtime/win.txt" || fail "the open console's empty line is not drawn"
backing=$(python3 - "$support" "$runtime/win.txt" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
from screen_picture import DrawList, unbacked
print(unbacked(DrawList(sys.argv[2]), ["] win", "> _"]) or "")
PY
)
[ -z "$backing" ] || fail "$backing"

# Up to 19 s, after the W was let go, the gunship is where it is in a run nobody types in.
idle=$("$game" --play outpost --frames 1200 --trace-units 1)
player_until_19() { awk '$1 == "unit" && $3 == "PlayerEntity" && $2 + 0 <= 19.0' <<<"$1"; }
[ -n "$(player_until_19 "$idle")" ] || fail "the idle run traces no gunship: $idle"
[ "$(player_until_19 "$won")" = "$(player_until_19 "$idle")" ] ||
    fail "the typed W moved the gunship: $(diff <(player_until_19 "$idle") <(player_until_19 "$won") || true)"

# "ammo 1": its answer shows; then "god 1", whose typed G is not the key that brings the warehouse down.
{
    echo '16.0 key CT_KB_GRAVE down'
    echo '16.1 key CT_KB_GRAVE up'
    t=16.3
    for key in A M M O SPACE 1 ENTER G O D SPACE 1 ENTER; do
        printf '%s key CT_KB_%s down\n' "$t" "$key"
        t=$(awk -v t="$t" 'BEGIN { printf "%.1f", t + 0.1 }')
        printf '%s key CT_KB_%s up\n' "$t" "$key"
        t=$(awk -v t="$t" 'BEGIN { printf "%.1f", t + 0.1 }')
    done
} >"$runtime/ammo.txt"
ammo=$("$game" --play outpost --input-script "$runtime/ammo.txt" --frames 2400 --draw-list "1100:$runtime/ammo_list.txt")
grep -qF '] ammo 1' "$runtime/ammo_list.txt" || fail "the ammo line is not drawn: $(cat "$runtime/ammo_list.txt")"
grep -qF 'infinite ammo' "$runtime/ammo_list.txt" || fail "the ammo line's answer is not drawn"
grep -q '^Mission result: running$' <<<"$ammo" || fail "the letter typed into the console reached the mission: $ammo"
