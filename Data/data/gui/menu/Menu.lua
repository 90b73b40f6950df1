-- The game's menu screens. The game runs the statements below by name; each screen is a
-- scene of the menu system, rebuilt when it starts.

FONT = "data/gui/fonts/Kestova_italic_bold25.fnt"
TITLE_FONT = "data/gui/fonts/Kestova_italic_bold36.fnt"
OUTPOST_LEVEL = 16
ITEM_X = 200
ITEM_Y = 260
ITEM_STEP = 44

screens = {}
focus = {}

function Menus()
    return game.cMenuSystem_MainMenu()
end

-- A scene of its own for every screen; the old one goes with its widgets.
function OpenScreen(name, titleId)
    local ms = Menus()
    local scene = ms:NewScene(name)
    screens[name] = scene
    focus[name] = {}
    -- A key still held from the screen before must not click this one.
    ms:ClearInputs()
    ms:SetScene(scene)
    scene:SetVisible(true)
    -- Only the screen in front shows; a screen the menus have torn down is skipped.
    for other, shown in pairs(screens) do
        if other ~= name then pcall(shown.SetVisible, shown, false) end
    end
    if titleId then
        local title = scene:NewText()
        title:SetFont(TITLE_FONT)
        title:SetTextId(titleId)
        title:SetPositionXY(ITEM_X, 150)
    end
    return scene
end

