# Sourced by the program tests that judge a run by its draw lists. draw_lists NAME START END prints
# the options that write the draw list of every tenth of a second from START to END whole seconds,
# as NAME.FRAME.txt (60 frames a second).
draw_lists() {
    local name="$1" start="$2" end="$3" frame
    for ((frame = start * 60; frame <= end * 60; frame += 6)); do
        printf -- '--draw-list %d:%s.%d.txt ' "$frame" "$name" "$frame"
    done
}
