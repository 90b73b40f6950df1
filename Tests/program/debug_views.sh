#!/usr/bin/env bash
# The developer's views of a running level: "physdebug" from the command line switches the physics
# wireframe on and answers, and F9 pressed twice in play shows the page of step times, drawn as text.
set -euo pipefail
game="$1"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$runtime/data"

printf '12.0 key CT_KB_F9 down\n12.1 key CT_KB_F9 up\n12.5 key CT_KB_F9 down\n12.6 key CT_KB_F9 up\n' >"$runtime/pages.txt"
out=$("$game" --play outpost --console physdebug --input-script "$runtime/pages.txt" --frames 900 \
    --draw-list 880:"$runtime/list.txt")
grep -q '^Physics debug drawing: shapes$' <<<"$out" || { echo "physdebug gave no answer: $out" >&2; exit 1; }
grep -q -E '^text .* Step times \(ms\): this frame / avg / max$' "$runtime/list.txt" ||
    { echo "the step times page is not drawn" >&2; exit 1; }
for part in Pre-think 'Entity think' Post-think 'Update loop' Physics 'Render tick'; do
    grep -q -E "^text .* $part: [0-9.]+ / [0-9.]+ / [0-9.]+$" "$runtime/list.txt" ||
        { echo "no step time for $part" >&2; exit 1; }
done
