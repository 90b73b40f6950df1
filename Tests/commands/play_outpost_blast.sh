#!/usr/bin/env bash
# The outpost played to a win by the charge beside the warehouse: key B sets it off, its blast
# brings the warehouse down and the objectives roll up to the win.
set -euo pipefail
game="$1"
inputs="$2"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$runtime/data"

result=$("$game" --play outpost --input-script "$inputs/outpost_blast.txt")
grep -q '^Mission result: won$' <<<"$result" || { echo "the blast did not win: $result" >&2; exit 1; }
