#!/usr/bin/env bash
# Two players of one data folder meet through the store's lobbies: the joiner searches until
# the host's lobby is listed, joins it by a quick match on the port the lobby publishes, is
# admitted by its ticket and gets ready; the host starts the level and both play with two
# players. Then the host is killed: its lobby leaves the list within 15 s.
set -euo pipefail
game="$1"
work=$(mktemp -d)
trap 'kill -9 $(jobs -p) 2>/dev/null || true; [ -n "${KEEP_NET_WORK:-}" ] || rm -rf "$work"' EXIT
unset VALDRAKE_USER_ID
mkdir -p "$work/host" "$work/join" "$work/data"

fail() {
    echo "$1" >&2
    for f in host.out join.out host.trace join.trace; do echo "== $f" >&2; tail -n 30 "$work/$f" >&2 || true; done
    exit 1
}

# Waits until a file holds a line matching the pattern; false after the limit.
wait_for_line() {
    local file="$1" pattern="$2" seconds="$3"
    for _ in $(seq 1 $((seconds * 10))); do
        grep -q "$pattern" "$file" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}

# The joiner first: it has to search until the lobby appears.
XDG_RUNTIME_DIR="$work/join" XDG_DATA_HOME="$work/data" VALDRAKE_USER_NAME="wingman" \
    "$game" --realtime --frames 20000 outpost --join-session --net-trace "$work/join.trace" \
    > "$work/join.out" 2>&1 &
wait_for_line "$work/join.trace" 'platform search lobbies=0' 120 || fail "the joiner never searched"
XDG_RUNTIME_DIR="$work/host" XDG_DATA_HOME="$work/data" VALDRAKE_USER_NAME="leader" \
    "$game" --realtime --frames 20000 outpost --host-session --net-trace "$work/host.trace" \
    > "$work/host.out" 2>&1 &
host_pid=$!

for side in host join; do
    wait_for_line "$work/$side.trace" 'type=StartGame ' 180 || fail "$side never started the level"
    wait_for_line "$work/$side.trace" '^clock .*frame=[1-9][0-9]* .*players=2$' 60 || fail "$side never played with two players"
done

host_line=$(grep -m1 '^platform host user=' "$work/host.trace")
host_user=$(sed 's/.*user=\([0-9]*\).*/\1/' <<< "$host_line")
host_port=$(sed 's/.*port=\([0-9]*\).*/\1/' <<< "$host_line")
[ -n "$host_user" ] && [ "$host_port" -gt 0 ] || fail "the host published no port: $host_line"
grep -q "^platform joined user=[0-9]* host=127.0.0.1:$host_port$" "$work/join.trace" \
    || fail "the joiner did not connect to the published port $host_port"
join_user=$(grep -m1 '^platform joined user=' "$work/join.trace" | sed 's/.*user=\([0-9]*\).*/\1/')
[ "$join_user" != "$host_user" ] || fail "both players signed in as $host_user"
grep -q '^platform search lobbies=[1-9]' "$work/join.trace" || fail "the joiner never listed the lobby"
# The lobby listed, the joiner's quick match finds it and joins; it never opens one of its own.
grep -q '^platform quick match lobbies=[1-9]' "$work/join.trace" || fail "the joiner did not join by a quick match"
! grep -q '^platform quick match lobbies=0' "$work/join.trace" || fail "the joiner's quick match found no lobby"
members=$(grep -m1 "^platform admitted user=$join_user " "$work/join.trace" | sed 's/.*members=//')
[[ ",$members," == *",$host_user,"* && ",$members," == *",$join_user,"* ]] \
    || fail "the member list '$members' does not name $host_user and $join_user"
grep -q "^platform admits user=$join_user peer=1$" "$work/host.trace" || fail "the host did not admit $join_user"
grep -q 'type=PeerReady sender=1' "$work/host.trace" || fail "the host never heard the joiner get ready"

# The host dies: the joiner drops it, and its lobby is no longer listed.
before=$(grep -c '^platform search lobbies=' "$work/join.trace" || true)
kill -9 "$host_pid"
killed_at=$(date +%s)
gone=""
for _ in $(seq 1 300); do
    if tail -n +"$((before + 1))" <(grep '^platform search lobbies=' "$work/join.trace") | grep -q 'lobbies=0'; then
        gone=$(( $(date +%s) - killed_at ))
        break
    fi
    sleep 0.1
done
[ -n "$gone" ] || fail "the killed host's lobby was still listed 30 s later"
[ "$gone" -le 15 ] || fail "the killed host's lobby left the list only after ${gone}s"
echo "host $host_user on port $host_port admitted $join_user; its lobby left the list ${gone}s after it died"
