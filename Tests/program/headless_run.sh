#!/usr/bin/env bash
# 600 frames of 1/60 s are ten seconds of game time: 200 fixed steps of 0.05 s.
set -euo pipefail
game="$1"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$runtime/data"

out=$("$game" --headless --frames 600 --frame-time 0.016667)
echo "$out"
steps=$(printf '%s\n' "$out" | sed -n 's/^Fixed steps run: \([0-9]*\)$/\1/p')
if [ -z "$steps" ] || [ "$steps" -lt 199 ] || [ "$steps" -gt 201 ]; then
    echo "expected 200 (+-1) fixed steps, got '${steps}'" >&2
    exit 1
fi

"$game" --help | grep -q -- '--frames' || { echo "--help does not list --frames" >&2; exit 1; }
"$game" --help | grep -q -- '--input-script' || { echo "--help does not list --input-script" >&2; exit 1; }
if "$game" --frames banana >/dev/null 2>&1; then
    echo "a bad frame count was accepted" >&2
    exit 1
fi

# The bundled data is packed into the system archive: a game folder holding only
# the archives still finds its start scene and settings.
packed="$runtime/packed"
mkdir -p "$packed"
cp -r "$(dirname "$game")/archives" "$packed/"
"$game" --data-root "$packed" --frames 30 | grep -q '^Fixed steps run: 10$' || {
    echo "the game did not start from the system archive alone" >&2
    exit 1
}

# The game manager's first state switch brings up the title screen.
grep -q '^Game state at exit: 2$' <<<"$out" || { echo "the title state was not reached" >&2; exit 1; }

# With no options and no display, or a display no window opens on, the main job says so in one
# line, runs three seconds of game time and ends by itself with exit code 0. (SDL's D-Bus keeps
# allocations for the process's life once it tried a display; the leak check would count them.)
# display | the line
while IFS='|' read -r display line; do
    env -u DISPLAY -u WAYLAND_DISPLAY ${display:+DISPLAY="$display"} ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
        "$game" >"$runtime/default.out" 2>"$runtime/default.err" ||
        { echo "the default run with display '$display' failed: $(cat "$runtime/default.err")" >&2; exit 1; }
    grep -q '^Fixed steps run: 60$' "$runtime/default.out" ||
        { echo "the default run with display '$display' did not end after three seconds" >&2; exit 1; }
    [ "$(wc -l <"$runtime/default.err")" -eq 1 ] && grep -q "^ValdrakeGame: $line" "$runtime/default.err" ||
        { echo "display '$display': not the one line '$line': $(cat "$runtime/default.err")" >&2; exit 1; }
done <<'CASES'
|no display
/nonexistent/display|no window
CASES

# A timed input script plays along; a broken one stops the start, naming its file and line.
printf '0.5 key CT_KB_ENTER down\n1f pad 0 CT_PAD_A down\n' > "$runtime/input.txt"
"$game" --input-script "$runtime/input.txt" --frames 30 | grep -q '^Fixed steps run: 10$' || {
    echo "the game did not run with an input script" >&2
    exit 1
}
printf '0.5 key CT_KB_ENTER down\n0.6 key CT_KB_ENTR up\n' > "$runtime/broken.txt"
if "$game" --input-script "$runtime/broken.txt" >/dev/null 2>"$runtime/err"; then
    echo "a broken input script was accepted" >&2
    exit 1
fi
grep -q "broken.txt:2: unknown key 'CT_KB_ENTR'" "$runtime/err" || { echo "unexpected error: $(cat "$runtime/err")" >&2; exit 1; }

# A level named on the command line: Enter at the title after the splashes, the main menu starts
# the level, it loads and its mission script runs; a command-line level fails itself after a
# second, and its end brings the game back to the main menu and out, before the frames run out.
printf '9.5 key CT_KB_ENTER down\n9.6 key CT_KB_ENTER up\n' > "$runtime/enter.txt"
level=$("$game" --input-script "$runtime/enter.txt" --frames 900 outpost)
steps=$(printf '%s\n' "$level" | sed -n 's/^Fixed steps run: \([0-9]*\)$/\1/p')
if [ -z "$steps" ] || [ "$steps" -ge 300 ]; then
    echo "the level did not end before its frames: $level" >&2
    exit 1
fi
grep -q '^Mission result: lost$' <<<"$level" || { echo "the level was not played to its end: $level" >&2; exit 1; }
grep -q '^Game state at exit: 4$' <<<"$level" || { echo "the level's end did not reach the main menu: $level" >&2; exit 1; }
# Named on the command line alone, the level runs unattended: nobody needs to press Enter.
"$game" --frames 900 outpost | grep -q '^Mission result: lost$' || { echo "the level did not run unattended" >&2; exit 1; }
# From the archives alone: the level's scene and script come out of its own level archive.
"$game" --data-root "$packed" --input-script "$runtime/enter.txt" --frames 900 --verbose outpost \
    >"$runtime/packed.out" 2>"$runtime/packed.err"
grep -q '^Mission result: lost$' "$runtime/packed.out" || { echo "the level did not load from its archive" >&2; exit 1; }
if grep -q 'was not loaded' "$runtime/packed.err"; then
    echo "a scene failed to load: $(grep 'was not loaded' "$runtime/packed.err")" >&2
    exit 1
fi
