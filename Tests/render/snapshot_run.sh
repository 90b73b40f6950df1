#!/usr/bin/env bash
# Pictures of chosen frames from a headless run, and the errors a player can make asking for them.
set -euo pipefail
source "$(dirname "$0")/../Support/gl_probe.sh"
game="$1"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$runtime/data"
cd "$runtime"

skip_without_gl "$game"

# Relative names are the player's, from where he started the game.
mkdir pictures
"$game" --play outpost --frames 600 --snapshot 599:pictures/outpost.png --snapshot 5:pictures/title.png >out 2>err || {
    cat err >&2; exit 1; }
for picture in pictures/outpost.png pictures/title.png; do
    [ -s "$picture" ] || { echo "$picture was not written" >&2; cat err >&2; exit 1; }
    # PNG signature, then the header chunk's width and height: 1280 x 720.
    [ "$(head -c 8 "$picture" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || { echo "$picture is no PNG" >&2; exit 1; }
    [ "$(head -c 24 "$picture" | tail -c 8 | od -An -tx1 | tr -d ' \n')" = "00000500000002d0" ] || {
        echo "$picture is not 1280 x 720" >&2; exit 1; }
done
ls pictures | grep -v '\.png$' && { echo "a temporary file was left behind" >&2; exit 1; }

# A picture that cannot be written is reported, the run goes on to its end and ends with exit code 2.
status=0
"$game" --frames 12 --snapshot 3:missing-folder/x.png >out 2>err || status=$?
[ "$status" -eq 2 ] || { echo "an unwritable picture did not end the run with exit code 2 ($status)" >&2; exit 1; }
grep -q "missing-folder/x.png could not be written" err || { echo "the unwritable picture was not reported" >&2; exit 1; }
grep -q '^Fixed steps run: 4$' out || { echo "the run did not go on to its end" >&2; exit 1; }

# A frame the run never reaches is reported, not pretended: a lost picture, exit code 2.
status=0
"$game" --frames 6 --snapshot 50:late.png >out 2>err || status=$?
[ "$status" -eq 2 ] || { echo "a late snapshot did not end the run with exit code 2 ($status)" >&2; exit 1; }
grep -q "late.png could not be written: frame 50 was never drawn" err || { echo "the unreached frame was not reported" >&2; exit 1; }
grep -q '^Fixed steps run: 2$' out || { echo "a late snapshot stopped the run: $(cat out)" >&2; exit 1; }
[ ! -e late.png ] || { echo "a picture of a frame never drawn was written" >&2; exit 1; }

# Bad arguments are usage errors.
for bad in "--snapshot abc" "--snapshot 5:" "--window-size 9000x10" "--window-size 640"; do
    if "$game" $bad >/dev/null 2>&1; then
        echo "'$bad' was accepted" >&2
        exit 1
    else
        [ $? -eq 2 ] || { echo "'$bad' did not end with exit code 2" >&2; exit 1; }
    fi
done

# Without a snapshot or a window no context is made: nothing about one is printed.
"$game" --frames 12 >out 2>err
[ ! -s err ] || { echo "a plain headless run printed: $(cat err)" >&2; exit 1; }
