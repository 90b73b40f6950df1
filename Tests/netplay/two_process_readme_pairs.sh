#!/usr/bin/env bash
# The README's two network pairs as printed, without a frame count: the direct pair and the
# lobby pair each reach play, play together and end with the mission's result (the host's
# key G brings the warehouse down some thirty seconds into play), both exiting 0, and each
# peer prints its report: the network state, the players and its traffic with the other. The
# lobby's debug line goes to stderr with --verbose only, never to a player's stdout.
set -euo pipefail
game="$1"
here="$(cd "$(dirname "$0")" && pwd)"
work=$(mktemp -d)
trap 'kill -9 $(jobs -p) 2>/dev/null || true; [ -n "${KEEP_NET_WORK:-}" ] || rm -rf "$work"' EXIT
unset VALDRAKE_USER_ID

fail() {
    echo "$1" >&2
    for f in "$work"/*.out "$work"/*.err "$work"/*.trace; do
        echo "== $f" >&2
        # A sanitizer's report starts far above the last lines.
        grep -m1 -A40 -E "ERROR: [A-Za-z]+Sanitizer|runtime error" "$f" >&2 || tail -n 20 "$f" >&2 || true
    done
    exit 1
}

printf "48.0 key CT_KB_G down\n48.2 key CT_KB_G up\n75.0 key CT_KB_G down\n75.2 key CT_KB_G up\n100.0 key CT_KB_G down\n100.2 key CT_KB_G up\n" > "$work/win.txt"

# Both sides played at least 600 fixed steps with two players and ended won, exit 0, and
# reported the session: the other peer's traffic both ways among the report's lines.
check_pair() {
    local pair="$1"
    for side in host join; do
        grep -q '^Mission result: won$' "$work/$pair-$side.out" || fail "$pair $side did not end with the result"
        awk '/^clock .*players=2$/ { for (i = 1; i <= NF; i++) if ($i ~ /^frame=/) { split($i, f, "="); if (f[2] + 0 > most) most = f[2] + 0 } }
             END { exit most >= 600 ? 0 : 1 }' "$work/$pair-$side.trace" || fail "$pair $side played fewer than 600 steps together"
        for line in '^Network state at exit: [0-9]+$' '^Players at exit: [0-9]+$' \
            '^Peer [0-9a-f]{16} bytes sent: [1-9][0-9]* received: [1-9][0-9]*$' '^Dropped packets: [0-9]+$' \
            '^Refused messages: [0-9]+$' '^Refused connections: [0-9]+$'; do
            grep -qE "$line" "$work/$pair-$side.out" || fail "the $pair $side's report has no line $line"
        done
    done
}

# The direct pair, each in its own folder.
port=$("$here/free_port.py")
mkdir -p "$work/host" "$work/join"
XDG_RUNTIME_DIR="$work/host" XDG_DATA_HOME="$work/host/data" \
    timeout 200 "$game" --realtime outpost --host --port "$port" --input-script "$work/win.txt" \
    --net-trace "$work/direct-host.trace" > "$work/direct-host.out" 2>&1 &
direct_host=$!
XDG_RUNTIME_DIR="$work/join" XDG_DATA_HOME="$work/join/data" \
    timeout 200 "$game" --realtime outpost --join 127.0.0.1 --port "$port" --peer-port 0 \
    --net-trace "$work/direct-join.trace" > "$work/direct-join.out" 2>&1 &
direct_joiner=$!

# Both pairs play at once: each peer mostly waits on the real-time clock. The lobby host
# takes any free port, so it starts once the direct host holds the port it was given.
for _ in $(seq 1 600); do
    [ -s "$work/direct-host.trace" ] && break
    sleep 0.1
done

# The lobby pair: two user names in one data folder.
mkdir -p "$work/lhost" "$work/ljoin" "$work/ldata"
XDG_RUNTIME_DIR="$work/ljoin" XDG_DATA_HOME="$work/ldata" VALDRAKE_USER_NAME=wingman \
    timeout 240 "$game" --realtime outpost --join-session --net-trace "$work/lobby-join.trace" \
    > "$work/lobby-join.out" 2> "$work/lobby-join.err" &
joiner=$!
XDG_RUNTIME_DIR="$work/lhost" XDG_DATA_HOME="$work/ldata" VALDRAKE_USER_NAME=leader \
    timeout 240 "$game" --realtime outpost --host-session --input-script "$work/win.txt" --verbose \
    --net-trace "$work/lobby-host.trace" > "$work/lobby-host.out" 2> "$work/lobby-host.err" &
host=$!
wait "$direct_host" || fail "the direct host failed"
wait "$direct_joiner" || fail "the direct joiner failed"
check_pair direct
wait "$host" || fail "the lobby host failed"
wait "$joiner" || fail "the lobby joiner failed"
check_pair lobby
for side in host join; do
    ! grep -q 'UpdatePeers' "$work/lobby-$side.out" || fail "the lobby $side printed a debug line on stdout"
done
grep -q '^ UpdatePeers(), numLobbyMembers: 2$' "$work/lobby-host.err" || fail "the verbose lobby host did not print its debug line"
! grep -q 'UpdatePeers' "$work/lobby-join.err" || fail "the lobby joiner printed a debug line without --verbose"
