#!/usr/bin/env bash
# Console lines from the command line run on the first frame of play, in order: "freecam" hands
# the view to the free camera, a line with an unknown command says so and the run goes on.
set -euo pipefail
game="$1"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$runtime/data"

# A line holding a line break and an escape sequence is echoed on its own one line, escaped; a
# line of the full 255 bytes is echoed whole on the screen.
full="weapondebugname $(printf 'W%.0s' $(seq 239))"
out=$("$game" --play outpost --console nosuch --console freecam --console $'nosuch\nFixed steps run: 1\e[2J' \
    --console "$full" --frames 600 --draw-list 599:"$runtime/list.txt")
grep -qxF "console: $full" <<<"$out" || { echo "the full line was not echoed: $out" >&2; exit 1; }
grep -q "^text .* \] $full\$" "$runtime/list.txt" ||
    { echo "the screen does not show the full line whole: $(grep -F '] weapondebugname' "$runtime/list.txt")" >&2; exit 1; }
grep -qxF 'console: nosuch\nFixed steps run: 1\x1B[2J' <<<"$out" || { echo "the line was not echoed escaped: $out" >&2; exit 1; }
[ "$(grep -c '^Fixed steps run:' <<<"$out")" -eq 1 ] || { echo "the echo made a line of its own: $out" >&2; exit 1; }
grep -q '^Active camera: FreeGameCamera$' <<<"$out" || { echo "the free camera is not active: $out" >&2; exit 1; }
grep -q '^unknown command nosuch$' <<<"$out" || { echo "the unknown command gave no answer: $out" >&2; exit 1; }
grep -q '^Free camera ON$' <<<"$out" || { echo "freecam gave no answer: $out" >&2; exit 1; }
if "$game" --console "$(printf 'g%.0s' $(seq 256))" --frames 1 >/dev/null 2>&1; then
    echo "a console line past 255 bytes was taken" >&2
    exit 1
fi
