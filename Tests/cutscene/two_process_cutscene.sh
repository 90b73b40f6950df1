#!/usr/bin/env bash
# Two game processes play the outpost over loopback: each shows the opening cutscene with its
# own camera. The joiner's finished camera gives its player the view and the controls back by
# itself; the host ends the cutscene once and alone runs the script's callbacks. The joiner
# then flies key 5's fly-by, whose end reaches the host too, which has no cutscene left to end. Both
# play a copy of the outpost that prints when the after-cutscene command runs.
set -euo pipefail
game=$(realpath "$1")
archiver="$2"
source_dir=$(realpath "$3")
flyby="$source_dir/Data/input/outpost_flyby.txt"
here="$source_dir/Tests/cutscene"
source "$source_dir/Tests/Support/outpost_copy.sh"
outpost_copy "$game" "$archiver" "$source_dir/Data/levels/outpost/data" "" "" "$here/outpost_after_cutscene.lua"
work="$runtime"
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
port=$("$source_dir/Tests/netplay/free_port.py")

mkdir -p "$work/host" "$work/join"
XDG_RUNTIME_DIR="$work/host" XDG_DATA_HOME="$work/host/data" \
    "$game" --data-root "$packed" --realtime --frames 3300 outpost --host --port "$port" --net-trace "$work/host.trace" \
    > "$work/host.out" 2>&1 &
host=$!
XDG_RUNTIME_DIR="$work/join" XDG_DATA_HOME="$work/join/data" \
    "$game" --data-root "$packed" --realtime --frames 3000 outpost --join 127.0.0.1 --port "$port" --peer-port 0 \
    --input-script "$flyby" --net-trace "$work/join.trace" > "$work/join.out" 2>&1 &
joiner=$!

fail() {
    echo "$1" >&2
    for f in host.out join.out; do echo "== $f" >&2; tail -n 25 "$work/$f" >&2 || true; done
    exit 1
}
wait "$joiner" || fail "the joiner failed"
wait "$host" || fail "the host failed"

grep -q 'players=2' "$work/host.trace" || fail "the host never saw two players in play"
count() { grep -c "^$2\$" "$work/$1" || true; }
[ "$(count host.out 'cutscene finished')" = 1 ] || fail "the host did not call back exactly once"
[ "$(count host.out 'after the cutscene')" = 1 ] || fail "the host did not run the after-cutscene command once"
[ "$(count join.out 'cutscene finished')" = 0 ] || fail "the joiner ran the host's callback"
[ "$(count join.out 'after the cutscene')" = 0 ] || fail "the joiner ran the after-cutscene command"
[ "$(count host.out 'cutscene skipped')$(count join.out 'cutscene skipped')" = 00 ] || fail "a network cutscene was skipped"
# Each ended seeing through its player's own camera.
for side in host join; do
    grep -q '^Active camera: PlayerTPSCamera$' "$work/$side.out" || fail "the $side was left without its player's view"
done
# The joiner reported two ends to the host: its opening cutscene's and its fly-by's.
[ "$(grep -c 'type=StopCutscene sender=[1-9]' "$work/host.trace" || true)" = 2 ] ||
    fail "the host did not hear the joiner's two cutscene ends"
