-- The outpost: bring the warehouse down before the deadline runs out.
-- Every callback gets the mission first; `self` is the mission too.

local DEADLINE_SECONDS = 180
local SQUAD_DELAY_SECONDS = 30
-- The patrol helicopter's show flight: out along its show path at 300 and back to its lane
-- near the path's end (the path is about 4550 long: some 15 s), after the first minute.
local SHOW_FLIGHT_START_SECONDS = 62
local SHOW_FLIGHT_SECONDS = 14.5

function ClientInit(mission)
    -- Every peer shows the opening cutscene with its own camera.
    OutpostIntroCutscene(mission)
    -- and flies the tester's fly-by with it.
    SetUpFlyby(mission)
end

function Init(mission)
    FadeInFromBlack(mission)
    mission:RegisterObjective("Outpost", 0, 0, true, 100)
    mission:RegisterObjective("Warehouse", 0, 0, true, 50)
    mission:SetObjectiveParent("Warehouse", "Outpost")
    mission:SetObjectiveState("Outpost", game.os_Active)
    mission:SetObjectiveState("Warehouse", game.os_Active)
    mission:CheckUnitKilled("Warehouse", "Warehouse", 1, false)
    mission:StartTimer("Deadline", DEADLINE_SECONDS)
    -- The warehouse is the target: marked, with its health on the HUD.
    mission:SetUnitMarker("Warehouse", game.UMT_PRIMARY_ENEMY, 4)
    mission:ShowUnitHealthBar("Warehouse", 1)
    mission:HealthIndicator("Warehouse", 0, "", 1)
    MarkWarehouseObjective(mission)
    -- The second squad waits out of play and comes in after half a minute.
    mission:DeactivateUnit("squad_2")
    mission:DelayedCall(SQUAD_DELAY_SECONDS, "self:ActivateUnit('squad_2')")
    -- The deadline's clock on the overlay; the timer above decides.
    mission:CountDownTimer(DEADLINE_SECONDS, -1, "", false)
    -- The pilot signals the outpost's spotters by switching the vision mode once.
    mission:RegisterObjective("Signal", 0, 0, false, 10)
    mission:SetObjectiveState("Signal", game.os_Active)
    mission:PlayerKeyPress("Flir", "self:SetObjectiveState('Signal', game.os_Completed)")
    -- Testers' shortcuts on letters play leaves free (1 and 2 pick weapons): G brings the
    -- warehouse down at once, B sets off the charge beside it.
    mission:DebugKeyPress("G", "self:SetHealth('Warehouse', 0, true)")
    mission:DebugKeyPress("B", "BlowWarehouseCharge(self)")
    -- A tester's shortcut: key 3 starts the raider waves.
    mission:DebugKeyPress("3", "StartWaves(self)")
    mission:DelayedCall(SHOW_FLIGHT_START_SECONDS,
        [[self:StartHeliMoveOnPath("heli_patrol", "HeliShowPath", "", 300, 250, 0, 0, false, -1, 0, "")]])
    mission:DelayedCall(SHOW_FLIGHT_START_SECONDS + SHOW_FLIGHT_SECONDS, [[self:EndHeliMoveOnPath("heli_patrol")]])
    SetUpFlyby(mission)
    OutpostCargoRun(mission)
    SetUpOutpostSurroundings(mission)
    OutpostAmbience(mission)
    SetUpPeerCommandCheck(mission)
    SetUpFlakNest(mission)
    SetUpYardSoldier(mission)
    SetUpPowerLine(mission)
    SetUpGuardTransport(mission)
    SetUpAirfieldZone(mission)
    KeepPlayersOverTheGround(mission)
    -- Once the opening cutscene is over: the wingman's first line, then how to fire.
    mission:DelayedCall(4, "self:Subtitle(game.AFG1_START_MAX_02, 0)")
    -- A player who has fired by then, or holds the trigger, knows how: he is not told.
    FiredBeforeFiringHint = false
    mission:PlayerKeyPress("FirePrimary", "FiredBeforeFiringHint = true")
    mission:DelayedCall(7, "ShowFiringHint(self)")
    -- Shot down, the pilot has nothing to fire: the hint goes with the gunship.
    GunshipDown = false
    mission:CheckUnitKilled("Gunship", "player_heli", 1, true)
