#!/usr/bin/env bash
# Every output option aimed where no file can be written - a named pipe (nobody reading it, or
# somebody), a folder, a folder that does not exist - or at a frame the run never reaches names
# the file and the reason, never waits on the pipe, plays the run to its end and ends it with
# exit code 2. What stood in the file's
# place is left as it was. The runs are short: a blocked open would hang until the guard's timeout.
set -euo pipefail
game="$1"
runtime=$(mktemp -d)
reader=""
trap '[ -z "$reader" ] || kill "$reader" 2>/dev/null; rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$runtime/data"
cd "$runtime"

options=("--menu-trace FILE" "--audio-trace FILE" "--audio-out FILE" "--net-trace FILE" "--draw-list 3:FILE")
# Pictures need an off-screen OpenGL context; without one --snapshot refuses to start at all.
if "$game" --frames 6 --snapshot 5:probe.png >/dev/null 2>&1; then
    options+=("--snapshot 3:FILE")
fi

mkfifo pipe read-pipe
mkdir folder
# A reader that holds the second pipe open for the whole test: an open for writing would succeed.
sleep 600 <read-pipe &
reader=$!
for option in "${options[@]}"; do
    for place in pipe read-pipe folder missing/out.txt; do
        target="$runtime/$place"
        where="$option at $place"
        status=0
        # shellcheck disable=SC2086
        timeout 120 "$game" --frames 12 ${option/FILE/$target} >out 2>err || status=$?
        [ "$status" = 2 ] || { echo "$where: exit code $status, expected 2: $(cat err)" >&2; exit 1; }
        grep -qF "$target could not be written: " err || { echo "$where: not named: $(cat err)" >&2; exit 1; }
        grep -q '^Fixed steps run: 4$' out || { echo "$where: the run did not go on to its end: $(cat out)" >&2; exit 1; }
        [ -p pipe ] && [ -p read-pipe ] && [ -d folder ] && [ -z "$(ls folder)" ] && [ ! -e missing ] || {
            echo "$where: what stood in the file's place was changed" >&2; exit 1; }
    done
done
kill "$reader" 2>/dev/null || true
reader=""

# An output whose frame the run never reaches is lost too: named, not made, and exit code 2.
late=("--draw-list 50:$runtime/late.txt")
if [ "${#options[@]}" -gt 5 ]; then
    late+=("--play outpost --snapshot 500:$runtime/late.png")
fi
for option in "${late[@]}"; do
    target="${option##*:}"
    status=0
    # shellcheck disable=SC2086
    timeout 120 "$game" --frames 12 $option >out 2>err || status=$?
    [ "$status" = 2 ] || { echo "$option: exit code $status, expected 2: $(cat err)" >&2; exit 1; }
    grep -qF "$target could not be written: frame " err || { echo "$option: not named: $(cat err)" >&2; exit 1; }
    [ ! -e "$target" ] || { echo "$option: $target was made" >&2; exit 1; }
done

# A file that can be written still is, and the run ends with exit code 0.
"$game" --frames 12 --menu-trace "$runtime/menu.txt" --audio-trace "$runtime/sound.txt" --audio-out "$runtime/mix.wav" \
    --draw-list "3:$runtime/list.txt" >out 2>err || { echo "a plain run failed: $(cat err)" >&2; exit 1; }
for written in menu.txt sound.txt mix.wav list.txt; do
    [ -f "$written" ] || { echo "$written was not written" >&2; exit 1; }
done
[ "$(head -c 4 mix.wav)" = "RIFF" ] || { echo "the mix is no WAV file" >&2; exit 1; }
echo "output files checked"
