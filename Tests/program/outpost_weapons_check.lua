
-- The weapons check, appended to a copy of the outpost's mission script whose key 6 calls
-- StartWeaponsCheck: the player's gunship, made invulnerable, hovers north-east of the warehouse
-- (clear of its walls, which reach 1600 east and 1800 north), where the tank and the guard
-- guard_2 are brought to fight it. Nothing the fight breaks ends the mission.
local WEAPONS_CHECK_HELI = Vision.VisVector_cl(1800, 2000, 350)
local WEAPONS_CHECK_TANK = Vision.VisVector_cl(2000, 1000, 25)
local WEAPONS_CHECK_GUARD = Vision.VisVector_cl(1750, 1700, 120)
local weaponsCheckRunning = false

local OutpostEntityKilled = Event_EntityKilled
function Event_EntityKilled(mission, scriptId, objectKey, parameter)
    if not weaponsCheckRunning then
        OutpostEntityKilled(mission, scriptId, objectKey, parameter)
    end
end

function StartWeaponsCheck(mission)
    weaponsCheckRunning = true
    mission:SetInvulnerable("player_heli", 1)
    mission:TeleportUnit("player_heli", WEAPONS_CHECK_HELI)
    mission:TeleportUnit("enemy_tank", WEAPONS_CHECK_TANK)
    mission:TeleportUnit("guard_2", WEAPONS_CHECK_GUARD)
    mission:SetUnitBehaviour("enemy_tank;guard_2", 1)
    mission:SetTarget("enemy_tank;guard_2", "player_heli")
    print("weapons check started")
end
