#!/usr/bin/env bash
# The host names the level: a joiner started without a level word joins and plays it, directly
# and through the lobbies. A host without one has nothing to offer: it says so in one line,
# prints nothing else (no network report: no session ran) and exits with code 2.
set -euo pipefail
game="$1"
free_port="$2"
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
unset VALDRAKE_USER_ID

fail() {
    echo "$1" >&2
    for f in "$work"/*.out "$work"/*.trace; do
        echo "== $f" >&2
        tail -n 20 "$f" >&2 || true
    done
    exit 1
}

mkdir -p "$work/alone"
for way in --host --host-session; do
    status=0
    XDG_RUNTIME_DIR="$work/alone" XDG_DATA_HOME="$work/alone/data" \
        "$game" "$way" >"$work/alone.out" 2>"$work/alone.err" || status=$?
    [ "$status" = 2 ] || fail "$way without a level word exited with $status"
    [ ! -s "$work/alone.out" ] || fail "$way without a level word printed: $(cat "$work/alone.out")"
    [ "$(wc -l <"$work/alone.err")" = 1 ] &&
        grep -qx "ValdrakeGame: $way needs a level word naming the level to host, such as outpost" "$work/alone.err" ||
        fail "$way without a level word said: $(cat "$work/alone.err")"
done

# Both pairs at once; each peer mostly waits on the real-time clock.
port=$("$free_port")
mkdir -p "$work/host" "$work/join" "$work/lhost" "$work/ljoin" "$work/ldata"
XDG_RUNTIME_DIR="$work/host" XDG_DATA_HOME="$work/host/data" \
    timeout 200 "$game" --realtime --frames 2700 outpost --host --port "$port" \
    --net-trace "$work/direct-host.trace" >"$work/direct-host.out" 2>&1 &
direct_host=$!
XDG_RUNTIME_DIR="$work/join" XDG_DATA_HOME="$work/join/data" \
    timeout 200 "$game" --realtime --frames 1800 --join 127.0.0.1 --port "$port" --peer-port 0 \
    --net-trace "$work/direct-join.trace" >"$work/direct-join.out" 2>&1 &
direct_joiner=$!
XDG_RUNTIME_DIR="$work/ljoin" XDG_DATA_HOME="$work/ldata" VALDRAKE_USER_NAME=wingman \
    timeout 240 "$game" --realtime --frames 2400 --join-session \
    --net-trace "$work/lobby-join.trace" >"$work/lobby-join.out" 2>&1 &
lobby_joiner=$!
XDG_RUNTIME_DIR="$work/lhost" XDG_DATA_HOME="$work/ldata" VALDRAKE_USER_NAME=leader \
    timeout 240 "$game" --realtime --frames 3300 outpost --host-session \
    --net-trace "$work/lobby-host.trace" >"$work/lobby-host.out" 2>&1 &
lobby_host=$!
wait "$direct_joiner" || fail "the direct joiner failed"
wait "$direct_host" || fail "the direct host failed"
wait "$lobby_joiner" || fail "the lobby joiner failed"
wait "$lobby_host" || fail "the lobby host failed"
for pair in direct lobby; do
    for side in host join; do
        grep -q 'players=2$' "$work/$pair-$side.trace" || fail "the $pair $side never played with two players"
    done
    grep -q 'type=StartGame ' "$work/$pair-join.trace" || fail "the $pair joiner never started the host's level"
done
