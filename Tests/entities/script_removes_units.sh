#!/usr/bin/env bash
# A copy of the outpost whose script removes, on key 6, units with entities of their own: the
# tanks, the supply truck (with its rider), the train and two helicopters. The level runs on and
# unloads; in the sanitizer build a leak at exit fails the run.
set -euo pipefail
game="$1"
archiver="$2"
level_data="$3"
removed="enemy_tank;convoy_tank_1;convoy_tank_2;supply_truck;train_loco;train_wagon_1;train_wagon_2;heli_patrol;heli_circler"
source "$(dirname "$0")/../Support/outpost_copy.sh"
outpost_copy "$game" "$archiver" "$level_data" 6 "self:RemoveUnits('$removed')"

printf '9.5 key CT_KB_ENTER down\n9.6 key CT_KB_ENTER up\n22.0 key CT_KB_6 down\n22.2 key CT_KB_6 up\n' \
    >"$runtime/remove.txt"
status=0
out=$(ASAN_OPTIONS=detect_leaks=1 "$game" --data-root "$packed" --play outpost --frames 1500 --trace-units 5 \
    --input-script "$runtime/remove.txt" 2>"$runtime/err.txt") || status=$?
if [ "$status" -ne 0 ] || grep -q "Sanitizer" "$runtime/err.txt"; then
    echo "the run ended with $status:" >&2
    sed -n 1,60p "$runtime/err.txt" >&2
    exit 1
fi
# Every removed unit was traced before the key and none after it.
for key in OutpostTank TankConvoy1 TankConvoy2 SupplyTruck TrainLoco TrainWagon HeliPatrol HeliCircler; do
    grep -q "^unit 18\.30 $key " <<<"$out" || { echo "$key was not in play before the key" >&2; exit 1; }
    if grep -q "^unit 23\.30 $key " <<<"$out"; then
        echo "$key was still in play after the script removed it" >&2
        exit 1
    fi
done
grep -q '^unit 23\.30 PlayerEntity ' <<<"$out" || { echo "the level did not run on after the removal" >&2; exit 1; }
