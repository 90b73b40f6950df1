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
-- main view clear.
SCREEN_X = {OptionsMenu = -260}

scenes = {}    -- one scene a screen, made when the screen first opens
screens = {}   -- the screen shown: name to scene
built = {}     -- the widgets of the screen shown, freed when it goes
focus = {}     -- the screen's list lines
first = {}     -- the first list line in view
back = {}      -- the statement Esc (the pad's B) runs on the screen shown, when it has one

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

-- A text that is not a list line: a title or a note.
function AddText(name, textId, font, y)
    local text = NewWidget(name, function(scene) return scene:NewText() end)
    SetOutlinedFont(text, font or FONT)
    SetItemText(text, textId)
    text:SetPositionXY(SCREEN_X[name] or 0, y)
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
    screens[name] = scene
    built[name] = {}
    focus[name] = {}
    first[name] = 1
    back[name] = backTo
    -- A key still held from the screen before must not click this one.
    ms:ClearInputs()
    ms:SetScene(scene)
    scene:SetVisible(true)
    if titleId then AddText(name, titleId, TITLE_FONT, TITLE_Y) end
    return scene
end

-- Places the lines in view and hides the rest.
function LayOutList(name)
    local items = focus[name]
    if not items then return end
    local top = first[name]
    for i = 1, #items do
        local row = i - top
        if row >= 0 and row < LIST_LINES then
            items[i]:SetPositionXY(SCREEN_X[name] or 0, LIST_TOP + row * ITEM_STEP)
            items[i]:SetColorA(255)
        else
            items[i]:SetColorA(0)
        end
    end
end

function SetItemText(item, textId)
    if type(textId) == "string" then item:SetText(textId) else item:SetTextId(textId) end
    FitLine(item)
end

-- One line of a list screen: a text with its click statement, linked up and down.
function AddItem(scene, name, textId, onClick)
    local items = focus[name]
    local item = NewWidget(name, function(s) return s:NewText() end)
    SetOutlinedFont(item, FONT)
    SetItemText(item, textId)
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
    LayOutList(name)
    return item
end

function Select(name, index)
    local items = focus[name]
    if not items or index < 1 or index > #items then return end
    for i = 1, #items do
        items[i]:SetColorRGB(255, 255, 255)
    end
    items[index]:SetColorRGB(255, 200, 80, 0.15, "Menus():SetTime(Menus():Sin())")
    screens[name]:SetControl(items[index])
    if index < first[name] then first[name] = index end
    if index >= first[name] + LIST_LINES then first[name] = index - LIST_LINES + 1 end
    LayOutList(name)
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
    first = {}
    back = {}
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
end

function StartOutpost()
    local ms = Menus()
    ms:StartLevel(OUTPOST_LEVEL)
    ms:StartGame()
end

function StartMissionsMenu()
    local scene = OpenScreen("MissionsMenu", game.MENU_TITLE_MISSIONSMENU, "StartMainMenu()")
    MoveCamera("missions")
    AddItem(scene, "MissionsMenu", "OUTPOST", "StartArmamentMenu()")
    AddItem(scene, "MissionsMenu", "CO-OP OUTPOST", "StartCoopMenu()")
    AddItem(scene, "MissionsMenu", game.MENU_BACK, "StartMainMenu()")
end

function StartCampaignMenu()
    StartMissionsMenu()
end

function MissionsMenu_OnSelect() end

-- ---- Armament: the helicopter, its skin and its weapons, chosen before the outpost starts.
-- The helicopters are the level's own, so the level is chosen first.
ARMAMENT_SLOTS = 6
ARMAMENT_SLOT_NAMES = {"COUNTERMEASURE", "PILOT GUN", "GUNNER GUN", "ROCKETS", "MISSILES", "SPECIAL"}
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
    local heli = armament.heli
    AddText("ArmamentMenu", "ARMOR " .. ms:GetArmamentHeliDescValue(heli, 1) .. "   SPEED " ..
        ms:GetArmamentHeliDescValue(heli, 2) .. "   MANEUVER " .. ms:GetArmamentHeliDescValue(heli, 3), FONT, NOTE_Y)
    Select("ArmamentMenu", selected)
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
-- mouse speed, vertical sync and the key capture. Each line shows the profile's value in
-- words: a switch ON or OFF, the language by its own name, a level as a scale of ten marks;
-- clicking changes and saves it.
-- The languages in the order of the localisation table's columns.
LANGUAGE_NAMES = {"ENGLISH", "RUSSIAN"}
OPTION_LINES = {
    {"MUSIC", "Music", 0, 10, -1, "scale"},
    {"SOUND", "Sound", 0, 10, -1, "scale"},
    {"LANGUAGE", "Language", 1, #LANGUAGE_NAMES, 1, "language"},
    {"SUBTITLES", "Subtitle", 0, 1, 1, "switch"},
    {"VIBRATION", "Vibration", 0, 1, 1, "switch"},
    {"ANTI-ALIASING", "Antialias", 0, 1, 1, "switch"},
    {"MOUSE SPEED", "MouseSpeed", 0, 10, 1, "scale"},
    {"VSYNC", "Vsync", 0, 1, 1, "switch"},
}

-- A value as the player reads it; a number outside its line's range shows as the nearest end.
function OptionWords(kind, value, low, high)
    value = math.max(low, math.min(high, math.floor(tonumber(value) or low)))
    if kind == "switch" then return value ~= 0 and "ON" or "OFF" end
    if kind == "language" then return LANGUAGE_NAMES[value] end
    return "[" .. string.rep("|", value) .. string.rep(".", high - value) .. "]"
end

function OptionText(line)
    local ms = Menus()
    return line[1] .. "  " .. OptionWords(line[6], ms["Profile_Get" .. line[2]](ms), line[3], line[4])
end

function StartOptionsMenu()
    local scene = OpenScreen("OptionsMenu", game.MENU_TITLE_OPTIONSMENU, "StartMainMenu()")
    local ms = Menus()
    for i, line in ipairs(OPTION_LINES) do
        AddItem(scene, "OptionsMenu", OptionText(line), "ChangeOption(" .. i .. ")")
    end
    -- The script's InvertY is 1 (normal) or 2 (inverted).
    AddItem(scene, "OptionsMenu", "INVERT Y  " .. OptionWords("switch", ms:Profile_GetInvertY() - 1, 0, 1),
        "ToggleInvertY()")
    -- The size the game is drawn at, a window's own size too.
    AddItem(scene, "OptionsMenu", "RESOLUTION  " .. ms:GetDisplayResolution(), "")
    AddItem(scene, "OptionsMenu", "KEYS", "StartKeyboardPressMenu(0)")
    AddItem(scene, "OptionsMenu", game.MENU_BACK, "StartMainMenu()")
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
    SetItemText(focus.OptionsMenu[index], OptionText(line))
end

function ToggleInvertY()
    local ms = Menus()
    ms:Profile_SetInvertY(3 - ms:Profile_GetInvertY())
    ms:Profile_Save()
    SetItemText(focus.OptionsMenu[#OPTION_LINES + 1],
        "INVERT Y  " .. OptionWords("switch", ms:Profile_GetInvertY() - 1, 0, 1))
end

function ChangeLanguage() end

-- The key capture: the next two keys go into slots `slot` and `slot` + 1.
function StartKeyboardPressMenu(slot)
    local scene = OpenScreen("KeyboardPressMenu", game.MENU_TITLE_CONTROL_CONFIG)
    AddItem(scene, "KeyboardPressMenu", "PRESS A KEY", "")
    Menus():SetCurrentControlPress(slot)
end

function KeyboardPressMenu_SecondControl()
    SetItemText(focus.KeyboardPressMenu[1], "PRESS A SECOND KEY")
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
    AddItem(scene, "WinMenu", "SHOTS " .. ms:Stats_GetNumMachineGunBulletsShooted() .. " / " ..
        ms:Stats_GetNumRocketsShooted(), "")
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
    SetItemText(items[1], lobby.mMe .. (lobby.mIsReady and " READY" or ""))
    SetItemText(items[2], lobby.mOther .. (lobby.mIsOtherReady and " READY" or ""))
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
    {"HELICOPTERS DESTROYED", "HeliKillCount"},
    {"UNITS DESTROYED", "UnitKillCount"},
    {"BUILDINGS DESTROYED", "BuildingKillCount"},
    {"SMASHED", "SmashCount"},
}

function StartProfileMenu()
    local scene = OpenScreen("ProfileMenu", game.MENU_PROFILE, "StartMainMenu()")
    local ms = Menus()
    for _, line in ipairs(PROFILE_LINES) do
        AddItem(scene, "ProfileMenu", line[1] .. " " .. ms["Profile_Get" .. line[2]](ms), "")
    end
    AddItem(scene, "ProfileMenu", game.MENU_BACK, "StartMainMenu()")
end

-- ---- Leaderboards: the platform offers none here, so the board stays empty.

function StartLeaderboardMenu()
    local scene = OpenScreen("LeaderboardMenu", game.MENU_LEADERBOARDS, "StartMainMenu()")
    Menus():QueryLeaderboard(0, 0, 1, 10)
    AddItem(scene, "LeaderboardMenu", game.MENU_BACK, "StartMainMenu()")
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
