#!/usr/bin/env bash
# Two game processes over loopback with the unit trace: the host flies its gunship; each
# helicopter's owner sends its motion and the other peer's copy follows it, so at the same
# game time both peers see every helicopter within 150 of the other's.
set -euo pipefail
game="$1"
keys="$2"
here="$(cd "$(dirname "$0")" && pwd)"
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; [ -n "${KEEP_NET_WORK:-}" ] || rm -rf "$work"' EXIT
port=$("$here/free_port.py")

mkdir -p "$work/host" "$work/join"
XDG_RUNTIME_DIR="$work/host" XDG_DATA_HOME="$work/host/data" \
    "$game" --realtime --frames 2100 --trace-units 1 --input-script "$keys" outpost --host --port "$port" \
    > "$work/host.out" 2>&1 &
host=$!
XDG_RUNTIME_DIR="$work/join" XDG_DATA_HOME="$work/join/data" \
    "$game" --realtime --frames 2100 --trace-units 1 outpost --join 127.0.0.1 --port "$port" --peer-port 0 \
    > "$work/join.out" 2>&1 &
joiner=$!

fail() {
    echo "$1" >&2
    for f in host.out join.out; do echo "== $f" >&2; grep -E '^unit [0-9.]+ (PlayerEntity|HeliPatrol|HeliCircler) ' "$work/$f" | tail -n 12 >&2 || true; tail -n 10 "$work/$f" >&2 || true; done
    exit 1
}
wait "$joiner" || fail "the joiner failed"
wait "$host" || fail "the host failed"

for heli in PlayerEntity HeliPatrol HeliCircler; do
    grep -E "^unit [0-9.]+ $heli " "$work/host.out" > "$work/host.$heli" || true
    grep -E "^unit [0-9.]+ $heli " "$work/join.out" > "$work/join.$heli" || true
    # Lines of the same game time, side by side: time, host x y z, joiner x y z.
    awk 'NR == FNR { at[$2] = $5 " " $6 " " $7; next } ($2 in at) { print $2, at[$2], $5, $6, $7 }' \
        "$work/host.$heli" "$work/join.$heli" > "$work/pairs.$heli"
    pairs=$(grep -c . "$work/pairs.$heli" || true)
    [ "$pairs" -ge 15 ] || fail "$heli: only $pairs lines of the same time on both peers"
    awk -v heli="$heli" '
        { d = sqrt(($2 - $5) ^ 2 + ($3 - $6) ^ 2 + ($4 - $7) ^ 2); if (d > worst) { worst = d; at = $1 } }
        NR == 1 { x0 = $2 } { x1 = $2 }
        END {
            printf "%s: worst gap %.1f at %s, host moved %.1f in x\n", heli, worst, at, x1 - x0
            exit worst <= 150 ? 0 : 1
        }' "$work/pairs.$heli" || fail "$heli: the peers saw it more than 150 apart"
done
# The gunship really flew: a copy left standing would be far behind.
awk '{ if (NR == 1) x0 = $2; x1 = $2 } END { exit (x1 - x0 > 1000 || x0 - x1 > 1000) ? 0 : 1 }' \
    "$work/pairs.PlayerEntity" || fail "the host's gunship never flew"
