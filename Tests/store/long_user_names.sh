#!/usr/bin/env bash
# Two players whose names are too long for a file name and agree up to where it is cut: each
# sets an option and wins the outpost, and each plays under an id, a profile and scores of
# their own; the first player's profile and scores stay as their own runs left them. The first
# player's id kept under the cut name, as earlier versions kept it, is never the second one's,
# and stays the first one's; without a store each player keeps their own.
set -euo pipefail
game="$1"
inputs="$2"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$runtime/data"
unset VALDRAKE_USER_ID
folder="$XDG_DATA_HOME/Valdrake"
store="$folder/store/store.db"
start=$(printf 'x%.0s' $(seq 300))
alpha="${start}alpha"
bravo="${start}bravo"

fail() { echo "$*" >&2; exit 1; }
play() {   # name, then the game's arguments
    local name="$1"
    shift
    VALDRAKE_USER_NAME="$name" "$game" "$@" 2>"$runtime/err"
}
win() {
    play "$1" --play outpost --input-script "$inputs/outpost_win.txt" | grep -q '^Mission result: won$' ||
        fail "the win script did not win for ${1: -5}: $(tail -3 "$runtime/err")"
}
lower_music() { play "$1" --input-script "$inputs/menu_options.txt" --frames 900 >/dev/null; }
id_of() { sqlite3 "$store" "SELECT id FROM users WHERE name = '$1';"; }
music() { python3 -c 'import struct, sys; print(struct.unpack("<h", open(sys.argv[1], "rb").read()[20:22])[0])' "$1"; }
outpost_score() {
    sqlite3 "$store" "SELECT s.score FROM scores s JOIN boards b ON b.id = s.board
                      WHERE b.name = 'Single Mission - \"Outpost\"' AND s.user = $1;"
}
profiles() { (cd "$folder" && ls -- *.profile); }

lower_music "$alpha"
win "$alpha"
first=$(id_of "$alpha")
[ -n "$first" ] || fail "the first player has no id in the store"
[ "$(music "$folder/$first.profile")" = 9 ] || fail "the first player's music is not 9"
first_score=$(outpost_score "$first")
[ -n "$first_score" ] || fail "the first player's win left no score"
cp "$folder/$first.profile" "$runtime/first.profile"
# As an earlier version left it: the id kept under the name cut to fit.
cut="$folder/${start:0:216}.userid"
rm -f -- "$folder"/*.userid
echo "$first" > "$cut"

win "$bravo"
cp "$runtime/err" "$runtime/second.err"
lower_music "$bravo"
second=$(id_of "$bravo")
[ -n "$second" ] || fail "the second player has no id of their own in the store (the first one's is $first)"
[ "$second" != "$first" ] || fail "both players sign in as $first"
cmp -s "$folder/$first.profile" "$runtime/first.profile" ||
    fail "the second player's runs changed the first one's profile (music $(music "$folder/$first.profile"))"
[ "$(music "$folder/$second.profile")" = 9 ] || fail "the second player's music is not 9"
[ "$(outpost_score "$first")" = "$first_score" ] || fail "the first player's score changed"
[ -n "$(outpost_score "$second")" ] || fail "the second player's win left no score of their own"
[ "$(profiles | wc -l)" = 2 ] || fail "not two profiles: $(profiles)"
[ "$(cat "$cut")" = "$first" ] || fail "the second player's runs changed the cut file"
grep -q "not used" "$runtime/second.err" || fail "no word about the cut file: $(cat "$runtime/second.err")"

# The first player's next run finds their id, and keeps it in a file of their own.
play "$alpha" --frames 30 >/dev/null
[ "$(id_of "$alpha")" = "$first" ] || fail "the first player signs in as $(id_of "$alpha"), not $first"
[ ! -e "$cut" ] || fail "the first player's run left the cut file"
kept=$(cd "$folder" && grep -l -x -e "$first" -e "$second" -- *.userid)
[ "$(wc -l <<<"$kept")" = 2 ] || fail "not two kept ids: $kept"
[ "$(grep -c "^${start:0:100}" <<<"$kept")" = 2 ] || fail "a kept id's file does not start with the name: $kept"

# Without a store each keeps their own id and profile.
mv "$store" "$runtime/store.db"
mkdir "$store"
for name in "$alpha" "$bravo"; do
    play "$name" --frames 30 >/dev/null
done
[ "$(profiles | wc -l)" = 2 ] || fail "without a store the players left $(profiles)"
cmp -s "$folder/$first.profile" "$runtime/first.profile" || fail "a run without a store changed the first player's profile"