end

-- How to fire, held until the player fires (a trigger already held counts) or a while has
-- passed; hidden, it fades out over its last second.
local FIRING_HINT_LONGEST_SECONDS = 15
function ShowFiringHint(mission)
    if FiredBeforeFiringHint or GunshipDown then
        return
    end
    mission:PlayerKeyPress("FirePrimary", "")
    mission:Hint(game.AFG1_HINT_FIRE_MG, 2, false)
    mission:PlayerKeyPress("FirePrimary", "self:HideHint()")
    mission:DelayedCall(FIRING_HINT_LONGEST_SECONDS, "self:HideHint()")
end

function UnitKilled_Gunship(mission, scriptId, objectKey)
    GunshipDown = true
    mission:HideHint()
end

function UnitKilled_Warehouse(mission, scriptId, objectKey)
    mission:SetObjectiveState("Warehouse", game.os_Completed)
    mission:ClearPrimaryObjective(WAREHOUSE_MARKER_SLOT)
    -- The guards raise the alarm; each siren follows its guard.
    mission:PlayAudio("OutpostAlarm", "guard_1;guard_2;guard_3")
end

function Event_EntityKilled(mission, scriptId, objectKey, parameter)
    if mission:GetObjectiveState("Outpost") == game.os_Completed then
        mission:ResetTimer("Deadline")
        mission:DisableCountDownTimer()
        mission:HideHint()
        mission:SetMissionSuccessful(2.0, true)
    end
end

function Timer_Deadline(mission)
    if mission:GetObjectiveState("Outpost") ~= game.os_Completed then
        mission:SetObjectiveState("Outpost", game.os_Failed)
        mission:SetMissionFailed(2.0, true)
    end
end

-- The warehouse's primary-objective marker: the HUD points at it from anywhere, a little
-- above its roof, until it comes down.
WAREHOUSE_MARKER_SLOT = 0
local WAREHOUSE_MARKER_HEIGHT = 400

function MarkWarehouseObjective(mission)
    mission:SetPrimaryObjective("Warehouse", WAREHOUSE_MARKER_SLOT, WAREHOUSE_MARKER_HEIGHT)
end

-- A tester's fly-by: key 5 sweeps the camera from the airfield over to the warehouse in four
-- seconds (25 % of the path a second), then gives the view back.
function SetUpFlyby(mission)
    mission:DebugKeyPress("5", "self:StartPathWalkerCamera('FlybyCamera', 'FlybyLook', 25)")
end

-- The charge beside the warehouse: its blast brings the warehouse down, and a fire runs along
-- the trail in front of it for four seconds.
local CHARGE_RADIUS = 300
local CHARGE_IMPULSE = 20000
local CHARGE_DAMAGE = 4000
local CHARGE_EXPONENT = 1
local TRAIL_FIRE_SPEED = 100
local TRAIL_FIRE_INTERVAL = 0.5
local TRAIL_FIRE_EFFECT = "data\\effect\\explosion_ground_burning_s1.xml"
local TRAIL_FIRE_DAMAGE = 2
local TRAIL_FIRE_RADIUS = 100

function BlowWarehouseCharge(mission)
    mission:DoBlast("WarehouseCharge", CHARGE_RADIUS, CHARGE_IMPULSE, CHARGE_DAMAGE, CHARGE_EXPONENT)
    mission:SetFireOnPath("WarehouseFireTrail", TRAIL_FIRE_SPEED, TRAIL_FIRE_INTERVAL, TRAIL_FIRE_EFFECT,
        TRAIL_FIRE_DAMAGE, TRAIL_FIRE_RADIUS)
end

