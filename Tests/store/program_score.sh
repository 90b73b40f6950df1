#!/usr/bin/env bash
# A won outpost keeps its score: the store holds it on the outpost's board and the overall
# one, and the "Skill" statistic at 1.0 after one win; a lost run adds nothing.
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
# The outpost's own board keeps the score, the overall board the sum (the outpost alone here).
board_score() {
    sqlite3 "$store" "SELECT s.score FROM scores s JOIN boards b ON b.id = s.board WHERE b.name = '$1';"
}
outpost=$(board_score 'Single Mission - "Outpost"')
overall=$(board_score 'Overall Campaign - Single Player')
[ -n "$outpost" ] && [ "$outpost" -gt 0 ] || { echo "the outpost's board holds '$outpost'" >&2; exit 1; }
[ "$overall" = "$outpost" ] || { echo "the overall board holds '$overall', not $outpost" >&2; exit 1; }
[ -z "$(board_score 'Co-op Mission 09 - "Needle In A Haystack"')" ] ||
    { echo "the outpost's score went to another level's board" >&2; exit 1; }

"$game" --play outpost --input-script "$inputs/outpost_lose.txt" >/dev/null
skill=$(sqlite3 "$store" "SELECT value FROM stats WHERE name = 'Skill';")
[ "$skill" = "1.0" ] || { echo "a lost run changed Skill to '$skill'" >&2; exit 1; }
