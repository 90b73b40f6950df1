#!/usr/bin/env bash
# A copy started while the game runs says so and leaves at once with exit code 0.
set -euo pipefail
game="$1"
runtime=$(mktemp -d)
export XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$runtime/data"

"$game" --headless --realtime --frames 600 --frame-time 0.016667 >"$runtime/first.out" 2>&1 &
first=$!
trap 'kill $first 2>/dev/null || true; wait $first 2>/dev/null || true; rm -rf "$runtime"' EXIT

# Wait until the first copy holds its lock (it is taken before main).
for _ in $(seq 1 100); do
    if ls "$runtime" | grep -q '\.lock$'; then break; fi
    sleep 0.05
done

start=$(date +%s%N)
set +e
second_err=$("$game" --headless --frames 5 2>&1 >/dev/null)
code=$?
set -e
elapsed_ms=$(( ($(date +%s%N) - start) / 1000000 ))

[ "$code" -eq 0 ] || { echo "second copy exited $code" >&2; exit 1; }
grep -q 'Valdrake already running!' <<<"$second_err" || { echo "no message: $second_err" >&2; exit 1; }
kill -0 $first 2>/dev/null || { echo "the first copy did not keep running" >&2; cat "$runtime/first.out" >&2; exit 1; }
echo "second copy refused in ${elapsed_ms} ms"
