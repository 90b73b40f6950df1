-- The tank crew check, appended to a copy of the outpost's mission script whose key 6 calls
-- StartTankCrewCheck: guard_4 walks to the tank enemy_tank and gets in; two seconds after he is
-- inside the tank is brought down. Every kill is printed with the killed unit's script name.
local TANK_DOWN_DELAY_SECONDS = 2

local OutpostEntityKilled = Event_EntityKilled
function Event_EntityKilled(mission, scriptId, objectKey, parameter)
    print("killed " .. scriptId)
    OutpostEntityKilled(mission, scriptId, objectKey, parameter)
end

function StartTankCrewCheck(mission)
    mission:EnterVehicle("guard_4", "enemy_tank")
    print("tank crew check started")
end

function Event_EnteredVehicle(mission, vehicleKey, vehicleScriptId, objectKey, scriptId)
    print(scriptId .. " entered " .. vehicleScriptId)
    mission:DelayedCall(TANK_DOWN_DELAY_SECONDS, "self:SetHealth('enemy_tank', 0, true)")
end
