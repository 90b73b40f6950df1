#!/usr/bin/env bash
# Two runs of the game in one data folder: the first signs the player in and makes the store
# files (owner-only), the profile is named after the user id the store keeps, and the second
# run signs in under the same id. A corrupt store is moved aside and play goes on; so does a
# store whose files are links, folders or another program's, and nothing outside changes.
# Without a store the player keeps one id, one profile and its settings.
set -euo pipefail
game="$1"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$runtime/data" VALDRAKE_USER_NAME="pilot"
unset VALDRAKE_USER_ID
store="$XDG_DATA_HOME/Valdrake/store"

"$game" --frames 30 >/dev/null
for file in store.db lobbies.db; do
    [ -f "$store/$file" ] || { echo "no $file after a run" >&2; exit 1; }
    mode=$(stat -c %a "$store/$file")
    [ "$mode" = "600" ] || { echo "$file has mode $mode, not 600" >&2; exit 1; }
done
profiles=$(cd "$XDG_DATA_HOME/Valdrake" && ls *.profile)
case "$profiles" in
    [0-9]*.profile) ;;
    *) echo "the profile is not named after a user id: $profiles" >&2; exit 1 ;;
esac

"$game" --frames 30 >/dev/null
[ "$(cd "$XDG_DATA_HOME/Valdrake" && ls *.profile)" = "$profiles" ] || {
    echo "the second run signed in under another id" >&2
    exit 1
}

# An id from the environment wins.
VALDRAKE_USER_ID=777 "$game" --frames 30 >/dev/null
[ -f "$XDG_DATA_HOME/Valdrake/777.profile" ] || { echo "VALDRAKE_USER_ID was not used" >&2; exit 1; }

# A corrupt store: named on stderr, moved aside, and the game still runs its frames.
head -c 4096 /dev/urandom > "$store/store.db"
out=$("$game" --frames 30 2>"$runtime/err")
grep -q '^Fixed steps run: 10$' <<<"$out" || { echo "the game did not run on: $out" >&2; exit 1; }
grep -q "store.db.*corrupt" "$runtime/err" || { echo "no warning naming the corrupt file: $(cat "$runtime/err")" >&2; exit 1; }
ls "$store" | grep -q '^store.db.corrupt-' || { echo "the corrupt file was not kept aside" >&2; exit 1; }

# Hostile store files: links, a folder and a foreign file whose query never ends. Each is
# refused or moved aside with a warning naming it, nothing outside the store changes, and
# the game runs its frames.
outside="$runtime/outside"
mkdir "$outside"
echo "the player's own notes" > "$outside/notes"
chmod 644 "$outside/notes"
expect_run() {   # what the warning must say
    local out
    out=$("$game" --frames 30 2>"$runtime/err")
    grep -q '^Fixed steps run: 10$' <<<"$out" || { echo "the game did not run on ($2): $out" >&2; exit 1; }
    grep -q "$1" "$runtime/err" || { echo "no warning \"$1\" ($2): $(cat "$runtime/err")" >&2; exit 1; }
    [ "$(cat "$outside/notes")" = "the player's own notes" ] || { echo "$2 rewrote a file outside" >&2; exit 1; }
    [ "$(stat -c %a "$outside/notes")" = 644 ] || { echo "$2 changed a mode outside" >&2; exit 1; }
    [ "$(ls "$outside")" = notes ] || { echo "$2 made files outside: $(ls "$outside")" >&2; exit 1; }
}
fresh_store() { rm -rf "$store"; mkdir -p "$store"; }

fresh_store; ln -s "$outside/notes" "$store/store.db"
expect_run "store.db: refused" "a link to a file outside"
fresh_store; ln -s "$outside/made.db" "$store/lobbies.db"
expect_run "lobbies.db: refused" "a dangling link"
fresh_store; mkdir "$store/store.db"
expect_run "store.db: refused" "a folder"
fresh_store
python3 - "$store/store.db" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.executescript("""
CREATE TABLE users(name TEXT PRIMARY KEY, id INTEGER NOT NULL UNIQUE);
CREATE VIEW stats AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c)
    SELECT x AS user, 'Skill' AS name, x AS value FROM c;
""")
db.close()
PY
expect_run "store.db: .*moved aside" "a foreign file whose query never ends"
ls "$store" | grep -q '^store.db.foreign-' || { echo "the foreign file was not kept aside" >&2; exit 1; }

# Without a store, two runs keep one profile under one id, and what the player set in it.
export XDG_DATA_HOME="$runtime/nostore"
mkdir -p "$XDG_DATA_HOME/Valdrake/store/store.db"
"$game" --frames 30 >/dev/null 2>&1
first=$(cd "$XDG_DATA_HOME/Valdrake" && ls *.profile)
python3 - "$XDG_DATA_HOME/Valdrake/$first" <<'PY'
import struct, sys, zlib
path = sys.argv[1]
block = bytearray(open(path, "rb").read())
block[12:14] = struct.pack("<h", 3)      # mouse speed
block[340:344] = struct.pack("<I", zlib.crc32(bytes(block[:340])) & 0xFFFFFFFF)
open(path, "wb").write(block)
PY
"$game" --frames 30 >/dev/null 2>&1
[ "$(cd "$XDG_DATA_HOME/Valdrake" && ls *.profile)" = "$first" ] || {
    echo "two runs without a store left $(cd "$XDG_DATA_HOME/Valdrake" && ls *.profile)" >&2
    exit 1
}
python3 - "$XDG_DATA_HOME/Valdrake/$first" <<'PY' || { echo "the player's setting was lost" >&2; exit 1; }
import struct, sys
block = open(sys.argv[1], "rb").read()
sys.exit(0 if struct.unpack("<h", block[12:14])[0] == 3 else 1)
PY
[ "$(stat -c %a "$XDG_DATA_HOME/Valdrake/pilot.userid")" = 600 ] || { echo "the kept id is not owner-only" >&2; exit 1; }
