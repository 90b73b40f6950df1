#!/usr/bin/env bash
# A modder's main menu that first lays out 3,000 lines of its own far below the screen, then
# the menu's own lines: more lines of the menu's font than a frame's queue of one font holds
# (1,024), nearly all of them where no view shows them. Every line on the screen is still
# in the frame's draw list, and none of the hidden ones takes a place there.
set -euo pipefail
game="$1"
archiver="$2"
source_data="$3"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$runtime/data"

packed="$runtime/packed"
mkdir -p "$packed"
cp -rL "$(dirname "$game")/archives" "$(dirname "$game")/data" "$(dirname "$game")/Loc" "$packed/"
# The system archive is read before the loose folder: it is packed again from the copy.
mkdir "$runtime/system"
cp -r "$source_data/data" "$runtime/system/data"
cat >>"$runtime/system/data/gui/menu/Menu.lua" <<'LUA'

-- The modder's list: made with the main menu's screen, before its lines.
local OpenScreenAsShipped = OpenScreen
function OpenScreen(name, titleId, backTo)
    local scene = OpenScreenAsShipped(name, titleId, backTo)
    if name == "MainMenu" then
        for i = 1, 3000 do
            local text = NewWidget(name, function(s) return s:NewText() end)
            SetOutlinedFont(text, FONT)
            text:SetText("HIDDEN " .. i)
            text:SetPositionXY((i % 5) * 200 - 400, 2000 + 30 * i)
        end
        -- One line of the list that runs off the left edge, its end on the screen.
        local edge = NewWidget(name, function(s) return s:NewText() end)
        SetOutlinedFont(edge, FONT)
        edge:SetText("AT THE EDGE")
        edge:SetPositionXY(-680, -300)
    end
    return scene
end
LUA
"$archiver" pack "$runtime/system/data" "$packed/archives/system" >/dev/null

# The main menu opens at 9.5 s; frame 700 shows it settled.
printf '9.5 key CT_KB_ENTER down\n9.6 key CT_KB_ENTER up\n' >"$runtime/keys.txt"
for size in 800x600 1920x1080; do
    list="$runtime/list$size.txt"
    "$game" --data-root "$packed" --window-size "$size" --input-script "$runtime/keys.txt" --frames 701 \
        --draw-list "700:$list" >"$runtime/out.txt" 2>"$runtime/err.txt" || {
        echo "the run at $size failed: $(tail -n 5 "$runtime/err.txt")" >&2
        exit 1
    }
    [ -s "$list" ] || { echo "no draw list at frame 700 at $size" >&2; exit 1; }
    # Each of the menu's own lines, in its fill and its outline.
    for words in 'AT THE EDGE' 'START GAME' 'MISSIONS' 'OPTIONS' 'LEADERBOARDS' 'PROFILE' 'EXIT'; do
        count=$(grep -c "^text .* ${words}\$" "$list" || true)
        [ "$count" -ge 2 ] || {
            echo "$size: '$words' is drawn $count times, not in its fill and its outline ($(grep -c '^text ' "$list") texts)" >&2
            exit 1
        }
    done
    if grep -q '^text .* HIDDEN ' "$list"; then
        echo "$size: a line below the screen took a place in the queue: $(grep -m 1 ' HIDDEN ' "$list")" >&2
        exit 1
    fi
done
echo "every line on the screen is drawn past 3,000 hidden ones"
