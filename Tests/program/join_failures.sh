#!/usr/bin/env bash
# A developer network test that cannot connect says why in one line on stderr, naming its
# option and address, prints nothing else and exits with code 2: an address that does not
# resolve or is IPv6, a port that cannot be had, no host at the address.
set -euo pipefail
game="$1"
free_port="$2"
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
unset VALDRAKE_USER_ID

failures=0
# Runs the game with the arguments after the first; the first is the line stderr must hold,
# alone, as an extended regular expression. Nothing may reach stdout.
expect_one_line() {
    local line="$1"
    shift
    local status=0
    mkdir -p "$work/run"
    XDG_RUNTIME_DIR="$work/run" XDG_DATA_HOME="$work/run/data" \
        timeout 120 "$game" "$@" >"$work/out" 2>"$work/err" || status=$?
    if [ "$status" != 2 ] || [ -s "$work/out" ] || [ "$(wc -l <"$work/err")" != 1 ] ||
        ! grep -qxE "$line" "$work/err"; then
        echo "FAIL: $* exited with $status; expected the one line $line" >&2
        echo "== stdout" >&2
        head -n 12 "$work/out" >&2
        echo "== stderr" >&2
        head -n 12 "$work/err" >&2
        failures=$((failures + 1))
    fi
}

# Addresses that do not resolve, the port included in one; each is named as it was given.
for address in no.such.host.invalid 127.0.0.1:notaport 999.1.1.1 127.0.0.1:47311; do
    hint=""
    case "$address" in *:*) hint=" \\(the host's port goes in --port\\)" ;; esac
    quoted=$(printf '%s' "$address" | sed 's/\./\\./g')
    expect_one_line "ValdrakeGame: --join $quoted: the address does not resolve$hint" --join "$address"
done

# IPv6 addresses, bare, mapped or with a port, are named as such and get no port hint.
for address in ::1 ::ffff:127.0.0.1 '[::1]:47311' fe80::1; do
    quoted=$(printf '%s' "$address" | sed 's/[].[]/\\&/g')
    expect_one_line "ValdrakeGame: --join $quoted: an IPv6 address, and only IPv4 addresses and names are taken" \
        --join "$address"
done

# Ports: none to reach, this peer's own taken, the host's own taken.
taken=$("$free_port")
python3 -c "import socket, time
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(('0.0.0.0', $taken))
time.sleep(300)" &
sleep 0.5
nobody=$("$free_port")
expect_one_line "ValdrakeGame: --join 127\\.0\\.0\\.1: the host's port cannot be 0" --join 127.0.0.1 --port 0
expect_one_line "ValdrakeGame: --join 127\\.0\\.0\\.1: this peer's port $taken cannot be opened \\(in use\\?\\)" \
    --join 127.0.0.1 --port "$nobody" --peer-port "$taken"
expect_one_line "ValdrakeGame: --host: cannot listen on port $taken \\(in use\\?\\)" \
    --realtime outpost --host --port "$taken"

# The address resolves but no host answers there: in real time the attempt gives up after
# its five seconds and the run ends; on the scripted clock the run may end its frames first.
expect_one_line "ValdrakeGame: --join 127\\.0\\.0\\.1: no host took the connection on port $nobody" \
    --realtime --join 127.0.0.1 --port "$nobody" --peer-port 0
expect_one_line "ValdrakeGame: --join 127\\.0\\.0\\.1: (no host took the connection on port $nobody|the run ended before a host took the connection)" \
    --join 127.0.0.1 --port "$nobody" --peer-port 0

# No address at all is a usage error: its line first, then the usage.
status=0
XDG_RUNTIME_DIR="$work/run" "$game" --join "" >"$work/out" 2>"$work/err" || status=$?
if [ "$status" != 2 ] || [ -s "$work/out" ] || [ "$(head -n 1 "$work/err")" != "ValdrakeGame: --join needs the host's address" ]; then
    echo "FAIL: --join '' exited with $status and said: $(head -n 2 "$work/err")" >&2
    failures=$((failures + 1))
fi
[ "$failures" = 0 ]
