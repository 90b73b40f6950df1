#!/usr/bin/env bash
# Things that are not files, garbage and nothing, put where the outpost's files belong: the game
# plays on, restarts the level twice from its pause menu, and names each refused path in one or
# two lines of the run, however often its loaders ask again (every soldier asks for its
# animations, every level load reads again). A texture's place holding a folder is named, not
# taken for a missing picture.
set -euo pipefail
game="$1"
archiver="$2"
level_data="$3"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$runtime/data"

# Esc opens the pause menu once play has begun; its third line restarts the mission. Twice.
for at in 12 24; do
    cat <<INPUT
$at.0 key CT_KB_ESC down
$at.1 key CT_KB_ESC up
$at.5 key CT_KB_DOWN down
$at.6 key CT_KB_DOWN up
$((at + 1)).0 key CT_KB_DOWN down
$((at + 1)).1 key CT_KB_DOWN up
$((at + 1)).5 key CT_KB_ENTER down
$((at + 1)).6 key CT_KB_ENTER up
INPUT
done >"$runtime/restart.txt"

failures=0
# play NAME THING=PATH...: a copy of the game whose system archive lacks each PATH, where the loose
# folder holds the THING (folder, pipe, socket or garbage) or nothing (missing); one run of it, restarted.
play() {
    local name="$1"
    shift
    local packed="$runtime/$name"
    mkdir -p "$packed"
    local from
    from=$(dirname "$game")
    cp -rL "$from/archives" "$from/data" "$from/shaders" "$from/sounds" "$packed/"
    local placed
    for placed in "$@"; do
        rm -f "$packed/${placed#*=}"
    done
    # The system archive is read before the loose folder: packed again without the files.
    "$archiver" pack "$packed/data" "$packed/archives/system" >/dev/null
    # The level's files loose as well, so that it loads without its own archive.
    cp -r "$level_data/." "$packed/data/"
    for placed in "$@"; do
        local path="$packed/${placed#*=}"
        case "${placed%%=*}" in
            folder) mkdir "$path" ;;
            pipe) mkfifo "$path" ;;
            socket) python3 -c "import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])" "$path" ;;
            garbage) printf 'garbage\001\002' >"$path" ;;
        esac
    done
    "$game" --data-root "$packed" --verbose --play outpost --frames 2400 --input-script "$runtime/restart.txt" \
        >"$runtime/$name.out" 2>"$runtime/$name.err" || {
        echo "$name: the run failed: $(tail -n 5 "$runtime/$name.err")" >&2
        exit 1
    }
    local loads
    loads=$(grep -c 'loading scene data\\level\\outpost\\outpost' "$runtime/$name.err" || true)
    [ "$loads" = 3 ] || { echo "$name: the outpost was loaded $loads times, not three (two restarts)" >&2; exit 1; }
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
# The level's archive is mounted again at each level load.
play folders folder=$units/infantry.anim folder=data/gui/weapon/WeaponChainGun.dds folder=data/gui/rocket_aim.dds \
    folder=archives/outpost.index
expect folders $units/infantry.anim "a folder, not a regular file" 2
expect folders data/gui/weapon/WeaponChainGun.dds "a folder, not a regular file" 1
expect folders data/gui/rocket_aim.dds "a folder, not a regular file" 1
expect folders archives/outpost.index "a folder, not a regular file" 1

# Sound waves are read again on each level load.
sounds=sounds/data/sound/pc
play others pipe=$units/infantry.vTransition socket=data/gui/weapon/AmmoLine.dds folder=$sounds/units_infantry_die.wav \
    missing=$sounds/weapons_chaingun_1p.wav garbage=data/fakelights.json garbage=data/gui/weapon/AmmoLineEnds.dds
expect others $units/infantry.vTransition "a named pipe, not a regular file" 2
expect others data/gui/weapon/AmmoLine.dds "a socket" 1
expect others $sounds/units_infantry_die.wav "a folder, not a regular file" 2
expect others $sounds/weapons_chaingun_1p.wav "it stays silent" 1
expect others data/fakelights.json "not valid JSON" 1
expect others data/gui/weapon/AmmoLineEnds.dds "refused" 1

[ "$failures" = 0 ]
echo "each refused path named in one or two lines of a restarted run"
