#!/usr/bin/env bash
# The outpost's radar: a copy of the outpost whose script makes the gun emplacement Gun1 a
# radar that fills its meter while the gunship flies; left alone it detects the gunship within
# the run, shot down by key 6 before its meter is full it never does.
set -euo pipefail
game=$(realpath "$1")
archiver="$2"
source_dir=$(realpath "$3")
source "$(dirname "$0")/../Support/outpost_copy.sh"
outpost_copy "$game" "$archiver" "$source_dir/Data/levels/outpost/data" 6 "self:SetHealth('Gun1', 0, true)" \
    "$source_dir/Tests/program/outpost_radar_check.lua"

# Enter at the title; the level's play starts some ten seconds in, the meter is full ten
# seconds later. Key 6 comes half way.
printf '9.5 key CT_KB_ENTER down\n9.6 key CT_KB_ENTER up\n' >"$runtime/alone.txt"
printf '9.5 key CT_KB_ENTER down\n9.6 key CT_KB_ENTER up\n15.0 key CT_KB_6 down\n15.2 key CT_KB_6 up\n' \
    >"$runtime/shot.txt"
alone=$(cd "$runtime" && "$game" --data-root "$packed" --play outpost --frames 2400 --input-script "$runtime/alone.txt")
grep -q '^radar detected$' <<<"$alone" || { echo "the radar left alone did not detect the gunship: $alone" >&2; exit 1; }
shot=$(cd "$runtime" && "$game" --data-root "$packed" --play outpost --frames 2400 --input-script "$runtime/shot.txt")
if grep -q '^radar detected$' <<<"$shot"; then
    echo "the radar shot down still detected the gunship: $shot" >&2
    exit 1
fi
grep -q '^Fixed steps run: ' <<<"$shot" || { echo "the run did not finish: $shot" >&2; exit 1; }
