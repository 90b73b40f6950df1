#!/usr/bin/env bash
# Things that are not files where the game expects files: a named pipe as the player's
# profile, as the input script and as the font faces, a folder as the system archive's index.
# The game never waits on them: the profile falls back to defaults and stays a pipe, the input
# script is refused by name, the fonts draw with the built-in one, and the game runs on without
# the archive.
set -euo pipefail
game="$1"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$runtime/data" VALDRAKE_USER_NAME=pilot VALDRAKE_USER_ID=4242

mkdir -p "$runtime/data/Valdrake"
# The profile is named after the user id.
mkfifo "$runtime/data/Valdrake/4242.profile"
timeout 60 "$game" --headless --verbose --frames 30 >"$runtime/out" 2>"$runtime/err" || {
    echo "the game did not run with a pipe for a profile: $(cat "$runtime/err")" >&2
    exit 1
}
grep -q '^Fixed steps run: 10$' "$runtime/out" || { echo "unexpected run: $(cat "$runtime/out")" >&2; exit 1; }
grep -q '4242.profile.*named pipe' "$runtime/err" || { echo "the pipe was not named: $(cat "$runtime/err")" >&2; exit 1; }
[ -p "$runtime/data/Valdrake/4242.profile" ] || { echo "the profile pipe was replaced" >&2; exit 1; }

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
timeout 60 "$game" --data-root "$packed" --verbose --frames 30 >"$runtime/out" 2>"$runtime/err" || {
    echo "the game did not run with a folder for an archive index: $(cat "$runtime/err")" >&2
    exit 1
}
grep -q 'archives.system: index not read: .*a folder, not a regular file' "$runtime/err" || {
    echo "the folder was not named: $(cat "$runtime/err")" >&2
    exit 1
}

# Named pipes as every font face the menus' fonts name: the fonts fall back to the built-in one,
# each pipe named, and the game runs on (a plain open of a face would wait for a writer for ever).
fonts="$runtime/fonts"
mkdir "$fonts"
for face in $(sed -n 's/.*"face": *"\([^"]*\)".*/\1/p' "$(dirname "$game")"/data/gui/fonts/*.fnt | sort -u); do
    mkfifo "$fonts/$face"
done
[ -n "$(ls "$fonts")" ] || { echo "no font faces found to replace" >&2; exit 1; }
timeout 60 "$game" --verbose --frames 30 --setting "GUI.FontFolder=$fonts" >"$runtime/out" 2>"$runtime/err" || {
    echo "the game did not run with pipes for font faces: $(cat "$runtime/err")" >&2
    exit 1
}
grep -q '^Fixed steps run: 10$' "$runtime/out" || { echo "unexpected run: $(cat "$runtime/out")" >&2; exit 1; }
grep -q "fonts/DejaVu[^ ]*: a named pipe, not a regular file" "$runtime/err" || {
    echo "the pipe for a font face was not named: $(cat "$runtime/err")" >&2
    exit 1
}