-- One line of a list screen: a text with its click statement, linked up and down.
function AddItem(scene, name, textId, onClick)
    local items = focus[name]
    local item = scene:NewText()
    item:SetFont(FONT)
    if type(textId) == "string" then item:SetText(textId) else item:SetTextId(textId) end
    item:SetPositionXY(ITEM_X, ITEM_Y + #items * ITEM_STEP)
    item:SetNav(game.NAV_CLICK, onClick)
    item:SetNav(game.NAV_NEXT, onClick)
    local index = #items + 1
    item:SetNav(game.NAV_UP, "Select('" .. name .. "', " .. (index - 1) .. ")")
    item:SetNav(game.NAV_DOWN, "Select('" .. name .. "', " .. (index + 1) .. ")")
    items[index] = item
    if index == 1 then
        scene:SetControl(item)
        item:SetColorRGB(255, 200, 80)
    end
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
end

-- ---- Statements the game runs

function Init()
    ResetScreenIndex()
end

function ResetScreenIndex()
    screens = {}
    focus = {}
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
    if to == "missions" and cameraAt ~= "missions" then
        ms:SetCameraPath(game.MCP_MAIN_TO_MISSION, true)
    elseif to == "main" and cameraAt == "missions" then
        ms:SetCameraPath(game.MCP_MAIN_TO_MISSION, false)
    elseif to == "main" and cameraAt == nil then
        ms:SetCameraPath(game.MCP_MAIN, true)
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
    AddItem(scene, "MainMenu", game.MENU_EXIT, "Menus():Quit()")
end

function StartOutpost()
    local ms = Menus()
    ms:StartLevel(OUTPOST_LEVEL)
    ms:StartGame()
end

function StartMissionsMenu()
    local scene = OpenScreen("MissionsMenu", game.MENU_TITLE_MISSIONSMENU)
    MoveCamera("missions")
    AddItem(scene, "MissionsMenu", "OUTPOST", "StartOutpost()")
    AddItem(scene, "MissionsMenu", "CO-OP OUTPOST", "StartCoopMenu()")
    AddItem(scene, "MissionsMenu", game.MENU_BACK, "StartMainMenu()")
end

function StartCampaignMenu()
    StartMissionsMenu()
end

function MissionsMenu_OnSelect() end

-- Options: volumes, language, subtitles, invert Y, vibration, resolution, anti-aliasing,
-- mouse speed, vertical sync and the key capture. Each line shows the profile's value;
-- clicking changes and saves it.
OPTION_LINES = {
    {"MUSIC", "Music", 0, 10, -1},
    {"SOUND", "Sound", 0, 10, -1},
    {"LANGUAGE", "Language", 1, 5, 1},
    {"SUBTITLES", "Subtitle", 0, 1, 1},
    {"VIBRATION", "Vibration", 0, 1, 1},
    {"ANTI-ALIASING", "Antialias", 0, 1, 1},
    {"MOUSE SPEED", "MouseSpeed", 0, 10, 1},
    {"VSYNC", "Vsync", 0, 1, 1},
}

function OptionText(line)
    local ms = Menus()
    return line[1] .. " " .. ms["Profile_Get" .. line[2]](ms)
end

function StartOptionsMenu()
    local scene = OpenScreen("OptionsMenu", game.MENU_TITLE_OPTIONSMENU)
    local ms = Menus()
    for i, line in ipairs(OPTION_LINES) do
        AddItem(scene, "OptionsMenu", OptionText(line), "ChangeOption(" .. i .. ")")
    end
    AddItem(scene, "OptionsMenu", "INVERT Y " .. ms:Profile_GetInvertY(), "ToggleInvertY()")
    AddItem(scene, "OptionsMenu", "RESOLUTION " .. ms:Profile_GetResolutionWidth() .. " x " ..
        ms:Profile_GetResolutionHeight(), "")
    AddItem(scene, "OptionsMenu", "KEYS", "StartKeyboardPressMenu(0)")
    AddItem(scene, "OptionsMenu", game.MENU_BACK, "StartMainMenu()")
end

-- A step through the option's range, wrapping; saved at once.
function ChangeOption(index)
    local ms = Menus()
    local line = OPTION_LINES[index]
    local value = ms["Profile_Get" .. line[2]](ms) + line[5]
    if value < line[3] then value = line[4] end
    if value > line[4] then value = line[3] end
    ms["Profile_Set" .. line[2]](ms, value)
    ms:Profile_Save()
    ApplyOption(ms, line[2], value)
    focus.OptionsMenu[index]:SetText(OptionText(line))
end

function ToggleInvertY()
    local ms = Menus()
    ms:Profile_SetInvertY(3 - ms:Profile_GetInvertY())
    ms:Profile_Save()
    StartOptionsMenu()
end

function ChangeLanguage() end

-- The key capture: the next two keys go into slots `slot` and `slot` + 1.
function StartKeyboardPressMenu(slot)
    local scene = OpenScreen("KeyboardPressMenu", game.MENU_TITLE_CONTROL_CONFIG)
    AddItem(scene, "KeyboardPressMenu", "PRESS A KEY", "")
    Menus():SetCurrentControlPress(slot)
end

function KeyboardPressMenu_SecondControl()
    focus.KeyboardPressMenu[1]:SetText("PRESS A SECOND KEY")
end

function KeyboardPressMenu_End()
    Menus():Profile_Save()
    StartOptionsMenu()
end

function StartPauseMenu()
    local scene = OpenScreen("PauseMenu")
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
    items[1]:SetText(lobby.mMe .. (lobby.mIsReady and " READY" or ""))
    items[2]:SetText(lobby.mOther .. (lobby.mIsOtherReady and " READY" or ""))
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

-- ---- Leaderboards: the platform offers none here, so the board stays empty.

function StartLeaderboardMenu()
    local scene = OpenScreen("LeaderboardMenu", game.MENU_LEADERBOARDS)
    Menus():QueryLeaderboard(0, 0, 1, 10)
    AddItem(scene, "LeaderboardMenu", game.MENU_BACK, "StartMainMenu()")
end

function UpdateLeaderboardQueryResult() end
function WriteScoreToLeaderboardFinished() end

-- ---- Co-op: the sign-in page seats the two players; the outpost then starts for both.
-- The page reports "SubSigninCanceled();" whenever it closes, so also just before a success.

function StartCoopMenu()
    local scene = OpenScreen("CoopMenu")
    coopPage = scene:NewSubSignin()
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
