-- The game's menu screens. The game runs the statements below by name; each screen is a
-- scene of the menu system, rebuilt when it starts.

FONT = "data/gui/fonts/Kestova_italic_bold25.fnt"
TITLE_FONT = "data/gui/fonts/Kestova_italic_bold36.fnt"
-- Each font's black outline keeps its lines readable over the menu scene's sky and models.
OUTLINE_FONTS = {
    [FONT] = "data/gui/fonts/Kestova_italic_bold25stroke.fnt",
    [TITLE_FONT] = "data/gui/fonts/Kestova_italic_bold36stroke.fnt",
}
OUTPOST_LEVEL = 16
-- Texts of ours in the table's rows that have no name.
OUTPOST_TEXT = 2220
COOP_OUTPOST_TEXT = 2221
PRESS_SECOND_KEY_TEXT = 1527
SHOTS_TEXT = 1528

-- Every screen is laid out from the screen's centre inside the 1280 x 720 box that the menus'
-- virtual screen holds at any window size and shape, so a screen fits every window and
-- follows a change of its size by itself.
TITLE_Y = -300
LIST_TOP = -230
ITEM_STEP = 44
-- The lines a list shows at once; a longer list scrolls with its focus.
LIST_LINES = 12
-- A line wider than this is drawn smaller.
LINE_WIDTH = 1160
NOTE_Y = 320
-- Screens whose lines stand left of the centre, so that they leave the gunship on its pad in the
-- main view, and the armament's helicopter, clear.
SCREEN_X = {OptionsMenu = -260, MissionsMenu = -330, ArmamentMenu = -330}
-- Screens whose list starts lower, under a note.
LIST_Y = {LeaderboardMenu = LIST_TOP + 2 * ITEM_STEP}
-- The space between a line's name and its value.
VALUE_GAP = 24

