#!/usr/bin/env bash
# Things that are not files, put where the outpost's files belong: the game plays on, restarts
# the level from its pause menu, and names each refused path in one or two lines of the run,
# however often its loaders ask again (every soldier asks for its animations, every restart
# loads again). A texture's place holding a folder is named, not taken for a missing picture.
set -euo pipefail
game="$1"
archiver="$2"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$runtime/data"

# Esc opens the pause menu once play has begun; its third line restarts the mission.
cat >"$runtime/restart.txt" <<'INPUT'
12.0 key CT_KB_ESC down
12.1 key CT_KB_ESC up
12.5 key CT_KB_DOWN down
12.6 key CT_KB_DOWN up
13.0 key CT_KB_DOWN down
13.1 key CT_KB_DOWN up
13.5 key CT_KB_ENTER down
13.6 key CT_KB_ENTER up
INPUT

failures=0
# play NAME THING=PATH...: a copy whose system archive lacks each PATH, where the loose folder
# holds the THING (folder, pipe or socket) instead; one restarted run of it.
play() {
    local name="$1"
    shift
    local packed="$runtime/$name"
    mkdir -p "$packed"
    cp -rL "$(dirname "$game")/archives" "$(dirname "$game")/data" "$packed/"
    local placed
    for placed in "$@"; do
        rm -f "$packed/${placed#*=}"
    done
    # The system archive is read before the loose folder: packed again without the files.
    "$archiver" pack "$packed/data" "$packed/archives/system" >/dev/null
    for placed in "$@"; do
        local path="$packed/${placed#*=}"
        case "${placed%%=*}" in
            folder) mkdir "$path" ;;
            pipe) mkfifo "$path" ;;
            socket) python3 -c "import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])" "$path" ;;
        esac
    done
    "$game" --data-root "$packed" --verbose --play outpost --frames 1500 --input-script "$runtime/restart.txt" \
        >"$runtime/$name.out" 2>"$runtime/$name.err" || {
        echo "$name: the run failed: $(tail -n 5 "$runtime/$name.err")" >&2
        exit 1
    }
    local loads
    loads=$(grep -c 'loading scene data\\level\\outpost\\outpost' "$runtime/$name.err" || true)
    [ "$loads" = 2 ] || { echo "$name: the outpost was loaded $loads times, not twice (a restart)" >&2; exit 1; }
}

# expect RUN PATH KIND MOST: the run names PATH in one to MOST lines, one of which says KIND.
expect() {
    local err="$runtime/$1.err" path="$2" kind="$3" most="$4"
    local lines
    lines=$(grep -ciF "$(basename "$path")" "$err" || true)
    if [ "$lines" -lt 1 ] || [ "$lines" -gt "$most" ] || ! grep -iF "$(basename "$path")" "$err" | grep -qF "$kind"; then
        echo "$1: $path is named in $lines lines (1 to $most expected, one saying '$kind'):" >&2
        { grep -iF "$(basename "$path")" "$err" || true; } | sort | uniq -c | head -n 5 >&2
        failures=$((failures + 1))
    fi
}

units=data/level/asset/units
play folders folder=$units/infantry.anim folder=data/gui/weapon/WeaponChainGun.dds folder=data/gui/rocket_aim.dds
expect folders $units/infantry.anim "a folder, not a regular file" 2
expect folders data/gui/weapon/WeaponChainGun.dds "a folder, not a regular file" 1
expect folders data/gui/rocket_aim.dds "a folder, not a regular file" 1

play others pipe=$units/infantry.vTransition socket=data/gui/weapon/AmmoLine.dds
expect others $units/infantry.vTransition "a named pipe, not a regular file" 2
expect others data/gui/weapon/AmmoLine.dds "a socket" 1

[ "$failures" = 0 ]
echo "each refused path named in one or two lines of a restarted run"
