#!/usr/bin/env bash
# The outpost's raider waves played from input scripts: brought down in time they win,
# left alone their clock runs out and the mission is lost.
set -euo pipefail
game="$1"
inputs="$2"
script="$3"
expected="$4"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$runtime/data"

result=$("$game" --play outpost --input-script "$inputs/$script")
grep -q "^Mission result: $expected\$" <<<"$result" || { echo "$script did not end $expected: $result" >&2; exit 1; }
