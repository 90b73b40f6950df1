# Sourced by the program tests that take pictures.
# $support is the folder of the shared test support, for their Python (screen_picture.py).
support="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# skip_without_gl GAME plays 30 frames with a snapshot in the current folder: a machine with no
# off-screen OpenGL context skips the test (exit 77), any other failure fails it.
skip_without_gl() {
    if ! "$1" --frames 30 --snapshot 29:probe.png >/dev/null 2>err; then
        if grep -q "needs an OpenGL context" err; then
            cat err
            echo "no off-screen OpenGL context: skipped"
            exit 77
        fi
        cat err >&2
        exit 1
    fi
}

# picture_folder makes a fresh folder the current one: $runtime, removed at exit, also the run's XDG
# folders.
picture_folder() {
    runtime=$(mktemp -d)
    trap 'rm -rf "$runtime"' EXIT
    export XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$runtime/data"
    cd "$runtime"
}

# take_picture NAME SIZE FRAME GAME ARGS... plays GAME with ARGS up to FRAME in a SIZE window and
# writes that frame as NAME.png with its draw list as NAME.txt; a failed run fails the test.
take_picture() {
    local name="$1" size="$2" frame="$3" game="$4"
    shift 4
    "$game" "$@" --window-size "$size" --frames $((frame + 1)) --snapshot "$frame:$name.png" \
        --draw-list "$frame:$name.txt" >"$name.out" 2>"$name.err" || { cat "$name.err" >&2; exit 1; }
}
