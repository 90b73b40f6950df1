#!/usr/bin/env bash
# Things that are not files, garbage and nothing, put where the outpost's files belong. Each thing
# the level's load reads that is there but unusable ends the run before play with exit code 2 and a
# closing line naming its path as what it holds, and with --verbose its path is named in no more
# than one or two lines, however often the load's loaders ask again (every soldier asks for its
# animations). A wave that is simply missing, and a picture first asked for in play, leave the game
# playing on: it restarts the level twice from its pause menu and names each once. A texture's
# place holding a folder is named, not taken for a missing picture.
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
    local status=0
    "$game" --data-root "$packed" --verbose --play outpost --frames 2400 --input-script "$runtime/restart.txt" \
        >"$runtime/$name.out" 2>"$runtime/$name.err" || status=$?
    if [ "$name" = plays-on ]; then
        [ "$status" = 0 ] || { echo "$name: the run failed: $(tail -n 5 "$runtime/$name.err")" >&2; exit 1; }
        local loads
        loads=$(grep -c 'loading scene data\\level\\outpost\\outpost' "$runtime/$name.err" || true)
        [ "$loads" = 3 ] || { echo "$name: the outpost was loaded $loads times, not three (two restarts)" >&2; exit 1; }
    elif [ "$status" != 2 ] || grep -q '^Fixed steps run' "$runtime/$name.out"; then
        echo "$name: played on, exit code $status: $(tail -n 5 "$runtime/$name.err")" >&2
        exit 1
    fi
}

# expect RUN PATH KIND MOST: the run names PATH in one to MOST lines besides its closing one, one
# of which says KIND; a run that ended closes with the line naming PATH as KIND.
expect() {
    local err="$runtime/$1.err" path="$2" kind="$3" most="$4"
    local lines
    lines=$(grep -v '^ValdrakeGame: ' "$err" | grep -ciF "$(basename "$path")" || true)
    if [ "$lines" -lt 1 ] || [ "$lines" -gt "$most" ] || ! grep -iF "$(basename "$path")" "$err" | grep -qF "$kind"; then
        echo "$1: $path is named in $lines lines (1 to $most expected, one saying '$kind'):" >&2
        { grep -iF "$(basename "$path")" "$err" || true; } | sort | uniq -c | head -n 5 >&2
        failures=$((failures + 1))
    fi
    if [ "$1" != plays-on ] && ! grep '^ValdrakeGame: ' "$err" | grep -iF "$(basename "$path")" | grep -qF "$kind"; then
        echo "$1: the run's closing line does not name $path as '$kind': $(grep '^ValdrakeGame: ' "$err")" >&2
        failures=$((failures + 1))
    fi
}

units=data/level/asset/units
sounds=sounds/data/sound/pc
# run NAME THING=PATH KIND MOST: one thing in its place, one run.
run() {
    play "$1" "$2"
    expect "$1" "${2#*=}" "$3" "$4"
}
run anim-folder folder=$units/infantry.anim "a folder, not a regular file" 2
run picture-folder folder=data/gui/weapon/WeaponChainGun.dds "a folder, not a regular file" 1
run aim-folder folder=data/gui/rocket_aim.dds "a folder, not a regular file" 1
# The level's archive is mounted at the level's load.
run index-folder folder=archives/outpost.index "a folder, not a regular file" 1
run transition-pipe pipe=$units/infantry.vTransition "a named pipe, not a regular file" 2
run wave-folder folder=$sounds/units_infantry_die.wav "a folder, not a regular file" 2
run glow-garbage garbage=data/fakelights.json "not valid JSON" 1
# Sound waves are read again on each level load; the weapon panel's pictures when it first shows, in play.
play plays-on missing=$sounds/weapons_chaingun_1p.wav socket=data/gui/weapon/AmmoLine.dds \
    garbage=data/gui/weapon/AmmoLineEnds.dds
expect plays-on $sounds/weapons_chaingun_1p.wav "it stays silent" 1
expect plays-on data/gui/weapon/AmmoLine.dds "a socket" 1
expect plays-on data/gui/weapon/AmmoLineEnds.dds "refused" 1

[ "$failures" = 0 ]
echo "each unusable path of the load refused by name before play; the others named once in a restarted run"
