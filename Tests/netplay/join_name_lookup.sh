#!/usr/bin/env bash
# --join with a name is told by what the name resolves to, from a hosts file of the test's own
# bound over /etc/hosts in a mount namespace: a name with only IPv6 addresses is named as such,
# a name with an IPv4 address beside them is tried (no host answers there), a name with none
# does not resolve. Each run ends with exit code 2 and one line. Skips (77) where this process
# may not make a mount namespace.
set -euo pipefail
game="$1"
free_port="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset VALDRAKE_USER_ID

if ! unshare -m --propagation private sh -c "echo >'$work/probe' && mount --bind '$work/probe' /etc/hosts" \
    2>"$work/why"; then
    echo "skipped: no mount namespace with /etc/hosts bound over here: $(head -n 1 "$work/why")"
    exit 77
fi
if ! grep -qE '^hosts:.*\bfiles\b' /etc/nsswitch.conf 2>/dev/null; then
    echo "skipped: /etc/nsswitch.conf does not look names up in the hosts file"
    exit 77
fi
cat >"$work/hosts" <<'HOSTS'
2001:db8::7 only-six.valdrake.test
2001:db8::8 both.valdrake.test
127.0.0.1 both.valdrake.test
HOSTS

nobody=$("$free_port")
failures=0
expect_one_line() {
    local line="$1"
    shift
    local status=0
    mkdir -p "$work/run"
    XDG_RUNTIME_DIR="$work/run" XDG_DATA_HOME="$work/run/data" \
        unshare -m --propagation private sh -c 'mount --bind "$0" /etc/hosts && exec timeout 120 "$@"' \
        "$work/hosts" "$game" "$@" >"$work/out" 2>"$work/err" || status=$?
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

expect_one_line "ValdrakeGame: --join only-six\\.valdrake\\.test: the name resolves only to IPv6 addresses, and only IPv4 addresses are taken" \
    --join only-six.valdrake.test --port "$nobody" --peer-port 0
expect_one_line "ValdrakeGame: --join both\\.valdrake\\.test: (no host took the connection on port $nobody|the run ended before a host took the connection)" \
    --join both.valdrake.test --port "$nobody" --peer-port 0
expect_one_line "ValdrakeGame: --join none\\.valdrake\\.test: the address does not resolve" \
    --join none.valdrake.test --port "$nobody" --peer-port 0
[ "$failures" = 0 ]
echo "names told by their addresses"
