# Sourced by the program tests that play a copy of the outpost whose mission script answers one more
# debug key. outpost_copy GAME ARCHIVER LEVEL_DATA KEY COMMAND [LUA] sets $runtime (removed at exit, also
# the run's XDG folders) and $packed (the archives and the text table to pass with --data-root); the
# file LUA, when given, is appended to the copy's script (functions the command calls, or wrappers of
# the script's own). An empty KEY adds no key.
outpost_copy() {
    local game="$1" archiver="$2" level_data="$3" key="$4" command="$5" appended="${6:-}"
    runtime=$(mktemp -d)
    trap 'rm -rf "$runtime"' EXIT
    export XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$runtime/data"
    packed="$runtime/packed"
    mkdir -p "$packed"
    cp -r "$(dirname "$game")/archives" "$packed/"
    # The text table stands beside the archives: without it every text reads "Missing text".
    cp -r "$(dirname "$game")/Loc" "$packed/"
    cp -r "$level_data" "$runtime/data"
    local script="$runtime/data/level/outpost/outpost_mission.lua"
    if [ -n "$key" ]; then
        local line="    mission:DebugKeyPress(\"$key\", \"$command\")"
        awk -v line="$line" '{ print } /^    mission:DebugKeyPress\("G", / { print line }' "$script" >"$script.new"
        mv "$script.new" "$script"
        grep -qF "DebugKeyPress(\"$key\"" "$script" || { echo "key $key was not added to the copy" >&2; exit 1; }
    fi
    if [ -n "$appended" ]; then
        cat "$appended" >>"$script"
    fi
    "$archiver" pack "$runtime/data" "$packed/archives/outpost" >/dev/null
}