scenes = {}    -- one scene a screen, made when the screen first opens
screens = {}   -- the screen shown: name to scene
built = {}     -- the widgets of the screen shown, freed when it goes
focus = {}     -- the screen's list lines
values = {}    -- the value shown after a list line, by the line's index
first = {}     -- the first list line in view
back = {}      -- the statement Esc (the pad's B) runs on the screen shown, when it has one
lastLine = {}  -- the line each screen had in focus last, kept while the player is below it
-- How far each screen lies from the main menu. Opening a screen forgets the lines of the screens
-- below it, so a screen the player comes back up to shows the line he went down by, and one he
-- goes down to again starts at its first line.
SCREEN_DEPTH = {MainMenu = 0, MissionsMenu = 1, OptionsMenu = 1, LeaderboardMenu = 1, ProfileMenu = 1,
    ArmamentMenu = 2, CoopMenu = 2, KeyboardPressMenu = 2}

function Menus()
    return game.cMenuSystem_MainMenu()
end

-- Shrinks a text that would run past the screen's sides.
function FitLine(text)
    local width = text:GetSizeX()
    local scale = 1
    if width > LINE_WIDTH then scale = LINE_WIDTH / width end
    text:SetScaleXY(scale, scale)
end

-- What a text says: a text id, {text id, suffix} (the id's text in the player's language
-- followed by the suffix's characters: digits, marks), or a string of ours that no language
-- translates (a player's name, a size in digits). The game draws a script's string byte by
-- byte, so every word a player reads comes from the text table.
function SetWords(text, words)
    if type(words) == "table" then text:SetTextIdText(words[1], words[2])
    elseif type(words) == "string" then text:SetText(words)
    else text:SetTextId(words) end
end

function SetOutlinedFont(text, font)
    text:SetFont(font)
    local outline = OUTLINE_FONTS[font]
    if outline then
        text:SetOutlineFont(outline)
        text:SetOutlineColorRGB(0, 0, 0)
    end
end

function NewWidget(name, make)
    local widget = make(screens[name])
    table.insert(built[name], widget)
    return widget
end

-- A text that is not a list line: a title or a note, on the screen's column unless x is given.
function AddText(name, words, font, y, x)
    local text = NewWidget(name, function(scene) return scene:NewText() end)
    SetOutlinedFont(text, font or FONT)
    SetItemText(text, words)
    text:SetPositionXY(x or SCREEN_X[name] or 0, y)
    return text
end

-- A note of several words, wrapped to lines of a list's width and centred on the screen's
-- column, its top line at y.
NOTE_WIDTH = 760
function AddNote(name, words, y)
    local box = NewWidget(name, function(scene) return scene:NewGroup() end)
    box:SetSizeXY(NOTE_WIDTH, 2 * ITEM_STEP)
    box:SetPositionXY(SCREEN_X[name] or 0, y + ITEM_STEP / 2)
    local text = box:NewText()
    SetOutlinedFont(text, FONT)
    SetWords(text, words)
    return text
end

-- Frees the widgets of every screen shown; the scenes stay for the screens' next opening.
function LeaveScreens()
    for name, widgets in pairs(built) do
        for _, widget in ipairs(widgets) do pcall(widget.Delete, widget) end
        local scene = scenes[name]
        if scene then pcall(scene.SetVisible, scene, false) end
    end
    built = {}
    screens = {}
    focus = {}
    values = {}
    first = {}
    back = {}
end

-- Opening a screen replaces whatever was shown, its own old copy too. `backTo`, the statement
-- that leaves the screen, runs for Esc or the pad's B on any of its lines.
function OpenScreen(name, titleId, backTo)
    local ms = Menus()
    LeaveScreens()
    local scene = scenes[name]
    -- A scene the menus tore down (a restart of the script's screens) is made again.
    if not scene or not pcall(scene.IsVisible, scene) then
        scene = ms:NewScene(name)
        scenes[name] = scene
    end
    local depth = SCREEN_DEPTH[name]
    if depth then
        for other, below in pairs(SCREEN_DEPTH) do
            if below > depth then lastLine[other] = nil end
        end
    end
    screens[name] = scene
    built[name] = {}
    focus[name] = {}
    values[name] = {}
    first[name] = 1
    back[name] = backTo
    -- A key still held from the screen before must not click this one.
    ms:ClearInputs()
    ms:SetScene(scene)
    scene:SetVisible(true)
    if titleId then AddText(name, titleId, TITLE_FONT, TITLE_Y) end
    return scene
end

-- Places a line at height y, centred on its screen's column: the name alone, or the name and
-- its value side by side, both shrunk alike when together they would run past the sides.
function PlaceLine(name, i, y)
    local item = focus[name][i]
    local value = values[name][i]
    local x = SCREEN_X[name] or 0
    if not value then
        FitLine(item)
        item:SetPositionXY(x, y)
        return
    end
    local nameWidth = item:GetSizeX()
    local valueWidth = value:GetSizeX()
    local width = nameWidth + VALUE_GAP + valueWidth
    local scale = 1
    if width > LINE_WIDTH then scale = LINE_WIDTH / width end
    item:SetScaleXY(scale, scale)
    value:SetScaleXY(scale, scale)
    local left = x - width * scale / 2
    item:SetPositionXY(left + nameWidth * scale / 2, y)
    value:SetPositionXY(left + (nameWidth + VALUE_GAP + valueWidth / 2) * scale, y)
end

-- Places the lines in view and hides the rest.
function LayOutList(name)
    local items = focus[name]
    if not items then return end
    local top = first[name]
    for i = 1, #items do
        local row = i - top
        local value = values[name][i]
        local alpha = 0
        if row >= 0 and row < LIST_LINES then
            PlaceLine(name, i, (LIST_Y[name] or LIST_TOP) + row * ITEM_STEP)
            alpha = 255
        end
        items[i]:SetColorA(alpha)
        if value then value:SetColorA(alpha) end
    end
end

function SetItemText(item, words)
    SetWords(item, words)
    FitLine(item)
end

-- The value shown after line i of a screen, made the first time it is needed.
function SetLineValue(name, i, words)
    local value = values[name][i]
    if not value then
        value = NewWidget(name, function(scene) return scene:NewText() end)
        SetOutlinedFont(value, FONT)
        values[name][i] = value
        local r, g, b = focus[name][i]:GetColorR(), focus[name][i]:GetColorG(), focus[name][i]:GetColorB()
        value:SetColorRGB(r, g, b)
    end
    SetWords(value, words)
    LayOutList(name)
end

-- One line of a list screen: a text with its click statement, linked up and down, and the
-- words of its value when it has one.
function AddItem(scene, name, words, onClick, value)
    local items = focus[name]
    local item = NewWidget(name, function(s) return s:NewText() end)
    SetOutlinedFont(item, FONT)
    SetItemText(item, words)
    item:SetNav(game.NAV_CLICK, onClick)
    item:SetNav(game.NAV_NEXT, onClick)
    if back[name] then item:SetNav(game.NAV_PREV, back[name]) end
    local index = #items + 1
    item:SetNav(game.NAV_UP, "Select('" .. name .. "', " .. (index - 1) .. ")")
    item:SetNav(game.NAV_DOWN, "Select('" .. name .. "', " .. (index + 1) .. ")")
    items[index] = item
    if index == 1 then
        scene:SetControl(item)
        item:SetColorRGB(255, 200, 80)
    end
    if value ~= nil then SetLineValue(name, index, value) end
    LayOutList(name)
    return item
end

function Select(name, index)
    local items = focus[name]
    if not items or index < 1 or index > #items then return end
    for i = 1, #items do
        items[i]:SetColorRGB(255, 255, 255)
        if values[name][i] then values[name][i]:SetColorRGB(255, 255, 255) end
    end
    items[index]:SetColorRGB(255, 200, 80, 0.15, "Menus():SetTime(Menus():Sin())")
    if values[name][index] then
        values[name][index]:SetColorRGB(255, 200, 80, 0.15, "Menus():SetTime(Menus():Sin())")
    end
    lastLine[name] = index
    screens[name]:SetControl(items[index])
    if index < first[name] then first[name] = index end
    if index >= first[name] + LIST_LINES then first[name] = index - LIST_LINES + 1 end
    LayOutList(name)
end

-- Back on a screen the player left for another, the focus is on the line he left it by.
function SelectLastLine(name)
    Select(name, math.min(lastLine[name] or 1, #focus[name]))
end

-- ---- Statements the game runs

function Init()
    ResetScreenIndex()
end

function ResetScreenIndex()
    scenes = {}
    screens = {}
    built = {}
    focus = {}
    values = {}
    first = {}
    back = {}
    lastLine = {}
end

-- The options live in the profile; the screens read them from there.
-- The profile's options reach the game at the title and whenever one changes.
function ApplyOption(ms, name, value)
    if name == "Music" then ms:SetMusicVolume(value / 10)
    elseif name == "Sound" then ms:SetSoundVolume(value / 10)
    elseif name == "Language" then ms:SetLanguage(value)
    elseif name == "Subtitle" then ms:EnableSubtitle(value ~= 0)
    elseif name == "Vibration" then ms:EnableVibration(value ~= 0)
    elseif name == "Antialias" then ms:EnableAntialias(value ~= 0)
    elseif name == "MouseSpeed" then ms:SetMouseSpeed(value / 10)
    elseif name == "Vsync" then ms:EnableVsync(value ~= 0) end
end

function Set_Options_From_Profile()
    local ms = Menus()
    for _, line in ipairs(OPTION_LINES) do
        ApplyOption(ms, line[2], ms["Profile_Get" .. line[2]](ms))
    end
end

function Set_Controller_Layout_From_Profile() end
function Set_Controller_Layout_From_Profile2() end

-- The menu level's camera: it stands at the main view and flies over to the missions and back.
cameraAt = nil

function MoveCamera(to)
    local ms = Menus()
    if to == "missions" and cameraAt ~= "missions" and cameraAt ~= "armament" then
        ms:SetCameraPath(game.MCP_MAIN_TO_MISSION, true)
    elseif to == "main" and cameraAt == "missions" then
        ms:SetCameraPath(game.MCP_MAIN_TO_MISSION, false)
    elseif to == "main" and cameraAt == nil then
        ms:SetCameraPath(game.MCP_MAIN, true)
    elseif to == "armament" and cameraAt ~= "armament" then
        ms:SetCameraPath(game.MCP_MISSION_TO_HELI, true)
    elseif to == "missions" and cameraAt == "armament" then
        ms:SetCameraPath(game.MCP_MISSION_TO_HELI, false)
    end
    cameraAt = to
end

function StartMainMenu()
    local scene = OpenScreen("MainMenu")
    MoveCamera("main")
    AddItem(scene, "MainMenu", game.MENU_START_GAME, "StartOutpost()")
    AddItem(scene, "MainMenu", game.MENU_MISSION, "StartMissionsMenu()")
    AddItem(scene, "MainMenu", game.MENU_TITLE_OPTIONSMENU, "StartOptionsMenu()")
    AddItem(scene, "MainMenu", game.MENU_LEADERBOARDS, "StartLeaderboardMenu()")
    AddItem(scene, "MainMenu", game.MENU_PROFILE, "StartProfileMenu()")
    AddItem(scene, "MainMenu", game.MENU_EXIT, "Menus():Quit()")
    SelectLastLine("MainMenu")
end

function StartOutpost()
    local ms = Menus()
    ms:StartLevel(OUTPOST_LEVEL)
    ms:StartGame()
end

function StartMissionsMenu()
    local scene = OpenScreen("MissionsMenu", game.MENU_TITLE_MISSIONSMENU, "StartMainMenu()")
    MoveCamera("missions")
    AddItem(scene, "MissionsMenu", OUTPOST_TEXT, "StartArmamentMenu()")
    AddItem(scene, "MissionsMenu", COOP_OUTPOST_TEXT, "StartCoopMenu()")
    AddItem(scene, "MissionsMenu", game.MENU_BACK, "StartMainMenu()")
    SelectLastLine("MissionsMenu")
end

function StartCampaignMenu()
    StartMissionsMenu()
end

function MissionsMenu_OnSelect() end

-- ---- Armament: the helicopter, its skin and its weapons, chosen before the outpost starts.
-- The helicopters are the level's own, so the level is chosen first.
ARMAMENT_SLOTS = 6
-- The description values stand in three columns at least this far apart, further when their
-- widest name or scale needs it, and the whole block stays this far inside the screen's left side.
SCALE_COLUMN_STEP = 160
SCALE_GAP = 16
SCALE_MARGIN = 16
-- Each row of values has a heading line, a line of names and a line of scales this far apart.
SCALE_LINE = 30
SCALE_ROW_GAP = 8
-- The helicopter's values in rows: what the row describes, then the name of each of its scales.
SCALE_ROWS = {
    {game.MENU_HELICOPTER, {game.ARMAMENT_ARMOUR, game.ARMAMENT_SPEED, game.ARMAMENT_MANOEUVRE}},
    {game.MENU_CONTROL_FLARE, {game.ARMAMENT_FLARES_POWER, game.ARMAMENT_FLARES_RANGE, game.ARMAMENT_FLARES_RELOAD}},
    {game.ARMAMENT_CHAIN_GUN, {game.ARMAMENT_GUN_DAMAGE, game.ARMAMENT_GUN_RANGE, game.ARMAMENT_GUN_RELOAD}},
}
SKIN_TEXTS = {game.MENU_SKIN_COMMON_ARMY, game.MENU_SKIN_VALDRAKE, game.MENU_SKIN_BLACK}
armament = {heli = 1, skin = 1, weapons = {}}

function StartArmamentMenu()
    Menus():StartLevel(OUTPOST_LEVEL)
    ArmamentScreen(1)
end

function ArmamentScreen(selected)
    local ms = Menus()
    local scene = OpenScreen("ArmamentMenu", game.MENU_TITLE_ARMAMENTMENU, "StartMissionsMenu()")
    MoveCamera("armament")
    if armament.heli > ms:GetNumArmamentHeli() then armament.heli = 1 end
    ms:SetArmamentHeli(armament.heli)
    ms:SetArmamentSkins(armament.skin)
    AddItem(scene, "ArmamentMenu", ms:GetArmamentHeliName(armament.heli), "ChangeArmamentHeli()")
    AddItem(scene, "ArmamentMenu", SKIN_TEXTS[armament.skin], "ChangeArmamentSkin()")
    for slot = 1, ARMAMENT_SLOTS do
        local count = ms:GetNumArmamentWeapon(slot)
        if count > 0 then
            local choice = armament.weapons[slot] or 1
            if choice > count then choice = 1 end
            armament.weapons[slot] = choice
            ms:SetArmamentWeapon(slot, choice)
            AddItem(scene, "ArmamentMenu", ms:GetArmamentWeaponName(slot, choice),
                "ChangeArmamentWeapon(" .. slot .. ", " .. #focus.ArmamentMenu + 1 .. ")")
        end
    end
    AddItem(scene, "ArmamentMenu", game.MENU_START, "Menus():StartGame()")
    AddItem(scene, "ArmamentMenu", game.MENU_BACK, "StartMissionsMenu()")
    AddValueScales("ArmamentMenu", armament.heli, LIST_TOP + #focus.ArmamentMenu * ITEM_STEP)
    AddText("ArmamentMenu", ms:GetArmamentHeliDesc(armament.heli), FONT, NOTE_Y, 0)
    Select("ArmamentMenu", selected)
end

-- Under the list, the helicopter's description values as scales of ten marks in three rows, each
-- headed by what it describes and each scale by what it measures: the helicopter's armour, speed
-- and manoeuvre; its countermeasure's power, range and reload; its gun's damage, range and reload.
function AddValueScales(name, heli, top)
    local ms = Menus()
    local rows = {}
    local widest = 0
    for r, row in ipairs(SCALE_ROWS) do
        local heading = AddText(name, row[1], FONT, top)
        heading:SetColorRGB(170, 210, 255)
        local cells = {}
        for c = 1, 3 do
            local label = AddText(name, row[2][c], FONT, top)
            local value = ms:GetArmamentHeliDescValue(heli, (r - 1) * 3 + c)
            local scale = AddText(name, OptionWords("scale", value, 0, 10), FONT, top)
            widest = math.max(widest, label:GetSizeX(), scale:GetSizeX())
            cells[c] = {label, scale}
        end
        rows[r] = {heading, cells}
    end
    local step = math.max(SCALE_COLUMN_STEP, widest + SCALE_GAP)
    local half = step + widest / 2
    local x = math.max(SCREEN_X[name] or 0, SCALE_MARGIN + half - 640)
    for r, row in ipairs(rows) do
        local y = top + (r - 1) * (3 * SCALE_LINE + SCALE_ROW_GAP)
        row[1]:SetPositionXY(x - half + row[1]:GetSizeX() / 2, y)
        for c, cell in ipairs(row[2]) do
            cell[1]:SetPositionXY(x + (c - 2) * step, y + SCALE_LINE)
            cell[2]:SetPositionXY(x + (c - 2) * step, y + 2 * SCALE_LINE)
        end
    end
end

function ChangeArmamentHeli()
    local count = Menus():GetNumArmamentHeli()
    armament.heli = armament.heli % math.max(count, 1) + 1
    armament.weapons = {}
    ArmamentScreen(1)
end

function ChangeArmamentSkin()
    armament.skin = armament.skin % #SKIN_TEXTS + 1
    ArmamentScreen(2)
end

function ChangeArmamentWeapon(slot, line)
    local count = Menus():GetNumArmamentWeapon(slot)
    armament.weapons[slot] = (armament.weapons[slot] or 1) % math.max(count, 1) + 1
    ArmamentScreen(line)
end

-- Options: volumes, language, subtitles, invert Y, vibration, resolution, anti-aliasing,
-- mouse speed, vertical sync and the key capture. Each line names its option and shows the
-- profile's value in words of the player's language: a switch on or off, the language by its
-- name, a level as a scale of ten marks; clicking changes and saves it.
-- The languages in the order of the localisation table's columns.
LANGUAGE_NAMES = {game.MENU_ENGLISH, game.MENU_RUSSIAN}
OPTION_LINES = {
    {game.MENU_MUSIC_VOLUME, "Music", 0, 10, -1, "scale"},
    {game.MENU_SOUND_VOLUME, "Sound", 0, 10, -1, "scale"},
    {game.MENU_LANGUAGE, "Language", 1, #LANGUAGE_NAMES, 1, "language"},
    {game.MENU_SUBTITLE, "Subtitle", 0, 1, 1, "switch"},
    {game.MENU_VIBRATION, "Vibration", 0, 1, 1, "switch"},
    {game.MENU_ANITALIAS, "Antialias", 0, 1, 1, "switch"},
    {game.MENU_MOUSE_SPEED, "MouseSpeed", 0, 10, 1, "scale"},
    {game.MENU_VSYNC, "Vsync", 0, 1, 1, "switch"},
}

-- A value as the player reads it; a number outside its line's range shows as the nearest end.
function OptionWords(kind, value, low, high)
    value = math.max(low, math.min(high, math.floor(tonumber(value) or low)))
    if kind == "switch" then return value ~= 0 and game.MENU_ON or game.MENU_OFF end
    if kind == "language" then return LANGUAGE_NAMES[value] end
    return "[" .. string.rep("|", value) .. string.rep(".", high - value) .. "]"
end

function OptionValue(line)
    local ms = Menus()
    return OptionWords(line[6], ms["Profile_Get" .. line[2]](ms), line[3], line[4])
end

-- The script's InvertY is 1 (normal) or 2 (inverted).
function InvertYValue()
    return OptionWords("switch", Menus():Profile_GetInvertY() - 1, 0, 1)
end

function StartOptionsMenu()
    local scene = OpenScreen("OptionsMenu", game.MENU_TITLE_OPTIONSMENU, "StartMainMenu()")
    local ms = Menus()
    for i, line in ipairs(OPTION_LINES) do
        AddItem(scene, "OptionsMenu", line[1], "ChangeOption(" .. i .. ")", OptionValue(line))
    end
    AddItem(scene, "OptionsMenu", game.MENU_INVERT_Y, "ToggleInvertY()", InvertYValue())
    -- The size the game is drawn at, a window's own size too.
    AddItem(scene, "OptionsMenu", game.MENU_RESOLUTION, "", ms:GetDisplayResolution())
    AddItem(scene, "OptionsMenu", game.MENU_KEYBOARD_SETUP, "StartKeyboardPressMenu(0)")
    AddItem(scene, "OptionsMenu", game.MENU_BACK, "StartMainMenu()")
    SelectLastLine("OptionsMenu")
end

-- A step through the option's range, wrapping; saved at once.
function ChangeOption(index)
    local ms = Menus()
    local line = OPTION_LINES[index]
    local value = math.max(line[3], math.min(line[4], ms["Profile_Get" .. line[2]](ms))) + line[5]
    if value < line[3] then value = line[4] end
    if value > line[4] then value = line[3] end
    ms["Profile_Set" .. line[2]](ms, value)
    ms:Profile_Save()
    ApplyOption(ms, line[2], value)
    -- A new language has laid the screen out again already.
    if focus.OptionsMenu then SetLineValue("OptionsMenu", index, OptionValue(line)) end
end

function ToggleInvertY()
    local ms = Menus()
    ms:Profile_SetInvertY(3 - ms:Profile_GetInvertY())
    ms:Profile_Save()
    SetLineValue("OptionsMenu", #OPTION_LINES + 1, InvertYValue())
end

-- Every text of the screen shown is in the new language; the options lay their lines out
-- again for the words' new widths, the focus where it was.
function ChangeLanguage()
    if screens.OptionsMenu then StartOptionsMenu() end
end

-- The key capture: the next two keys go into slots `slot` and `slot` + 1.
function StartKeyboardPressMenu(slot)
    local scene = OpenScreen("KeyboardPressMenu", game.MENU_TITLE_CONTROL_CONFIG)
    AddItem(scene, "KeyboardPressMenu", game.MENU_PRESS_ANY_KEY, "")
    Menus():SetCurrentControlPress(slot)
end

function KeyboardPressMenu_SecondControl()
    SetItemText(focus.KeyboardPressMenu[1], PRESS_SECOND_KEY_TEXT)
end

function KeyboardPressMenu_End()
    Menus():Profile_Save()
    StartOptionsMenu()
end

function StartPauseMenu()
    local scene = OpenScreen("PauseMenu", game.MENU_TITLE_PAUSEMENU)
    AddItem(scene, "PauseMenu", game.MENU_RESUME, "Menus():PauseResume()")
    AddItem(scene, "PauseMenu", game.MENU_RESTART_CHECKPOINT, "Menus():PauseRestartCheckpoint()")
    AddItem(scene, "PauseMenu", game.MENU_RESTART_MISSION, "Menus():PauseRestartLevel()")
    AddItem(scene, "PauseMenu", game.MENU_BACK_TO_MENU, "Menus():PauseQuit()")
    -- Esc or the pad's Back leaves the pause screen as its first line does.
    for _, item in ipairs(focus.PauseMenu) do
        item:SetNav(game.NAV_PREV, "Menus():PauseResume()")
    end
end

function StartWinMenu()
    local scene = OpenScreen("WinMenu", game.MENU_STATS)
    local ms = Menus()
    AddItem(scene, "WinMenu", {SHOTS_TEXT, "  " .. ms:Stats_GetNumMachineGunBulletsShooted() .. " / " ..
        ms:Stats_GetNumRocketsShooted()}, "")
    AddItem(scene, "WinMenu", game.MENU_CONTINUE, "Menus():StartMainMenu()")
end

function StartLoseMenu()
    local scene = OpenScreen("LoseMenu")
    AddItem(scene, "LoseMenu", game.MENU_RESTART_MISSION, "Menus():PauseRestartLevel()")
    AddItem(scene, "LoseMenu", game.MENU_BACK_TO_MENU, "Menus():PauseQuit()")
end

function StartNextLevel() StartMissionsMenu() end
function RestartLevel() StartMissionsMenu() end
function StartFinalCredits() StartMainMenu() end

-- ---- Network play: the lobby shows the platform's record.

function StartLobbyMenu()
    local scene = OpenScreen("LobbyMenu", game.MENU_TITLE_ONLINEMENU)
    AddItem(scene, "LobbyMenu", "", "ToggleReady()")
    AddItem(scene, "LobbyMenu", "", "")
    AddItem(scene, "LobbyMenu", game.MENU_START, "HostStart()")
    AddItem(scene, "LobbyMenu", game.MENU_BACK, "LeaveLobby()")
    UpdateLobbyInfo()
end

function UpdateLobbyInfo()
    local items = focus.LobbyMenu
    local lobby = Menus() and Menus():GetLobbyInfo()
    if not items or not lobby then return end
    SetItemText(items[1], lobby.mMe)
    SetItemText(items[2], lobby.mOther)
    SetLineValue("LobbyMenu", 1, lobby.mIsReady and game.MENU_PEER_READY or game.MENU_PEER_NOT_READY)
    SetLineValue("LobbyMenu", 2, lobby.mIsOtherReady and game.MENU_PEER_READY or game.MENU_PEER_NOT_READY)
end

function ToggleReady()
    local lobby = Menus():GetLobbyInfo()
    if lobby then Menus():UpdateReadyStatus(not lobby.mIsReady) end
end

function HostStart()
    local lobby = Menus():GetLobbyInfo()
    if lobby and lobby.mIsHost and lobby.mIsOtherReady then Menus():HostStartGame() end
end

function LeaveLobby()
    Menus():DestroyMultiplayer()
    StartMainMenu()
end

-- A session named on the command line (--host-session, --join-session) runs through this
-- screen: the host opens the session and starts the level once the other player is ready;
-- a joiner searches until a session is listed, joins it and says it is ready. After a
-- session a joiner keeps searching but joins no other.
-- The game runs "LobbyStep()" every half second while the screen is up.
LOBBY_SEARCH_STEPS = 4      -- a search that was not answered is asked again
LOBBY_JOIN_STEPS = 40       -- how long a join may take before searching again
lobbyRun = nil

function HostSessionLobby(level)
    lobbyRun = {host = true, level = level}
    Menus():CreateSession(game.ROLE_DRIVER, level, game.DIFF_NORMAL, game.RM_RANKED)
    StartLobbyMenu()
end

function JoinSessionLobby(level)
    lobbyRun = lobbyRun or {host = false, level = level, played = false}
    lobbyRun.joined = false
    lobbyRun.leave = false
    lobbyRun.listed = false
    lobbyRun.wait = 0
    StartLobbyMenu()
    LobbyStep()
end

function LobbyStep()
    if not lobbyRun or lobbyRun.started then return end
    local ms = Menus()
    local lobby = ms:GetLobbyInfo()
    if lobbyRun.host then
        if lobby and lobby.mIsHost and lobby.mIsOtherReady then
            lobbyRun.started = true
            lobby.mMapIndex = lobbyRun.level
            ms:HostStartGame()
        end
        return
    end
    if lobbyRun.leave then
        -- A failed join, or a quick match that opened a session of this player's own.
        lobbyRun.leave = false
        lobbyRun.joined = false
        lobbyRun.wait = 0
        ms:DestroyMultiplayer()
        return
    end
    if lobbyRun.joined then
        -- The host hears nobody it has not admitted yet: say it until the level starts.
        ms:UpdateReadyStatus(true)
        return
    end
    if lobbyRun.listed then
        -- The quick match joins a listed session; with none listed it would open its own.
        lobbyRun.listed = false
        lobbyRun.wait = LOBBY_JOIN_STEPS
        ms:SearchSessions(true)
        return
    end
    if lobbyRun.wait > 0 then
        lobbyRun.wait = lobbyRun.wait - 1
        return
    end
    lobbyRun.wait = LOBBY_SEARCH_STEPS
    ms:SearchSessions(false)
end

-- The search's answer; the next step acts on it.
function SessionsFound()
    if not lobbyRun or lobbyRun.host or lobbyRun.joined then return end
    lobbyRun.listed = Menus():GetNumSessions() > 0 and not lobbyRun.played
    lobbyRun.wait = 0
end

function JoinedToSession()
    if lobbyRun and not lobbyRun.host then
        lobbyRun.joined = true
        lobbyRun.played = true
    end
    UpdateLobbyInfo()
end

function JoinToSessionFailed()
    if lobbyRun and not lobbyRun.host then lobbyRun.leave = true end
end
SocketConnectionFailed = JoinToSessionFailed
CreateQuickMatchSession = JoinToSessionFailed
-- The quick match found a session and joins it: "JoinedToSession()" or a failure follows.
function JoinQuickMatchSession() end

-- ---- The player's profile: what the campaign has counted so far.

PROFILE_LINES = {
    {1814, "HeliKillCount"},
    {1815, "UnitKillCount"},
    {1816, "BuildingKillCount"},
    {2222, "SmashCount"},
}

function StartProfileMenu()
    local scene = OpenScreen("ProfileMenu", game.MENU_PROFILE, "StartMainMenu()")
    local ms = Menus()
    for _, line in ipairs(PROFILE_LINES) do
        AddItem(scene, "ProfileMenu", line[1], "", tostring(ms["Profile_Get" .. line[2]](ms)))
    end
    AddItem(scene, "ProfileMenu", game.MENU_BACK, "StartMainMenu()")
end

-- ---- Leaderboards: the platform lists no ranks here; the screen shows the player's own best
-- scores, or, while he has none, says how a score is made.

-- The boards a won outpost posts to, alone and in co-op, each followed by the campaign's total
-- that counts it, with the line that names it.
BEST_SCORE_BOARDS = {
    {28, OUTPOST_TEXT}, {0, game.MENU_CAMPAIGN}, {29, COOP_OUTPOST_TEXT}, {14, game.MENU_COOP_CAMPAIGN},
}
bestScores = {}     -- each board's best, as its query answered: {number, text}
queriedBoard = nil  -- the board whose answer "UpdateBestScore()" brings

function StartLeaderboardMenu()
    local scene = OpenScreen("LeaderboardMenu", game.MENU_LEADERBOARDS, "StartMainMenu()")
    local ms = Menus()
    ms:QueryLeaderboard(0, 0, 1, 10)
    -- The store answers each best-score query at once, before the query returns.
    bestScores = {}
    for _, board in ipairs(BEST_SCORE_BOARDS) do
        queriedBoard = board[1]
        ms:QueryBestScore(board[1])
    end
    queriedBoard = nil
    local lines = {}
    for _, board in ipairs(BEST_SCORE_BOARDS) do
        local score = bestScores[board[1]]
        if score and score[1] > 0 then table.insert(lines, {board[2], score[2]}) end
    end
    AddNote("LeaderboardMenu", #lines > 0 and game.MENU_LEADERBOARD_MY_SCORE or game.MENU_TOP_MISSION_SCORE_NONE,
        LIST_TOP)
    for _, line in ipairs(lines) do AddItem(scene, "LeaderboardMenu", line[1], "", line[2]) end
    AddItem(scene, "LeaderboardMenu", game.MENU_BACK, "StartMainMenu()")
end

-- One row: column 1 holds the player's best on the board queried. Its digits are shown as the
-- store gave them: a script number would print a best past 14 digits in another form.
function UpdateBestScore()
    if queriedBoard then
        local text = Menus():GetLeaderboardQueryResult(0, 1)
        bestScores[queriedBoard] = {tonumber(text) or 0, text}
    end
end

function UpdateLeaderboardQueryResult() end
function WriteScoreToLeaderboardFinished() end

-- ---- Co-op: the sign-in page seats the two players; the outpost then starts for both.
-- The page reports "SubSigninCanceled();" whenever it closes, so also just before a success.

function StartCoopMenu()
    OpenScreen("CoopMenu")
    coopPage = NewWidget("CoopMenu", function(scene) return scene:NewSubSignin() end)
    coopPage:Activate()
end

function SubSigninCanceled()
    if coopPage then StartMissionsMenu() end
end

function SubSigninSuccessful()
    if not coopPage then return end
    coopPage = nil
    local ms = Menus()
    ms:SetCoop(true)
    ms:StartLevel(OUTPOST_LEVEL)
    ms:StartGame()
end
