#!/usr/bin/env bash
# The weapon keys in the outpost (outpost_weapon_keys.txt): 1 steps the secondary weapon from the
# missiles to the rocket pods, 2 back, the pad's d-pad right to the pods again. Each step shows on
# the HUD's weapon panel (the selected weapon's icon in front), sounds the switch, and right Ctrl
# then fires the weapon picked; the keys end nothing: the mission runs on.
set -euo pipefail
game="$1"
inputs="$2"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$runtime/data"

fail() {
    echo "$1" >&2
    exit 1
}

# Frames before each step and after each fire: 19.8 s, 24.5 s, 29.5 s and 33 s.
frames=(1188 1470 1770 1980)
lists=()
for frame in "${frames[@]}"; do
    lists+=(--draw-list "$frame:$runtime/$frame.txt")
done
out=$("$game" --play outpost --input-script "$inputs/outpost_weapon_keys.txt" --frames 2000 --trace-units 0.5 \
    --audio-trace "$runtime/audio.txt" "${lists[@]}")
grep -q '^Mission result: running$' <<<"$out" || fail "a weapon key ended the mission: $(tail -n 5 <<<"$out")"
grep -q '^Game state at exit: 9$' <<<"$out" || fail "not in play at the end: $(tail -n 5 <<<"$out")"

# The panel's front icon (the widest of its weapon icons) is the selected weapon's.
front() {
    awk '$1 == "mask" && $9 ~ /gui\\weapon\\Weapon/ && $6 + 0 > w { w = $6 + 0; icon = $9 } END { print icon }' \
        "$runtime/$1.txt" | sed 's/.*\\//'
}
expected=(WeaponMissile.dds WeaponRocketMedium.dds WeaponMissile.dds WeaponRocketMedium.dds)
for i in "${!frames[@]}"; do
    [ "$(front "${frames[$i]}")" = "${expected[$i]}" ] ||
        fail "frame ${frames[$i]}: the panel's front icon is '$(front "${frames[$i]}")', not ${expected[$i]}"
done

# Shots of a secondary weapon by a time: the last count traced up to it, 0 before its first.
shots() {
    awk -v weapon="$1" -v until="$2" '$1 == "shots" && $3 == "PlayerEntity" && $4 == weapon && $2 + 0 <= until { n = $6 }
        END { print n + 0 }' <<<"$out"
}
check() {
    local when="$1" missiles="$2" rockets="$3"
    local m r
    m=$(shots GunshipHellfire "$when")
    r=$(shots GunshipRockets "$when")
    [ "$m" "${missiles%% *}" "${missiles#* }" ] && [ "$r" "${rockets%% *}" "${rockets#* }" ] ||
        fail "by $when s: $m missiles and $r rockets fired"
}
check 19.9 "-eq 0" "-eq 0"
r1=$(shots GunshipRockets 24.9)
check 24.9 "-eq 0" "-gt 0"
check 29.9 "-gt 0" "-eq $r1"
m2=$(shots GunshipHellfire 29.9)
check 33.0 "-eq $m2" "-gt $r1"

switches=$(grep -c ' play cockpit/weapon_switch ' "$runtime/audio.txt" || true)
[ "$switches" -eq 3 ] || fail "$switches weapon switch sounds, not 3"
