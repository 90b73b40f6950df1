#!/usr/bin/env bash
# A won outpost keeps its score: the store holds a score row and the "Skill" statistic at 1.0
# after one win, and a lost run adds nothing.
set -euo pipefail
game="$1"
inputs="$2"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$runtime/data" VALDRAKE_USER_NAME="pilot"
unset VALDRAKE_USER_ID
store="$XDG_DATA_HOME/Valdrake/store/store.db"

won=$("$game" --play outpost --input-script "$inputs/outpost_win.txt")
grep -q '^Mission result: won$' <<<"$won" || { echo "the win script did not win: $won" >&2; exit 1; }
scores=$(sqlite3 "$store" 'SELECT COUNT(*) FROM scores;')
skill=$(sqlite3 "$store" "SELECT value FROM stats WHERE name = 'Skill';")
[ "$scores" -ge 1 ] || { echo "no score row after a win" >&2; exit 1; }
[ "$skill" = "1.0" ] || { echo "Skill is '$skill' after one win, not 1.0" >&2; exit 1; }

"$game" --play outpost --input-script "$inputs/outpost_lose.txt" >/dev/null
skill=$(sqlite3 "$store" "SELECT value FROM stats WHERE name = 'Skill';")
[ "$skill" = "1.0" ] || { echo "a lost run changed Skill to '$skill'" >&2; exit 1; }
