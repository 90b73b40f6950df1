# Sourced by the program tests that take pictures. skip_without_gl GAME plays 30 frames with a
# snapshot in the current folder: a machine with no off-screen OpenGL context skips the test
# (exit 77), any other failure fails it.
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
