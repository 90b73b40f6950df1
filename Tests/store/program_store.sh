#!/usr/bin/env bash
# Two runs of the game in one data folder: the first signs the player in and makes the store
# files (owner-only), the profile is named after the user id the store keeps, and the second
# run signs in under the same id. A corrupt store is moved aside and play goes on.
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
