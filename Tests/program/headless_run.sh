#!/usr/bin/env bash
# 600 frames of 1/60 s are ten seconds of game time: 200 fixed steps of 0.05 s.
set -euo pipefail
game="$1"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$runtime/data"

out=$("$game" --headless --frames 600 --frame-time 0.016667)
echo "$out"
steps=$(printf '%s\n' "$out" | sed -n 's/^Fixed steps run: \([0-9]*\)$/\1/p')
if [ -z "$steps" ] || [ "$steps" -lt 199 ] || [ "$steps" -gt 201 ]; then
    echo "expected 200 (+-1) fixed steps, got '${steps}'" >&2
    exit 1
fi

"$game" --help | grep -q -- '--frames' || { echo "--help does not list --frames" >&2; exit 1; }
if "$game" --frames banana >/dev/null 2>&1; then
    echo "a bad frame count was accepted" >&2
    exit 1
fi
