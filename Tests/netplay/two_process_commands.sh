#!/usr/bin/env bash
# Two game processes over loopback: the host's mission, on key 7, gives one command of each
# way of reaching the peers. Each reaches both peers once: the host applies the ones it
# sends at once and the joiner runs them from its queue; a queued one runs from the queue
# on both, in one frame.
set -euo pipefail
game="$1"
keys="$2"
here="$(cd "$(dirname "$0")" && pwd)"
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; [ -n "${KEEP_NET_WORK:-}" ] || rm -rf "$work"' EXIT
port=$("$here/free_port.py")

mkdir -p "$work/host" "$work/join"
XDG_RUNTIME_DIR="$work/host" XDG_DATA_HOME="$work/host/data" \
    "$game" --realtime --frames 3600 --input-script "$keys" outpost --host --port "$port" \
    --net-trace "$work/host.trace" > "$work/host.out" 2>&1 &
host=$!
XDG_RUNTIME_DIR="$work/join" XDG_DATA_HOME="$work/join/data" \
    "$game" --realtime --frames 3600 outpost --join 127.0.0.1 --port "$port" --peer-port 0 \
    --net-trace "$work/join.trace" > "$work/join.out" 2>&1 &
joiner=$!

fail() {
    echo "$1" >&2
    for f in host.out join.out host.trace join.trace; do echo "== $f" >&2; tail -n 25 "$work/$f" >&2 || true; done
    exit 1
}
wait "$joiner" || fail "the joiner failed"
wait "$host" || fail "the host failed"

count() { grep -c -- "$1" "$2" || true; }

for side in host join; do
    grep -q 'players=2' "$work/$side.trace" || fail "$side never saw two players in play"
done
grep -q 'applied frame=[0-9]* command=SetUnitTeam$' "$work/host.trace" || fail "key 7 never gave its commands"

# Sent and applied at once by the host; run once from the queue by the joiner.
for command in SetUnitTeam SetInvulnerable SetBirthVehiclePositionTolerance; do
    [ "$(count "command=$command\$" "$work/host.trace")" = 1 ] || fail "the host did not apply $command once"
    [ "$(count "type=$command " "$work/host.trace")" = 0 ] || fail "the host ran its own $command again"
    [ "$(count "type=$command sender=0 local=0" "$work/join.trace")" = 1 ] || fail "the joiner did not run $command once"
    [ "$(count "type=$command " "$work/join.trace")" = 1 ] || fail "the joiner ran $command more than once"
    [ "$(count "command=$command\$" "$work/join.trace")" = 0 ] || fail "the joiner gave $command itself"
done

# Queued: once from the queue on each peer, the host's own copy marked local, in one frame.
[ "$(count 'type=SetTarget ' "$work/host.trace")" = 1 ] || fail "the host did not run SetTarget once"
[ "$(count 'type=SetTarget ' "$work/join.trace")" = 1 ] || fail "the joiner did not run SetTarget once"
grep -q 'type=SetTarget sender=0 local=1' "$work/host.trace" || fail "the host's SetTarget was not its own"
grep -q 'type=SetTarget sender=0 local=0' "$work/join.trace" || fail "the joiner took the host's SetTarget as its own"
target_host=$(grep 'type=SetTarget ' "$work/host.trace" | sed 's/.*frame=\([0-9]*\).*/\1/')
target_join=$(grep 'type=SetTarget ' "$work/join.trace" | sed 's/.*frame=\([0-9]*\).*/\1/')
[ "$target_host" = "$target_join" ] || fail "SetTarget ran at '$target_host' and '$target_join'"
! grep -q 'ERROR: AddressSanitizer' "$work/host.out" "$work/join.out" || fail "a peer broke memory"
echo "commands given at frame $(grep -m1 'command=SetUnitTeam$' "$work/host.trace" | sed 's/.*frame=\([0-9]*\).*/\1/'), target at $target_host"
