#!/usr/bin/env bash
# Things that are not files where the game expects files: a named pipe as the player's profile,
# as the input script and as the font faces, a folder as the system archive's index. The game
# never waits on them, never replaces them, and never plays on without them: each is refused by
# name in the run's one line on stderr, without --verbose, and the run ends with exit code 2.
set -euo pipefail
game="$1"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$runtime/data" VALDRAKE_USER_NAME=pilot VALDRAKE_USER_ID=4242

# refused WHAT PATTERN ARGS...: the run ends with exit code 2, no summary and one line matching PATTERN.
refused() {
    local what="$1" pattern="$2"
    shift 2
    local status=0
    timeout 60 "$game" "$@" >"$runtime/out" 2>"$runtime/err" || status=$?
    [ "$status" -eq 2 ] || { echo "$what: exit code $status, not 2: $(tail -n 5 "$runtime/err")" >&2; exit 1; }
    ! grep -q '^Fixed steps run' "$runtime/out" || { echo "$what: the game played on" >&2; exit 1; }
    [ "$(wc -l <"$runtime/err")" -eq 1 ] && grep -q "^ValdrakeGame: .*$pattern" "$runtime/err" || {
        echo "$what: not one line matching '$pattern': $(cat "$runtime/err")" >&2
        exit 1
    }
}

mkdir -p "$runtime/data/Valdrake"
# The profile is named after the user id.
mkfifo "$runtime/data/Valdrake/4242.profile"
refused "a pipe for a profile" '4242.profile.*a named pipe, not a regular file' --headless --frames 30
[ -p "$runtime/data/Valdrake/4242.profile" ] || { echo "the profile pipe was replaced" >&2; exit 1; }
rm "$runtime/data/Valdrake/4242.profile"

mkfifo "$runtime/input.fifo"
if timeout 60 "$game" --input-script "$runtime/input.fifo" >/dev/null 2>"$runtime/err"; then
    echo "a pipe was taken as an input script" >&2
    exit 1
fi
grep -q 'input.fifo: a named pipe, not a regular file' "$runtime/err" || {
    echo "unexpected error: $(cat "$runtime/err")" >&2
    exit 1
}

packed="$runtime/packed"
mkdir -p "$packed/archives"
cp -r "$(dirname "$game")/archives/." "$packed/archives/"
cp -r "$(dirname "$game")/data" "$packed/" 2>/dev/null || true
rm "$packed/archives/system.index"
mkdir "$packed/archives/system.index"
refused "a folder for an archive index" 'archives.system: index not read: .*a folder, not a regular file' \
    --data-root "$packed" --frames 30

# Named pipes as every font face the menus' fonts name: the first the game reads is named (a plain
# open of a face would wait for a writer for ever).
fonts="$runtime/fonts"
mkdir "$fonts"
for face in $(sed -n 's/.*"face": *"\([^"]*\)".*/\1/p' "$(dirname "$game")"/data/gui/fonts/*.fnt | sort -u); do
    mkfifo "$fonts/$face"
done
[ -n "$(ls "$fonts")" ] || { echo "no font faces found to replace" >&2; exit 1; }
refused "pipes for font faces" "fonts/DejaVu[^ ]*: a named pipe, not a regular file" --frames 30 \
    --setting "GUI.FontFolder=$fonts"
