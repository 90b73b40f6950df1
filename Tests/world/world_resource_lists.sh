#!/usr/bin/env bash
# The outpost loaded: its destructible buildings, crates and barrels ask for their parts and
# ruin models, whose resource lists stream in before the models enter the cache.
set -euo pipefail
game="$1"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$runtime/data"

out=$("$game" --verbose --frames 700 --play outpost 2>&1)
status=0
for expected in \
    'Model data\level\asset\buildings\warehouse_fix.Model streamed in with 1 of its 1 resources' \
    'Model data\level\asset\buildings\warehouse_parts.Model streamed in with 4 of its 4 resources' \
    'Model data\level\asset\objects\crate_parts.Model streamed in with 3 of its 3 resources' \
    'Model data\level\asset\objects\fuel_barrel_parts.Model streamed in with 1 of its 1 resources'; do
    if ! printf '%s\n' "$out" | grep -qxF "$expected"; then
        echo "missing: $expected" >&2
        status=1
    fi
done
if printf '%s\n' "$out" | grep -q 'could not be read'; then
    printf '%s\n' "$out" | grep 'could not be read' >&2
    status=1
fi
exit $status