-- The cargo plane slows for its drop run over the outpost, then picks up speed again.
local CARGO_SLOW_SECONDS = 20
local CARGO_FAST_SECONDS = 40

function OutpostCargoRun(mission)
    mission:DelayedCall(CARGO_SLOW_SECONDS, "self:ChangeAirplaneSpeed('cargo_plane', 300, 5)")
    mission:DelayedCall(CARGO_FAST_SECONDS, "self:ChangeAirplaneSpeed('cargo_plane', 480, 5)")
end

-- The level opens from black: covered for half a second, then clearing over one.
function FadeInFromBlack(mission)
    mission:Fade(game.FadeInStart, 1.0, 0.5)
end

-- The raider waves: two raiders held out of play, each its own wave, appearing at the
-- "RaiderDrop" points; the wave clock replaces the warehouse deadline. Supply crates fall
-- at the same points while the waves run.
local WAVE_SECONDS = 40
local SUPPLY_INTERVAL_SECONDS = 10
local RAIDER_WAVES = 2

function StartWaves(mission)
    mission:ResetTimer("Deadline")
    local wave = mission:GetWave()
    for index = 0, RAIDER_WAVES - 1 do
        wave:SetUnits(index, "raider_" .. (index + 1), "RaiderDrop")
    end
    wave:AddTime(WAVE_SECONDS)
    mission:GetSupply():AddObjects("Crate", "RaiderDrop", SUPPLY_INTERVAL_SECONDS)
end

-- A tester's shortcut while a wave runs: key 4 brings its raider down.
function Event_Wave(mission, index)
    mission:DebugKeyPress("4", "self:SetHealth('raider_" .. (index + 1) .. "', 0, true)")
end

function Event_WaveWin(mission, index)
    if index == RAIDER_WAVES - 1 then
        mission:SetMissionSuccessful(2.0, true)
    end
end

function Event_TimeLeft(mission)
    mission:SetMissionFailed(2.0, true)
end

-- The outpost's surroundings: a dry day on the savanna heard in the open, the trail fire's
-- effect loaded ahead, and the trees waving under the patrol helicopter too once play runs.
function SetUpOutpostSurroundings(mission)
    mission:SetLevelParameters("day", "savanna")
    mission:SetReverb("Outdoor")
    mission:PrecacheEffect(TRAIL_FIRE_EFFECT)
    mission:DelayedCall(1, "self:SetEnableTreeWave('heli_patrol', true)")
end

-- The opening cutscene: the camera sweeps once round the patrol route, looking over the
-- airfield toward the warehouse, and opens from black itself. Enter skips it once it has
-- run a second (in single play only); either way the player flies on.
local INTRO_SECONDS = 3

function OutpostIntroCutscene(mission)
    local camera = mission:AddCutsceneCamera()
    camera:SetPaths("PatrolRoute", "FlybyLook")
    camera:SetMoveSpeed(INTRO_SECONDS)
    camera:Fade(game.FadeInStart, 1.0, 0.5)
    mission:SetCutsceneIdentifier("OutpostIntro")
    mission:EnableCutsceneSkip("OutpostIntroSkipped(self)")
    mission:RunCommandAfterCutscene("OutpostIntroOver(self)")
    mission:ActivateCutsceneCamera(camera)
    camera:Start()
end

function Event_CutsceneFinished(mission, identifier)
    print("cutscene finished")
end

function OutpostIntroSkipped(mission)
    print("cutscene skipped")
    OutpostFocusOnWarehouse(mission)
end

function OutpostIntroOver(mission)
    OutpostFocusOnWarehouse(mission)
end

-- The outpost's air: a warm dry day, dust around the camera that thickens with speed, and
-- three smoke columns rising over the meadow one after another.
function OutpostAmbience(mission)
    mission:SetCameraEffect("ambient_dust.xml")
    mission:SetCameraEffectParameter(0, 1, Vision.VisVector_cl(230, 210, 170), 255)
    mission:CreateEffectsInArea("Meadow", "building_smoke_static.xml", 3, 4, 8, Vision.VisVector_cl(0, 0, 0), false)
