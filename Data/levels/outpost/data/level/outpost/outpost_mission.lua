-- The outpost: bring the warehouse down before the deadline runs out.
-- Every callback gets the mission first; `self` is the mission too.

local DEADLINE_SECONDS = 180
local SQUAD_DELAY_SECONDS = 30
-- The patrol helicopter's show flight: out along its show path at 300 and back to its lane
-- near the path's end (the path is about 4550 long: some 15 s), after the first minute.
local SHOW_FLIGHT_START_SECONDS = 62
local SHOW_FLIGHT_SECONDS = 14.5

function ClientInit(mission)
end

function Init(mission)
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
    -- The second squad waits out of play and comes in after half a minute.
    mission:DeactivateUnit("squad_2")
    mission:DelayedCall(SQUAD_DELAY_SECONDS, "self:ActivateUnit('squad_2')")
    -- The deadline's clock on the overlay; the timer above decides.
    mission:CountDownTimer(DEADLINE_SECONDS, -1, "", false)
    -- The pilot signals the outpost's spotters by switching the vision mode once.
    mission:RegisterObjective("Signal", 0, 0, false, 10)
    mission:SetObjectiveState("Signal", game.os_Active)
    mission:PlayerKeyPress("Flir", "self:SetObjectiveState('Signal', game.os_Completed)")
    -- A tester's shortcut: key 1 brings the warehouse down at once.
    mission:DebugKeyPress("1", "self:SetHealth('Warehouse', 0, true)")
    -- A tester's shortcut: key 3 starts the raider waves.
    mission:DebugKeyPress("3", "StartWaves(self)")
    mission:DelayedCall(SHOW_FLIGHT_START_SECONDS,
        [[self:StartHeliMoveOnPath("heli_patrol", "HeliShowPath", "", 300, 250, 0, 0, false, -1, 0, "")]])
    mission:DelayedCall(SHOW_FLIGHT_START_SECONDS + SHOW_FLIGHT_SECONDS, [[self:EndHeliMoveOnPath("heli_patrol")]])
end

function UnitKilled_Warehouse(mission, scriptId, objectKey)
    mission:SetObjectiveState("Warehouse", game.os_Completed)
end

function Event_EntityKilled(mission, scriptId, objectKey, parameter)
    if mission:GetObjectiveState("Outpost") == game.os_Completed then
        mission:ResetTimer("Deadline")
        mission:DisableCountDownTimer()
        mission:SetMissionSuccessful(2.0, true)
    end
end

function Timer_Deadline(mission)
    if mission:GetObjectiveState("Outpost") ~= game.os_Completed then
        mission:SetObjectiveState("Outpost", game.os_Failed)
        mission:SetMissionFailed(2.0, true)
    end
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