end

-- Once the opening cutscene has given the view back (its end clears the focus), the
-- warehouse is in focus.
function OutpostFocusOnWarehouse(mission)
    mission:SetDepthOfField(true, "Warehouse", 1500, 6000)
end

-- A tester's check of network play: key 7 gives one command of each way of reaching the
-- peers: sent and applied here always (team), unless local-only (invulnerability), by the
-- host when local-only (a birth tolerance), and queued for every peer, this one too (a target).
function SetUpPeerCommandCheck(mission)
    mission:DebugKeyPress("7", "CommandEveryPeer(self)")
end

function CommandEveryPeer(mission)
    mission:SetUnitTeam("villager_1", 2)
    mission:SetInvulnerable("villager_2", 1)
    mission:SetBirthVehiclePositionTolerance("villager_1", 50)
    mission:SetTarget("Gun1", "Watchtower")
end

-- The flak nest south of the yard sleeps until the player's gunship comes within this distance.
local FLAK_NEST_WAKE_DISTANCE = 1300

function SetUpFlakNest(mission)
    mission:CheckPlayerArrive("FlakNest", "flak_nest", FLAK_NEST_WAKE_DISTANCE, false)
end

function PlayerArrive_FlakNest(mission)
    mission:ActivateUnit("flak_nest")
end

-- A tester's key 9 brings down the first pole of the power line north of the airfield: the
-- cables it holds tear loose and fall to the ground.
function SetUpPowerLine(mission)
    mission:DebugKeyPress(9, "self:SetHealth('wire_pole_1', 0, true)")
end

-- The soldier of the sandbag yard east of the airfield stays out of play until a tester's
-- key 8 wakes him; with the player's gunship in sight he takes cover behind a sandbag.
function SetUpYardSoldier(mission)
    mission:DebugKeyPress("8", "self:ActivateUnit('yard_soldier')")
end

-- A tester's key 0: the patrol helicopter takes three guards to the yard under its lane, lands there and
-- lets them out; each soldier's arrival and the helicopter's end are printed.
function SetUpGuardTransport(mission)
    mission:DebugKeyPress("0", [[self:StartTransporter("guard_1;guard_2;guard_3", "heli_patrol", "Yard",
        game.etm_DropLandedDontStopRotor, 0, 0)]])
end

function Event_SoldierTransportCompleted(mission, objectKey, scriptId)
    print("soldier transport completed " .. scriptId)
end

function Event_HeliTransportCompleted(mission, objectKey, scriptId)
    print("helicopter transport completed " .. scriptId)
end

-- The players fly over the outpost and its near surroundings: the mission area holds their
-- gunship at its edge, where the level's ground still reaches past the farthest view.
MISSION_AREA = "MissionArea"

function KeepPlayersOverTheGround(mission)
    mission:SetPlayerActionArea(MISSION_AREA)
end

-- A tester's fence: key K keeps the players' helicopters over the airfield (the action area
-- AirfieldZone), and key L flies the gunship out along the fly-by path, a scripted flight the
-- fence does not hold. The script hears each time the gunship comes in and goes out.
function SetUpAirfieldZone(mission)
    mission:DebugKeyPress("K", "self:SetPlayerActionArea('AirfieldZone')")
    mission:DebugKeyPress("L",
        [[self:StartHeliMoveOnPath("player_heli", "FlybyCamera", "", 300, 250, 0, 0, false, -1, 0, "")]])
end

function PlayerEnteredActionArea(mission, area, objectKey, scriptId)
    if area ~= MISSION_AREA then
        print("action area " .. area .. " entered by " .. scriptId)
    end
end

function PlayerLeavedActionArea(mission, area, objectKey, scriptId)
    if area ~= MISSION_AREA then
        print("action area " .. area .. " left by " .. scriptId)
    end
end
